// Sweeps: the same tables for any number of threads and on every build, rows
// in run order with a bounded number of runs ahead, and output folders that
// can be stopped, resumed, split into shards and merged back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "GrowthKernel.h"
#include "Merge.h"
#include "ExperimentFile.h"
#include "Sha256.h"
#include "Sweep.h"
#include "SweepFolder.h"
#include "Tables.h"

using namespace experiments;
namespace fs = std::filesystem;

namespace {

// Alphas below, at and above 1, one that makes the grey level overflow
// (100), a negative one and one beyond the largest double; two sizes, three
// seeds; recorded every 4th step.
Experiment FixedSweep() {
    ExperimentTexts texts;
    texts.alpha = {"0.5", "1", "1.9", "2.5", "100", "-1", "1E400"};
    texts.size = {"20x20", "7x3"};
    texts.seeds = {"1:3"};
    texts.steps = "30";
    texts.every = "4";
    return MakeExperiment(texts);
}

struct Tables {
    std::string steps, runs;
    std::uint64_t handed = 0;
};

Tables InMemory(const Experiment& e, unsigned jobs, Shard shard = {}) {
    Tables t{StepsHeader(e.measures), RunsHeader()};
    SweepOptions options;
    options.jobs = jobs;
    options.shard = shard;
    t.handed = RunSweep(e, options, [&](RunRows& rows) {
        t.steps += rows.steps;
        t.runs += rows.runRow;
    });
    return t;
}

std::string Hex(const std::string& text) {
    Sha256 sha;
    sha.Add(text);
    return sha.HexDigest();
}

std::string Read(const fs::path& path) { return ReadTextFile(path); }

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        FPath = fs::temp_directory_path() /
                ("growth-sweep-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(counter++));
        fs::create_directories(FPath);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    fs::path operator/(const std::string& name) const { return FPath / name; }

private:
    fs::path FPath;
};

void RunInto(const fs::path& folder, const Experiment& e, FolderMode mode, Shard shard = {}, unsigned jobs = 2,
             const std::atomic<bool>* stop = nullptr) {
    SweepFolder out(folder, e, shard, mode, {});
    SweepOptions options;
    options.jobs = jobs;
    options.shard = shard;
    options.firstInShard = out.RunsDone();
    options.stop = stop;
    RunSweep(e, options, [&](RunRows& rows) { out.Write(rows); });
    out.Checkpoint();
}

}  // namespace

TEST(Sha256, GivesThePublishedDigests) {
    EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    Sha256 million;
    const std::string as(1000, 'a');
    for (int k = 0; k < 1000; ++k) million.Add(as);
    EXPECT_EQ(million.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sweep, OneFixedSweepGivesTheSameTablesOnEveryBuildAndKernelAndForAnyNumberOfThreads) {
    const Experiment e = FixedSweep();
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (!growth::ForceKernelPath(path)) continue;
        SCOPED_TRACE(growth::KernelPathName(path));
        const Tables one = InMemory(e, 1);
        EXPECT_EQ(one.handed, 42u);
        for (unsigned jobs : {2u, 3u, 8u}) {
            const Tables many = InMemory(e, jobs);
            EXPECT_EQ(many.steps, one.steps) << jobs << " threads";
            EXPECT_EQ(many.runs, one.runs) << jobs << " threads";
        }
        // Linux on x86-64 (GCC, Clang), on ARM64, Windows: one digest each.
        EXPECT_EQ(Hex(one.steps), "749c265d016e25ec3bb5066ddb5d9103e1290cf76092956f819dc686750bf327");
        EXPECT_EQ(Hex(one.runs), "52934373d1b3d2f5b6a01395605fbc99e9c50775963122718aeaab0551f8882d");
        // The failures this sweep is made to have.
        EXPECT_NE(one.runs.find(",failed,1,0,0,EOverflow,Gleitkommaüberlauf.,"), std::string::npos);
        EXPECT_NE(one.runs.find(",EInvalidOp,Ungültige Gleitkommaoperation.,"), std::string::npos);
    }
    growth::ForceKernelPath(std::nullopt);
}

