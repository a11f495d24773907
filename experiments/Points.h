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

// One row of a table of points: its cells under the columns, and its line.
struct PointRow {
    std::size_t line = 0;
    std::vector<std::string> cells;
};

// The points of a table: the columns alpha and either size or cols and
// rows, and at most one of seed and repetitions, in any order, no other
// and none twice; a row per point, as many cells as columns, blanks around
// a value not part of it. Throws UsageError for `option`, naming the line.
std::vector<PointTexts> PointsOfTable(const std::vector<std::string>& columns, const std::vector<PointRow>& rows,
                                      const std::string& option);

// Reads a points file: CSV, its header the columns, as PointsOfTable takes
// them (a line is its line in the file).
std::vector<PointTexts> ReadPointsCsv(const std::string& text, const std::string& option);

}  // namespace experiments
