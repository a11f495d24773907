// The repaint: from the end of a step, when the bitmap has changed, to its
// pixels painted by Qt into the window's backing store. The bitmap is wrapped
// as it is (no copy, no conversion); the allocations per repaint are counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <new>

#include "TForm.h"
#include "TImage.h"
#include "TPanel.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_Repaint(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    TForm* form = Construct<TForm>(nullptr);
    auto* panel = new TPanel(form);
    panel->SetBorderStyle(TBorderStyle::bsSingle);
    panel->SetBounds(8, 9, size, size);
    panel->SetParent(form);
    auto* image = new TImage(form);
    image->SetParent(panel);
    image->SetBounds(0, 0, size, size);
    form->SetBounds(0, 0, size + 200, size + 60);
    form->Show();
    TCanvas& canvas = image->Canvas();
    QApplication::processEvents();

    long allocationsDuringRepaints = 0;
    int colour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.Brush.SetColor(RGB(0, 0, static_cast<std::uint8_t>(++colour)));
        canvas.Rectangle(0, 0, size, size);  // the whole surface changed, as after a step
        const long before = allocations.load();
        state.ResumeTiming();
        image->Widget()->repaint();
        state.PauseTiming();
        allocationsDuringRepaints += allocations.load() - before;
        state.ResumeTiming();
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocationsDuringRepaints), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size) * size * 4);
    TObject::Free(form);
}

BENCHMARK(BM_Repaint)->Arg(404)->Arg(4004)->Unit(benchmark::kMicrosecond);

}  // namespace