TEST(Sweep, HandsRowsOverInRunOrderWithFewRunsAhead) {
    ExperimentTexts texts;
    texts.alpha = {"1.1"};
    texts.seeds = {"0:199"};
    texts.steps = "3";
    const Experiment e = MakeExperiment(texts);
    const unsigned jobs = 4;
    std::mutex mutex;
    std::uint64_t furthestBegun = 0, written = 0, mostAhead = 0;
    SweepOptions options;
    options.jobs = jobs;
    options.framesOf = [&](std::uint64_t run) -> RecordedGrid {
        std::lock_guard lock(mutex);
        furthestBegun = std::max(furthestBegun, run);
        mostAhead = std::max(mostAhead, furthestBegun - written);
        return {};
    };
    std::uint64_t expected = 0;
    RunSweep(e, options, [&](RunRows& rows) {
        EXPECT_EQ(rows.run, expected++);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow disk
        std::lock_guard lock(mutex);
        ++written;
    });
    EXPECT_EQ(expected, 200u);
    EXPECT_LE(mostAhead, 2u * jobs);
}

TEST(Sweep, AStoppedSweepLeavesWholeRunsAndResumesToTheSameBytes) {
    const Experiment e = FixedSweep();
    TempFolder temp;
    RunInto(temp / "whole", e, FolderMode::Fresh);

    // Stopped after some runs were written.
    std::atomic<bool> stop{false};
    {
        SweepFolder out(temp / "part", e, {}, FolderMode::Fresh, {});
        SweepOptions options;
        options.jobs = 3;
        options.stop = &stop;
        RunSweep(e, options, [&](RunRows& rows) {
            out.Write(rows);
            if (rows.run == 10) stop = true;
        });
        EXPECT_GE(out.RunsDone(), 11u);
        EXPECT_LT(out.RunsDone(), 42u);
    }
    // A torn write on top: half a row in each table.
    for (const char* table : {"steps.csv", "runs.csv"}) std::ofstream(temp / "part" / table, std::ios::app) << "41,0.5,20";
    RunInto(temp / "part", e, FolderMode::Resume);
    const auto metadata = nlohmann::json::parse(Read(temp / "part" / "metadata.json"));
    for (const char* table : {"steps.csv", "runs.csv"}) {
        EXPECT_EQ(Read(temp / "part" / table), Read(temp / "whole" / table)) << table;
        // The digest kept while the rows were read back and written on.
        EXPECT_EQ(metadata["tables"][table]["sha256"], Hex(Read(temp / "part" / table))) << table;
    }

    // A complete sweep resumes to itself.
    RunInto(temp / "part", e, FolderMode::Resume);
    EXPECT_EQ(Read(temp / "part" / "runs.csv"), Read(temp / "whole" / "runs.csv"));
}

TEST(Sweep, AFolderIsNotOverwrittenOrResumedWithAnotherExperiment) {
    const Experiment e = FixedSweep();
    TempFolder temp;
    RunInto(temp / "out", e, FolderMode::Fresh);
    EXPECT_THROW(SweepFolder(temp / "out", e, {}, FolderMode::Fresh, {}), UsageError);
    ExperimentTexts other;
    other.alpha = {"1.2"};
    EXPECT_THROW(SweepFolder(temp / "out", MakeExperiment(other), {}, FolderMode::Resume, {}), UsageError);
    EXPECT_THROW(SweepFolder(temp / "out", e, Shard{1, 3}, FolderMode::Resume, {}), UsageError);
    RunInto(temp / "out", MakeExperiment(other), FolderMode::Overwrite);
    EXPECT_EQ(ReadExperimentJson(Read(temp / "out" / "experiment.json"), "x").alphas[0].text, "1.2");
    // A folder whose parent does not exist cannot be made.
    EXPECT_THROW(SweepFolder(temp / "no" / "such", e, {}, FolderMode::Fresh, {}), OutputError);
}

