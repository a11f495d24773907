// growth._growth: the experiments' engine for Python. It takes the
// experiment as the command line's texts, so that every value is read and
// checked by the same rules and fails with the same words, and it hands the
// tables back in the command line's bytes. The engine runs without the GIL:
// other Python threads go on while a sweep runs on its own threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Experiment.h"
#include "ExperimentFile.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Measures.h"
#include "MemoryRule.h"
#include "SweepFolder.h"
#include "SweepRecord.h"
#include "Summary.h"
#include "StateGrid.h"
#include "TBitmap.h"
#include "CellPlace.h"
#include "Run.h"
#include "Sweep.h"
#include "Tables.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "FloatMath.h"

namespace py = pybind11;

namespace {

// The researcher's own measures of an experiment: (name, function) pairs
// under "own_measures", in their columns' order.
std::vector<std::pair<std::string, py::object>> OwnMeasureFunctions(const py::dict& given) {
    std::vector<std::pair<std::string, py::object>> functions;
    if (given.contains("own_measures") && !given["own_measures"].is_none())
        for (const py::handle pair : given["own_measures"])
            functions.emplace_back(py::cast<std::string>(pair[py::int_(0)]), py::reinterpret_borrow<py::object>(pair[py::int_(1)]));
    return functions;
}

// A researcher's measure failed: it raised, returned no number or kept the
// states it was given. The runs before are done.
class OwnMeasureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Calls the own measures with a read-only view of the grid's states (no
// copy), on the run's thread with the GIL taken, each result a real number.
experiments::OwnMeasures OwnMeasuresOf(const experiments::Experiment& experiment, const py::dict& given) {
    auto functions = std::make_shared<std::vector<std::pair<std::size_t, std::pair<std::string, py::object>>>>();
    const auto& extras = experiment.computed.Extras();
    for (auto& [name, function] : OwnMeasureFunctions(given))
        for (std::size_t k = 0; k < extras.size(); ++k)
            if (extras[k].kind == experiments::ExtraKind::Own && extras[k].name == name)
                functions->push_back({k, {name, function}});
    if (functions->empty()) return {};
    // NumPy's scalar types, looked up once for every call.
    const auto numpy = py::module_::import("numpy");
    auto numberType = std::make_shared<py::object>(numpy.attr("number"));
    auto complexType = std::make_shared<py::object>(numpy.attr("complexfloating"));
    return [functions, numberType, complexType](const StateGrid& grid, std::vector<double>& values) {
        py::gil_scoped_acquire held;
        // The view's memory is the grid's: a capsule that frees nothing keeps it from numpy.
        py::array_t<double> view({static_cast<py::ssize_t>(grid.Rows()), static_cast<py::ssize_t>(grid.Cols())},
                                 grid.States().data(), py::capsule(grid.States().data(), [](void*) {}));
        view.attr("setflags")(py::arg("write") = false);
        for (const auto& [index, named] : *functions) {
            const std::string& name = named.first;
            py::object value;
            try {
                value = named.second(view);
            } catch (py::error_already_set& error) {
                // Ctrl+C stays itself; any other error is the measure's.
                if (error.matches(PyExc_KeyboardInterrupt)) throw;
                throw OwnMeasureError("measure '" + name + "' raised " +
                                      py::cast<std::string>(error.type().attr("__name__")) + ": " +
                                      py::cast<std::string>(py::str(error.value())));
            }
            const bool isNumber = (py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value) ||
                                 py::isinstance(value, *numberType)) &&
                                !py::isinstance<py::bool_>(value) && !PyComplex_Check(value.ptr()) &&
                                !py::isinstance(value, *complexType);
            // What it returned, in a line: its text when short, else its type.
            auto returned = [&value] {
                std::string text = py::cast<std::string>(py::repr(value));
                if (text.size() > 60 || text.find('\n') != std::string::npos)
                    text = "an object of type " + py::cast<std::string>(py::type::of(value).attr("__name__"));
                return text;
            };
            double number = 0;
            try {
                if (!isNumber) throw py::type_error();
                number = py::cast<double>(py::float_(value));
            } catch (py::error_already_set&) {
                throw OwnMeasureError("measure '" + name + "' returned " + returned() + ", not a real number");
            } catch (py::type_error&) {
                throw OwnMeasureError("measure '" + name + "' returned " + returned() + ", not a real number");
            }
            value = py::object();
            if (view.ref_count() > 1)
                throw OwnMeasureError("measure '" + name + "' kept the states it was given, which the next step "
                                      "changes: keep a copy (states.copy()) instead");
            values[index] = number;
        }
    };
}

