// The alignment decoder on arbitrary bytes: no crash, no read past the end,
// and a file that decodes encodes back to the bytes its records came from.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velkaro/files/alignment_codec.h"
#include "velkaro/files/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Copied into a buffer of exactly `size` bytes so AddressSanitizer sees
    // any read beyond it.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto result = velkaro::files::DecodeAlignment(bytes);
    if (!result.records) {
        if (result.problem == velkaro::files::DecodeProblem::None || result.badRecord < 1 || result.badRecord > 5)
            std::abort();
        return 0;
    }
    const std::string encoded = velkaro::files::EncodeAlignment(*result.records);
    if (encoded.size() > bytes.size() || bytes.compare(0, encoded.size(), encoded) != 0)
        std::abort();
    // Texts survive the trip through the program's own character set.
    for (const std::string& text : *result.records) {
        if (velkaro::files::Utf8ToCp1252(velkaro::files::Cp1252ToUtf8(text)) != text)
            std::abort();
    }
    return 0;
}
