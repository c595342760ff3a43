#pragma once

// Number texts as the user sees them. The decimal separator is always passed
// in: the core never looks at the locale.

#include <optional>
#include <string>
#include <string_view>

namespace velkaro {

// Reads a field text. With ',' as separator:
//   "1,87", " 1,87 ", "+1,87", "1,87E0" -> 1.87      "," and "-," -> 0
//   "1.87", "1,87 km", "1 000", "", "- 5", "1E400"   -> nullopt
//   "1E-400" -> 0 (too small for a double reads as zero)
//   "1.79769313486232E308" -> the largest double, as that is how it is written;
//   anything larger fails.
// Only the space character is skipped around the number (a tab is not); an
// exponent takes digits only while its magnitude stays below 500, so
// "1E5000" leaves a trailing "0" and fails.
std::optional<double> ReadNumber(std::string_view text, char separator);

// Writes a stored number in the general format with 15 significant digits.
// With ',': 2.5 -> "2,5", 19 -> "19", 94.12941176470588 -> "94,1294117647059",
// 0.0001 -> "0,0001", 0.00001 -> "1E-5", 0.000015 -> "1,5E-5", 1E15 -> "1E15",
// 999999999999999.5 -> "1E15", 0 and -0 -> "0".
std::string WriteNumber(double value, char separator);

}  // namespace velkaro
