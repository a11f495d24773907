// The growth step beside its floor: the same number of alpha conversions,
// power calls and 20 x 20 rectangles, done directly, in the same binary and
// run. The ratio step / floor is what the step's own bookkeeping costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <map>
#include <string>
#include <vector>

#include "CellForm.h"
#include "FloatMath.h"
#include "FormatSettings.h"
#include "Random.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TextToFloat.h"

namespace {

const char* const kAlpha = "1,9";

struct FormDeleter {
    void operator()(TForm1* form) const { TObject::Free(form); }
};

std::unique_ptr<TForm1, FormDeleter> MakeForm(int panelSize) {
    auto* form = new TForm1(nullptr);
    form->ZeichenPanel->SetWidth(panelSize);
    form->ZeichenPanel->SetHeight(panelSize);
    form->AfterConstruction();
    form->Timer1->SetEnabled(false);
    form->Edit_alpha->SetText(kAlpha);
    return std::unique_ptr<TForm1, FormDeleter>(form);
}

// Random starting states in pass order, the same for step and floor.
std::vector<double> StartingStates(int cells) {
    rtl::SetRandSeed(2024);
    std::vector<double> states(static_cast<std::size_t>(cells));
    for (double& s : states) s = rtl::Random();
    return states;
}

void BM_GrowthStep(benchmark::State& state) {
    const int panel = static_cast<int>(state.range(0));
    auto form = MakeForm(panel);
    const std::vector<double> start = StartingStates(ColCount * RowCount);
    auto restore = [&] {
        std::size_t i = 0;
        for (int r = 0; r < RowCount; ++r)
            for (int c = 0; c < ColCount; ++c) form->Cells[c][r]->SetState(start[i++]);
    };
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        form->Timer1Timer(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * ColCount * RowCount);
    state.SetLabel(std::to_string(ColCount) + " x " + std::to_string(RowCount));
}

void BM_GrowthStepFloor(benchmark::State& state) {
    const int panel = static_cast<int>(state.range(0));
    const int cols = static_cast<int>(rtl::Round(panel / 20.0L)), rows = cols;
    const std::vector<double> start = StartingStates(cols * rows);
    rtl::Extended sum = 0;
    for (double s : start) sum += s;
    const double mean = (sum / rtl::Extended(start.size())).ToDouble();
    std::vector<rtl::Extended> quotients;
    for (double s : start) quotients.push_back(rtl::Extended(s) / mean);
    TBitmap bitmap(panel, panel);
    TCanvas& canvas = bitmap.Canvas();
    const std::string alphaText = kAlpha;
    for (auto _ : state) {
        state.PauseTiming();  // as the step's benchmark pauses to restore its states
        state.ResumeTiming();
        std::size_t i = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const double alpha = rtl::StrToFloat(alphaText).ToDouble();
                const rtl::Extended power = rtl::Power(quotients[i], alpha);
                benchmark::DoNotOptimize(power);
                const auto grey = static_cast<std::uint8_t>(i++);
                canvas.Pen.SetColor(clGreen);
                canvas.Brush.SetColor(RGB(grey, grey, grey));
                canvas.Rectangle(20 * c, 20 * r, 20 * c + 20, 20 * r + 20);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * cols * rows);
    state.SetLabel(std::to_string(cols) + " x " + std::to_string(rows));
}

// Both get the same pause/resume pair per iteration, so their times compare.
BENCHMARK(BM_GrowthStep)->Arg(404)->Arg(2004)->Arg(4004)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowthStepFloor)->Arg(404)->Arg(2004)->Arg(4004)->Unit(benchmark::kMicrosecond);

// Prints, after the usual table, the ratio step / floor for each grid size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : {"404", "2004", "4004"}) {
            const auto step = Find("BM_GrowthStep/", size), floor = Find("BM_GrowthStepFloor/", size);
            if (step > 0 && floor > 0)
                std::printf("ratio step / floor, panel %s: %.3f (goal: at most 1.2)\n", size, step / floor);
        }
    }

private:
    double Find(const std::string& prefix, const std::string& size) const {
        for (const auto& [name, time] : FTimes)
            if (name.rfind(prefix + size, 0) == 0 && (name.size() == prefix.size() + std::string(size).size() ||
                                                       name.find("median") != std::string::npos))
                return time;
        return 0;
    }
    std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argv[0]);
    rtl::FormatSettings().DecimalSeparator = ",";
    // This machine's neighbours make single runs noisy: by default repeat
    // each benchmark, interleave the repetitions and report medians. Flags
    // given on the command line come later and win.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=10"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                            const_cast<char*>("--benchmark_report_aggregates_only=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