// The experiment as Python hands it over: a dict of the command line's
// texts under the experiment file's keys (alpha, size, seeds, repetitions,
// seed, steps, every, measures, until), points as a table of texts (the
// column names, each row's cells), and states as a list of grids (2-D
// arrays of doubles, rows x columns). Every text is read and checked by the
// command line's rules and fails with its words.
experiments::ExperimentTexts TextsOf(const py::dict& given) {
    experiments::ExperimentTexts texts;
    auto list = [&](const char* key, std::vector<std::string>& to) {
        if (given.contains(key) && !given[key].is_none()) to = given[key].cast<std::vector<std::string>>();
    };
    auto one = [&](const char* key, std::optional<std::string>& to) {
        if (given.contains(key) && !given[key].is_none()) to = given[key].cast<std::string>();
    };
    list("alpha", texts.alpha);
    list("size", texts.size);
    list("seeds", texts.seeds);
    one("repetitions", texts.repetitions);
    one("seed", texts.seed);
    one("steps", texts.steps);
    one("every", texts.every);
    list("measures", texts.measures);
    list("until", texts.until);
    for (const auto& [name, function] : OwnMeasureFunctions(given)) texts.ownMeasures.push_back(name);
    if (given.contains("points") && !given["points"].is_none()) {
        const auto points = given["points"].cast<std::pair<std::vector<std::string>, std::vector<std::vector<std::string>>>>();
        // Numbered as the lines of a points file whose header is line 1.
        std::vector<experiments::PointRow> rows;
        for (const std::vector<std::string>& cells : points.second) rows.push_back({rows.size() + 2, cells});
        texts.points = experiments::PointsOfTable(points.first, rows, "points");
    }
    if (given.contains("states") && !given["states"].is_none()) {
        std::size_t k = 0;
        for (const py::handle grid : given["states"]) {
            const std::string where = "states" + (py::len(given["states"]) > 1 ? " " + std::to_string(k) : std::string());
            const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(grid);
            if (!array) throw experiments::UsageError(where, "give a grid of numbers, a 2-D array of rows x columns");
            if (array.ndim() != 2)
                throw experiments::UsageError(where, "is a " + std::to_string(array.ndim()) +
                                                         "-D array: give a grid, a 2-D array of rows x columns");
            texts.starts.push_back(experiments::StartOfStates(std::vector<double>(array.data(), array.data() + array.size()),
                                                              array.shape(0), array.shape(1), where));
            ++k;
        }
    }
    return texts;
}

// The experiment of these texts; a bad text is a UsageError, which the
// module hands to Python as UsageError(option, problem).
experiments::Experiment ExperimentOf(const experiments::ExperimentTexts& texts) { return experiments::MakeExperiment(texts); }
experiments::Experiment ExperimentOf(const py::dict& given) { return ExperimentOf(TextsOf(given)); }

