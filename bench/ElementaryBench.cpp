// The program's ln and exp beside the C library's logl and expl, on the
// arguments a growth step meets: quotients in (0, 3] and alpha ln q.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ElementaryFunctions.h"

namespace {

using rtl::Extended;

std::vector<Extended> Arguments(Extended low, Extended high) {
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<long double> distribution(low, high);
    std::vector<Extended> values(4096);
    for (auto& value : values) value = distribution(generator);
    return values;
}

template <Extended (*Function)(Extended)>
void Run(benchmark::State& state, Extended low, Extended high) {
    const std::vector<Extended> values = Arguments(low, high);
    for (auto _ : state)
        for (Extended value : values) benchmark::DoNotOptimize(Function(value));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

Extended LibraryLn(Extended x) { return std::log(x); }
Extended LibraryExp(Extended x) { return std::exp(x); }

void OurLn(benchmark::State& state) { Run<rtl::ExtendedLn>(state, 1e-6L, 3); }
void CLibraryLn(benchmark::State& state) { Run<LibraryLn>(state, 1e-6L, 3); }
void OurExp(benchmark::State& state) { Run<rtl::ExtendedExp>(state, -40, 2.1L); }
void CLibraryExp(benchmark::State& state) { Run<LibraryExp>(state, -40, 2.1L); }

}  // namespace

BENCHMARK(OurLn);
BENCHMARK(CLibraryLn);
BENCHMARK(OurExp);
BENCHMARK(CLibraryExp);

BENCHMARK_MAIN();
