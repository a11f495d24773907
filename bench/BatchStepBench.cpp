// The batch tool's cost per cell and step beside the bare step: the same
// arithmetic (the first pass's checked sum and maximum, the mean, each
// cell's quotient, power, stored state and grey level) in a plain loop over
// an array, with no bookkeeping, in the same binary and run. The tool's
// figure is a whole run (seeding, the steps, the measures at the first and
// last step) divided by its steps; the ratio tool / bare is what the tool
// adds. A run that records every step's measures is shown beside it.
// Release builds only give figures worth reporting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Experiment.h"
#include "FloatMath.h"
#include "GrowthStep.h"
#include "Random.h"
#include "Run.h"
#include "Wrap32.h"

namespace {

const char* const kAlpha = "1.9";

// The states a run starts from and, after its steps, stays comparable with:
// alpha 1.9 on a 20 x 20 grid stays finite for these steps.
std::vector<double> Seeded(std::size_t cells) {
    rtl::RandomGenerator generator(7);
    std::vector<double> states(cells);
    for (double& s : states) s = generator.Next();
    return states;
}

void BM_BareStep(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto steps = static_cast<int>(state.range(1));
    const std::size_t cells = side * side;
    const double alpha = 1.9;
    std::vector<std::int32_t> greys(cells);
    for (auto _ : state) {
        std::vector<double> states = Seeded(cells);
        for (int step = 0; step < steps; ++step) {
            double sum = 0, max = 0;
            for (double s : states) {
                sum = rtl::StoreDouble(rtl::Add(sum, s));
                if (rtl::Greater(s, max)) max = s;
            }
            const double mean = rtl::StoreDouble(rtl::Div(sum, rtl::Wrap32(static_cast<std::int64_t>(cells))));
            const rtl::Extended greyScale = rtl::Div(255, max);
            for (std::size_t i = 0; i < cells; ++i) {
                states[i] = rtl::StoreDouble(rtl::Power(rtl::Div(states[i], mean), alpha));
                greys[i] = rtl::Wrap32(rtl::Round(rtl::Mul(greyScale, states[i])));
            }
        }
        benchmark::DoNotOptimize(states.data());
        benchmark::DoNotOptimize(greys.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells) * steps);
}

void ToolRun(benchmark::State& state, bool everyStep) {
    const auto side = state.range(0);
    const auto steps = state.range(1);
    experiments::ExperimentTexts texts;
    texts.alpha = {kAlpha};
    texts.size = {std::to_string(side) + "x" + std::to_string(side)};
    texts.seeds = {"7"};
    texts.steps = std::to_string(steps);
    texts.every = everyStep ? "1" : std::to_string(steps);
    const experiments::Experiment experiment = experiments::MakeExperiment(texts);
    for (auto _ : state) {
        auto rows = experiments::ExecuteRun(experiment, 0);
        if (rows->outcome.failed) state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * side * side * steps);
}

void BM_ToolRun(benchmark::State& state) { ToolRun(state, false); }
void BM_ToolRunMeasuringEveryStep(benchmark::State& state) { ToolRun(state, true); }

// Grid side and steps: 100 steps (the tool's default), 20 for the largest grid.
#define GROWTH_BATCH_SIZES Args({20, 100})->Args({100, 100})->Args({1000, 20})->Unit(benchmark::kMillisecond)->MinTime(0.2)
BENCHMARK(BM_BareStep)->GROWTH_BATCH_SIZES;
BENCHMARK(BM_ToolRun)->GROWTH_BATCH_SIZES;
BENCHMARK(BM_ToolRunMeasuringEveryStep)->GROWTH_BATCH_SIZES;

// Prints, after the usual table, each size's cost per cell and step and the
// ratio tool / bare.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                    FNsPerItem[run.run_name.function_name + "/" + run.run_name.args] =
                        1e9 / run.counters.at("items_per_second");
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* args : {"20/100", "100/100", "1000/20"}) {
            const double bare = FNsPerItem["BM_BareStep/" + std::string(args)];
            const double tool = FNsPerItem["BM_ToolRun/" + std::string(args)];
            const double every = FNsPerItem["BM_ToolRunMeasuringEveryStep/" + std::string(args)];
            if (bare > 0 && tool > 0)
                std::printf("side/steps %s: bare %.1f ns, tool %.1f ns per cell and step: tool / bare %.3f (goal: at "
                            "most 1.1); measuring every step %.1f ns (%.2f x bare)\n",
                            args, bare, tool, tool / bare, every, every / bare);
        }
    }

private:
    std::map<std::string, double> FNsPerItem;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                            const_cast<char*>("--benchmark_report_aggregates_only=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
