// "Calculate new" and "Calculate slip" driven by arbitrary field texts on one
// long-lived state: only the three arithmetic failures may ever come out, and
// every text shown reads back as a number. The propeller planner alike: it
// answers every text with a number or with words, never with an exception.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "velkaro/core/calculation.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/planner.h"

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

void RequireNumberOrNone(const std::string& text, char separator, const char* none)
{
    Require(text == none || velkaro::ReadNumber(text, separator).has_value());
}

void CheckPlan(const std::string& command, const std::vector<std::string>& texts, char separator)
{
    const unsigned flags = static_cast<unsigned char>(command[0]);
    const unsigned choice = (flags >> 4) % 15;
    velkaro::PlanRequest request;
    request.solveFor = static_cast<velkaro::PlanQuantity>(choice % 5);
    request.unit = static_cast<velkaro::SpeedUnit>(choice / 5);
    request.cupped = (flags & 2) != 0;
    request.fields = {texts[0], texts[1], texts[2], texts[3], texts[4]};
    request.rpmRangeFrom = texts[5];
    request.rpmRangeTo = texts[6];
    request.separator = separator;
    const velkaro::PlanOutcome outcome = velkaro::Plan(request);
    Require(outcome.problem.has_value() != outcome.shown.has_value());
    if (outcome.problem) {
        Require(outcome.solvedText == velkaro::kNoSolution && outcome.pitchTable.empty() && !outcome.forCalculator);
        return;
    }
    RequireNumber(outcome.solvedText, separator);
    // Seven whole inches, and an eighth row where the fields' pitch lies
    // between them; exactly one row is the fields' own. No table for a
    // pitch too large for whole inches to mean anything.
    const std::size_t rows = outcome.pitchTable.size();
    Require(rows == 0 || rows == 7 || rows == 8);
    int current = 0;
    for (const velkaro::PitchRow& row : outcome.pitchTable) {
        RequireNumberOrNone(row.pitch, separator, "");
        RequireNumberOrNone(row.engineRpm, separator, "-");
        RequireNumberOrNone(row.speed, separator, "-");
        RequireNumberOrNone(row.speedFixed, separator, "-");
        current += row.current ? 1 : 0;
    }
    Require(rows == 0 || current == 1);
    for (const std::string* text : {&outcome.forCalculator->pitch,
                                    &outcome.forCalculator->gearRatio,
                                    &outcome.forCalculator->engineRpm,
                                    &outcome.forCalculator->slipPercent})
        RequireNumber(*text, separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Fields are separated by 0x00; each field's first byte is a command:
    // bit 0 slip or speed, bit 1 cupped, bit 2 separator, bit 3 the planner
    // instead (bits 4 to 7 its unknown and unit).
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
            if (flags & 8) {
                std::vector<std::string> texts;
                for (int i = 0; i < 7; ++i)
                    texts.push_back(take());
                CheckPlan(command, texts, separator);
            } else if (flags & 1) {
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
