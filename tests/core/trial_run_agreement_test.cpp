#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "case_name.h"
#include "light_run.h"
#include "velkaro/core/calculation.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/trial_run.h"

namespace velkaro {
namespace {

// A run's slip must be the one the calculator shows once "Use in
// calculator" has written the run into its fields and "Calculate new" and
// "Calculate slip" have run on them. Random runs as a boater types them:
// decimals with few digits, in the unit of the row.

struct AgreementCase {
    const char* name;
    SpeedUnit unit;
    std::uint32_t seed;
};

// Draws from the engine's own output only: its sequence is fixed by the
// standard, unlike the library's distributions.
class Typist {
public:
    explicit Typist(std::uint32_t seed) : m_engine(seed) {}

    // A decimal text from `low` to `high` (whole numbers) with up to
    // `decimals` digits after the separator, read as the calculator reads it.
    double number(std::uint32_t low, std::uint32_t high, int decimals)
    {
        std::string text = std::to_string(low + m_engine() % (high - low + 1));
        const auto places = static_cast<int>(m_engine() % static_cast<std::uint32_t>(decimals + 1));
        if (places > 0) {
            text += ',';
            for (int i = 0; i < places; ++i)
                text += static_cast<char>('0' + m_engine() % 10);
        }
        return *ReadNumber(text, ',');
    }

    bool coin() { return (m_engine() & 1U) != 0; }

private:
    std::mt19937 m_engine;
};

class RunSlipAgreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(RunSlipAgreement, SlipIsWhatCalculateSlipShowsForTheWrittenFields)
{
    constexpr int kRuns = 20000;
    // A light run checks every fourth of the same runs.
    const int stride = velkaro::testing_support::LightRun() ? 4 : 1;
    Typist typist(GetParam().seed);
    int differing = 0;
    std::string first;
    for (int i = 0; i < kRuns; ++i) {
        TrialRunInput run;
        run.pitch = typist.number(9, 29, 1);
        run.gearRatio = typist.number(1, 2, 2);
        run.engineRpm = typist.number(3500, 6500, 1);
        run.cupped = typist.coin();
        run.unit = GetParam().unit;
        // Speeds of 15 to 100 km/h in the row's unit.
        const std::uint32_t low = run.unit == SpeedUnit::Kmh ? 15 : 8;
        const std::uint32_t high = run.unit == SpeedUnit::Kmh ? 100 : 60;
        run.speedOneWay = typist.number(low, high, 3);
        if (typist.coin())
            run.speedOtherWay = typist.number(low, high, 3);
        if (i % stride != 0)
            continue;
        const TrialRunResult result = EvaluateTrialRun(run);
        ASSERT_FALSE(result.failure);

        const RunCalculatorTexts texts =
            CalculatorTextsOfRun(run.pitch, run.gearRatio, run.engineRpm, result.twoWayKmh, ',');
        CalculationState state;
        const SpeedOutcome speed =
            CalculateSpeed(state, {texts.pitch, texts.gearRatio, texts.engineRpm, "0"}, run.cupped, ',');
        ASSERT_FALSE(speed.warning || speed.failure);
        const SlipOutcome slip = CalculateSlip(state, texts.gpsSpeedKmh, ',');
        ASSERT_FALSE(slip.warning || slip.failure);
        EXPECT_EQ(*slip.measuredSpeed, texts.gpsSpeedKmh);
        if (*slip.slipCaption != WriteNumber(result.slipPercent, ',') && differing++ == 0)
            first = texts.pitch + " in, " + texts.gearRatio + ", " + texts.engineRpm + " RPM, " + texts.gpsSpeedKmh +
                    " km/h: calculator " + *slip.slipCaption + ", run " + WriteNumber(result.slipPercent, ',');
    }
    EXPECT_EQ(differing, 0) << "first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Table, RunSlipAgreement,
                         testing::Values(AgreementCase{"Kmh_runs", SpeedUnit::Kmh, 11},
                                         AgreementCase{"Mph_runs", SpeedUnit::Mph, 23},
                                         AgreementCase{"Knots_runs", SpeedUnit::Knots, 37}),
                         velkaro::testing_support::CaseName());

}  // namespace
}  // namespace velkaro
