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
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "BatchSystem.h"
#include "Experiment.h"
#include "ExperimentFile.h"
#include "GridPicture.h"
#include "GrowthKernel.h"
#include "Exceptions.h"
#include "FileSync.h"
#include "FolderLock.h"
#include "FolderSummary.h"
#include "MemoryRule.h"
#include "Merge.h"
#include "OptionCheck.h"
#include "PngFile.h"
#include "Sha256.h"
#include "Sweep.h"
#include "SweepFolder.h"
#include "SweepRecord.h"
#include "TBitmap.h"

namespace fs = std::filesystem;
using namespace experiments;

namespace {

// Set by the signal handler and handed to RunSweep through SweepOptions::stop. It is never
// cleared, so one stop request holds for the rest of the process.
std::atomic<bool> stopRequested{false};
// The signal's number, kept for the exit code that RunPlan forms from it.
volatile std::sig_atomic_t stopSignal = 0;

// The first signal asks for a clean stop; the next one of its kind ends the
// process at once, as it would without this handler.
extern "C" void RequestStop(int signal) {
    // Stored before the flag, so that whoever sees the flag set finds the number already there.
    stopSignal = signal;
    stopRequested.store(true);
    // Only this signal goes back to its default. A SIGTERM after a SIGINT still comes through
    // here, and the exit code then follows the later one.
    std::signal(signal, SIG_DFL);
}

// Hands the code back, so that a caller can report and return in one statement.
int Fail(int code, const std::string& message) {
    std::cerr << "growth-batch: " << message << "\n";
    return code;
}

// The progress line on standard error: on a terminal one line, redrawn in
// place at most ten times a second; elsewhere (--progress into a file or a
// pipe) a line of its own at most once a second.
class ProgressLine {
public:
    // done is the number of runs the folder already held. A resumed sweep counts them in its
    // progress but not in its speed.
    ProgressLine(bool shown, bool terminal, std::uint64_t total, std::uint64_t done)
        : FShown(shown), FTerminal(terminal), FTotal(total), FFirst(done), FStart(Clock::now()) {}

