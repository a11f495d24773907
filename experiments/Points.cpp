/*
 * Turns a table of points, given as CSV text or as rows already split into cells, into one record
 * of texts per row. ReadPointsCsv takes the first line that is not blank as the header and hands
 * it with the rows to PointsOfTable, which checks both, so either way in refuses the same tables.
 * The header is checked in full before any row is read, and the row loop relies on that. Values
 * stay texts: whether an alpha or a seed is a number is not looked at here.
 */
#include "Points.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "Texts.h"
#include "TableFiles.h"

namespace experiments {

namespace {

// A line of a file written on Windows ends with its carriage return.
std::string WithoutBlanks(const std::string& text) { return Trimmed(text, " \t\r"); }

}  // namespace

std::vector<PointTexts> PointsOfTable(const std::vector<std::string>& columnTexts, const std::vector<PointRow>& rows,
                                      const std::string& option) {
    std::vector<std::string> columns;
    for (const std::string& name : columnTexts) columns.push_back(WithoutBlanks(name));
    // Looked up by name, so the columns may come in any order. The tests below ask whether there
    // is an index, so column 0 counts as found.
    auto column = [&](const std::string& name) -> std::optional<std::size_t> {
        const auto found = std::find(columns.begin(), columns.end(), name);
        if (found == columns.end()) return std::nullopt;
        return static_cast<std::size_t>(found - columns.begin());
    };
    for (const std::string& name : columns)
        if (name != "alpha" && name != "size" && name != "cols" && name != "rows" && name != "seed" && name != "repetitions")
            throw UsageError(option, "unknown column " + Quoted(name) +
                                         " (give alpha, size or cols and rows, and seed or repetitions)");
    // The lookup finds only the first column of a name; a second one would be ignored silently.
    for (const std::string& name : columns)
        if (std::count(columns.begin(), columns.end(), name) > 1)
            throw UsageError(option, "the column " + Quoted(name) + " is given twice");
    const bool split = column("cols") || column("rows");
    if (split && column("size")) throw UsageError(option, "give the column size or the columns cols and rows, not both");
    if (split && !(column("cols") && column("rows")))
        throw UsageError(option, "the column " + std::string(column("cols") ? "cols needs the column rows" : "rows needs the column cols"));
    if (!column("alpha") || !(column("size") || split))
        throw UsageError(option, "needs a header line with the columns alpha and size (or cols and rows), and seed or "
                                 "repetitions or neither");
    if (column("seed") && column("repetitions"))
        throw UsageError(option, "give a column seed or a column repetitions, not both");
    std::vector<PointTexts> points;
    for (const PointRow& row : rows) {
        const std::vector<std::string>& fields = row.cells;
        const std::string where = "line " + std::to_string(row.line);
        // Must come before the cells are read, as they are indexed without a bounds check.
        if (fields.size() != columns.size())
            throw UsageError(option, where + " has " + std::to_string(fields.size()) + " fields, the header " +
                                         std::to_string(columns.size()));
        // Only for columns known to exist: the lookup's result is used untested.
        auto cell = [&](const std::string& name) { return WithoutBlanks(fields[*column(name)]); };
        PointTexts point;
        point.line = row.line;
        point.alpha = cell("alpha");
        // The cells 40 and 30 become the size 40x30.
        point.size = split ? cell("cols") + "x" + cell("rows") : cell("size");
        // An empty cell gives an empty text, not an absent seed.
        if (column("seed")) point.seed = cell("seed");
        if (column("repetitions")) point.repetitions = cell("repetitions");
        points.push_back(std::move(point));
    }
    if (points.empty()) throw UsageError(option, "holds no point (a row after the header)");
    return points;
}

std::vector<PointTexts> ReadPointsCsv(const std::string& text, const std::string& option) {
    // A byte-order mark (a spreadsheet's "CSV UTF-8") is no part of the header.
    const std::string_view bom = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first column's name, which would then be
    // unknown.
    std::istringstream lines(text.compare(0, bom.size(), bom) == 0 ? text.substr(bom.size()) : text);
    std::string line;
    std::size_t number = 0;
    std::optional<std::vector<std::string>> columns;
    std::vector<PointRow> rows;
    while (std::getline(lines, line)) {
        // Blank lines count too, so that messages name the file's own line.
        ++number;
        if (WithoutBlanks(line).empty()) continue;
        auto fields = CsvFields(line);
        if (!fields) throw UsageError(option, "line " + std::to_string(number) + " has a quote out of place");
        if (!columns) columns = std::move(*fields);
        else rows.push_back({number, std::move(*fields)});
    }
    // A text without a header passes no columns, which is refused there as a missing header line.
    return PointsOfTable(columns.value_or(std::vector<std::string>{}), rows, option);
}

}  // namespace experiments