TEST(Sweep, ShardsMergeIntoTheBytesOfTheWholeSweep) {
    const Experiment e = FixedSweep();
    TempFolder temp;
    RunInto(temp / "whole", e, FolderMode::Fresh);
    std::vector<fs::path> parts;
    for (std::uint64_t k = 0; k < 4; ++k) {
        parts.push_back(temp / ("part-" + std::to_string(k)));
        RunInto(parts.back(), e, FolderMode::Fresh, Shard{k, 4}, 1 + static_cast<unsigned>(k));
    }
    std::reverse(parts.begin(), parts.end());  // in any order
    MergeShards(temp / "merged", parts, FolderMode::Fresh, {});
    for (const char* file : {"steps.csv", "runs.csv", "experiment.json"})
        EXPECT_EQ(Read(temp / "merged" / file), Read(temp / "whole" / file)) << file;

    parts.pop_back();
    EXPECT_THROW(MergeShards(temp / "merged-3", parts, FolderMode::Fresh, {}), UsageError);
}

TEST(Sweep, ChunksOfConsecutiveRunsJoinIntoTheBytesOfTheWholeSweep) {
    const Experiment e = FixedSweep();
    const Tables whole = InMemory(e, 3);
    // Chunks of 5 runs (the last one short), each on its own number of
    // threads, joined in order; a chunk past the end holds nothing.
    Tables joined{StepsHeader(e.measures), RunsHeader()};
    std::vector<std::uint64_t> runs;
    for (std::uint64_t first = 0; first <= 45; first += 5) {
        SweepOptions options;
        options.jobs = 1 + static_cast<unsigned>(first % 4);
        options.firstInShard = first;
        options.endInShard = first + 5;
        joined.handed += RunSweep(e, options, [&](RunRows& rows) {
            runs.push_back(rows.run);
            joined.steps += rows.steps;
            joined.runs += rows.runRow;
        });
    }
    EXPECT_EQ(joined.handed, 42u);
    for (std::uint64_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k], k);
    EXPECT_EQ(joined.steps, whole.steps);
    EXPECT_EQ(joined.runs, whole.runs);
}

TEST(Sweep, StepsAsNumbersAreTheValuesTheirTextStandsFor) {
    // Every measure, failing runs among them (infinities, nans), against
    // the text read back with strtod.
    const Experiment e = FixedSweep();
    const Tables text = InMemory(e, 2);
    std::vector<double> numbers;
    SweepOptions options;
    options.jobs = 3;
    options.stepsAs = StepsAs::Numbers;
    RunSweep(e, options, [&](RunRows& rows) {
        EXPECT_TRUE(rows.steps.empty());
        numbers.insert(numbers.end(), rows.stepNumbers.begin(), rows.stepNumbers.end());
    });
    std::vector<double> read;
    std::istringstream lines(text.steps.substr(text.steps.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) read.push_back(std::strtod(field.c_str(), nullptr));
    }
    ASSERT_EQ(numbers.size(), read.size());
    bool sawInfinity = false;
    for (std::size_t k = 0; k < read.size(); ++k) {
        sawInfinity |= std::isinf(read[k]);
        if (std::isnan(read[k])) EXPECT_TRUE(std::isnan(numbers[k])) << k;
        else EXPECT_EQ(std::bit_cast<std::uint64_t>(numbers[k]), std::bit_cast<std::uint64_t>(read[k])) << k;
    }
    EXPECT_TRUE(sawInfinity);
}

