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

// The grammar of a field text, each rule one step of the scanner below:
//   text     = blanks [sign] mantissa [exponent] blanks
//   mantissa = digits [separator digits]     at least one digit or the separator
//   exponent = ("E" | "e") [sign] digits     digits while the magnitude stays below 500
//   blanks   = { " " }                       the space only, not a tab
class Scanner {
public:
    Scanner(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    void blanks()
    {
        while (take(' ')) {}
    }

    // True for a minus sign; a plus sign or none is positive.
    bool sign()
    {
        if (take('-'))
            return true;
        take('+');
        return false;
    }

    struct Mantissa {
        std::string whole;
        std::string fraction;
        bool seen = false;  // a digit or the separator was read
    };

    Mantissa mantissa()
    {
        Mantissa m;
        m.whole = digits();
        const bool separated = take(m_separator);
        if (separated)
            m.fraction = digits();
        m.seen = !m.whole.empty() || separated;
        return m;
    }

    // An "E" without digits means 10^0; a digit that would take the magnitude
    // to 500 or beyond is left unread, as trailing text.
    int exponent()
    {
        if (!take('E') && !take('e'))
            return 0;
        const bool negative = sign();
        int magnitude = 0;
        while (IsDigit(peek()) && magnitude * 10 + (peek() - '0') < kExponentLimit)
            magnitude = magnitude * 10 + (next() - '0');
        return negative ? -magnitude : magnitude;
    }

    bool atEnd() const { return m_position == m_text.size(); }

private:
    std::string digits()
    {
        std::string run;
        while (IsDigit(peek()))
            run += next();
        return run;
    }

    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    char next() { return m_text[m_position++]; }
    bool take(char c)
    {
        if (atEnd() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_position = 0;
};

// The value of a mantissa and exponent as a double, correctly rounded; a
// value beyond the stored range fails, one below it is zero.
std::optional<double> Value(const Scanner::Mantissa& m, int exponent)
{
    const std::string significant = m.whole + m.fraction;
    const std::size_t firstNonZero = significant.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return 0.0;

    // Rebuilt in the one syntax from_chars takes; it rounds correctly however
    // many digits the user typed.
    std::string canonical = m.whole.empty() ? std::string("0") : m.whole;
    if (!m.fraction.empty())
        canonical += '.' + m.fraction;
    canonical += 'e' + std::to_string(exponent);

    double value = 0;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc() && end == canonical.data() + canonical.size())
        return value;
    if (ec != std::errc::result_out_of_range)
        return std::nullopt;
    // The decimal power of the leading significant digit decides between
    // overflow (a failed reading) and underflow (zero).
    const long leadingPower = static_cast<long>(m.whole.size()) - 1 - static_cast<long>(firstNonZero) + exponent;
    if (leadingPower < 0)
        return 0.0;
    std::string digits = significant.substr(firstNonZero);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (leadingPower != kLargestWrittenPower || digits > kLargestWrittenDigits)
        return std::nullopt;
    return std::numeric_limits<double>::max();
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text, char separator)
{
    Scanner scan(text, separator);
    scan.blanks();
    const bool negative = scan.sign();
    const Scanner::Mantissa mantissa = scan.mantissa();
    if (!mantissa.seen)
        return std::nullopt;
    const int exponent = scan.exponent();
    scan.blanks();
    if (!scan.atEnd())
        return std::nullopt;
    const std::optional<double> value = Value(mantissa, exponent);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

namespace {

// Significant digits and the decimal power of the first: 94.12... is
// {"9412941176470588", 1}.
struct Digits {
    std::string significant;
    int power = 0;
};

// 18 significant digits of a magnitude, correctly rounded with exact ties to
// even, and free of the C library's locale: "9.41294117647058823e+01".
Digits EighteenDigits(double magnitude)
{
    char buffer[64];
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kIntermediateDigits - 1);
    Digits d;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (IsDigit(*p))
            d.significant += *p;
    }
    ++p;
    if (*p == '+')
        ++p;
    std::from_chars(p, written.ptr, d.power);
    return d;
}

// Cut to 15 digits, the sixteenth alone deciding, half up in magnitude; then
// without trailing zeros.
Digits FifteenDigits(Digits d)
{
    const bool roundUp = d.significant[kWrittenDigits] >= '5';
    d.significant.resize(kWrittenDigits);
    if (roundUp) {
        int k = kWrittenDigits - 1;
        while (k >= 0 && d.significant[k] == '9')
            d.significant[k--] = '0';
        if (k < 0) {
            d.significant.insert(d.significant.begin(), '1');
            d.significant.pop_back();
            ++d.power;
        } else {
            ++d.significant[k];
        }
    }
    d.significant.resize(d.significant.find_last_not_of('0') + 1);
    return d;
}

// 0.0001 <= |value| < 1E15: "0,00015", "19", "94,1294117647059".
std::string Fixed(const Digits& d, char separator)
{
    std::string out;
    if (d.power < 0) {
        out += '0';
        out += separator;
        out.append(static_cast<std::size_t>(-d.power - 1), '0');
        out += d.significant;
        return out;
    }
    const auto wholeCount = static_cast<std::size_t>(d.power) + 1;
    if (d.significant.size() <= wholeCount) {
        out += d.significant;
        out.append(wholeCount - d.significant.size(), '0');
        return out;
    }
    out += d.significant.substr(0, wholeCount);
    out += separator;
    out += d.significant.substr(wholeCount);
    return out;
}

// Otherwise: "1E-5", "1,5E-5", "1E20".
std::string Scientific(const Digits& d, char separator)
{
    std::string out(1, d.significant[0]);
    if (d.significant.size() > 1) {
        out += separator;
        out += d.significant.substr(1);
    }
    out += 'E';
    out += std::to_string(d.power);
    return out;
}

}  // namespace

std::string WriteNumber(double value, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    // The form is chosen after the rounding: 999999999999999.5 is "1E15".
    const Digits d = FifteenDigits(EighteenDigits(std::fabs(value)));
    const bool fixed = d.power >= -4 && d.power < kWrittenDigits;
    return (value < 0 ? "-" : "") + (fixed ? Fixed(d, separator) : Scientific(d, separator));
}

}  // namespace velkaro
