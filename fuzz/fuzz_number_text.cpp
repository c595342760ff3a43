// Reading and writing number texts under both separators.
// The first byte picks the separator and, for the second half of the check,
// eight more bytes form an arbitrary double.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "velkaro/core/number_text.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever is written must read back, and reading it back must give the
// same 15 significant digits.
void CheckWrittenReadsBack(double value, char separator)
{
    const std::string written = velkaro::WriteNumber(value, separator);
    const auto back = velkaro::ReadNumber(written, separator);
    Require(back.has_value());
    Require(velkaro::WriteNumber(*back, separator) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const auto value = velkaro::ReadNumber(text, separator)) {
        Require(std::isfinite(*value));
        CheckWrittenReadsBack(*value, separator);
    }

    if (size >= 9) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        if (std::isfinite(value))
            CheckWrittenReadsBack(value, separator);
    }
    return 0;
}
