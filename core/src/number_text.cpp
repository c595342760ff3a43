#include "velkaro/core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velkaro {

namespace {

constexpr int kExponentLimit = 500;
constexpr int kWrittenDigits = 15;
constexpr int kIntermediateDigits = 18;

// The largest double written with 15 digits, which rounds above the largest
// double when read back exactly. Texts up to it read as the largest double,
// so everything the program writes can be read again.
constexpr std::string_view kLargestWrittenDigits = "179769313486232";
constexpr long kLargestWrittenPower = 308;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ReadNumber(std::string_view text, char separator)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    std::string intDigits;
    std::string fracDigits;
    bool mantissaSeen = false;
    while (i < n && IsDigit(text[i])) {
        intDigits += text[i++];
        mantissaSeen = true;
    }
    if (i < n && text[i] == separator) {
        ++i;
        mantissaSeen = true;
        while (i < n && IsDigit(text[i]))
            fracDigits += text[i++];
    }
    if (!mantissaSeen)
        return std::nullopt;

    int exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(text[i]) && exponent * 10 + (text[i] - '0') < kExponentLimit)
            exponent = exponent * 10 + (text[i++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }

    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;

    const std::size_t firstNonZero = (intDigits + fracDigits).find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return negative ? -0.0 : 0.0;

    // Rebuilt in the one syntax from_chars takes; it rounds correctly however
    // many digits the user typed.
    std::string canonical = intDigits.empty() ? std::string("0") : intDigits;
    if (!fracDigits.empty())
        canonical += '.' + fracDigits;
    canonical += 'e' + std::to_string(exponent);

    double value = 0;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Decimal exponent of the leading significant digit decides between
        // overflow (a failed reading) and underflow (zero).
        const long leadingPower = static_cast<long>(intDigits.size()) - 1 - static_cast<long>(firstNonZero) + exponent;
        if (leadingPower < 0) {
            value = 0.0;
        } else {
            std::string significant = (intDigits + fracDigits).substr(firstNonZero);
            significant.erase(significant.find_last_not_of('0') + 1);
            if (leadingPower != kLargestWrittenPower || significant > kLargestWrittenDigits)
                return std::nullopt;
            value = std::numeric_limits<double>::max();
        }
    } else if (ec != std::errc() || end != canonical.data() + canonical.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string WriteNumber(double value, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // 18 significant digits, correctly rounded with exact ties to even, and
    // free of the C library's locale: "9.41294117647058823e+01".
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, kIntermediateDigits - 1);
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (IsDigit(*p))
            digits += *p;
    }
    ++p;
    if (*p == '+')
        ++p;
    int exponent = 0;
    std::from_chars(p, written.ptr, exponent);

    // Cut to 15; the sixteenth digit alone decides, half up in magnitude.
    const bool roundUp = digits[kWrittenDigits] >= '5';
    digits.resize(kWrittenDigits);
    if (roundUp) {
        int k = kWrittenDigits - 1;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[k];
        }
    }
    const std::size_t lastNonZero = digits.find_last_not_of('0');
    digits.resize(lastNonZero + 1);

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < kWrittenDigits) {
        if (exponent < 0) {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto intCount = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intCount) {
                out += digits;
                out.append(intCount - digits.size(), '0');
            } else {
                out += digits.substr(0, intCount);
                out += separator;
                out += digits.substr(intCount);
            }
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

}  // namespace velkaro
