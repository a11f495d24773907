/*
 * Turns the texts of a sweep's options into a checked Experiment, and maps a run's number back to
 * its alpha, size and seed. MakeExperiment drives the reading: it first refuses options that
 * exclude each other, then reads alphas, sizes, seeds, points or starting states, and finally the
 * steps, measures and stop rules. A text it refuses ends in a UsageError naming the option. The
 * runs themselves are not stored: RunCount gives their number, and RunAt works out each one's
 * parameters from the lists. That works only while the lists that belong together (sizes with
 * sizeItems and starts, points with pointEnds) keep the same order.
 */
#include "Experiment.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "Exceptions.h"
#include "FloatMath.h"
#include "TextToFloat.h"

namespace experiments {

namespace {

// Bounds one range as well as the whole list: DecimalRange checks its count before it builds the
// texts, ReadAlphaList after each item.
constexpr std::uint64_t kMaxAlphas = 1000000;
constexpr std::int64_t kMaxSteps = std::int64_t{1} << 40;
constexpr int kMaxDigits = kPlainDecimalDigits;
// Each side of a grid is held to this as well as their product, so the narrowing to 32 bits in
// ReadSize loses nothing.
constexpr std::int64_t kMaxCells = std::numeric_limits<std::int32_t>::max();

// The mantissa of d rewritten for a finer scale: 1.5, which is 15 at scale 1, becomes 1500 at
// scale 3. The scale must be at least d.scale, and the multiplication is unchecked, so
// DecimalRange counts the digits first.
std::int64_t Scaled(const PlainDecimal& d, int scale) {
    std::int64_t m = d.mantissa;
    for (int k = d.scale; k < scale; ++k) m *= 10;
    return m;
}

// The decimal text of mantissa / 10^scale, with exactly scale places after the point: 5 at scale 2
// gives 0.05, and -50 at scale 1 gives -5.0, its trailing zero kept.
std::string DecimalText(std::int64_t mantissa, int scale) {
    // Written digit by digit from the right: inserting into a std::string
    // makes GCC 12 report -Wrestrict overlaps that cannot happen.
    const bool negative = mantissa < 0;
    // Negated as an unsigned number, because the lowest 64-bit value has no positive counterpart
    // in the signed type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
    // Small values are padded to scale + 1 digits; with the point and the sign that fits for
    // scales up to 45.
    char text[48];
    char* at = text + sizeof text;
    // Running on until place passes scale supplies the zeros of a value below 1, including the one
    // before the point.
    for (int place = 0; magnitude != 0 || place <= scale; ++place) {
        if (place == scale && scale > 0) *--at = '.';
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (negative) *--at = '-';
    return std::string(at, text + sizeof text);
}

// The values of start:stop:step, formed in decimal: start + k x step for
// k = 0, 1, ... up to and including stop, every value with the finest
// scale of the three.
std::vector<std::string> DecimalRange(const std::string& item, const std::string& option) {
    const std::vector<std::string> parts = SplitOn(item, ':');
    if (parts.size() != 3)
        throw UsageError(option, Quoted(item) + " is not a range: give start:stop:step, for instance 0.5:1.5:0.1");
    PlainDecimal bounds[3];
    for (int k = 0; k < 3; ++k) {
        const auto read = ReadPlainDecimal(parts[static_cast<std::size_t>(k)]);
        if (!read)
            throw UsageError(option, "in the range " + Quoted(item) + ", " + Quoted(parts[static_cast<std::size_t>(k)]) +
                                         " is not a plain decimal (digits, a point, at most " +
                                         std::to_string(kMaxDigits) + " digits)");
        bounds[k] = *read;
    }
    // At one common scale the three numbers are whole numbers, so the steps add up without binary
    // rounding.
    const int scale = std::max({bounds[0].scale, bounds[1].scale, bounds[2].scale});
    int widest = 0;
    for (const PlainDecimal& d : bounds) {
        const std::string digits = std::to_string(d.mantissa < 0 ? -d.mantissa : d.mantissa);
        // The digits this number will have once scaled. For 0.5:1.5:0.25 the common scale is 2,
        // and 1.5 counts 2 - 1 + 2 = 3 digits, as 150 has.
        widest = std::max(widest, static_cast<int>(digits.size()) - d.scale + scale);
    }
    if (widest > kMaxDigits)
        throw UsageError(option, "the range " + Quoted(item) + " needs more than " + std::to_string(kMaxDigits) + " digits");
    const std::int64_t start = Scaled(bounds[0], scale), stop = Scaled(bounds[1], scale), step = Scaled(bounds[2], scale);
    if (step == 0) throw UsageError(option, "the range " + Quoted(item) + " has a step of 0");
    // A start equal to its stop passes with a step of either sign and gives one value.
    if (stop != start && (stop > start) != (step > 0))
        throw UsageError(option, "the range " + Quoted(item) + " is empty: its step leads away from its stop");
    // The difference and the step have the same sign here, so the quotient is not negative. Its
    // remainder is dropped: 0.5:1.5:0.4 becomes 10 / 4 = 2, plus 1, so three values, 0.5, 0.9 and
    // 1.3, and the stop itself is not among them.
    const auto count = static_cast<std::uint64_t>((stop - start) / step) + 1;
    if (count > kMaxAlphas)
        throw UsageError(option, "the range " + Quoted(item) + " has " + std::to_string(count) + " values, more than " +
                                     std::to_string(kMaxAlphas));
    std::vector<std::string> values;
    for (std::uint64_t k = 0; k < count; ++k) values.push_back(DecimalText(start + static_cast<std::int64_t>(k) * step, scale));
    return values;
}

// A whole number from min to max, both included. The caller's meaning completes the error message,
// so it should state the same lower bound as min.
std::int64_t ReadCount(const std::string& text, const std::string& option, std::int64_t min, std::int64_t max,
                       const std::string& meaning) {
    const auto value = ReadWhole(text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!value || static_cast<std::int64_t>(*value) < min || static_cast<std::int64_t>(*value) > max)
        throw UsageError(option, Quoted(text) + " is not " + meaning);
    return static_cast<std::int64_t>(*value);
}

// Exactly two whole numbers around a lower-case x. A zero side gets a message of its own, apart
// from text that is no size at all.
GridSize ReadSize(const std::string& item, const std::string& option) {
    const std::vector<std::string> parts = SplitOn(item, 'x');
    const auto cols = parts.size() == 2 ? ReadWhole(parts[0], kMaxCells) : std::nullopt;
    const auto rows = parts.size() == 2 ? ReadWhole(parts[1], kMaxCells) : std::nullopt;
    if (!cols || !rows) throw UsageError(option, Quoted(item) + " is not a size: give COLSxROWS, for instance 20x20");
    if (*cols == 0 || *rows == 0) throw UsageError(option, Quoted(item) + " has no cells: a grid needs a column and a row at least");
    // Multiplied in 64 bits, where two sides below 2^31 cannot wrap. 46340x46340 is 2147395600
    // cells and passes; 50000x50000 is refused.
    if (*cols * *rows > static_cast<std::uint64_t>(kMaxCells))
        throw UsageError(option, Quoted(item) + " has " + std::to_string(*cols * *rows) +
                                     " cells, more than a grid holds (2147483647)");
    return {static_cast<std::int32_t>(*cols), static_cast<std::int32_t>(*rows)};
}

}  // namespace


std::uint64_t Experiment::RunCount() const {
    // The ends are running totals, so the last one is the number of runs of all points together.
    if (!points.empty()) return pointEnds.back();
    return alphas.size() * sizes.size() * seeds.Count();
}

// The alpha as a double for comparing. One too large for a double counts as the infinity of its
// sign, so two such alphas of the same sign are equal here and the second is refused as a
// duplicate.
double AlphaValue::Column() const {
    if (value) return *value;
    return read > rtl::Extended(0) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

namespace {

// b's text is the same value as a's, as the runs take them; the message
// says so, and why where their decimal readings differ.
std::string SameValue(const AlphaValue& a, const AlphaValue& b) {
    // Equal readings, as of 1.9 and 1.90, need no explanation; texts that differ only beyond a
    // double's digits do.
    const bool sameReading = a.read == b.read;
    return Quoted(b.text) + " is the same value as " + Quoted(a.text) +
           (sameReading ? "" : " once rounded to a double, as the runs take it");
}

}  // namespace

// Keeps the text, its extended reading and the double the runs take. Text that is no number is
// refused, but a number too large for a double is accepted with value left empty.
AlphaValue ReadAlpha(const std::string& text, const std::string& option) {
    const auto read = rtl::TextToFloat(text, ".");
    if (!read)
        throw UsageError(option, Quoted(text) + " is not a number (the point is the decimal separator, as in 1.9)");
    AlphaValue alpha{text, *read, std::nullopt};
    try {
        alpha.value = rtl::StoreDouble(*read);
    } catch (const EOverflow&) {
        // The runs end at their first step with EOverflow, as the window's do.
    }
    return alpha;
}

// Reads single values and start:stop:step ranges into one list, in the order given, and refuses a
// value that occurs twice.
std::vector<AlphaValue> ReadAlphaList(const std::vector<std::string>& items, const std::string& option) {
    std::vector<AlphaValue> alphas;
    for (const std::string& item : items) {
        if (item.find(':') == std::string::npos) {
            alphas.push_back(ReadAlpha(item, option));
        } else {
            // A range's values go through ReadAlpha as texts, so 0.7 out of a range is the same
            // double as 0.7 typed by itself.
            for (const std::string& text : DecimalRange(item, option)) alphas.push_back(ReadAlpha(text, option));
        }
        if (alphas.size() > kMaxAlphas) throw UsageError(option, "more than " + std::to_string(kMaxAlphas) + " values");
    }
    // Two texts of one value (1.9 and 1.90) would run the same runs twice.
    std::vector<std::size_t> order(alphas.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Sorting positions instead of the alphas keeps the list in its given order, which decides the
    // run numbers. Equal values become neighbours, so one pass finds them without comparing every
    // pair of up to a million.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return alphas[a].Column() < alphas[b].Column(); });
    // The smaller position is the text given first. For 1.9, 2, 1.90 the order becomes 0, 2, 1,
    // and the message says that 1.90 is the same value as 1.9.
    for (std::size_t k = 1; k < order.size(); ++k)
        if (alphas[order[k - 1]].Column() == alphas[order[k]].Column())
            throw UsageError(option, SameValue(alphas[std::min(order[k - 1], order[k])],
                                               alphas[std::max(order[k - 1], order[k])]));
    return alphas;
}

namespace {

// A size of the experiment read, refused when it already has that size.
GridSize NewSize(const Experiment& e, const std::string& item, const std::string& option) {
    // Relies on sizeItems[k] being the text of sizes[k], so callers must append to both in the
    // same order.
    const GridSize size = ReadSize(item, option);
    for (std::size_t k = 0; k < e.sizes.size(); ++k)
        if (e.sizes[k].cols == size.cols && e.sizes[k].rows == size.rows)
            throw UsageError(option, Quoted(item) + " is the same size as " + Quoted(e.sizeItems[k]));
    return size;
}

// The points of texts.points into e, whose seeds are read: the distinct
// alphas and sizes, each point's seeds, no run twice.
void MakePoints(const ExperimentTexts& texts, Experiment& e) {
    const std::string option = "--points";
    if (!texts.alpha.empty()) throw UsageError("--alpha", "not with --points: the points give the alphas");
    if (!texts.size.empty()) throw UsageError("--size", "not with --points: the points give the sizes");
    const std::vector<PointTexts>& rows = *texts.points;
    e.pointItems = rows;
    // The first row decides for the whole table where seeds come from, and the loop below holds
    // the other rows to it. A row with both a seed and repetitions counts as OwnSeed here and is
    // then refused there. The rows must not be empty, which MakeExperiment checks beforehand.
    e.pointSeeds = rows.front().seed          ? PointSeeds::OwnSeed
                   : rows.front().repetitions ? PointSeeds::Repetitions
                                              : PointSeeds::ExperimentSeeds;
    if (e.pointSeeds == PointSeeds::OwnSeed && (!texts.seeds.empty() || texts.repetitions || texts.seed))
        throw UsageError(!texts.seeds.empty() ? "--seeds" : texts.repetitions ? "--repetitions" : "--seed",
                         "not with --points whose rows give their seeds");
    if (e.pointSeeds == PointSeeds::Repetitions) {
        if (!texts.seeds.empty() || texts.repetitions)
            throw UsageError(!texts.seeds.empty() ? "--seeds" : "--repetitions",
                             "not with --points whose rows give their repetitions (give --seed, their seeds' seed)");
        if (!texts.seed) throw UsageError("--seed", "needs giving with --points whose rows give their repetitions");
        // One base seed serves all points: run k of each point takes the seed derived from it and
        // k, so points with different alphas or sizes share their seeds.
        e.pointBaseSeed = static_cast<std::uint32_t>(ReadSeed(*texts.seed, "--seed"));
    }
    // Looked up by text, so a repeated text reuses its index. Another spelling of a known value is
    // refused instead: 1.9 may stand on many lines, but not 1.9 on one and 1.90 on the next.
    std::map<std::string, std::size_t> alphaOf, sizeOf;
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> lineOf;
    std::set<std::tuple<std::size_t, std::size_t, std::uint32_t>> runs;
    unsigned __int128 total = 0;
    for (const PointTexts& row : rows) {
        const std::string where = option + ": line " + std::to_string(row.line);
        Point point;
        if (const auto found = alphaOf.find(row.alpha); found != alphaOf.end()) {
            point.alphaIndex = found->second;
        } else {
            const AlphaValue alpha = ReadAlpha(row.alpha, where);
            for (std::size_t k = 0; k < e.alphas.size(); ++k)
                if (e.alphas[k].Column() == alpha.Column()) throw UsageError(where, SameValue(e.alphas[k], alpha));
            // The index is the length before the alpha is appended, so this has to come ahead of
            // the push_back.
            point.alphaIndex = alphaOf[row.alpha] = e.alphas.size();
            e.alphas.push_back(alpha);
            e.alphaItems.push_back(row.alpha);
        }
        if (const auto found = sizeOf.find(row.size); found != sizeOf.end()) {
            point.sizeIndex = found->second;
        } else {
            const GridSize size = NewSize(e, row.size, where);
            point.sizeIndex = sizeOf[row.size] = e.sizes.size();
            e.sizes.push_back(size);
            e.sizeItems.push_back(row.size);
        }
        // Refuses a row whose seed or repetitions are missing or surplus compared with the first
        // row, which also makes the dereferences below valid.
        if ((row.seed.has_value() != (e.pointSeeds == PointSeeds::OwnSeed)) ||
            (row.repetitions.has_value() != (e.pointSeeds == PointSeeds::Repetitions)))
            throw UsageError(where, "lacks its seed or repetitions");
        const auto key = std::make_pair(point.alphaIndex, point.sizeIndex);
        if (e.pointSeeds == PointSeeds::OwnSeed) {
            point.seed = static_cast<std::uint32_t>(ReadSeed(*row.seed, where));
            // With own seeds an alpha and size may recur, as long as the seed differs. This branch
            // leaves point.runs at its initial value.
            if (!runs.insert({point.alphaIndex, point.sizeIndex, *point.seed}).second)
                throw UsageError(where, "alpha " + row.alpha + ", size " + row.size + " and seed " + *row.seed +
                                            " are a run of an earlier line");
        } else {
            // Here the seeds depend only on the run's place within its point, so a second point of
            // the same alpha and size would repeat runs of the first.
            if (const auto earlier = lineOf.find(key); earlier != lineOf.end())
                throw UsageError(where, "alpha " + row.alpha + " and size " + row.size + " are the point of line " +
                                            std::to_string(earlier->second) + ": their runs would share seeds");
            lineOf[key] = row.line;
            if (e.pointSeeds == PointSeeds::Repetitions) {
                const auto repetitions = ReadWhole(*row.repetitions, kMaxSeeds);
                if (!repetitions || *repetitions == 0)
                    throw UsageError(where, Quoted(*row.repetitions) + " is not a number of runs (1 to 2^32)");
                point.runs = *repetitions;
            } else {
                // Needs e.seeds already read, so MakeExperiment handles the seed options before it
                // calls MakePoints.
                point.runs = e.seeds.Count();
            }
        }
        total += point.runs;
        if (total > (static_cast<unsigned __int128>(1) << 53)) throw UsageError(option, "the sweep has more than 2^53 runs");
        // Each end is the number of the first run after the point: points of 3 and 2 runs give the
        // ends 3 and 5. RunAt searches these.
        e.pointEnds.push_back(static_cast<std::uint64_t>(total));
        e.points.push_back(point);
    }
}

// A measure of the front end's own, named as a column may be: letters,
// digits and underscores, none of the tables' other columns.
ExtraMeasure OwnMeasure(const std::string& name) {
    const bool plain = !name.empty() && name.size() <= 64 && !(name[0] >= '0' && name[0] <= '9') &&
                       name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                           std::string::npos;
    if (!plain) throw UsageError("measures", Quoted(name) + " is no measure's name: give letters, digits and _ (at most 64)");
    // Compared exactly, so a name that differs in case, such as Run, is accepted.
    for (const char* column : {"run", "alpha", "cols", "rows", "seed", "step"})
        if (name == column) throw UsageError("measures", Quoted(name) + " is a column of the tables already");
    ExtraMeasure m;
    m.name = name;
    m.kind = ExtraKind::Own;
    return m;
}

// The starts of texts.starts into e, each in the place of a size: no grid twice.
void MakeStarts(const ExperimentTexts& texts, Experiment& e) {
    for (std::size_t k = 0; k < texts.starts.size(); ++k) {
        const StartGrid& start = texts.starts[k];
        for (std::size_t j = 0; j < k; ++j)
            if (texts.starts[j].digest == start.digest)
                throw UsageError("--states", "grid " + std::to_string(k + 1) + " is grid " + std::to_string(j + 1) +
                                                 " again (the same states): their runs would be the same");
        // Start k and size k belong together, and RunAt uses one index for both. NewSize is not
        // used because two different starts may well have the same columns and rows.
        e.starts.push_back(start);
        e.sizes.push_back({start.cols, start.rows});
        e.sizeItems.push_back(std::to_string(start.cols) + "x" + std::to_string(start.rows));
    }
}

}  // namespace

// Builds the whole experiment or throws. The order matters: the check for empty points precedes
// the use of their first row, the seeds come before the points that count them, and the measures
// before the stop rules that add to them.
Experiment MakeExperiment(const ExperimentTexts& texts) {
    Experiment e;
    if (texts.points && texts.points->empty()) throw UsageError("--points", "holds no point");
    // Points that give their seeds or repetitions read the seed options themselves.
    const bool pointsGiveSeeds = texts.points && (texts.points->front().seed || texts.points->front().repetitions);
    if (!texts.starts.empty()) {
        // The states give the grids; MakeStarts puts them in the sizes' place.
        if (!texts.size.empty()) throw UsageError("--size", "not with --states: the states give the grid");
        if (texts.points) throw UsageError("--points", "not with --states");
        // The first seed option given, for the message, or null when there is none. The seeds then
        // fall back to the single listed 0 below, so each alpha runs once from each start.
        const char* seeding = !texts.seeds.empty() ? "--seeds" : texts.repetitions ? "--repetitions" : texts.seed ? "--seed" : nullptr;
        if (seeding != nullptr) throw UsageError(seeding, "not with --states: the runs start from the states given, not from seeds");
    }
    if (!texts.points) {
        e.alphaItems = texts.alpha.empty() ? std::vector<std::string>{"1.9"} : texts.alpha;
        e.alphas = ReadAlphaList(e.alphaItems, "--alpha");
        if (texts.starts.empty()) {
            e.sizeItems = texts.size.empty() ? std::vector<std::string>{"20x20"} : texts.size;
            // The texts are all in place before the sizes, which grow one at a time, so NewSize
            // compares only with those already read.
            for (const std::string& item : e.sizeItems) e.sizes.push_back(NewSize(e, item, "--size"));
        }
    }
    if (pointsGiveSeeds) {
        // MakePoints reads them.
    } else if (texts.repetitions || texts.seed) {
        if (!texts.seeds.empty()) throw UsageError("--seeds", "give --seeds, or --repetitions with --seed, not both");
        if (!texts.repetitions) throw UsageError("--seed", "needs --repetitions (or give the seeds with --seeds)");
        if (!texts.seed) throw UsageError("--repetitions", "needs --seed, the seed the runs' seeds are derived from");
        // Read without a limit of its own, so that a count that is merely too large gets the
        // message about 2^32 seeds below.
        const auto repetitions = ReadWhole(*texts.repetitions, std::numeric_limits<std::uint64_t>::max());
        if (!repetitions || *repetitions == 0)
            throw UsageError("--repetitions", Quoted(*texts.repetitions) + " is not a number of runs (1 or more)");
        if (*repetitions > kMaxSeeds) throw UsageError("--repetitions", "more than 2^32 seeds");
        e.seeds = SeedSet::Derived(*repetitions, static_cast<std::uint32_t>(ReadSeed(*texts.seed, "--seed")));
    } else {
        e.seeds = SeedSet::Listed(texts.seeds.empty() ? std::vector<std::string>{"0"} : texts.seeds, "--seeds");
    }
    if (texts.points) MakePoints(texts, e);
    if (!texts.starts.empty()) MakeStarts(texts, e);
    if (texts.steps) e.steps = ReadCount(*texts.steps, "--steps", 0, kMaxSteps, "a number of steps (0 or more)");
    if (texts.every) e.every = ReadCount(*texts.every, "--every", 1, kMaxSteps, "a number of steps (1 or more)");
    e.measureItems = texts.measures;
    e.measures = MeasureSet::Parse(texts.measures, "--measures");
    for (const std::string& name : texts.ownMeasures) e.measures = e.measures.WithExtra(OwnMeasure(name), "measures");
    // The measures stay as asked for, while computed also takes in the built-in ones that only a
    // stop rule tests.
    e.computed = e.measures;
    e.until = ReadStopRules(texts.until, "--until", e.computed);
    for (const StopRule& rule : e.until)
        if (rule.measure.builtin) e.computed = e.computed.With(*rule.measure.builtin);
    // In 128 bits because the product can pass 64: a million alphas, 5000 sizes and 2^32 seeds are
    // about 2.1 x 10^19 runs. The limit also keeps RunCount's 64-bit product from wrapping. Points
    // were held to it in MakePoints.
    const unsigned __int128 runs =
        texts.points ? 0 : static_cast<unsigned __int128>(e.alphas.size()) * e.sizes.size() * e.seeds.Count();
    if (runs > (static_cast<unsigned __int128>(1) << 53))
        throw UsageError("--alpha", "the sweep has more than 2^53 runs");
    return e;
}

// The parameters of one run, which must be below RunCount(). The same number gives the same run
// whatever was asked before, so runs can be taken in any order.
RunParameters RunAt(const Experiment& e, std::uint64_t run) {
    RunParameters p;
    p.run = run;
    if (!e.points.empty()) {
        // The first end above run marks its point. With the ends 3 and 5, run 2 is in point 0 with
        // k = 2, and run 3 is in point 1 with k = 0.
        const auto at = static_cast<std::size_t>(std::upper_bound(e.pointEnds.begin(), e.pointEnds.end(), run) -
                                                 e.pointEnds.begin());
        const Point& point = e.points[at];
        const std::uint64_t k = run - (at == 0 ? 0 : e.pointEnds[at - 1]);
        p.alphaIndex = point.alphaIndex;
        p.sizeIndex = point.sizeIndex;
        // The point's own seed comes first, then one derived for its repetitions, then the
        // experiment's seed at the same place.
        p.seed = point.seed                                   ? *point.seed
                 : e.pointSeeds == PointSeeds::Repetitions ? DerivedSeed(e.pointBaseSeed, k)
                                                            : e.seeds.At(k);
        return p;
    }
    // The seed changes fastest, then the size, then the alpha. With 2 alphas, 3 sizes and 4 seeds,
    // run 17 has seed index 17 % 4 = 1 and rest 4, hence size 4 % 3 = 1 and alpha 4 / 3 = 1.
    const std::uint64_t seedIndex = run % e.seeds.Count();
    const std::uint64_t rest = run / e.seeds.Count();
    p.sizeIndex = static_cast<std::size_t>(rest % e.sizes.size());
    p.alphaIndex = static_cast<std::size_t>(rest / e.sizes.size());
    p.seed = e.seeds.At(seedIndex);
    if (!e.starts.empty()) p.start = p.sizeIndex;
    return p;
}

}  // namespace experiments
