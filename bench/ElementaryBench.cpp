// The program's ln, exp and power on the arguments a growth step meets:
// quotients in (0, 3], alpha ln q, and q to the power 1.9.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ElementaryFunctions.h"
#include "FloatMath.h"

namespace {

using rtl::Extended;

std::vector<Extended> Arguments(Extended low, Extended high) {
    std::mt19937_64 generator(7);
    std::vector<Extended> values(4096);
    for (auto& value : values) value = low + (high - low) * rtl::Scale(Extended(generator()), -64);
    return values;
}

template <Extended (*Function)(Extended)>
void Run(benchmark::State& state, Extended low, Extended high) {
    const std::vector<Extended> values = Arguments(low, high);
    for (auto _ : state)
        for (Extended value : values) benchmark::DoNotOptimize(Function(value));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

Extended PowerOfAlpha(Extended q) { return rtl::Power(q, 1.9); }

void OurLn(benchmark::State& state) { Run<rtl::ExtendedLn>(state, 1e-6, 3); }
void OurExp(benchmark::State& state) { Run<rtl::ExtendedExp>(state, -40, 2.1); }
void OurPower(benchmark::State& state) { Run<PowerOfAlpha>(state, 1e-6, 3); }

}  // namespace

BENCHMARK(OurLn);
BENCHMARK(OurExp);
BENCHMARK(OurPower);

BENCHMARK_MAIN();
