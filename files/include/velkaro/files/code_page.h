#pragma once

// Alignment files hold their texts in the Windows-1252 code page, so files
// written by the Windows build read back unchanged. The program itself works
// in UTF-8.

#include <string>
#include <string_view>

namespace velkaro::files {

// "1,87" -> "1,87"; "€" -> "\x80"; "Ł" (not in the code page) -> "?".
// Invalid UTF-8 sequences also become "?".
std::string Utf8ToCp1252(std::string_view utf8);

// Every byte has a character: the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// number, as Windows does, so any file reads and writes back byte for byte.
std::string Cp1252ToUtf8(std::string_view cp1252);

}  // namespace velkaro::files