TEST(Sweep, TheLastStepDoneIsRecordedWhenALaterStepFails) {
    // Alpha 40 makes the grey levels pass 2^63 after a few steps; recorded
    // every 7th step, the last step done is one in between, whose row must
    // be the one a run recording every step writes for it.
    auto rowsOf = [](const char* every) {
        ExperimentTexts texts;
        texts.alpha = {"40"};
        texts.seeds = {"0:9"};
        texts.steps = "50";
        texts.every = every;
        return InMemory(MakeExperiment(texts), 2);
    };
    const Tables all = rowsOf("1"), sparse = rowsOf("7");
    EXPECT_EQ(sparse.runs, all.runs);
    std::istringstream runs(all.runs);
    std::string line;
    std::getline(runs, line);
    int checked = 0;
    while (std::getline(runs, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
        ASSERT_EQ(fields[7], "failed") << line;
        const std::string lastDone = fields[0] + ",40,20,20," + fields[5] + "," + fields[6] + ",";
        const auto inAll = all.steps.find("\n" + lastDone), inSparse = sparse.steps.find("\n" + lastDone);
        ASSERT_NE(inAll, std::string::npos) << lastDone;
        ASSERT_NE(inSparse, std::string::npos) << lastDone;
        EXPECT_EQ(all.steps.substr(inAll, all.steps.find('\n', inAll + 1) - inAll),
                  sparse.steps.substr(inSparse, sparse.steps.find('\n', inSparse + 1) - inSparse));
        checked += std::stoi(fields[6]) % 7 != 0;
    }
    EXPECT_GT(checked, 3);
}

namespace {

std::vector<std::vector<std::string>> CsvRows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace

TEST(Sweep, AStoppingRuleEndsARunAtTheFirstStepItHoldsWithThatStepRecorded) {
    // Above alpha 1 the largest share grows towards 1, below it falls
    // towards 1/N: each rule is met by some runs at steps between the
    // recorded ones. The reference is the same sweep without rules, every
    // step recorded, the rules looked at by hand in its rows.
    ExperimentTexts texts;
    texts.alpha = {"0.8", "1", "1.2"};
    texts.size = {"20x20", "6x5"};
    texts.seeds = {"0:4"};
    texts.steps = "90";
    const Tables all = InMemory(MakeExperiment(texts), 2);
    texts.every = "7";
    texts.until = {"max_share>=0.3", "max_share<=0.0026"};
    const Experiment ruled = MakeExperiment(texts);
    const Tables stopped = InMemory(ruled, 3);

    const auto allSteps = CsvRows(all.steps), allRuns = CsvRows(all.runs);
    const auto ruledRuns = CsvRows(stopped.runs);
    std::vector<std::vector<std::string>> expectedSteps;
    int stops = 0, completes = 0;
    for (std::size_t run = 0; run < allRuns.size(); ++run) {
        std::int64_t stop = -1;
        std::vector<std::vector<std::string>> rowsOfRun;
        for (const auto& row : allSteps)
            if (row[0] == std::to_string(run)) rowsOfRun.push_back(row);
        for (const auto& row : rowsOfRun) {
            const double share = std::stod(row[9]);  // max_share; the shortest text reads back exactly
            if (share >= 0.3 || share <= 0.0026) {
                stop = std::stoll(row[5]);
                break;
            }
        }
        SCOPED_TRACE("run " + std::to_string(run));
        const std::int64_t last = stop >= 0 ? stop : 90;
        EXPECT_EQ(ruledRuns[run][6], std::to_string(last));
        EXPECT_EQ(ruledRuns[run][7], stop >= 0 ? "stopped" : "completed");
        EXPECT_EQ(ruledRuns[run][8], "");
        stops += stop >= 0;
        completes += stop < 0;
        for (const auto& row : rowsOfRun) {
            const std::int64_t step = std::stoll(row[5]);
            if (step <= last && (step % 7 == 0 || step == last)) expectedSteps.push_back(row);
        }
        // The states it ends with are the unruled run's at that step only
        // when it ran to its end.
        if (stop < 0) {
            EXPECT_EQ(ruledRuns[run].back(), allRuns[run].back());
        }
    }
    EXPECT_EQ(CsvRows(stopped.steps), expectedSteps);
    EXPECT_GE(stops, 10);
    EXPECT_GE(completes, 5);  // alpha 1 keeps its shares

    // A rule that holds at once ends every run at step 0, its one row.
    texts.until = {"mean>=0"};
    const Tables atOnce = InMemory(MakeExperiment(texts), 2);
    for (const auto& run : CsvRows(atOnce.runs)) EXPECT_EQ(run[6] + "," + run[7], "0,stopped");
    EXPECT_EQ(CsvRows(atOnce.steps).size(), CsvRows(atOnce.runs).size());

    // A folder of stopped runs passes the checks of --resume, and another
    // rule is another experiment.
    TempFolder temp;
    RunInto(temp / "ruled", ruled, FolderMode::Fresh);
    EXPECT_EQ(Read(temp / "ruled" / "runs.csv"), stopped.runs);
    RunInto(temp / "ruled", ruled, FolderMode::Resume);
    EXPECT_EQ(Read(temp / "ruled" / "runs.csv"), stopped.runs);
    texts.until = {"max_share>=0.4"};
    EXPECT_THROW(RunInto(temp / "ruled", MakeExperiment(texts), FolderMode::Resume), UsageError);
}

TEST(Sweep, AStopEndsTheRunsUnderWayAtTheirNextStep) {
    // Runs that would take days: the stop, asked for once every run has
    // recorded its first step, must end them, and the sweep, at once.
    ExperimentTexts texts;
    texts.alpha = {"1.01"};
    texts.size = {"200x200"};
    texts.seeds = {"1:4"};
    texts.steps = "100000000";
    texts.every = "100000000";
    const Experiment e = MakeExperiment(texts);
    std::atomic<bool> stop{false};
    std::atomic<int> begun{0};
    SweepOptions options;
    options.jobs = 4;
    options.stop = &stop;
    options.framesOf = [&](std::uint64_t) -> RecordedGrid {
        return [&](std::int64_t step, const StateGrid&) {
            if (step == 0 && ++begun == 4) stop = true;
        };
    };
    EXPECT_EQ(RunSweep(e, options, [](RunRows&) { ADD_FAILURE() << "a stopped run was handed over"; }), 0u);
    EXPECT_EQ(begun, 4);
}

TEST(Sweep, AFailedWriteEndsTheRunsUnderWayAndIsThrown) {
    // Run 0 fails at once (alpha 100); writing it fails, as on a full disk,
    // while run 1 would take days: the sweep must end now, with the error.
    ExperimentTexts texts;
    texts.alpha = {"100", "1.01"};
    texts.size = {"200x200"};
    texts.steps = "100000000";
    texts.every = "100000000";
    SweepOptions options;
    options.jobs = 2;
    EXPECT_THROW(RunSweep(MakeExperiment(texts), options, [](RunRows&) { throw OutputError("the disk is full"); }),
                 OutputError);
}

TEST(Sweep, TheRunsDoneBeforeAFailedOneAreHandedOver) {
    // Run 7 fails (its pictures cannot be written) once runs 0 to 6 are
    // done, while the hand-over lags behind, as on a slow disk: runs 0 to 6
    // are still handed over, then the failure is thrown.
    ExperimentTexts texts;
    texts.alpha = {"1.1"};
    texts.seeds = {"0:39"};
    texts.steps = "3";
    const Experiment e = MakeExperiment(texts);
    std::atomic<int> finished{0};
    SweepOptions options;
    options.jobs = 4;
    options.framesOf = [&](std::uint64_t run) -> RecordedGrid {
        return [&, run](std::int64_t step, const StateGrid&) {
            if (run < 7 && step == 3) ++finished;
            if (run == 7 && step == 0) {
                while (finished < 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                throw OutputError("cannot write the picture of run 7");
            }
        };
    };
    std::vector<std::uint64_t> handed;
    EXPECT_THROW(RunSweep(e, options,
                          [&](RunRows& rows) {
                              std::this_thread::sleep_for(std::chrono::milliseconds(30));
                              handed.push_back(rows.run);
                          }),
                 OutputError);
    EXPECT_EQ(handed, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(Sweep, NoRunBeginsAfterAStopEvenWithoutSteps) {
    // Runs without a step never reach a step's stop: the sweep itself must
    // begin no run once it has seen the stop.
    ExperimentTexts texts;
    texts.seeds = {"0:3999999999"};
    texts.steps = "0";
    std::atomic<bool> stop{false};
    SweepOptions options;
    options.jobs = 3;
    options.stop = &stop;
    std::atomic<std::uint64_t> begun{0};
    options.framesOf = [&](std::uint64_t) -> RecordedGrid {
        ++begun;
        return {};
    };
    const std::uint64_t handed = RunSweep(MakeExperiment(texts), options, [&](RunRows& rows) {
        if (rows.run == 10) stop = true;
    });
    EXPECT_GE(handed, 11u);
    // The runs begun by then, and at most one more per thread.
    EXPECT_LE(begun, 11u + 2 * 3 + 3);
}
