// The GPX track reader on arbitrary bytes, then the runs found in what it
// read: no crash, no read past the input, and a read either gives a track
// whose times rise strictly or a failure naming the input.

#include <cstddef>
#include <cstdint>

#include "track_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return CheckTrackReader(data, size, velkaro::track::Format::Gpx);
}
