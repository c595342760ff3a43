#pragma once

// Under qemu, Wine or the sanitizers every step of a test runs many times
// slower than natively; those runs' test presets set VELKARO_LIGHT_TESTS=1.
// The few tests whose length comes from repetition (many random inputs, many
// kill points) then take an even sample of the same cases instead of all of
// them, so every kind of case is still checked there. The native run, where
// the variable is not set, checks them all.

#include <cstdlib>
#include <string_view>

namespace velkaro::testing_support {

inline bool LightRun()
{
    const char* value = std::getenv("VELKARO_LIGHT_TESTS");  // NOLINT(concurrency-mt-unsafe): read before any thread
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace velkaro::testing_support