// Reads rows of numbers as the command line writes them ("nan" and "inf"
// among them), `columns` to a row, onto the end of `values`: each the double
// its text stands for (std::from_chars rounds correctly; whole numbers up
// to 2^53 are exact). False when a value is no number or a row has another
// length, or the last row lacks its line's end.
bool ReadNumberRows(std::string_view rows, std::size_t columns, std::vector<double>& values) {
    const char* at = rows.data();
    const char* const end = rows.data() + rows.size();
    while (at != end) {
        for (std::size_t column = 0; column < columns; ++column) {
            double value = std::numeric_limits<double>::quiet_NaN();
            const char expected = column + 1 == columns ? '\n' : ',';
            // An empty field (the seed of a run from given states) is NaN.
            const std::from_chars_result read =
                at != end && *at == expected ? std::from_chars_result{at, std::errc{}} : std::from_chars(at, end, value);
            if (read.ec != std::errc{} || read.ptr == end || *read.ptr != expected) return false;
            values.push_back(value);
            at = read.ptr + 1;
        }
    }
    return true;
}

std::vector<std::string> HeaderNames(std::string_view header) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= header.size();) {
        const std::size_t comma = std::min(header.find(',', at), header.size());
        names.emplace_back(header.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

py::array_t<double> ValuesArray(std::vector<double>&& values, std::size_t columns) {
    // The array owns the vector's memory: no copy.
    auto* owned = new std::vector<double>(std::move(values));
    py::capsule free(owned, [](void* vector) { delete static_cast<std::vector<double>*>(vector); });
    const auto rows = static_cast<py::ssize_t>(columns == 0 ? 0 : owned->size() / columns);
    return py::array_t<double>({rows, static_cast<py::ssize_t>(columns)}, owned->data(), free);
}

// Looks at Python's signals (Ctrl+C) with the GIL taken, from the thread that
// waits for the runs; a KeyboardInterrupt ends the sweep and is raised.
void CheckSignals() {
    py::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

struct SweepTables {
    std::string steps;           // the text, or only its header when read as numbers
    std::vector<double> stepValues;
    std::string runs;
    std::uint64_t runsDone = 0;
    std::string measureError;  // an own measure's failure, which ended the sweep after these runs
};

// Runs the sweep's runs first to end - 1 (all of them by default) on `jobs`
// threads; progress(runsDone) is called on this thread now and then. Ctrl+C (or an exception from progress) ends
// the runs under way at their next step and is raised here.
// With asNumbers, the steps' rows come as numbers, not text (only the
// header is text then).
SweepTables Sweep(const experiments::Experiment& experiment, const experiments::OwnMeasures& own, unsigned jobs,
                  const py::object& progress, std::uint64_t first, std::uint64_t end, bool asNumbers = false,
                  experiments::SweepFolder* folder = nullptr) {
    experiments::CheckMemory(experiment, jobs);
    SweepTables tables;
    tables.steps = experiments::StepsHeader(experiment.measures);
    tables.runs = experiments::RunsHeader();
    std::optional<py::error_already_set> pythonError;
    experiments::SweepOptions options;
    options.jobs = jobs;
    options.firstInShard = first;
    options.endInShard = end;
    options.stepsAs = asNumbers ? experiments::StepsAs::Numbers : experiments::StepsAs::Text;
    // Ctrl+C is seen within a tenth of a second while the runs go on.
    options.poll = CheckSignals;
    options.ownMeasures = own;
    {
        py::gil_scoped_release released;
        // Python is asked (Ctrl+C, the progress bar) ten times a second, not
        // after every run: taking the GIL per run costs more than short runs.
        auto nextAsk = std::chrono::steady_clock::now();
        try {
            experiments::RunSweep(experiment, options, [&](experiments::RunRows& rows) {
                // Into the folder, or kept: a sweep to disk holds no rows.
                if (folder != nullptr) {
                    folder->Write(rows);
                } else {
                    if (asNumbers)
                        tables.stepValues.insert(tables.stepValues.end(), rows.stepNumbers.begin(), rows.stepNumbers.end());
                    else
                        tables.steps += rows.steps;
                    tables.runs += rows.runRow;
                }
                ++tables.runsDone;
                const auto now = std::chrono::steady_clock::now();
                if (now < nextAsk) return;
                nextAsk = now + std::chrono::milliseconds(100);
                CheckSignals();
                if (!progress.is_none()) {
                    py::gil_scoped_acquire held;
                    progress(tables.runsDone);
                }
            });
        } catch (py::error_already_set& error) {
            pythonError = std::move(error);
        } catch (const OwnMeasureError& error) {
            tables.measureError = error.what();
        }
    }
    if (pythonError) throw std::move(*pythonError);
    if (!progress.is_none()) progress(tables.runsDone);
    return tables;
}

// A growth-batch output folder that a sweep from Python writes, as the
// command line writes it: made fresh, replaced or resumed (mode "fresh",
// "overwrite", "resume") with the front end's fields of metadata.json.
class Folder {
public:
    Folder(const std::string& path, const py::dict& experiment, const std::string& mode, const std::string& description)
        : FExperiment(ExperimentOf(experiment)), FOwn(OwnMeasuresOf(FExperiment, experiment)) {
        const auto folderMode = mode == "resume"      ? experiments::FolderMode::Resume
                                : mode == "overwrite" ? experiments::FolderMode::Overwrite
                                                      : experiments::FolderMode::Fresh;
        nlohmann::ordered_json fields = nlohmann::ordered_json::parse(description);
        fields["experiment"] = nlohmann::ordered_json::parse(experiments::ExperimentJson(FExperiment));
        FFolder = std::make_unique<experiments::SweepFolder>(path, FExperiment, experiments::Shard{}, folderMode, fields);
    }
    std::uint64_t RunsDone() const { return FFolder->RunsDone(); }
    void Write(const py::bytes& steps, const py::bytes& runs, std::uint64_t count) {
        FFolder->WriteRuns(std::string(steps), std::string(runs), count);
    }
    void Checkpoint(const std::string& fields) { FFolder->Checkpoint(nlohmann::ordered_json::parse(fields)); }
    // The folder's sweep's runs after those it holds, on this machine's threads.
    // With the error of an own measure that ended it, or none.
    py::tuple Sweep(unsigned jobs, const py::object& progress) {
        const SweepTables done = ::Sweep(FExperiment, FOwn, jobs, progress, RunsDone(), UINT64_MAX, false, FFolder.get());
        return py::make_tuple(done.runsDone, done.measureError.empty() ? py::object(py::none()) : py::str(done.measureError));
    }

private:
    experiments::Experiment FExperiment;
    experiments::OwnMeasures FOwn;
    std::unique_ptr<experiments::SweepFolder> FFolder;
};

// One run with every recorded step's states and grey levels, on threads of
// its own so that Ctrl+C is seen while it runs: a large grid's steps on up
// to `jobs` of them (the same bits).
py::dict Run(const py::dict& given, unsigned jobs) {
    const experiments::Experiment experiment = ExperimentOf(given);
    experiments::CheckMemory(experiment, jobs, true);
    const experiments::GridSize size = experiment.sizes.at(0);
    std::vector<std::int64_t> recordedSteps;
    std::vector<double> states;
    std::vector<std::int32_t> greyLevels;
    std::optional<experiments::RunRows> rows;
    experiments::SweepOptions options;
    options.jobs = jobs;
    options.poll = CheckSignals;
    options.ownMeasures = OwnMeasuresOf(experiment, given);
    options.framesOf = [&](std::uint64_t) -> experiments::RecordedGrid {
        return [&](std::int64_t step, const StateGrid& grid) {
            recordedSteps.push_back(step);
            states.insert(states.end(), grid.States().begin(), grid.States().end());
            greyLevels.insert(greyLevels.end(), grid.GreyLevels().begin(), grid.GreyLevels().end());
        };
    };
    {
        py::gil_scoped_release released;
        experiments::RunSweep(experiment, options, [&](experiments::RunRows& done) { rows = std::move(done); });
    }
    const auto count = static_cast<py::ssize_t>(recordedSteps.size());
    const std::vector<py::ssize_t> shape{count, size.rows, size.cols};
    py::array_t<double> stateArray(shape);
    py::array_t<std::int32_t> greyArray(shape);
    if (!states.empty()) {
        std::memcpy(stateArray.mutable_data(), states.data(), states.size() * sizeof(double));
        std::memcpy(greyArray.mutable_data(), greyLevels.data(), greyLevels.size() * sizeof(std::int32_t));
    }
    py::dict result;
    result["steps"] = py::array_t<std::int64_t>(static_cast<py::ssize_t>(recordedSteps.size()), recordedSteps.data());
    result["states"] = stateArray;
    result["grey_levels"] = greyArray;
    result["steps_table"] = experiments::StepsHeader(experiment.measures) + rows->steps;
    result["runs_table"] = experiments::RunsHeader() + rows->runRow;
    return result;
}

// One step of the rule on a grid of these states (rows x columns) with
// this alpha (a text, read as the command line reads it), on up to `jobs`
// threads (the same bits): the new states and grey levels, and the step's
// failure when it failed (its kind, its German text, its cell or none when
// the step failed before its second pass), the cells then as the rule left
// them. The grey levels before the step (for the cells a failed step does
// not reach) are the given ones, or those of the states as a start's.
py::dict Step(const py::array_t<double, py::array::c_style | py::array::forcecast>& states, const std::string& alphaText,
              const std::optional<py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>>& greyLevels,
              unsigned jobs) {
    if (states.ndim() != 2) throw experiments::UsageError("states", "give a grid, a 2-D array of rows x columns");
    const experiments::AlphaValue alpha = experiments::ReadAlpha(alphaText, "alpha");
    const experiments::StartGrid start = experiments::StartOfStates(
        std::vector<double>(states.data(), states.data() + states.size()), states.shape(0), states.shape(1), "states");
    StateGrid grid = experiments::GivenGrid(start);
    if (greyLevels) {
        if (greyLevels->ndim() != 2 || greyLevels->shape(0) != states.shape(0) || greyLevels->shape(1) != states.shape(1))
            throw experiments::UsageError("grey_levels", "give them as an array of the states' rows x columns");
        std::memcpy(grid.GreyLevels().data(), greyLevels->data(), grid.CellCount() * sizeof(std::int32_t));
    }
    py::dict result;
    std::size_t cell = growth::kBeforeSecondPass;
    {
        py::gil_scoped_release released;
        try {
            growth::StepGrid(
                grid, [&alpha] { return alpha.value ? *alpha.value : rtl::StoreDouble(alpha.read); }, [] {}, cell, nullptr,
                jobs);
        } catch (const Exception& error) {
            py::gil_scoped_acquire held;
            py::object at = py::none();
            if (cell != growth::kBeforeSecondPass)
                at = py::make_tuple(cell % static_cast<std::size_t>(start.cols), cell / static_cast<std::size_t>(start.cols));
            result["error"] = py::make_tuple(error.ClassName(), rtl::ReportText(error.Message()), at);
        }
    }
    const std::vector<py::ssize_t> shape{start.rows, start.cols};
    py::array_t<double> newStates(shape);
    py::array_t<std::int32_t> newGreyLevels(shape);
    std::memcpy(newStates.mutable_data(), grid.States().data(), grid.CellCount() * sizeof(double));
    std::memcpy(newGreyLevels.mutable_data(), grid.GreyLevels().data(), grid.CellCount() * sizeof(std::int32_t));
    result["states"] = newStates;
    result["grey_levels"] = newGreyLevels;
    return result;
}

// The colours the window paints each cell of a grid with these states and
// grey levels (rows x columns each), found by painting the cell with the
// window's own cell painting: its fill and its outline, rows x columns x 3
// bytes (red, green, blue) each.
py::tuple CellColours(const py::array_t<double, py::array::c_style | py::array::forcecast>& states,
                      const py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>& greyLevels) {
    if (states.ndim() != 2 || greyLevels.ndim() != 2 || states.shape(0) != greyLevels.shape(0) ||
        states.shape(1) != greyLevels.shape(1))
        throw py::value_error("states and grey levels must be two arrays of the same rows x columns");
    const py::ssize_t cells = states.shape(0) * states.shape(1);
    py::array_t<std::uint8_t> fills({states.shape(0), states.shape(1), py::ssize_t{3}});
    py::array_t<std::uint8_t> outlines({states.shape(0), states.shape(1), py::ssize_t{3}});
    const double* state = states.data();
    const std::int32_t* level = greyLevels.data();
    std::uint8_t* fill = fills.mutable_data();
    std::uint8_t* outline = outlines.mutable_data();
    {
        py::gil_scoped_release released;
        // The first cell's place in the window, on a bitmap of its size.
        TBitmap bitmap(2 * CellHalfSide, 2 * CellHalfSide);
        const std::unique_ptr<TCell> painted = NewCellAt(0, 0);
        const auto put = [](std::uint8_t*& out, TPixel pixel) {
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
        };
        for (py::ssize_t k = 0; k < cells; ++k) {
            painted->SetState(state[k]);
            painted->GreyLevel = level[k];
            painted->Draw(bitmap.Canvas());
            put(fill, bitmap.ScanLine(CellHalfSide)[CellHalfSide]);
            put(outline, bitmap.ScanLine(CellHalfSide)[0]);
        }
    }
    return py::make_tuple(fills, outlines);
}

// A table of numbers as the command line writes it, a header line of names
// first: its names and its values as a rows x columns array of doubles.
py::tuple NumberColumns(const py::bytes& table) {
    const std::string_view text = table;
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string_view::npos) throw py::value_error("the table has no header line");
    const std::vector<std::string> names = HeaderNames(text.substr(0, headerEnd));
    std::vector<double> values;
    bool read = false;
    {
        py::gil_scoped_release released;
        read = ReadNumberRows(text.substr(headerEnd + 1), names.size(), values);
    }
    if (!read) throw py::value_error("the table holds a value that is not a number, or a row of the wrong length");
    return py::make_tuple(names, ValuesArray(std::move(values), names.size()));
}

// A column of a table handed over as a dict of arrays.
template <class T>
py::array_t<T, py::array::c_style | py::array::forcecast> ColumnOf(const py::dict& table, const char* name) {
    return py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(table[name]);
}

// The summary of tables given as columns: the steps table's measures
// (values, rows x measures) with its run and step columns, and the runs
// table's run, alpha, cols, rows, outcome and steps_done; at: "all",
// "last" or a step.
py::tuple Summarize(const std::vector<std::string>& measures, const py::dict& stepsTable, const py::dict& runsTable,
                    bool last, std::optional<std::int64_t> step) {
    const auto values = ColumnOf<double>(stepsTable, "values");
    const auto stepRuns = ColumnOf<std::uint64_t>(stepsTable, "run");
    const auto steps = ColumnOf<std::int64_t>(stepsTable, "step");
    const auto runs = ColumnOf<std::uint64_t>(runsTable, "run");
    const auto alphas = ColumnOf<double>(runsTable, "alpha");
    const auto cols = ColumnOf<std::int32_t>(runsTable, "cols");
    const auto rows = ColumnOf<std::int32_t>(runsTable, "rows");
    const auto outcomes = runsTable["outcome"].cast<std::vector<std::string>>();
    const auto stepsDone = ColumnOf<std::int64_t>(runsTable, "steps_done");
    const auto count = static_cast<std::size_t>(stepRuns.size());
    if (values.ndim() != 2 || static_cast<std::size_t>(values.shape(0)) != count ||
        static_cast<std::size_t>(values.shape(1)) != measures.size() || static_cast<std::size_t>(steps.size()) != count)
        throw py::value_error("the steps table's columns do not fit together");
    const auto runCount = static_cast<std::size_t>(runs.size());
    if (static_cast<std::size_t>(alphas.size()) != runCount || static_cast<std::size_t>(cols.size()) != runCount ||
        static_cast<std::size_t>(rows.size()) != runCount || outcomes.size() != runCount ||
        static_cast<std::size_t>(stepsDone.size()) != runCount)
        throw py::value_error("the runs table's columns do not fit together");
    experiments::SummaryAt at;
    at.last = last;
    at.step = step;
    experiments::Summary summary(measures, at);
    for (std::size_t k = 0; k < runCount; ++k) {
        summary.AddRun(runs.data()[k], alphas.data()[k], cols.data()[k], rows.data()[k],
                       experiments::RunEndOf(outcomes[k]), stepsDone.data()[k]);
    }
    std::vector<double> numbers;
    {
        py::gil_scoped_release released;
        for (std::size_t k = 0; k < count; ++k)
            if (!summary.AddStep(stepRuns.data()[k], steps.data()[k], values.data() + k * measures.size()))
                throw std::invalid_argument("the steps table holds run " + std::to_string(stepRuns.data()[k]) +
                                            ", which the runs table does not");
        numbers = summary.Numbers();
    }
    const std::vector<std::string> columns = summary.Columns();
    return py::make_tuple(columns, ValuesArray(std::move(numbers), columns.size()));
}

}  // namespace

// What growth.read may take of a folder: the bytes of each table that hold
// its runs whole, after the same checks as --resume makes.
py::dict CheckFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder(path);
    const experiments::CheckedSweep sweep = experiments::ReadCheckedSweep(folder, "read");
    py::dict result;
    // Complete: the whole sweep, not one shard of it.
    result["complete"] = sweep.ShardComplete() && sweep.record.shard.count == 1;
    result["part"] = sweep.PartLine(folder);
    result["runs_done"] = sweep.tables.runsDone;
    result["runs_total"] = sweep.experiment.RunCount();
    result["steps_bytes"] = sweep.tables.stepsBytes;
    result["runs_bytes"] = sweep.tables.runsBytes;
    return result;
}

