/*
 * Turns the JSON text of an experiment into an Experiment and back, and tells two experiments
 * apart by comparing their JSON. Reading collects the values as texts in an ExperimentTexts, with
 * a helper for each shape of value, and hands them to MakeExperiment, so a file meets the same
 * checks as the command line. Writing goes the other way, from the stored items and numbers to an
 * object whose keys keep the order they are added in. The two directions depend on each other: a
 * key that ExperimentJson writes must be known to ReadExperimentJson, in a shape its helper
 * accepts.
 */
#include "ExperimentFile.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Texts.h"

namespace experiments {

namespace {

using Json = nlohmann::ordered_json;

// Examples of a list's values, for the messages.
std::string ExamplesOf(const std::string& key) {
    if (key == "size") return "\"20x20\", \"50x10\"";
    if (key == "seeds") return "\"7\", \"1:10\"";
    if (key == "measures") return "\"gini\", \"hhi\"";
    if (key == "until") return "\"max_share>=0.9\"";
    // Alpha's examples, and the answer for a key not listed above.
    return "\"1.9\", \"0.5:1.5:0.1\"";
}

// One text is split by SplitList, while an array gives one item per element. A bare number is
// refused because the parser would already have made it a double, and the exact digits that alpha
// ranges are formed from would be gone.
std::vector<std::string> Items(const Json& value, const std::string& key, const std::string& fileName) {
    const std::string where = fileName + ": \"" + key + "\"";
    if (value.is_string()) return SplitList(value.get<std::string>(), where);
    if (!value.is_array()) throw UsageError(where, "give a text or a list of texts");
    std::vector<std::string> items;
    for (const Json& item : value) {
        if (!item.is_string())
            throw UsageError(where, "give every value as a text (" + ExamplesOf(key) + "), so that it is read exactly");
        // Elements are trimmed but not split: "0.5,1.5" inside an array stays one item.
        items.push_back(Trimmed(item.get<std::string>()));
    }
    // Empty lists take the defaults in MakeExperiment, so [] would silently mean something else
    // than it says.
    if (items.empty()) throw UsageError(where, "the list is empty");
    return items;
}

// The parser marks only plain non-negative integers as unsigned, so -5, 5.0 and 1e3 are refused
// here. A text passes unread.
std::string WholeNumberText(const Json& value, const std::string& key, const std::string& fileName) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_string()) return value.get<std::string>();
    throw UsageError(fileName + ": \"" + key + "\"", "give a whole number");
}

// Checks the shape of each point and keeps its values as texts; reading alpha and size is left to
// MakeExperiment.
std::vector<PointTexts> PointsOf(const Json& value, const std::string& fileName) {
    const std::string where = fileName + ": \"points\"";
    if (!value.is_array() || value.empty()) throw UsageError(where, "give a list of points");
    std::vector<PointTexts> points;
    for (const Json& item : value) {
        // contains() has to come before [], which on a const object needs the key to be there.
        if (!item.is_object() || !item.contains("alpha") || !item.contains("size") || !item["alpha"].is_string() ||
            !item["size"].is_string())
            throw UsageError(where, "give each point as {\"alpha\": \"1.9\", \"size\": \"20x20\"} with a seed or "
                                    "repetitions, or neither");
        PointTexts point;
        point.alpha = item["alpha"].get<std::string>();
        point.size = item["size"].get<std::string>();
        if (item.contains("seed")) point.seed = WholeNumberText(item["seed"], "points", fileName);
        if (item.contains("repetitions")) point.repetitions = WholeNumberText(item["repetitions"], "points", fileName);
        // Counted from 1, before the point is added: the first gets 0 + 1 = 1.
        point.line = points.size() + 1;
        points.push_back(std::move(point));
    }
    return points;
}

