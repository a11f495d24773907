#include "Points.h"

#include <algorithm>
#include <sstream>

#include "Experiment.h"
#include "TableFiles.h"

namespace experiments {

namespace {

// A line of a file written on Windows ends with its carriage return.
std::string WithoutBlanks(const std::string& text) { return Trimmed(text, " \t\r"); }

}  // namespace

std::vector<PointTexts> ReadPointsCsv(const std::string& text, const std::string& option) {
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    std::vector<std::string> columns;
    while (columns.empty() && std::getline(lines, line)) {
        ++number;
        if (WithoutBlanks(line).empty()) continue;
        const auto fields = CsvFields(line);
        if (!fields) throw UsageError(option, "line " + std::to_string(number) + " has a quote out of place");
        for (const std::string& field : *fields) columns.push_back(WithoutBlanks(field));
    }
    auto column = [&](const std::string& name) -> std::optional<std::size_t> {
        const auto found = std::find(columns.begin(), columns.end(), name);
        if (found == columns.end()) return std::nullopt;
        return static_cast<std::size_t>(found - columns.begin());
    };
    for (const std::string& name : columns)
        if (name != "alpha" && name != "size" && name != "seed" && name != "repetitions")
            throw UsageError(option, "unknown column '" + name + "' (give alpha, size, and seed or repetitions)");
    for (const std::string& name : columns)
        if (std::count(columns.begin(), columns.end(), name) > 1)
            throw UsageError(option, "the column '" + name + "' is given twice");
    if (!column("alpha") || !column("size"))
        throw UsageError(option, "needs a header line with the columns alpha and size (and seed or repetitions)");
    if (column("seed") && column("repetitions"))
        throw UsageError(option, "give a column seed or a column repetitions, not both");
    std::vector<PointTexts> points;
    while (std::getline(lines, line)) {
        ++number;
        if (WithoutBlanks(line).empty()) continue;
        const auto fields = CsvFields(line);
        const std::string where = "line " + std::to_string(number);
        if (!fields) throw UsageError(option, where + " has a quote out of place");
        if (fields->size() != columns.size())
            throw UsageError(option, where + " has " + std::to_string(fields->size()) + " fields, the header " +
                                         std::to_string(columns.size()));
        PointTexts point;
        point.line = number;
        point.alpha = WithoutBlanks((*fields)[*column("alpha")]);
        point.size = WithoutBlanks((*fields)[*column("size")]);
        if (const auto seed = column("seed")) point.seed = WithoutBlanks((*fields)[*seed]);
        if (const auto repetitions = column("repetitions")) point.repetitions = WithoutBlanks((*fields)[*repetitions]);
        points.push_back(std::move(point));
    }
    if (points.empty()) throw UsageError(option, "holds no point (a row after the header)");
    return points;
}

}  // namespace experiments
