/*
 * Writes the progress record of a sweep into metadata.json, reads it back, and checks the two CSV
 * tables against it and against the stored experiment. ReadCheckedSweep shows the whole path:
 * ReadStoredSweep loads the experiment and, through ReadRecord, the record, then CheckTables walks
 * both tables row by row. The walk yields the byte sizes, digests and number of the whole runs,
 * from which SweepFolder goes on appending after a resume. What does not fit is thrown as a
 * UsageError under the option the caller names; no file is written here.
 */
#include "SweepRecord.h"
#include "ExperimentFile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Run.h"
#include "TableFiles.h"
#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

namespace {

// Each table's name and its record.
std::array<std::pair<const char*, TableRecord SweepRecord::*>, 2> TableRecords() {
    // Pointers to members let PutRecord and ReadRecord go through the same pairs, so the names
    // written and the names looked for cannot drift apart.
    return {{{kStepsFile, &SweepRecord::steps}, {kRunsFile, &SweepRecord::runs}}};
}

// A whole number's value (below 10^18), -1 for any other text.
std::int64_t WholeOrNone(const std::string& text) {
    // The fallback UINT64_MAX becomes -1 in the cast. The limit keeps real values far below it, so
    // -1 cannot be a number that was read.
    return static_cast<std::int64_t>(ReadWhole(text, 999999999999999999).value_or(UINT64_MAX));
}

bool IsHex(const std::string& text, std::size_t digits) {
    // Capital digits are refused too.
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The steps a row of runs.csv says its run made, when the row is whole:
// its fields, an outcome that fits them, and its digest.
std::optional<std::int64_t> StepsDoneOfRow(const Experiment& e, const std::string& row) {
    const auto fields = CsvFields(row);
    // The last field is checked for its form only: 16 lower-case hex digits.
    if (!fields || fields->size() != 14 || !IsHex(fields->back(), 16)) return std::nullopt;
    const std::int64_t stepsDone = WholeOrNone((*fields)[6]);
    const std::string& outcome = (*fields)[7];
    // With e.steps = 100, a completed run must say 100. A failed one that made 40 steps must name
    // step 41 in field 8. A stopped one may say 0 to 100, must leave field 8 empty, and needs an
    // experiment with a stopping rule. Text that is no number arrives as -1, which the failed and
    // stopped cases exclude by their lower bound.
    const bool completed = outcome == "completed" && stepsDone == e.steps;
    const bool failed = outcome == "failed" && stepsDone >= 0 && stepsDone < e.steps && WholeOrNone((*fields)[8]) == stepsDone + 1;
    const bool stopped =
        outcome == "stopped" && !e.until.empty() && stepsDone >= 0 && stepsDone <= e.steps && (*fields)[8].empty();
    if (!completed && !failed && !stopped) return std::nullopt;
    return stepsDone;
}

}  // namespace

// Keys already in `metadata` under these names are overwritten, the others stay, so the front
// end's own fields survive beside the record.
void PutRecord(nlohmann::ordered_json& metadata, const SweepRecord& record) {
    metadata["shard"] = record.shard.Label();
    metadata["runs_total"] = record.runsTotal;
    metadata["runs_done"] = record.runsDone;
    metadata["complete"] = record.complete;
    metadata["tables_version"] = record.tablesVersion;
    metadata["seed_derivation"] = kSeedDerivation;
    nlohmann::ordered_json tables;
    for (const auto& [name, member] : TableRecords())
        tables[name] = {{"bytes", (record.*member).bytes}, {"sha256", (record.*member).sha256}};
    metadata["tables"] = tables;
}

// None means only that no metadata.json was found, which SweepFolder::Resume takes for a sweep
// stopped before its first checkpoint. A file that is there but does not read as a record must
// therefore throw and not return none.
std::optional<SweepRecord> ReadRecord(const fs::path& folder, const std::string& option) {
    const fs::path path = folder / kMetadataFile;
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    // With exceptions turned off, text that does not parse gives a discarded value, which is no
    // object and so ends in the first refusal below.
    const auto meta = nlohmann::json::parse(ReadTextFile(path), nullptr, false);
    auto bad = [&](const std::string& what) {
        return UsageError(option, path.string() + " is not a sweep's metadata (" + what + "): it was changed or cut");
    };
    if (!meta.is_object()) throw bad("no JSON object");
    auto unsignedField = [&](const nlohmann::json& object, const char* key) {
        // The parser marks only whole numbers from 0 up as unsigned, so -1 and 2.0 are both
        // refused.
        if (!object.contains(key) || !object[key].is_number_unsigned()) throw bad(std::string("no whole number \"") + key + "\"");
        return object[key].get<std::uint64_t>();
    };
    SweepRecord record;
    if (!meta.contains("shard") || !meta["shard"].is_string()) throw bad("no \"shard\"");
    const auto shard = Shard::Parse(meta["shard"].get<std::string>());
    if (!shard) throw bad("the shard " + meta["shard"].dump() + " is not K/N");
    record.shard = *shard;
    record.runsTotal = unsignedField(meta, "runs_total");
    record.runsDone = unsignedField(meta, "runs_done");
    if (!meta.contains("complete") || !meta["complete"].is_boolean()) throw bad("\"complete\" is not true or false");
    record.complete = meta["complete"].get<bool>();
    // Metadata without this field keeps the default of SweepRecord, which ReadStoredSweep then
    // compares like any other version.
    if (meta.contains("tables_version")) record.tablesVersion = static_cast<int>(unsignedField(meta, "tables_version"));
    if (!meta.contains("tables") || !meta["tables"].is_object()) throw bad("no \"tables\"");
    for (const auto& [name, member] : TableRecords()) {
        const auto& tables = meta["tables"];
        if (!tables.contains(name) || !tables[name].is_object()) throw bad(std::string("no \"") + name + "\" in \"tables\"");
        TableRecord& table = record.*member;
        table.bytes = unsignedField(tables[name], "bytes");
        if (!tables[name].contains("sha256") || !tables[name]["sha256"].is_string() ||
            !IsHex(tables[name]["sha256"].get<std::string>(), 64))
            throw bad(std::string("no SHA-256 of ") + name);
        table.sha256 = tables[name]["sha256"].get<std::string>();
    }
    return record;
}

StoredSweep ReadStoredSweep(const fs::path& folder, const std::string& option) {
    const fs::path path = folder / kExperimentFile;
    std::error_code error;
    if (!fs::exists(path, error))
        throw UsageError(option, folder.string() + " holds no experiment.json, so what its tables hold cannot be told");
    StoredSweep stored;
    // The error is thrown anew so that it names the caller's option; exceptions of other types
    // pass through.
    try {
        stored.experiment = ReadExperimentJson(ReadTextFile(path), path.string());
    } catch (const UsageError&) {
        throw UsageError(option, path.string() + " is not an experiment this program wrote");
    }
    stored.record = ReadRecord(folder, option);
    // Compared before a table is opened, so tables of another version get this message and not one
    // about a malformed row.
    if (stored.record && stored.record->tablesVersion != kTablesVersion)
        throw UsageError(option, folder.string() + " holds tables of version " + std::to_string(stored.record->tablesVersion) +
                                     " (other seeds or measure formulas than this program's " +
                                     std::to_string(kTablesVersion) + "); use the program that made them");
    return stored;
}

// runs.csv leads the walk: each of its rows says which rows steps.csv must hold next. The sizes
// and digests in `t` move on as rows match, and on return they cover the headers and the whole
// runs, nothing of a tail.
CheckedTables CheckTables(const fs::path& folder, const Experiment& e, Shard shard, const std::optional<SweepRecord>& record,
                          const std::string& option) {
    auto refuse = [&](const std::string& what) { return UsageError(option, folder.string() + ": " + what); };
    const fs::path stepsPath = folder / kStepsFile, runsPath = folder / kRunsFile;
    std::error_code error;
    if (!fs::exists(stepsPath, error) || !fs::exists(runsPath, error)) throw refuse("holds no steps.csv and runs.csv");
    TableReader runs(runsPath), steps(stepsPath);
    const std::string runsHeader = RunsHeader(), stepsHeader = StepsHeader(e.measures);
    if (!runs.Header() || *runs.Header() + "\n" != runsHeader) throw refuse("runs.csv does not begin with the runs' header");
    if (!steps.Header() || *steps.Header() + "\n" != stepsHeader)
        throw refuse("steps.csv does not begin with this experiment's columns");
    CheckedTables t;
    t.stepsDigest.Add(stepsHeader);
    t.runsDigest.Add(runsHeader);
    t.stepsBytes = steps.End();
    t.runsBytes = runs.End();
    const std::uint64_t total = shard.RunsIn(e.RunCount());
    // A row has one comma fewer than it has fields: with 3 measures, 8 commas part 9 fields.
    const auto commas = static_cast<std::ptrdiff_t>(5 + e.measures.Names().size());

    // The tables' bytes up to the checkpoint must be the ones it recorded.
    bool checkpointSeen = !record;
    // Acts once, when the walk stands at the recorded size of runs.csv: after the header for a
    // record of no runs, otherwise after a run. If 3 runs were recorded and the table holds 5, the
    // digests are compared after the third, and the last two are held to the row checks alone. The
    // digests are taken from copies, so the running ones can go on.
    auto checkpoint = [&] {
        if (checkpointSeen || t.runsBytes != record->runs.bytes) return;
        checkpointSeen = true;
        if (Sha256(t.runsDigest).HexDigest() != record->runs.sha256 || t.runsDone != record->runsDone)
            throw refuse("runs.csv has changed since metadata.json recorded it (its first " +
                         std::to_string(record->runs.bytes) + " bytes have another SHA-256)");
        if (t.stepsBytes != record->steps.bytes || Sha256(t.stepsDigest).HexDigest() != record->steps.sha256)
            throw refuse("steps.csv has changed since metadata.json recorded it (its first " +
                         std::to_string(record->steps.bytes) + " bytes are not the ones recorded)");
    };
    checkpoint();
    // `pending` says that steps.Row() holds a row not yet matched to a run; steps.csv is read one
    // row ahead throughout.
    bool pending = steps.Next();
    while (runs.Next()) {
        const std::string& row = runs.Row();
        const std::string place = "row " + std::to_string(t.runsDone + 1) + " of runs.csv";
        if (t.runsDone >= total) throw refuse(place + " is one more than the " + std::to_string(total) + " runs of the sweep");
        // Rows follow the shard's order, not the sweep's: in shard 2/3 the third row must be run 1
        // + 2 * 3 = 7.
        const std::uint64_t run = shard.Run(t.runsDone);
        const std::string prefix = RunsRowPrefix(e, run);
        if (row.compare(0, prefix.size(), prefix) != 0)
            throw refuse(place + " is not run " + std::to_string(run) + " of this experiment" +
                         (shard.count > 1 ? "'s shard " + shard.Label() : ""));
        const auto stepsDone = StepsDoneOfRow(e, row);
        if (!stepsDone) throw refuse(place + " (run " + std::to_string(run) + ") is malformed");
        const std::string stepsPrefix = StepsRowPrefix(e, run);
        for (const std::int64_t step : RecordedSteps(e, *stepsDone)) {
            // The closing comma keeps step 1 from matching a row of step 10.
            const std::string want = stepsPrefix + std::to_string(step) + ",";
            if (!pending || steps.Row().compare(0, want.size(), want) != 0 ||
                std::count(steps.Row().begin(), steps.Row().end(), ',') != commas)
                throw refuse("steps.csv lacks the row of step " + std::to_string(step) + " of run " + std::to_string(run) +
                             ", which runs.csv holds");
            // Digest and size must be taken before Next() moves to another row. The newline is
            // added because the row comes without it, while the digest covers the file's bytes.
            t.stepsDigest.Add(steps.Row());
            t.stepsDigest.Add("\n");
            t.stepsBytes = steps.End();
            pending = steps.Next();
        }
        // Counted only once its steps rows have all matched. SweepFolder writes a run's steps
        // first, so an interrupted write can leave steps without their runs.csv row, which the end
        // of this function allows, while the reverse is refused above.
        t.runsDigest.Add(row);
        t.runsDigest.Add("\n");
        t.runsBytes = runs.End();
        ++t.runsDone;
        checkpoint();
    }
    // Either the table ended before the recorded size, or it went past it without a run ending
    // exactly there.
    if (!checkpointSeen)
        throw refuse(record->runs.bytes > t.runsBytes
                         ? "runs.csv holds " + std::to_string(t.runsDone) + " whole runs, fewer than the " +
                               std::to_string(record->runsDone) + " metadata.json records: rows were lost"
                         : "runs.csv does not hold the runs metadata.json records");
    // What may follow the last whole run: a torn line of runs.csv, and rows
    // of the next run in steps.csv (the last perhaps torn too).
    t.tornTail = runs.Torn() || steps.Torn();
    if (pending) {
        // Empty once the shard's runs are all there. An empty prefix would match any row, hence
        // the separate test for it below.
        const std::string next = t.runsDone < total ? StepsRowPrefix(e, shard.Run(t.runsDone)) : "";
        do {
            if (next.empty() || steps.Row().compare(0, next.size(), next) != 0)
                throw refuse("steps.csv holds rows after those of the " + std::to_string(t.runsDone) +
                             " runs of runs.csv that are not the next run's");
        } while (steps.Next());
        // Whole rows of a run that has no runs.csv row count as a torn tail too. The sizes in `t`
        // stop before them, so a resume cuts them off and makes that run again.
        t.tornTail = true;
    }
    return t;
}

// Stricter than a resume: the shard to check against comes from the record itself, so a folder
// without one is refused.
CheckedSweep ReadCheckedSweep(const fs::path& folder, const std::string& option) {
    StoredSweep stored = ReadStoredSweep(folder, option);
    if (!stored.record)
        throw UsageError(option, folder.string() + " holds no metadata.json, so which runs its tables hold cannot be told");
    CheckedSweep sweep{std::move(stored.experiment), *stored.record, {}};
    sweep.tables = CheckTables(folder, sweep.experiment, sweep.record.shard, stored.record, option);
    return sweep;
}

// Empty only for a whole sweep with its runs all done. A finished shard still gives a line: shard
// 2/3 of 10 runs has just runs 1, 4 and 7.
std::string CheckedSweep::PartLine(const fs::path& folder) const {
    const std::uint64_t whole = experiment.RunCount();
    const std::string done = std::to_string(tables.runsDone);
    if (record.shard.count > 1)
        return folder.string() + " holds shard " + record.shard.Label() + " of its sweep: " + done + " of the sweep's " +
               std::to_string(whole) + " runs" + (ShardComplete() ? "" : " (the shard's " + std::to_string(ShardRuns()) + " not all done)") +
               "; merge the shards for the whole sweep";
    if (!ShardComplete()) return folder.string() + " holds " + done + " of its " + std::to_string(whole) + " runs whole (--resume finishes the sweep)";
    return {};
}

}  // namespace experiments