namespace {

// Python's exceptions for the engine's: a bad input is UsageError(option,
// problem), a folder that cannot be written OSError, a researcher's measure
// that failed MeasureError.
void DefineErrors(py::module_& module) {
    static py::exception<experiments::UsageError> usageError(module, "UsageError", PyExc_ValueError);
    py::register_exception<OwnMeasureError>(module, "MeasureError", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const experiments::UsageError& error) {
            const py::object instance = py::reinterpret_borrow<py::object>(usageError)(error.Option(), error.what());
            PyErr_SetObject(usageError.ptr(), instance.ptr());
        } catch (const experiments::OutputError& error) {
            // A folder that cannot be made or written: the system's refusal.
            PyErr_SetString(PyExc_OSError, error.what());
        }
    });
}

// The sweeps, into memory or into a folder.
void DefineSweeps(py::module_& module) {
    module.def(
        "sweep",
        [](const py::dict& experiment, unsigned jobs, const py::object& progress, std::uint64_t first, std::uint64_t end,
           bool numbers) {
            const experiments::Experiment e = ExperimentOf(experiment);
            SweepTables tables = Sweep(e, OwnMeasuresOf(e, experiment), jobs, progress, first, end, numbers);
            py::object stepsTable = py::bytes(tables.steps);
            if (numbers) {
                const std::vector<std::string> names =
                    HeaderNames(std::string_view(tables.steps).substr(0, tables.steps.size() - 1));
                stepsTable = py::make_tuple(names, ValuesArray(std::move(tables.stepValues), names.size()));
            }
            return py::make_tuple(stepsTable, py::bytes(tables.runs), tables.runsDone,
                                  tables.measureError.empty() ? py::object(py::none()) : py::str(tables.measureError));
        },
        py::arg("experiment"), py::arg("jobs"), py::arg("progress"), py::arg("first") = 0, py::arg("end") = UINT64_MAX,
        py::arg("numbers") = false,
        "The two tables of a sweep, or of its runs first to end - 1: (steps.csv, runs.csv, runs done, the error "
        "of an own measure that ended it or None) as the command line writes them, or with numbers=True steps.csv "
        "as (its names, its values as a rows x columns float64 array).");
    py::class_<Folder>(module, "Folder", "A growth-batch output folder that a sweep writes, run after run.")
        .def(py::init<const std::string&, const py::dict&, const std::string&, const std::string&>(), py::arg("path"),
             py::arg("experiment"), py::arg("mode"), py::arg("description"))
        .def_property_readonly("runs_done", &Folder::RunsDone)
        .def("write", &Folder::Write, py::arg("steps"), py::arg("runs"), py::arg("count"),
             "Appends the rows of `count` consecutive runs, the next ones in order.")
        .def("checkpoint", &Folder::Checkpoint, py::arg("fields"),
             "Syncs the tables and writes metadata.json with these fields (JSON) added.")
        .def("sweep", &Folder::Sweep, py::arg("jobs"), py::arg("progress"),
             "Runs the sweep's runs after those the folder holds on this machine's threads, writing each into it.");
    module.def("run_count", [](const py::dict& experiment) { return ExperimentOf(experiment).RunCount(); });
}

