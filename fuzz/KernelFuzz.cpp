// Fuzzes the headless kernel's step against the rule's, on grids of any
// doubles: the input's first 8 bytes are alpha, the rest the states (up to
// 64 cells, rows of 8), negative, subnormal, non-finite ones included. Each
// variant this processor runs must leave the same states and grey levels as
// the rule, and fail, if it fails, with the same error at the same cell.
// (Several threads take grids of a hundred thousand cells and more: the
// unit tests step those.)
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "StateGrid.h"

namespace {

struct Outcome {
    std::string error;
    std::size_t cell;
};

bool SameGrids(const StateGrid& a, const StateGrid& b) {
    return std::memcmp(a.States().data(), b.States().data(), a.CellCount() * sizeof(double)) == 0 &&
           std::memcmp(a.GreyLevels().data(), b.GreyLevels().data(), a.CellCount() * sizeof(std::int32_t)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    double alpha;
    std::memcpy(&alpha, data, sizeof alpha);
    const std::size_t cells = std::min<std::size_t>((size - 8) / 8, 64);
    const auto cols = static_cast<std::int32_t>(std::min<std::size_t>(cells, 8));
    const auto rows = static_cast<std::int32_t>(cells / static_cast<std::size_t>(cols));
    StateGrid start(cols, rows);
    for (std::size_t c = 0; c < start.CellCount(); ++c) {
        double state;
        std::memcpy(&state, data + 8 + 8 * c, sizeof state);
        start.SetStateOf(c, state);
        start.SetGreyLevelOf(c, -1);
    }
    StateGrid rule = start;
    Outcome expected{{}, growth::kBeforeSecondPass};
    try {
        growth::GrowthStep(rule, rule.CellCount32(), [alpha] { return alpha; }, growth::NoCallback{}, expected.cell);
    } catch (const Exception& error) {
        expected.error = error.ClassName();
    }
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (!growth::ForceKernelPath(path)) continue;
        StateGrid kernel = start;
        Outcome actual{{}, growth::kBeforeSecondPass};
        try {
            growth::StepGrid(kernel, [alpha] { return alpha; }, [] {}, actual.cell);
        } catch (const Exception& error) {
            actual.error = error.ClassName();
        }
        if (actual.error != expected.error || actual.cell != expected.cell || !SameGrids(rule, kernel)) std::abort();
    }
    growth::ForceKernelPath(std::nullopt);
    return 0;
}
