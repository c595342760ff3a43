// What one "Calculate new" and one "Calculate slip" cost, field texts in and
// texts out, on the software extended type: `make bench` runs it.
#include <benchmark/benchmark.h>

#include "velkaro/core/calculation.h"

namespace {

void CalculateNew(benchmark::State& state)
{
    velkaro::CalculationState calculation;
    const velkaro::SpeedFields fields{"21", "1,87", "5500", "10"};
    for (auto _ : state)
        benchmark::DoNotOptimize(velkaro::CalculateSpeed(calculation, fields, true, ','));
}
BENCHMARK(CalculateNew);

void CalculateSlip(benchmark::State& state)
{
    velkaro::CalculationState calculation;
    velkaro::CalculateSpeed(calculation, {"21", "1,87", "5500", "10"}, false, ',');
    for (auto _ : state)
        benchmark::DoNotOptimize(velkaro::CalculateSlip(calculation, "77,77", ','));
}
BENCHMARK(CalculateSlip);

}  // namespace

BENCHMARK_MAIN();