// The grids of "states", each file found beside the experiment file and,
// where the file records its digest, checked to be that grid.
std::vector<StartGrid> StartsOf(const Json& value, const std::string& fileName) {
    const std::string where = fileName + ": \"states\"";
    if (!value.is_array() || value.empty()) throw UsageError(where, "give a list of .npy or CSV files");
    // For "runs/e.json" this is "runs"; for a bare "e.json" it is empty, and joining a name to it
    // leaves the name alone, relative to the current folder.
    const std::filesystem::path beside = std::filesystem::path(fileName).parent_path();
    std::vector<StartGrid> starts;
    for (const Json& item : value) {
        // An object without "file" leaves this pointing at the object itself, which then fails the
        // is_string test below.
        const Json* file = item.is_object() && item.contains("file") ? &item["file"] : &item;
        const Json* digest = item.is_object() && item.contains("sha256") ? &item["sha256"] : nullptr;
        // The size test refuses stray keys: {"file": "a.npy", "sha": "..."} has 2 members where 1
        // is allowed, so a misspelt digest key cannot pass as a grid without a digest.
        if (!file->is_string() || (digest != nullptr && !digest->is_string()) ||
            (item.is_object() && item.size() != 1u + (digest != nullptr ? 1u : 0u)))
            throw UsageError(where, "give each grid as a file name, or as {\"file\": name, \"sha256\": its digest}");
        StartGrid start = ReadStartFile(beside / file->get<std::string>(), where);
        // Compared as text, so the digest must be spelt just as ReadStartFile gives it, letter
        // case included.
        if (digest != nullptr && digest->get<std::string>() != start.digest)
            throw UsageError(where, file->get<std::string>() + " holds another grid than the experiment's (its SHA-256 is " +
                                        start.digest + ", not " + digest->get<std::string>() + ")");
        starts.push_back(std::move(start));
    }
    return starts;
}

}  // namespace

Experiment ReadExperimentJson(const std::string& json, const std::string& fileName) {
    Json root;
    // nlohmann keeps the last of two equal keys; a file that gives one twice
    // is refused instead, since one of its values would be dropped unseen.
    std::vector<std::string> keys;
    // Depth 1 is the root object's own keys. Those inside points and states lie deeper and may
    // repeat from one entry to the next. Returning true keeps what was parsed; false would drop
    // it.
    const auto noteKey = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string key = parsed.get<std::string>();
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                throw UsageError(fileName, "gives the key \"" + key + "\" twice");
            keys.push_back(key);
        }
        return true;
    };
    try {
        root = Json::parse(json, noteKey);
    } catch (const nlohmann::json::parse_error& error) {
        // The library puts its own tag in brackets before "parse error"; the message starts after
        // it.
        std::string what = error.what();
        if (const auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        throw UsageError(fileName, "is not JSON: " + what);
    } catch (const nlohmann::json::out_of_range&) {
        // A number beyond the doubles (1e400): the key whose value it is.
        if (keys.empty()) throw UsageError(fileName, "holds a number beyond the doubles");
        // noteKey runs before the value is parsed, so the last key noted is the one being read.
        // For a number inside a point that is "points".
        const std::string& key = keys.back();
        const bool whole = key == "steps" || key == "every" || key == "seed" || key == "repetitions";
        throw UsageError(fileName + ": \"" + key + "\"", std::string("holds a number beyond the doubles (give ") +
                                                           (whole ? "a whole number" : ExamplesOf(key)) + ")");
    }
    if (!root.is_object()) throw UsageError(fileName, "must hold one JSON object");
    ExperimentTexts texts;
    // The order of keys in the file does not matter, since each fills its own field. An unknown
    // key is refused, because a misspelt "step" would otherwise leave the default in force
    // unnoticed.
    for (const auto& [key, value] : root.items()) {
        if (key == "alpha") texts.alpha = Items(value, key, fileName);
        else if (key == "size") texts.size = Items(value, key, fileName);
        else if (key == "seeds") texts.seeds = Items(value, key, fileName);
        else if (key == "measures") texts.measures = Items(value, key, fileName);
        else if (key == "until") texts.until = Items(value, key, fileName);
        else if (key == "python_measures") texts.ownMeasures = Items(value, key, fileName);
        else if (key == "points") texts.points = PointsOf(value, fileName);
        else if (key == "states") texts.starts = StartsOf(value, fileName);
        else if (key == "repetitions") texts.repetitions = WholeNumberText(value, key, fileName);
        else if (key == "seed") texts.seed = WholeNumberText(value, key, fileName);
        else if (key == "steps") texts.steps = WholeNumberText(value, key, fileName);
        else if (key == "every") texts.every = WholeNumberText(value, key, fileName);
        else
            throw UsageError(fileName, "unknown key \"" + key +
                                           "\" (known: alpha, size, seeds, repetitions, seed, steps, every, measures, python_measures, until, points, states)");
    }
    try {
        return MakeExperiment(texts);
    } catch (const UsageError& error) {
        // The same check as on the command line, named by the file's key.
        const std::string option = error.Option().rfind("--", 0) == 0 ? error.Option().substr(2) : error.Option();
        // "--steps" from MakeExperiment becomes e.json: "steps"; an option without the dashes is
        // kept whole.
        throw UsageError(fileName + ": \"" + option + "\"", error.Problem());
    }
}

