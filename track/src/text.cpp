/*
 * Trims and parses short pieces of text and words messages. The number readers trim first and
 * accept a text only if it is used up to its last character, returning nullopt otherwise.
 */
#include "text.h"

#include <charconv>
#include <cmath>

namespace velkaro::track::detail {

std::string_view Trim(std::string_view text)
{
    // Line feeds are not trimmed. The result views the same characters, so it lives no longer than
    // they do.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<double> ReadDecimal(std::string_view text, char decimal)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        // std::from_chars takes no leading '+'.
        text.remove_prefix(1);
    }
    std::string copy;
    if (decimal != '.') {
        copy.assign(text);
        for (char& c : copy) {
            if (c == decimal) {
                c = '.';
            } else if (c == '.') {
                // With ',' as the decimal sign a '.' is refused, so "1.234,5" is not misread.
                return std::nullopt;
            }
        }
        text = copy;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(
        text.data(), text.data() + text.size(), value, std::chars_format::fixed | std::chars_format::scientific);
    // std::from_chars itself reads "inf" and "nan", hence the isfinite test.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> ReadInteger(std::string_view text)
{
    text = Trim(text);
    std::int64_t value = 0;
    // Takes "-5" but not "+5"; a number too large for 64 bits gives nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        // ASCII letters only; other bytes stay as they are.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string At(std::string_view name, std::int64_t line, std::string_view text)
{
    std::string message(name);
    if (line > 0) {
        message += ':';
        message += std::to_string(line);
    }
    message += ": ";
    message += text;
    return message;
}

}  // namespace velkaro::track::detail
