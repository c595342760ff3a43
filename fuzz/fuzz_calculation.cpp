// "Calculate new" and "Calculate slip" driven by arbitrary field texts on one
// long-lived state: only the three arithmetic failures may ever come out, and
// every text shown reads back as a number.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "velkaro/core/calculation.h"
#include "velkaro/core/number_text.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void RequireNumber(const std::string& text, char separator)
{
    Require(velkaro::ReadNumber(text, separator).has_value());
}

void RequireKnownFailure(const velkaro::ArithmeticError& e)
{
    const char* known[] = {
        "Floating point division by zero", "Invalid floating point operation", "Floating point overflow"};
    bool found = false;
    for (const char* k : known)
        found = found || std::strcmp(e.what(), k) == 0;
    Require(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Fields are separated by 0x00; each field's first byte is a command:
    // bit 0 slip or speed, bit 1 cupped, bit 2 separator.
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            parts.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    parts.push_back(current);

    velkaro::CalculationState state;
    std::size_t next = 0;
    const auto take = [&] { return next < parts.size() ? parts[next++] : std::string(); };
    while (next < parts.size()) {
        const std::string command = take();
        const unsigned flags = command.empty() ? 0u : static_cast<unsigned char>(command[0]);
        const char separator = (flags & 4) ? ',' : '.';
        try {
            if (flags & 1) {
                const auto outcome = velkaro::CalculateSlip(state, take(), separator);
                if (outcome.failure) {
                    RequireKnownFailure(*outcome.failure);
                    Require(!outcome.measuredSpeed && !outcome.slipCaption);
                } else {
                    RequireNumber(*outcome.measuredSpeed, separator);
                    RequireNumber(*outcome.slipCaption, separator);
                }
            } else {
                const velkaro::SpeedFields fields{take(), take(), take(), take()};
                const auto outcome = velkaro::CalculateSpeed(state, fields, (flags & 2) != 0, separator);
                for (const std::string* text : {&outcome.fields.pitch,
                                                &outcome.fields.gearRatio,
                                                &outcome.fields.engineRpm,
                                                &outcome.fields.slipPercent})
                    RequireNumber(*text, separator);
                if (outcome.failure) {
                    RequireKnownFailure(*outcome.failure);
                    Require(!outcome.captions);
                } else {
                    RequireNumber(outcome.captions->kmh, separator);
                    RequireNumber(outcome.captions->mph, separator);
                    RequireNumber(outcome.captions->knots, separator);
                }
            }
        } catch (...) {
            std::abort();  // nothing may escape the calculations
        }
    }
    return 0;
}