namespace {

// Goes through the written text, so that what is compared is what the two files would hold.
Json ExperimentObject(const Experiment& e) { return Json::parse(ExperimentJson(e)); }

// Lists are joined with commas, ["0.5", "1.9"] giving 0.5,1.9; an object, such as a point, is
// shown as its JSON.
std::string FieldText(const Json& value) {
    if (value.is_null()) return "none";
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_array()) return value.dump();
    std::string text;
    for (const Json& item : value) {
        if (!text.empty()) text += ',';
        text += FieldText(item);
    }
    return text;
}

}  // namespace

std::string ExperimentDifferences(const Experiment& there, const Experiment& here, const std::string& thereName,
                                  const std::string& hereName) {
    const Json a = ExperimentObject(there), b = ExperimentObject(here);
    // The keys of both, first those of "there" in their order, then those only "here" has.
    std::vector<std::string> keys;
    for (const Json* object : {&a, &b})
        for (const auto& item : object->items())
            if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) keys.push_back(item.key());
    std::string differences;
    for (const std::string& key : keys) {
        // Stands for a key that one side lacks: null equals no value written by ExperimentJson,
        // and FieldText shows it as "none". Seeds against repetitions thus give three entries:
        // seeds, repetitions and seed.
        const Json none;
        const Json& x = a.contains(key) ? a[key] : none;
        const Json& y = b.contains(key) ? b[key] : none;
        // Lists are compared in order, so the same items in another order count as a difference.
        if (x == y) continue;
        differences += differences.empty() ? "--" : "; --";
        differences += key + " " + FieldText(x) + " " + thereName + ", " + FieldText(y) + " " + hereName;
    }
    return differences;
}

// Writes one of three forms: points, starts with alpha, or alpha with size. Points are tested
// first.
std::string ExperimentJson(const Experiment& e) {
    Json root;
    if (!e.points.empty()) {
        Json points = Json::array();
        for (const PointTexts& row : e.pointItems) {
            Json point;
            point["alpha"] = row.alpha;
            point["size"] = row.size;
            // Written as a number, which WholeNumberText turns back into a text when the file is
            // read.
            if (row.seed) point["seed"] = std::stoull(*row.seed);
            if (row.repetitions) point["repetitions"] = std::stoull(*row.repetitions);
            points.push_back(point);
        }
        root["points"] = points;
        // Derived seeds can only be repeated from their base; points with their own seeds need
        // none.
        if (e.pointSeeds == PointSeeds::Repetitions) root["seed"] = e.pointBaseSeed;
    } else if (!e.starts.empty()) {
        root["alpha"] = e.alphaItems;
        // Each grid as the folder keeps its copy, known by its digest.
        Json states = Json::array();
        for (std::size_t k = 0; k < e.starts.size(); ++k)
            states.push_back({{"file", StartFileName(k)}, {"sha256", e.starts[k].digest}});
        root["states"] = states;
    } else {
        root["alpha"] = e.alphaItems;
        root["size"] = e.sizeItems;
    }
    // Points that use the experiment's seeds do not stop here: they go on to the branches below,
    // and their seeds are written beside them.
    if (!e.starts.empty() || (!e.points.empty() && e.pointSeeds != PointSeeds::ExperimentSeeds)) {
        // The states, or the points, give the start.
    } else if (e.seeds.IsDerived()) {
        root["repetitions"] = e.seeds.Count();
        root["seed"] = e.seeds.BaseSeed();
    } else {
        root["seeds"] = e.seeds.Items();
    }
    // Written even when they equal the defaults, so the file does not rest on those.
    root["steps"] = e.steps;
    root["every"] = e.every;
    // Taken from the recorded measures, not from the computed ones: what the rules need besides
    // follows from "until" on reading. Own measures are kept apart because their names must come
    // back as ownMeasures.
    std::vector<std::string> measures, own;
    for (std::string_view name : e.measures.BuiltIn().Names()) measures.emplace_back(name);
    for (const ExtraMeasure& m : e.measures.Extras()) (m.kind == ExtraKind::Own ? own : measures).push_back(m.name);
    root["measures"] = measures;
    // Only when there are some, so that other experiments keep their file.
    if (!own.empty()) root["python_measures"] = own;
    // Only when there are rules, so that an experiment without them keeps
    // the file it has always had.
    if (!e.until.empty()) {
        std::vector<std::string> until;
        for (const StopRule& rule : e.until) until.push_back(rule.text);
        root["until"] = until;
    }
    return root.dump(2) + "\n";
}


}  // namespace experiments