    void Update(std::uint64_t done, bool last = false) {
        if (!FShown) return;
        const auto now = Clock::now();
        // The last update is exempt from the time limit, so the final count is shown however soon
        // it follows the line before.
        if (!last && now - FDrawn < std::chrono::milliseconds(FTerminal ? 100 : 1000)) return;
        FDrawn = now;
        const double elapsed = std::chrono::duration<double>(now - FStart).count();
        // Only runs of this process count: resumed at 40 and now at 60 of 100 after 10 seconds,
        // the rate is 2.0 and the 40 left take 0:20. Before the first new run the rate is 0 and
        // the remaining time is shown as a dash, which also avoids a division by zero.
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
            // After a line of 60 characters, one of 57 gets 3 blanks. FLength takes the length
            // without the blanks, so the padding does not carry over to later lines.
            line.append(FLength > length ? FLength - length : 0, ' ');
            FLength = length;
            std::cerr << '\r' << line << (last ? "\n" : "") << std::flush;
        } else {
            std::cerr << line << '\n' << std::flush;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static std::string Duration(double seconds) {
        // Rounded to whole seconds before it is split, so 59.6 gives 1:00 and not 0:60. 3725
        // seconds give 1:02:05.
        const auto s = static_cast<long long>(seconds + 0.5);
        char text[32];
        if (s >= 3600) std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        else std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
        return text;
    }
    bool FShown, FTerminal;
    // Length of the line last drawn on the terminal, without its padding.
    std::size_t FLength = 0;
    std::uint64_t FTotal, FFirst;
    Clock::time_point FStart, FDrawn{};
};

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order: the result comes first here, the
    // time first in the POSIX one.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The entries known before any work is done, shared by sweeps and merges. The ordered JSON type
// keeps them in the order they are set here. The start time is that of this call, so call it
// before the work begins.
nlohmann::ordered_json BaseMetadata(int argc, char** argv, unsigned threads) {
    nlohmann::ordered_json meta;
    meta["program"] = "growth-batch";
    meta["version"] = GROWTH_VERSION;
    meta["build"] = BuildDescription();
    meta["platform"] = PlatformDescription();
    meta["kernel"] = growth::KernelPathName(growth::CurrentKernelPath());
    std::vector<std::string> command(argv, argv + argc);
    meta["command_line"] = command;
    meta["threads"] = threads;
    meta["started"] = UtcNow();
    return meta;
}

// The runs one sweep may picture.
constexpr std::uint64_t kMostPictured = 100000;

// What the command line says.
struct Options {
    // The options bind straight to these fields and nearly all stay texts, which are read later
    // with messages that name the option. An empty text here means that the option was not given.
    // frameRuns has a default, so only the parser's count tells whether it was given.
    std::string alpha, size, seeds, measures, experimentFile, pointsFile, statesFiles, out, shard, frames, frameRuns = "0";
    std::string repetitions, seed, steps, every;
    std::vector<std::string> until;
    // 0 stands for not given; MakePlan then asks the system for its number of threads.
    unsigned jobs = 0;
    bool force = false, resume = false, progress = false, quiet = false;
    // merge has an --out and a --force of its own, kept apart from the sweep's.
    std::string mergeOut;
    std::vector<std::string> mergeShards;
    bool mergeForce = false;
    std::string summarizeFolder, summarizeAt = "all";
};

// What a sweep is to do, every input read and checked.
struct Plan {
    Experiment experiment;
    Shard shard;
    unsigned threads = 1;
    FolderMode mode = FolderMode::Fresh;
    // Run numbers of the whole experiment, not positions within the shard.
    std::set<std::uint64_t> pictured;
};

// The options that give the experiment, as --experiment's file does.
constexpr const char* kExperimentOptions[] = {"--alpha", "--size",     "--seeds", "--repetitions", "--seed", "--steps",
                                              "--every", "--measures", "--until", "--points", "--states"};

// Tells a bare --resume, which takes the experiment from the folder, from one that names the
// experiment again.
bool GivesExperiment(const CLI::App& app, const Options& o) {
    return !o.experimentFile.empty() ||
           std::any_of(std::begin(kExperimentOptions), std::end(kExperimentOptions), [&](const char* option) {
               return app.count(option) > 0;
           });
}

Experiment ReadExperiment(const CLI::App& app, const Options& o) {
    if (!o.experimentFile.empty()) {
        // The file and the single options exclude each other, so no rule is needed for which of
        // the two would win. A new option that shapes the experiment belongs in
        // kExperimentOptions, or it would be ignored without a word beside --experiment.
        for (const char* option : kExperimentOptions)
            if (app.count(option)) throw UsageError(option, "not with --experiment: the file gives the experiment");
        std::string text;
        try {
            text = ReadTextFile(o.experimentFile);
        } catch (const OutputError&) {
            // An OutputError would end with exit code 1. A file that cannot be read here is bad
            // input, so it is turned into a UsageError and exit code 2.
            throw UsageError("--experiment", "cannot read " + o.experimentFile);
        }
        return ReadExperimentJson(text, o.experimentFile);
    }
    ExperimentTexts texts;
    // A text that was not given leaves its entry untouched, and MakeExperiment sees it as absent.
    if (!o.alpha.empty()) texts.alpha = SplitList(o.alpha, "--alpha");
    if (!o.size.empty()) texts.size = SplitList(o.size, "--size");
    if (!o.seeds.empty()) texts.seeds = SplitList(o.seeds, "--seeds");
    if (!o.measures.empty()) texts.measures = SplitList(o.measures, "--measures");
    texts.until = o.until;
    if (!o.pointsFile.empty()) {
        std::string text;
        try {
            text = ReadTextFile(o.pointsFile);
        } catch (const OutputError&) {
            throw UsageError("--points", "cannot read " + o.pointsFile);
        }
        texts.points = ReadPointsCsv(text, "--points " + o.pointsFile);
    }
    // The grids are read in the order of the list, and texts.starts keeps that order.
    if (!o.statesFiles.empty())
        for (const std::string& file : SplitList(o.statesFiles, "--states")) texts.starts.push_back(ReadStartFile(file, "--states"));
    // These four go by the parser's count and not by the text, so an empty value that was given is
    // handed on to be judged instead of passing as not given.
    if (app.count("--repetitions")) texts.repetitions = o.repetitions;
    if (app.count("--seed")) texts.seed = o.seed;
    if (app.count("--steps")) texts.steps = o.steps;
    if (app.count("--every")) texts.every = o.every;
    return MakeExperiment(texts);
}

// Turns the options into a plan and refuses bad input with a UsageError. It only reads: no folder
// is made and no file written, so a refusal here leaves the disk as it was.
Plan MakePlan(const CLI::App& app, const Options& o) {
    if (o.out.empty()) throw UsageError("--out", "name the output folder");
    if (o.force && o.resume) throw UsageError("--force", "not with --resume: replace the sweep, or continue it");
    // 0 is also the mark for not given, so only the parser's count can tell a typed --jobs 0 from
    // no --jobs.
    if (app.count("--jobs") && (o.jobs == 0 || o.jobs > 4096)) throw UsageError("--jobs", "give 1 to 4096 threads");
    Plan plan;
    if (o.resume && !GivesExperiment(app, o)) {
        // --resume alone: the folder's own experiment, and its shard.
        if (!fs::exists(fs::path(o.out) / kExperimentFile))
            throw UsageError("--resume", o.out + " holds no sweep to resume (give the experiment to start one)");
        const StoredSweep stored = ReadStoredSweep(o.out, "--resume");
        plan.experiment = stored.experiment;
        // The stored shard is taken only when --shard is absent; one that is given is read further
        // down. Without a record the plan keeps the default shard.
        if (stored.record && o.shard.empty()) plan.shard = stored.record->shard;
    } else {
        plan.experiment = ReadExperiment(app, o);
    }
    // Done after both ways of getting the experiment, since a stored one and one from a file can
    // each carry such a measure.
    for (const ExtraMeasure& m : plan.experiment.measures.Extras())
        if (m.kind == ExtraKind::Own)
            throw UsageError(o.resume ? "--resume" : "--experiment",
                             "the measure '" + m.name + "' is a Python function, which growth-batch does not have: run "
                             "the sweep from Python (growth.sweep with its measures)");
    if (!o.shard.empty()) {
        const auto shard = Shard::Parse(o.shard);
        if (!shard) throw UsageError("--shard", "'" + o.shard + "' is not K/N with 1 <= K <= N, for instance 2/4");
        plan.shard = *shard;
    }
    // hardware_concurrency may return 0 when the number is not known; the maximum keeps at least
    // one thread.
    plan.threads = o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    // Every thread counts: with fewer runs than threads, a run is stepped on several.
    CheckMemory(plan.experiment, plan.threads, false, plan.shard.RunsIn(plan.experiment.RunCount()));
    // Resume and overwrite cannot both be asked for, as the check at the top refuses the pair.
    plan.mode = o.resume ? FolderMode::Resume : o.force ? FolderMode::Overwrite : FolderMode::Fresh;
    if (o.frames.empty() && app.count("--frame-runs")) throw UsageError("--frame-runs", "needs --frames, the folder of the pictures");
    if (!o.frames.empty()) {
        SeedSet runs;
        try {
            // Run numbers use the syntax of seed lists, so the seeds' reader does the work. Its
            // error is replaced by one that speaks of run numbers.
            runs = SeedSet::Listed(SplitList(o.frameRuns, "--frame-runs"), "--frame-runs");
        } catch (const UsageError&) {
            throw UsageError("--frame-runs", "'" + o.frameRuns + "' is not a list of run numbers and ranges (start:stop[:step])");
        }
        // Counted before the loop below, so that a very long range is refused without being
        // expanded.
        if (runs.Count() > kMostPictured)
            throw UsageError("--frame-runs", "names more than " + std::to_string(kMostPictured) + " runs to picture");
        const std::uint64_t total = plan.experiment.RunCount();
        for (std::uint64_t k = 0; k < runs.Count(); ++k) {
            // Measured against the whole experiment even when a shard is run: with 20 runs, 0 to
            // 19 are accepted.
            if (runs.At(k) >= total)
                throw UsageError("--frame-runs", "run " + std::to_string(runs.At(k)) + " is not in the sweep, whose runs are 0 to " +
                                                     std::to_string(total - 1));
            // A set, so a run named twice is pictured once.
            plan.pictured.insert(runs.At(k));
        }
        // Every size of the experiment is tested, whether or not a pictured run uses it. The limit
        // of 2 to the 26th is 67108864 pixels.
        for (const GridSize& s : plan.experiment.sizes)
            if (PictureWidth(s.cols) * PictureHeight(s.rows) > (std::int64_t{1} << 26))
                throw UsageError("--frames", "a picture of " + std::to_string(s.cols) + "x" + std::to_string(s.rows) +
                                                 " cells would be larger than 64 megapixels");
    }
    return plan;
}

// Writes a picture of every recorded step of the pictured runs.
std::function<RecordedGrid(std::uint64_t)> PicturesOf(const Plan& plan, const fs::path& frames) {
    // Digits of the highest run number: 100 runs end at 99 and need 2. The maximum with 1 keeps a
    // count of 0 from wrapping around when 1 is taken off.
    const std::size_t runDigits = std::to_string(std::max<std::uint64_t>(plan.experiment.RunCount(), 1) - 1).size();
    // Step numbers go up to the step count itself, so 100 steps need 3 digits. Run 7 at step 5 is
    // then run-07-step-005.png, and the names sort in the order of the numbers.
    const std::size_t stepDigits = std::to_string(plan.experiment.steps).size();
    // The plan is held by reference and must outlive the returned function; the folder and the
    // widths are copied.
    return [&plan, frames, runDigits, stepDigits](std::uint64_t run) -> RecordedGrid {
        // An empty function says that this run is not pictured.
        if (plan.pictured.count(run) == 0) return {};
        // Captures by value, because this function is called after the one that made it has
        // returned.
        return [=](std::int64_t step, const StateGrid& grid) {
            std::string runText = std::to_string(run), stepText = std::to_string(step);
            // The minimum keeps the unsigned difference from wrapping if a number were longer than
            // the width.
            runText.insert(0, runDigits - std::min(runDigits, runText.size()), '0');
            stepText.insert(0, stepDigits - std::min(stepDigits, stepText.size()), '0');
            WriteTextFile(frames / ("run-" + runText + "-step-" + stepText + ".png"), EncodePng(*GridPicture(grid)));
        };
    };
}

// The folder of --frames belongs to one sweep at a time: frames.json there
// names it by its experiment's SHA-256. Pictures of another sweep (or of
// none named) are refused unless --force, which removes them; a resumed
// sweep adds to its own. Nothing but its pictures is ever removed.
const char* const kFramesRecord = "frames.json";

// run-N-step-M.png, N and M of digits.
bool IsPictureName(const std::string& name) {
    // take and digits each eat their part from the front of rest, so the checks must run in the
    // order of the name. run-07-step-005.png leaves .png and passes; with .bak added, more is left
    // and the name is refused. This test decides which files may be deleted.
    std::string_view rest = name;
    auto take = [&](std::string_view text) {
        if (rest.substr(0, text.size()) != text) return false;
        rest.remove_prefix(text.size());
        return true;
    };
    auto digits = [&] {
        std::size_t count = 0;
        while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
        rest.remove_prefix(count);
        return count > 0;
    };
    return take("run-") && digits() && take("-step-") && digits() && rest == ".png";
}

// Errors end the listing instead of being thrown: a missing folder gives an empty list. The paths
// are gathered first, so the caller's removals do not disturb a running iteration.
std::vector<fs::path> PicturesIn(const fs::path& frames) {
    std::vector<fs::path> pictures;
    std::error_code error;
    for (fs::directory_iterator entry(frames, error), end; !error && entry != end; entry.increment(error))
        if (IsPictureName(entry->path().filename().string())) pictures.push_back(entry->path());
    return pictures;
}

bool FramesOfThisSweep(const fs::path& frames, const std::string& digest) {
    std::error_code error;
    // The link itself is looked at, not its target, so a symbolic link under this name does not
    // count as a record.
    if (!fs::is_regular_file(fs::symlink_status(frames / kFramesRecord, error))) return false;
    try {
        // Told not to throw, the parser returns a discarded value for broken JSON; that is no
        // object, so the folder counts as not this sweep's.
        const auto record = nlohmann::json::parse(ReadTextFile(frames / kFramesRecord), nullptr, false);
        return record.is_object() && record.value("experiment_sha256", "") == digest;
    } catch (const OutputError&) {
        return false;
    }
}

// Before any file is written: a folder of another sweep's pictures.
void CheckFramesFolder(const fs::path& frames, const std::string& digest, bool force) {
    std::error_code error;
    // Passes when --force is given, when there is no folder or no picture in it, or when the
    // record names this experiment.
    if (force || !fs::is_directory(frames, error) || PicturesIn(frames).empty() || FramesOfThisSweep(frames, digest)) return;
    throw UsageError("--frames", frames.string() + " holds pictures of another sweep (--force replaces them; or give "
                                                   "another folder)");
}

// With the folder's lock: another sweep's pictures removed, the record written.
void PrepareFramesFolder(const fs::path& frames, const std::string& digest) {
    // When the record already names this experiment its pictures stay, even with --force, and
    // those of the same run and step are written anew.
    if (!FramesOfThisSweep(frames, digest)) {
        for (const fs::path& picture : PicturesIn(frames)) {
            std::error_code ignored;
            fs::remove(picture, ignored);
        }
    }
    // Written after the removal: if the process ends in between, the folder is not yet marked as
    // this sweep's and pictures still in it are not taken for its own.
    ReplaceFile(frames / kFramesRecord, nlohmann::json{{"experiment_sha256", digest}}.dump() + "\n");
}

// Carries out a checked plan: the description, the folders and their locks, then the sweep with
// its sink, then the closing checkpoint. Returns the exit code for a finished or stopped sweep;
// failures are thrown on to Execute.
int RunPlan(const Plan& plan, const Options& o, int argc, char** argv) {
    // Caught before the folder is made: a stop that comes while it is made
    // still ends with the folder's metadata written and exit code 130.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    nlohmann::ordered_json description = BaseMetadata(argc, argv, plan.threads);
    description["experiment"] = nlohmann::ordered_json::parse(ExperimentJson(plan.experiment));
    // Taken over the experiment's JSON text alone, so another shard or number of threads still
    // gives the same digest and finds its own pictures.
    const std::string digest = Sha256::HexDigestOf(ExperimentJson(plan.experiment));
    // Comes before SweepFolder, so that a refusal because of the pictures leaves the output folder
    // untouched.
    if (!o.frames.empty()) CheckFramesFolder(o.frames, digest, plan.mode == FolderMode::Overwrite);
    SweepFolder folder(o.out, plan.experiment, plan.shard, plan.mode, description);
    // Declared outside the block so that the lock is held until this method returns, and not just
    // while the folder is prepared.
    std::optional<FolderLock> framesLock;
    if (!o.frames.empty()) {
        std::error_code error;
        // create_directory makes one level only: the folder above it has to exist.
        if (!fs::is_directory(o.frames, error) && !fs::create_directory(o.frames, error))
            throw OutputError("cannot make the folder " + o.frames + ": " + error.message());
        // The pictures' folder has its writer too, unless it is the tables'.
        if (!fs::equivalent(o.frames, o.out, error)) framesLock.emplace(o.frames);
        PrepareFramesFolder(o.frames, digest);
    }
    // Runs of this shard, not of the experiment: shard 2/4 of 10 runs has the 2nd, 6th and 10th,
    // so 3. Progress and the test for a complete sweep both use this count.
    const std::uint64_t total = plan.shard.RunsIn(plan.experiment.RunCount());

    SweepOptions options;
    options.jobs = plan.threads;
    options.shard = plan.shard;
    // A position within the shard, not a run number: with 5 runs in the tables, the sweep goes on
    // at the shard's position 5, counted from 0.
    options.firstInShard = folder.RunsDone();
    options.stop = &stopRequested;
    if (!plan.pictured.empty()) options.framesOf = PicturesOf(plan, o.frames);
    const bool terminal = StandardErrorIsTerminal();
    // --quiet wins over --progress and over a terminal.
    ProgressLine line(!o.quiet && (o.progress || terminal), terminal, total, folder.RunsDone());
    std::uint64_t done = folder.RunsDone();
    line.Update(done);
    try {
        RunSweep(plan.experiment, options, [&](RunRows& rows) {
            // Written first and counted after, so a run whose writing throws is not in done.
            // Neither done nor the line has a lock here: the sink relies on being called for one
            // run at a time.
            folder.Write(rows);
            line.Update(++done);
        });
    } catch (const std::exception& error) {
        // The runs written stay whole; the metadata says how many there are.
        try {
            folder.Checkpoint({{"ended", UtcNow()}, {"interrupted", true}, {"error", error.what()}});
        } catch (const std::exception&) {
            // The last checkpoint stands; --resume checks the rest.
        }
        // Goes on to Execute, which chooses the message and the exit code. The inner try keeps a
        // failed checkpoint from taking the place of this first error.
        throw;
    }
    line.Update(done, true);
    // Judged by the count and not by the flag: a signal that arrives when the last run is already
    // written still ends as a complete sweep with exit code 0.
    folder.Checkpoint({{"ended", UtcNow()}, {"interrupted", done != total}});
    if (done != total) {
        std::cerr << "growth-batch: stopped after " << done << " of " << total
                  << " runs; the tables hold them whole, and --resume continues\n";
        // The shell's convention for signals: SIGINT is 2 and gives 130, SIGTERM is 15 and gives
        // 143.
        return 128 + static_cast<int>(stopSignal);
    }
    return 0;
}

// growth-batch summarize: summary.csv beside the tables.
int Summarize(const Options& o) {
    // Left as constructed for all; last and a step number each set one field.
    SummaryAt at;
    if (o.summarizeAt == "last") {
        at.last = true;
    } else if (o.summarizeAt != "all") {
        const auto& text = o.summarizeAt;
        // The upper limit makes the cast to a signed step below lossless.
        const auto step = ReadWhole(text, INT64_MAX);
        if (!step) throw UsageError("--at", Quoted(text) + " is not a step: give a step number, last, or all");
        at.step = static_cast<std::int64_t>(*step);
    }
    const fs::path folder(o.summarizeFolder);
    // summary.csv is written into the folder: not while another command
    // writes it (a folder that is none is SummarizeFolder's to name).
    std::optional<FolderLock> lock;
    // Held to the end of the method, over both the reading of the tables and the writing of the
    // summary, so that both see the same state of the folder.
    if (std::error_code error; fs::is_directory(folder, error)) lock.emplace(folder);
    const FolderSummary summary = SummarizeFolder(folder, at, "summarize");
    WriteSummary(folder, summary.csv);
    if (!summary.partLine.empty()) std::cerr << "growth-batch: summarize: " << summary.partLine << "; summary.csv summarizes those\n";
    return 0;
}

// The sweep's options, in the order --help lists them.
void AddSweepOptions(CLI::App& app, Options& o) {
    // The parser keeps references to the fields of o and fills them when it parses, so o must
    // still exist then and must not be moved.
    app.add_option("--alpha", o.alpha, "alpha values: a list (0.9,1,1.1) or ranges start:stop:step (0.5:1.5:0.1)");
    app.add_option("--size", o.size, "grid sizes COLSxROWS, a list (default 20x20)");
    app.add_option("--seeds", o.seeds, "32-bit seeds: a list or ranges start:stop[:step] (default 0)");
    app.add_option("--repetitions", o.repetitions, "this many runs per alpha and size, their seeds derived from --seed");
    app.add_option("--seed", o.seed, "the seed the repetitions' seeds are derived from");
    app.add_option("--steps", o.steps, "growth steps per run (default 100)");
    app.add_option("--every", o.every, "record step 0, every K-th step and the last step done (default 1)");
    app.add_option("--measures", o.measures, "the measures to record, a list (default all)");
    // Each --until takes exactly one rule, and repeating it appends to the list. OptionMistake is
    // told separately that this option may be repeated.
    app.add_option("--until", o.until,
                   "end a run at the first step where MEASURE>=VALUE or MEASURE<=VALUE holds (its outcome: stopped); "
                   "give it again for more rules, any of which ends the run")
        ->take_all()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1);
    app.add_option("--points", o.pointsFile,
                   "the runs from a CSV file, in its order: columns alpha and size, and seed, or repetitions "
                   "(seeds derived from --seed), or neither (the --seeds of every row)");
    app.add_option("--states", o.statesFiles,
                   "start every run from these grids instead of seeded ones: .npy files (float64, rows x columns) "
                   "or CSV files (a row of states a line), a list; the runs are alpha x grid");
    app.add_option("--experiment", o.experimentFile, "the experiment from a JSON file (as written beside the results)");
    // Not marked as required, because merge and summarize run without it; MakePlan refuses a sweep
    // that lacks it.
    app.add_option("--out", o.out, "the output folder");
    app.add_flag("--force", o.force, "replace the sweep the output folder holds");
    app.add_flag("--resume", o.resume, "continue the interrupted sweep of the output folder after its last complete run");
    // Bound to a number, so the parser converts it and reports a text that is not one.
    app.add_option("--jobs", o.jobs, "threads (default: every core)");
    app.add_option("--shard", o.shard, "run every N-th run from the K-th (K/N); growth-batch merge joins the shards");
    app.add_option("--frames", o.frames, "write PNG pictures of the chosen runs' grids at their recorded steps here");
    app.add_option("--frame-runs", o.frameRuns, "the runs to picture: run numbers and ranges (default 0)");
    app.add_flag("--progress", o.progress, "show the progress line even when standard error is not a terminal");
    app.add_flag("--quiet", o.quiet, "no progress line");

}

// The subcommands merge and summarize.
struct Subcommands {
    // Both objects belong to the CLI::App they were added to and live as long as it does.
    CLI::App* merge;
    CLI::App* summarize;
};
Subcommands AddSubcommands(CLI::App& app, Options& o) {
    // The program's options (--quiet, ...) may come after a subcommand too.
    app.fallthrough();
    auto* merge = app.add_subcommand("merge", "join the output folders of all shards of a sweep into the whole sweep's");
    merge->add_option("--out", o.mergeOut, "the output folder of the whole sweep")->required();
    merge->add_flag("--force", o.mergeForce, "replace the sweep the output folder holds");
    merge->add_option("shards", o.mergeShards, "the shards' output folders")->required();

    auto* summarize = app.add_subcommand(
        "summarize", "write summary.csv into an output folder: per alpha, size and step, the runs, and each measure's "
                     "mean, sd, se, 95 % interval (Student's t), median and quartiles over the seeds");
    summarize->add_option("folder", o.summarizeFolder, "the output folder of a sweep")->required();
    summarize->add_option("--at", o.summarizeAt, "all (every recorded step, the default), a step, or last (each run's last)");
    return {merge, summarize};
}

// What a parse error says, and the exit code 2; none when the command line is read.
std::optional<int> ParseCommandLine(CLI::App& app, const Subcommands& sub, int argc, char** argv) {
    // Runs before the parser, so its wording comes first for the mistakes it knows. Names stand
    // without their dashes. The second set only adds the advice about commas to the message, so a
    // new list option belongs there too.
    if (const auto mistake = OptionMistake(app, argc, argv, {"until"}, {"alpha", "size", "seeds", "measures", "frame-runs", "states"}))
        return Fail(2, *mistake);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version arrive as exceptions but are no failures: exit prints the text and
        // gives 0.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        // "The following argument(s) was/were not expected: A B"
        const std::string what = e.what();
        // Keeps what follows the first colon and blank, the words themselves; a message without
        // them is used whole.
        const std::string extras = what.substr(what.find(": ") == std::string::npos ? 0 : what.find(": ") + 2);
        return Fail(2, "'" + extras + "' is no option and no option's value: give several values as one comma-separated " +
                           "list, for instance --size 20x20,10x10");
    } catch (const CLI::ConversionError&) {
        // The only option that CLI11 converts: the others are read as texts.
        return Fail(2, "--jobs: give a whole number of threads, 1 or more");
    } catch (const CLI::RequiredError&) {
        // Only the two subcommands have required options, so when merge was not parsed it was
        // summarize.
        if (sub.merge->parsed()) return Fail(2, "merge: give --out DIR, the whole sweep's folder, and the shards' folders");
        return Fail(2, "summarize: give the folder of a sweep");
    } catch (const CLI::ParseError& e) {
        // Takes the parse errors not named above. It is their base class, so it has to stay last.
        return Fail(2, std::string(e.what()) + " (growth-batch --help lists the options)");
    }