// One run, and one step.
void DefineRuns(py::module_& module) {
    module.def("run", &Run, py::arg("experiment"), py::arg("jobs") = 1u,
               "One run: its recorded steps, states, grey levels and both tables' rows.");
    module.def("step", &Step, py::arg("states"), py::arg("alpha"), py::arg("grey_levels"), py::arg("jobs") = 1u,
               "One step of the rule: the new states and grey levels, or StepError.");
}

// The tables: their numbers, their summary, the folders they are read from, the cells' colours.
void DefineTables(py::module_& module) {
    module.def("summarize", &Summarize, py::arg("measures"), py::arg("steps"), py::arg("runs"), py::arg("last"),
               py::arg("step"),
               "The summary of tables given as columns (dicts of arrays): (its column names, its rows x columns "
               "float64 values).");
    module.def("cell_colours", &CellColours, py::arg("states"), py::arg("grey_levels"),
               "The fill and outline colours the window paints each cell with: two rows x columns x 3 arrays (RGB).");
    module.def("check_folder", &CheckFolder, py::arg("path"),
               "The checks of --resume on a growth-batch folder: whether the sweep is complete, and the bytes of "
               "each table that hold its whole runs (steps_bytes, runs_bytes).");
    module.def("number_columns", &NumberColumns, py::arg("table"),
               "The names and the values (rows x columns, float64, each exact) of a table of numbers.");
    py::list measures;
    for (const experiments::MeasureColumn& column : experiments::kMeasures)
        measures.append(py::make_tuple(std::string(column.name), column.whole));
    module.attr("MEASURE_COLUMNS") = measures;
}

// What this engine is.
void DefineInfo(py::module_& module) {
    module.attr("VERSION") = GROWTH_VERSION;
    module.def(
        "build_info",
        [] {
            py::dict info;
            info["version"] = GROWTH_VERSION;
            info["kernel"] = growth::KernelPathName(growth::CurrentKernelPath());
            py::list built, runs;
            for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
                built.append(growth::KernelPathName(path));
                if (growth::KernelPathAvailable(path)) runs.append(growth::KernelPathName(path));
            }
            info["kernels_built"] = built;
            info["kernels_run_here"] = runs;
            return info;
        },
        "The engine's version, the kernel its steps run on, the kernels of the build and those this processor runs.");
}

}  // namespace

PYBIND11_MODULE(_growth, module) {
    module.doc() = "The engine of growth-batch, for the growth package; use growth.run and growth.sweep.";
    // A kernel asked for that this processor lacks: the import fails with
    // the one line growth-batch gives.
    if (const std::optional<std::string> problem = growth::KernelSettingProblem())
        throw std::runtime_error("growth: " + *problem);
    DefineErrors(module);
    DefineSweeps(module);
    DefineRuns(module);
    DefineTables(module);
    DefineInfo(module);
}
