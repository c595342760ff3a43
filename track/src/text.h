#pragma once

// Small text helpers the readers share; numbers with std::from_chars, so the
// C library's locale never matters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::track::detail {

// "12.5", "+12.5", " 12.5 " -> 12.5; "12,5" with ',' as decimal -> 12.5;
// "", "12.5 km", "nan", "inf" -> nullopt.
std::optional<double> ReadDecimal(std::string_view text, char decimal = '.');
std::optional<std::int64_t> ReadInteger(std::string_view text);
std::string_view Trim(std::string_view text);
std::string Lower(std::string_view text);
// A message of the form "NAME:LINE: TEXT" (or "NAME: TEXT" for line 0).
std::string At(std::string_view name, std::int64_t line, std::string_view text);

}  // namespace velkaro::track::detail