    return std::nullopt;
}

// The command's work, and its failures as one line and an exit code.
int Execute(const CLI::App& app, const Options& o, const Subcommands& sub, int argc, char** argv) {
    // The particular handlers come before the general ones, as the first that matches is taken:
    // with std::exception at the top, the others derived from it would lose their own text or exit
    // code. Bad input and a busy folder give 2, the other failures 1.
    try {
        if (sub.summarize->parsed()) return Summarize(o);
        if (sub.merge->parsed()) {
            std::vector<fs::path> folders(o.mergeShards.begin(), o.mergeShards.end());
            MergeShards(o.mergeOut, folders, o.mergeForce ? FolderMode::Overwrite : FolderMode::Fresh,
                        BaseMetadata(argc, argv, 1));
            return 0;
        }
        // The plan is complete before RunPlan starts, so input that MakePlan refuses never reaches
        // the signal handlers or the folders.
        return RunPlan(MakePlan(app, o), o, argc, argv);
    } catch (const UsageError& error) {
        return Fail(2, error.what());
    } catch (const FolderBusy& error) {
        return Fail(2, error.what());
    } catch (const OutputError& error) {
        return Fail(1, error.what());
    } catch (const std::bad_alloc&) {
        return Fail(1, "out of memory (fewer --jobs, or smaller grids)");
    } catch (const ThreadStartError& error) {
        return Fail(1, error.what());
    } catch (const std::system_error& error) {
        return Fail(1, std::string("the system refused: ") + error.what());
    } catch (const Exception& error) {
        return Fail(1, std::string(error.ClassName()) + ": " + error.Message());
    } catch (const std::exception& error) {
        return Fail(1, error.what());
    } catch (...) {
        // Keeps anything that is not a standard exception from leaving main and ending the process
        // without a message.
        return Fail(1, "an unknown error ended the sweep");
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs many growth runs (alpha, grid sizes, seeds) headless and in parallel, and writes their tables.",
                 "growth-batch"};
    // Comes before the version text below, which names the kernel in use. A kernel setting with a
    // problem therefore ends even --help and --version with exit code 2.
    if (const std::optional<std::string> problem = growth::KernelSettingProblem()) {
        std::cerr << "growth-batch: " << *problem << "\n";
        return 2;
    }
    app.set_version_flag("--version", std::string("growth-batch ") + GROWTH_VERSION + " (kernel " +
                                          growth::KernelPathName(growth::CurrentKernelPath()) + ")");
    Options o;
    AddSweepOptions(app, o);
    const Subcommands sub = AddSubcommands(app, o);
    // A value means that the command ends here, and that includes the 0 of --help and --version.
    if (const std::optional<int> failed = ParseCommandLine(app, sub, argc, argv)) return *failed;
    return Execute(app, o, sub, argc, argv);
}
