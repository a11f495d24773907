// growth-batch: runs an experiment of many growth runs headless and in
// parallel, and writes its tables (the same bytes on every machine and for
// any number of threads), its experiment file and its metadata.
//   growth-batch --alpha 0.5:1.5:0.1 --seeds 1:10 --steps 50 --out sweep
//   growth-batch --experiment sweep/experiment.json --out again
//   growth-batch merge --out whole part-1 part-2
// Exit codes: 0 done, 1 the output cannot be written, 2 bad input,
// 130 and 143 stopped by SIGINT and SIGTERM (the tables valid up to the last
// complete run; --resume continues).
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "BatchSystem.h"
#include "Experiment.h"
#include "GridPicture.h"
#include "Merge.h"
#include "PngFile.h"
#include "Sweep.h"
#include "SweepFolder.h"
#include "TBitmap.h"

namespace fs = std::filesystem;
using namespace experiments;

namespace {

// Raised by the signal handler and handed to RunSweep through options.stop; main reads stopSignal
// after an incomplete sweep to form the exit code.
std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

// Stores the number before raising the flag, so whoever sees the flag finds the number already
// there. A handler can interrupt code at any point, so it does no more than these two stores: no
// output, no allocation, no lock.
extern "C" void RequestStop(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

int Fail(int code, const std::string& message) {
    std::cerr << "growth-batch: " << message << "\n";
    return code;
}

// The progress line on standard error: on a terminal one line, redrawn in
// place at most ten times a second; elsewhere (--progress into a file or a
// pipe) a line of its own at most once a second.
class ProgressLine {
public:
    // FFirst keeps the runs a resumed sweep starts with, so that the rate counts just the work of
    // this session: 40 runs at the start and 100 after 30 seconds give 2.0 runs/s, not 3.3.
    ProgressLine(bool shown, bool terminal, std::uint64_t total, std::uint64_t done)
        : FShown(shown), FTerminal(terminal), FTotal(total), FFirst(done), FStart(Clock::now()) {}

    // Called once before the sweep, after each run written, and at the end with last set, which
    // passes over the time limit so that the final count is shown.
    void Update(std::uint64_t done, bool last = false) {
        if (!FShown) return;
        const auto now = Clock::now();
        if (!last && now - FDrawn < std::chrono::milliseconds(FTerminal ? 100 : 1000)) return;
        FDrawn = now;
        const double elapsed = std::chrono::duration<double>(now - FStart).count();
        // The rate is 0 until a run of this session is done; the remaining time is then shown as
        // "-" instead of dividing by zero.
        const double rate = elapsed > 0 ? static_cast<double>(done - FFirst) / elapsed : 0;
        char text[160];
        std::snprintf(text, sizeof text, "%llu/%llu runs  %.1f runs/s  elapsed %s  remaining %s",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(FTotal), rate,
                      Duration(elapsed).c_str(),
                      rate > 0 ? Duration(static_cast<double>(FTotal - done) / rate).c_str() : "-");
        std::string line = text;
        if (FTerminal) {
            // Blanks over what a longer line before left, which every console understands.
            const std::size_t length = line.size();
            // A line of 60 characters after one of 64 gets four blanks. FLength keeps the length
            // without the blanks, because they have already cleared the rest.
            line.append(FLength > length ? FLength - length : 0, ' ');
            FLength = length;
            std::cerr << '\r' << line << (last ? "\n" : "") << std::flush;
        } else {
            std::cerr << line << '\n' << std::flush;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    // Rounds to the nearest second and shows hours only when there are some: 3725.6 becomes 3726
    // and prints 1:02:06, while 59.5 prints 1:00.
    static std::string Duration(double seconds) {
        const auto s = static_cast<long long>(seconds + 0.5);
        char text[32];
        if (s >= 3600) std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        else std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
        return text;
    }
    bool FShown, FTerminal;
    std::size_t FLength = 0;
    std::uint64_t FTotal, FFirst;
    Clock::time_point FStart, FDrawn{};
};

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order; both fill the caller's structure
    // rather than a shared one.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The fields a sweep and a merge have in common, in the order they are inserted. "started" is the
// time of this call, so call it before the work begins.
nlohmann::ordered_json BaseMetadata(int argc, char** argv, unsigned threads) {
    nlohmann::ordered_json meta;
    meta["program"] = "growth-batch";
    meta["version"] = GROWTH_VERSION;
    meta["build"] = BuildDescription();
    meta["platform"] = PlatformDescription();
    std::vector<std::string> command(argv, argv + argc);
    meta["command_line"] = command;
    meta["threads"] = threads;
    meta["started"] = UtcNow();
    return meta;
}

// Turns K/N, counted from 1, into a shard whose index counts from 0: 2/4 gives {1, 4}. A text
// without a slash leaves both parts empty and ends in the same error as bad digits.
Shard ReadShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    auto whole = [](const std::string& part) -> std::optional<std::uint64_t> {
        // Nine digits at most keep stoull from overflowing, and the digit test refuses the signs
        // and leading blanks that stoull would accept.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoull(part);
    };
    const auto k = slash == std::string::npos ? std::nullopt : whole(text.substr(0, slash));
    const auto n = slash == std::string::npos ? std::nullopt : whole(text.substr(slash + 1));
    if (!k || !n || *k < 1 || *k > *n) throw UsageError("--shard", "'" + text + "' is not K/N with 1 <= K <= N, for instance 2/4");
    return {*k - 1, *n};
}

// The runs one sweep may picture.
constexpr std::uint64_t kMostPictured = 100000;

// Bytes a run holds per cell: its grid and the copy before a step, the
// measures' sorted copy and order.
constexpr std::uint64_t kBytesPerCell = 40;

// Judges each size as if all threads worked on it at once: 10000x10000 cells with 8 jobs and at
// least 8 runs need 100,000,000 * 40 * 8 bytes, reported as 30517 MiB. An unknown memory size, 0,
// passes every grid.
void CheckMemory(const Experiment& e, unsigned jobs) {
    const std::uint64_t memory = PhysicalMemoryBytes();
    for (std::size_t i = 0; i < e.sizes.size(); ++i) {
        const std::uint64_t cells = std::uint64_t(e.sizes[i].cols) * std::uint64_t(e.sizes[i].rows);
        // With fewer runs than threads, just that many grids exist at once.
        const std::uint64_t parallel = std::min<std::uint64_t>(jobs, e.RunCount());
        const std::uint64_t needed = cells * kBytesPerCell * parallel;
        if (memory != 0 && needed > memory)
            throw UsageError("--size", std::to_string(e.sizes[i].cols) + "x" + std::to_string(e.sizes[i].rows) +
                                       " needs " + std::to_string(needed >> 20) + " MiB for " + std::to_string(parallel) +
                                       " runs at once, more than this machine's " + std::to_string(memory >> 20) +
                                       " MiB (fewer --jobs, or a smaller grid)");
    }
}

}  // namespace

// A sweep's options are checked before its output folder is opened, so an option refused here
// leaves the folder untouched. After that the metadata is written, the runs are done, and the
// metadata is written again with the outcome. Errors travel as exceptions to the catches at the
// end, which choose the exit code.
int main(int argc, char** argv) {
    CLI::App app{"Runs many growth runs (alpha, grid sizes, seeds) headless and in parallel, and writes their tables.",
                 "growth-batch"};
    app.set_version_flag("--version", std::string("growth-batch ") + GROWTH_VERSION);
    // Numbers of the experiment stay texts here and go to MakeExperiment unparsed.
    std::string alpha, size, seeds, measures, experimentFile, out, shardText, frames, frameRuns = "0";
    std::string repetitions, seed, steps, every;
    unsigned jobs = 0;
    bool force = false, resume = false, progress = false, quiet = false;
    app.add_option("--alpha", alpha, "alpha values: a list (0.9,1,1.1) or ranges start:stop:step (0.5:1.5:0.1)");
    app.add_option("--size", size, "grid sizes COLSxROWS, a list (default 20x20)");
    app.add_option("--seeds", seeds, "32-bit seeds: a list or ranges start:stop[:step] (default 0)");
    app.add_option("--repetitions", repetitions, "this many runs per alpha and size, their seeds derived from --seed");
    app.add_option("--seed", seed, "the seed the repetitions' seeds are derived from");
    app.add_option("--steps", steps, "growth steps per run (default 100)");
    app.add_option("--every", every, "record step 0, every K-th step and the last step done (default 1)");
    app.add_option("--measures", measures, "the measures to record, a list (default all)");
    app.add_option("--experiment", experimentFile, "the experiment from a JSON file (as written beside the results)");
    app.add_option("--out", out, "the output folder");
    app.add_flag("--force", force, "replace the sweep the output folder holds");
    app.add_flag("--resume", resume, "continue the interrupted sweep of the output folder after its last complete run");
    app.add_option("--jobs", jobs, "threads (default: every core)");
    app.add_option("--shard", shardText, "run every N-th run from the K-th (K/N); growth-batch merge joins the shards");
    app.add_option("--frames", frames, "write PNG pictures of the chosen runs' grids at their recorded steps here");
    app.add_option("--frame-runs", frameRuns, "the runs to picture: run numbers and ranges (default 0)");
    app.add_flag("--progress", progress, "show the progress line even when standard error is not a terminal");
    app.add_flag("--quiet", quiet, "no progress line");

    auto* merge = app.add_subcommand("merge", "join the output folders of all shards of a sweep into the whole sweep's");
    std::string mergeOut;
    std::vector<std::string> mergeShards;
    bool mergeForce = false;
    merge->add_option("--out", mergeOut, "the output folder of the whole sweep")->required();
    merge->add_flag("--force", mergeForce, "replace the sweep the output folder holds");
    merge->add_option("shards", mergeShards, "the shards' output folders")->required();

    // CLI11 reports --help and --version as exceptions derived from ParseError, so their catches
    // must come first; app.exit prints the text and gives code 0. Real parse errors get this
    // program's code 2 instead of the library's own.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(2, std::string(e.what()) + " (growth-batch --help lists the options)");
    }

    try {
        // The subcommand fills mergeOut and not out, so this branch must come before the test for
        // an empty out.
        if (merge->parsed()) {
            std::vector<fs::path> folders(mergeShards.begin(), mergeShards.end());
            MergeShards(mergeOut, folders, mergeForce ? FolderMode::Overwrite : FolderMode::Fresh, BaseMetadata(argc, argv, 1));
            return 0;
        }
        if (out.empty()) throw UsageError("--out", "name the output folder");
        if (force && resume) throw UsageError("--force", "not with --resume: replace the sweep, or continue it");
        // A jobs of 0 also means that the option was not given; count tells an explicit --jobs 0,
        // which is refused, from the default.
        if (app.count("--jobs") && (jobs == 0 || jobs > 4096)) throw UsageError("--jobs", "give 1 to 4096 threads");
        Experiment experiment;
        if (!experimentFile.empty()) {
            // Options that would change the experiment are refused rather than silently ignored.
            // Those that say how to run it, such as --jobs, --shard and --frames, may still be
            // given.
            for (const char* option : {"--alpha", "--size", "--seeds", "--repetitions", "--seed", "--steps", "--every", "--measures"})
                if (app.count(option)) throw UsageError(option, "not with --experiment: the file gives the experiment");
            std::string text;
            try {
                text = ReadTextFile(experimentFile);
            } catch (const OutputError&) {
                // An OutputError would end with code 1; an experiment that cannot be read is bad
                // input, so it is turned into the error that ends with code 2.
                throw UsageError("--experiment", "cannot read " + experimentFile);
            }
            experiment = ReadExperimentJson(text, experimentFile);
        } else {
            ExperimentTexts texts;
            if (!alpha.empty()) texts.alpha = SplitList(alpha, "--alpha");
            if (!size.empty()) texts.size = SplitList(size, "--size");
            if (!seeds.empty()) texts.seeds = SplitList(seeds, "--seeds");
            if (!measures.empty()) texts.measures = SplitList(measures, "--measures");
            if (app.count("--repetitions")) texts.repetitions = repetitions;
            if (app.count("--seed")) texts.seed = seed;
            if (app.count("--steps")) texts.steps = steps;
            if (app.count("--every")) texts.every = every;
            experiment = MakeExperiment(texts);
        }
        const Shard shard = shardText.empty() ? Shard{} : ReadShard(shardText);
        // hardware_concurrency may give 0 when the count is unknown; one thread is then used.
        const unsigned threads = jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
        CheckMemory(experiment, threads);

        std::set<std::uint64_t> pictured;
        // frameRuns is never empty by default, so only count shows whether the option was given.
        if (frames.empty() && app.count("--frame-runs")) throw UsageError("--frame-runs", "needs --frames, the folder of the pictures");
        if (!frames.empty()) {
            SeedSet runs;
            try {
                // Run numbers use the same list and range syntax as seeds; a complaint from the
                // seed reader is replaced by one that speaks of runs.
                runs = SeedSet::Listed(SplitList(frameRuns, "--frame-runs"), "--frame-runs");
            } catch (const UsageError&) {
                throw UsageError("--frame-runs", "'" + frameRuns + "' is not a list of run numbers and ranges (start:stop[:step])");
            }
            // Tested before the loop below inserts the numbers one by one, so a huge range cannot
            // fill the memory through the set.
            if (runs.Count() > kMostPictured)
                throw UsageError("--frame-runs", "names more than " + std::to_string(kMostPictured) + " runs to picture");
            for (std::uint64_t k = 0; k < runs.Count(); ++k) pictured.insert(runs.At(k));
            // Every size is tested, whichever runs were chosen. The limit, 1 << 26, is 67,108,864
            // pixels.
            for (const GridSize& s : experiment.sizes)
                if (PictureWidth(s.cols) * PictureHeight(s.rows) > (std::int64_t{1} << 26))
                    throw UsageError("--frames", "a picture of " + std::to_string(s.cols) + "x" + std::to_string(s.rows) +
                                                     " cells would be larger than 64 megapixels");
        }

        SweepFolder folder(out, experiment, shard,
                           resume ? FolderMode::Resume : force ? FolderMode::Overwrite : FolderMode::Fresh);
        if (!frames.empty()) {
            std::error_code error;
            // create_directory makes only the last folder of the path, so a missing parent is an
            // error. With an error_code neither call throws filesystem_error, a system_error that
            // the last catch would report with its hint about --jobs.
            if (!fs::is_directory(frames, error) && !fs::create_directory(frames, error))
                throw OutputError("cannot make the folder " + frames + ": " + error.message());
        }
        // The runs of this shard, not of the whole experiment: progress, completeness and the exit
        // code all go by this number.
        const std::uint64_t total = shard.RunsIn(experiment.RunCount());
        nlohmann::ordered_json meta = BaseMetadata(argc, argv, threads);
        meta["experiment"] = nlohmann::ordered_json::parse(ExperimentJson(experiment));
        meta["shard"] = std::to_string(shard.index + 1) + "/" + std::to_string(shard.count);
        meta["runs_total"] = total;
        meta["complete"] = false;
        // Written with complete false before the first run, so that a process killed halfway
        // leaves metadata that says so.
        folder.WriteMetadata(meta);

        // Until here a signal ends the process in the system's usual way; from here on it only
        // asks the sweep to stop.
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        SweepOptions options;
        options.jobs = threads;
        options.shard = shard;
        // A resumed sweep goes on after the runs its folder already holds.
        options.firstInShard = folder.RunsDone();
        options.stop = &stopRequested;
        // Digits of the highest run number, so that file names sort in run order: 1000 runs end at
        // 999, and run 7 becomes 007. The max keeps a count of 0 from wrapping round when 1 is
        // subtracted.
        const std::size_t runDigits = std::to_string(std::max<std::uint64_t>(experiment.RunCount(), 1) - 1).size();
        const std::size_t stepDigits = std::to_string(experiment.steps).size();
        if (!pictured.empty()) {
            // Gives an empty function for a run that is not pictured, otherwise one that writes a
            // picture for each grid it receives. The inner function copies run, because it
            // outlives this call; what it holds by reference lives until the sweep is over and
            // does not change meanwhile.
            options.framesOf = [&](std::uint64_t run) -> RecordedGrid {
                if (pictured.count(run) == 0) return {};
                return [&, run](std::int64_t step, const StateGrid& grid) {
                    std::string runText = std::to_string(run), stepText = std::to_string(step);
                    // The min keeps the unsigned subtraction from wrapping if the text is already
                    // longer than the width.
                    runText.insert(0, runDigits - std::min(runDigits, runText.size()), '0');
                    stepText.insert(0, stepDigits - std::min(stepDigits, stepText.size()), '0');
                    WriteTextFile(fs::path(frames) / ("run-" + runText + "-step-" + stepText + ".png"),
                                  EncodePng(*GridPicture(grid)));
                };
            };
        }
        const bool terminal = StandardErrorIsTerminal();
        // --quiet wins over --progress.
        ProgressLine line(!quiet && (progress || terminal), terminal, total, folder.RunsDone());
        std::uint64_t done = folder.RunsDone();
        line.Update(done);
        // The run is written before it is counted, so done never includes a run whose writing
        // threw. Neither done nor the line has a lock here, so this function must not be called by
        // two threads at once.
        RunSweep(experiment, options, [&](RunRows& rows) {
            folder.Write(rows);
            line.Update(++done);
        });
        line.Update(done, true);
        meta["ended"] = UtcNow();
        // The count decides, not the stop flag: a signal that comes when every run still gets
        // written leaves a complete sweep and exit code 0.
        meta["complete"] = done == total;
        if (done != total) meta["interrupted"] = true;
        folder.WriteMetadata(meta);
        if (done != total) {
            std::cerr << "growth-batch: stopped after " << done << " of " << total
                      << " runs; the tables hold them whole, and --resume continues\n";
            // The shell's convention for a signal: SIGINT, 2, gives 130 and SIGTERM, 15, gives
            // 143.
            return 128 + static_cast<int>(stopSignal);
        }
        return 0;
    } catch (const UsageError& error) {
        return Fail(2, error.what());
    } catch (const OutputError& error) {
        return Fail(1, error.what());
    } catch (const std::bad_alloc&) {
        return Fail(1, "out of memory (fewer --jobs, or smaller grids)");
    } catch (const std::system_error& error) {
        // std::thread throws system_error when the system cannot start another thread, hence the
        // hint.
        return Fail(1, std::string("the system refused: ") + error.what() + " (fewer --jobs?)");
    }
}
