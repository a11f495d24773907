#pragma once
// A list of points instead of the cross product of alphas, sizes and seeds:
// each row an alpha and a grid size, with its own seed, its own number of
// repetitions (their seeds derived from the experiment's --seed), or the
// experiment's seeds; the runs come in the rows' order.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace experiments {

// One row, as texts, and the line it came from (for messages).
struct PointTexts {
    std::string alpha, size;
    std::optional<std::string> seed, repetitions;
    std::size_t line = 0;
};

// Reads a points file: CSV, a header with the columns alpha and size and at
// most one of seed and repetitions, in any order; a row per point, blanks
// around a value not part of it. Throws UsageError for `option`, naming
// the line.
std::vector<PointTexts> ReadPointsCsv(const std::string& text, const std::string& option);

}  // namespace experiments
