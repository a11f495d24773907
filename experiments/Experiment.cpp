#include "Experiment.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <nlohmann/json.hpp>

#include "Exceptions.h"
#include "FloatMath.h"
#include "TextToFloat.h"

namespace experiments {

namespace {

constexpr std::uint64_t kMaxSeeds = std::uint64_t{1} << 32;
constexpr std::uint64_t kMaxAlphas = 1000000;
constexpr std::int64_t kMaxSteps = std::int64_t{1} << 40;
constexpr int kMaxDigits = kPlainDecimalDigits;
constexpr std::int64_t kMaxCells = std::numeric_limits<std::int32_t>::max();

std::int64_t Scaled(const PlainDecimal& d, int scale) {
    std::int64_t m = d.mantissa;
    for (int k = d.scale; k < scale; ++k) m *= 10;
    return m;
}

std::string DecimalText(std::int64_t mantissa, int scale) {
    // Written digit by digit from the right: inserting into a std::string
    // makes GCC 12 report -Wrestrict overlaps that cannot happen.
    const bool negative = mantissa < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
    char text[48];
    char* at = text + sizeof text;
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
    const int scale = std::max({bounds[0].scale, bounds[1].scale, bounds[2].scale});
    int widest = 0;
    for (const PlainDecimal& d : bounds) {
        const std::string digits = std::to_string(d.mantissa < 0 ? -d.mantissa : d.mantissa);
        widest = std::max(widest, static_cast<int>(digits.size()) - d.scale + scale);
    }
    if (widest > kMaxDigits)
        throw UsageError(option, "the range " + Quoted(item) + " needs more than " + std::to_string(kMaxDigits) + " digits");
    const std::int64_t start = Scaled(bounds[0], scale), stop = Scaled(bounds[1], scale), step = Scaled(bounds[2], scale);
    if (step == 0) throw UsageError(option, "the range " + Quoted(item) + " has a step of 0");
    if (stop != start && (stop > start) != (step > 0))
        throw UsageError(option, "the range " + Quoted(item) + " is empty: its step leads away from its stop");
    const auto count = static_cast<std::uint64_t>((stop - start) / step) + 1;
    if (count > kMaxAlphas)
        throw UsageError(option, "the range " + Quoted(item) + " has " + std::to_string(count) + " values, more than " +
                                     std::to_string(kMaxAlphas));
    std::vector<std::string> values;
    for (std::uint64_t k = 0; k < count; ++k) values.push_back(DecimalText(start + static_cast<std::int64_t>(k) * step, scale));
    return values;
}

// A seed: a whole number from 0 to 2^32 - 1.
std::int64_t ReadSeed(const std::string& text, const std::string& option) {
    const auto value = ReadWhole(text, kMaxSeeds - 1);
    if (!value) throw UsageError(option, Quoted(text) + " is not a 32-bit seed (a whole number from 0 to 4294967295)");
    return static_cast<std::int64_t>(*value);
}

std::int64_t ReadCount(const std::string& text, const std::string& option, std::int64_t min, std::int64_t max,
                       const std::string& meaning) {
    const auto value = ReadWhole(text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!value || static_cast<std::int64_t>(*value) < min || static_cast<std::int64_t>(*value) > max)
        throw UsageError(option, Quoted(text) + " is not " + meaning);
    return static_cast<std::int64_t>(*value);
}

GridSize ReadSize(const std::string& item, const std::string& option) {
    const std::vector<std::string> parts = SplitOn(item, 'x');
    const auto cols = parts.size() == 2 ? ReadWhole(parts[0], kMaxCells) : std::nullopt;
    const auto rows = parts.size() == 2 ? ReadWhole(parts[1], kMaxCells) : std::nullopt;
    if (!cols || !rows) throw UsageError(option, Quoted(item) + " is not a size: give COLSxROWS, for instance 20x20");
    if (*cols == 0 || *rows == 0) throw UsageError(option, Quoted(item) + " has no cells: a grid needs a column and a row at least");
    if (*cols * *rows > static_cast<std::uint64_t>(kMaxCells))
        throw UsageError(option, Quoted(item) + " has " + std::to_string(*cols * *rows) +
                                     " cells, more than a grid holds (2147483647)");
    return {static_cast<std::int32_t>(*cols), static_cast<std::int32_t>(*rows)};
}

// SplitMix64's output function.
std::uint64_t SplitMix64(std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A bijection of the 32-bit integers (an xor-shift-multiply hash: each of
// its steps undoes, the multipliers being odd).
std::uint32_t Mix32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}


// The seeds of a segment as an ascending progression: lowest, step > 0, count.
struct Progression {
    std::int64_t low, step, high;
};

__int128 Gcd(__int128 a, __int128 b, __int128& x, __int128& y) {
    if (b == 0) {
        x = 1;
        y = 0;
        return a;
    }
    __int128 x1, y1;
    const __int128 g = Gcd(b, a % b, x1, y1);
    x = y1;
    y = x1 - (a / b) * y1;
    return g;
}

// The smallest value two progressions share, if any (the Chinese remainder
// theorem on their starts and steps).
std::optional<std::int64_t> Shared(const Progression& a, const Progression& b) {
    const std::int64_t from = std::max(a.low, b.low), to = std::min(a.high, b.high);
    if (from > to) return std::nullopt;
    __int128 p, q;
    const __int128 g = Gcd(a.step, b.step, p, q);
    const __int128 gap = static_cast<__int128>(b.low) - a.low;
    if (gap % g != 0) return std::nullopt;
    const __int128 period = a.step / g * b.step;
    const __int128 modulus = b.step / g;
    __int128 i = (gap / g % modulus) * (p % modulus) % modulus;
    if (i < 0) i += modulus;
    __int128 x = a.low + i * a.step;  // in both, modulo the period
    if (x < from) x += (from - x + period - 1) / period * period;
    x -= (x - from) / period * period;
    if (x > to) return std::nullopt;
    return static_cast<std::int64_t>(x);
}

}  // namespace

std::uint32_t DerivedSeed(std::uint32_t seed, std::uint64_t k) {
    const std::uint64_t key = SplitMix64(seed);
    return Mix32(Mix32(static_cast<std::uint32_t>(k) ^ static_cast<std::uint32_t>(key)) ^ static_cast<std::uint32_t>(key >> 32));
}

SeedSet SeedSet::Listed(const std::vector<std::string>& items, const std::string& option) {
    SeedSet set;
    set.FItems = items;
    for (const std::string& item : items) {
        const std::vector<std::string> parts = SplitOn(item, ':');
        Segment segment{set.FCount, 0, 1, 1};
        if (parts.size() == 1) {
            segment.start = ReadSeed(item, option);
        } else if (parts.size() <= 3) {
            segment.start = ReadSeed(parts[0], option);
            const std::int64_t stop = ReadSeed(parts[1], option);
            if (parts.size() == 3) {
                const bool negative = !parts[2].empty() && parts[2][0] == '-';
                segment.step = ReadSeed(negative ? parts[2].substr(1) : parts[2], option);
                if (segment.step == 0) throw UsageError(option, "the range " + Quoted(item) + " has a step of 0");
                if (negative) segment.step = -segment.step;
            }
            if (stop != segment.start && (stop > segment.start) != (segment.step > 0))
                throw UsageError(option, "the range " + Quoted(item) + " is empty: its step leads away from its stop");
            segment.count = static_cast<std::uint64_t>((stop - segment.start) / segment.step) + 1;
        } else {
            throw UsageError(option, Quoted(item) + " is not a seed or a range start:stop[:step]");
        }
        set.FSegments.push_back(segment);
        set.FCount += segment.count;
        if (set.FCount > kMaxSeeds) throw UsageError(option, "more than 2^32 seeds");
    }
    // A seed given twice would run the same runs twice, as if they were
    // independent samples. Only progressions whose spans overlap can share
    // a seed; they are compared pairwise, in the order of their lowest seed.
    std::vector<Progression> spans;
    for (const Segment& s : set.FSegments) {
        const std::int64_t last = s.start + static_cast<std::int64_t>(s.count - 1) * s.step;
        spans.push_back({std::min(s.start, last), s.step < 0 ? -s.step : s.step, std::max(s.start, last)});
    }
    std::sort(spans.begin(), spans.end(), [](const Progression& a, const Progression& b) { return a.low < b.low; });
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size() && spans[j].low <= spans[i].high; ++j)
            if (const auto seed = Shared(spans[i], spans[j]))
                throw UsageError(option, "seed " + std::to_string(*seed) + " is given twice");
    return set;
}

SeedSet SeedSet::Derived(std::uint64_t repetitions, std::uint32_t seed) {
    SeedSet set;
    set.FDerived = true;
    set.FCount = repetitions;
    set.FBaseSeed = seed;
    return set;
}

std::uint32_t SeedSet::At(std::uint64_t index) const {
    if (FDerived) return DerivedSeed(FBaseSeed, index);
    const auto segment = std::upper_bound(FSegments.begin(), FSegments.end(), index,
                                          [](std::uint64_t i, const Segment& s) { return i < s.first; }) - 1;
    return static_cast<std::uint32_t>(segment->start + static_cast<std::int64_t>(index - segment->first) * segment->step);
}

std::uint64_t Experiment::RunCount() const {
    if (!points.empty()) return pointEnds.back();
    return alphas.size() * sizes.size() * seeds.Count();
}

double AlphaValue::Column() const {
    if (value) return *value;
    return read > rtl::Extended(0) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

namespace {

// b's text is the same value as a's, as the runs take them; the message
// says so, and why where their decimal readings differ.
std::string SameValue(const AlphaValue& a, const AlphaValue& b) {
    const bool sameReading = a.read == b.read;
    return Quoted(b.text) + " is the same value as " + Quoted(a.text) +
           (sameReading ? "" : " once rounded to a double, as the runs take it");
}

}  // namespace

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

std::vector<AlphaValue> ReadAlphaList(const std::vector<std::string>& items, const std::string& option) {
    std::vector<AlphaValue> alphas;
    for (const std::string& item : items) {
        if (item.find(':') == std::string::npos) {
            alphas.push_back(ReadAlpha(item, option));
        } else {
            for (const std::string& text : DecimalRange(item, option)) alphas.push_back(ReadAlpha(text, option));
        }
        if (alphas.size() > kMaxAlphas) throw UsageError(option, "more than " + std::to_string(kMaxAlphas) + " values");
    }
    // Two texts of one value (1.9 and 1.90) would run the same runs twice.
    std::vector<std::size_t> order(alphas.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return alphas[a].Column() < alphas[b].Column(); });
    for (std::size_t k = 1; k < order.size(); ++k)
        if (alphas[order[k - 1]].Column() == alphas[order[k]].Column())
            throw UsageError(option, SameValue(alphas[std::min(order[k - 1], order[k])],
                                               alphas[std::max(order[k - 1], order[k])]));
    return alphas;
}

namespace {

// A size of the experiment read, refused when it already has that size.
GridSize NewSize(const Experiment& e, const std::string& item, const std::string& option) {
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
        e.pointBaseSeed = static_cast<std::uint32_t>(ReadSeed(*texts.seed, "--seed"));
    }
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
        if ((row.seed.has_value() != (e.pointSeeds == PointSeeds::OwnSeed)) ||
            (row.repetitions.has_value() != (e.pointSeeds == PointSeeds::Repetitions)))
            throw UsageError(where, "lacks its seed or repetitions");
        const auto key = std::make_pair(point.alphaIndex, point.sizeIndex);
        if (e.pointSeeds == PointSeeds::OwnSeed) {
            point.seed = static_cast<std::uint32_t>(ReadSeed(*row.seed, where));
            if (!runs.insert({point.alphaIndex, point.sizeIndex, *point.seed}).second)
                throw UsageError(where, "alpha " + row.alpha + ", size " + row.size + " and seed " + *row.seed +
                                            " are a run of an earlier line");
        } else {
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
                point.runs = e.seeds.Count();
            }
        }
        total += point.runs;
        if (total > (static_cast<unsigned __int128>(1) << 53)) throw UsageError(option, "the sweep has more than 2^53 runs");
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
        e.starts.push_back(start);
        e.sizes.push_back({start.cols, start.rows});
        e.sizeItems.push_back(std::to_string(start.cols) + "x" + std::to_string(start.rows));
    }
}

}  // namespace

Experiment MakeExperiment(const ExperimentTexts& texts) {
    Experiment e;
    if (texts.points && texts.points->empty()) throw UsageError("--points", "holds no point");
    // Points that give their seeds or repetitions read the seed options themselves.
    const bool pointsGiveSeeds = texts.points && (texts.points->front().seed || texts.points->front().repetitions);
    if (!texts.starts.empty()) {
        // The states give the grids; MakeStarts puts them in the sizes' place.
        if (!texts.size.empty()) throw UsageError("--size", "not with --states: the states give the grid");
        if (texts.points) throw UsageError("--points", "not with --states");
        const char* seeding = !texts.seeds.empty() ? "--seeds" : texts.repetitions ? "--repetitions" : texts.seed ? "--seed" : nullptr;
        if (seeding != nullptr) throw UsageError(seeding, "not with --states: the runs start from the states given, not from seeds");
    }
    if (!texts.points) {
        e.alphaItems = texts.alpha.empty() ? std::vector<std::string>{"1.9"} : texts.alpha;
        e.alphas = ReadAlphaList(e.alphaItems, "--alpha");
        if (texts.starts.empty()) {
            e.sizeItems = texts.size.empty() ? std::vector<std::string>{"20x20"} : texts.size;
            for (const std::string& item : e.sizeItems) e.sizes.push_back(NewSize(e, item, "--size"));
        }
    }
    if (pointsGiveSeeds) {
        // MakePoints reads them.
    } else if (texts.repetitions || texts.seed) {
        if (!texts.seeds.empty()) throw UsageError("--seeds", "give --seeds, or --repetitions with --seed, not both");
        if (!texts.repetitions) throw UsageError("--seed", "needs --repetitions (or give the seeds with --seeds)");
        if (!texts.seed) throw UsageError("--repetitions", "needs --seed, the seed the runs' seeds are derived from");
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
    e.computed = e.measures;
    e.until = ReadStopRules(texts.until, "--until", e.computed);
    for (const StopRule& rule : e.until)
        if (rule.measure.builtin) e.computed = e.computed.With(*rule.measure.builtin);
    const unsigned __int128 runs =
        texts.points ? 0 : static_cast<unsigned __int128>(e.alphas.size()) * e.sizes.size() * e.seeds.Count();
    if (runs > (static_cast<unsigned __int128>(1) << 53))
        throw UsageError("--alpha", "the sweep has more than 2^53 runs");
    return e;
}

RunParameters RunAt(const Experiment& e, std::uint64_t run) {
    RunParameters p;
    p.run = run;
    if (!e.points.empty()) {
        const auto at = static_cast<std::size_t>(std::upper_bound(e.pointEnds.begin(), e.pointEnds.end(), run) -
                                                 e.pointEnds.begin());
        const Point& point = e.points[at];
        const std::uint64_t k = run - (at == 0 ? 0 : e.pointEnds[at - 1]);
        p.alphaIndex = point.alphaIndex;
        p.sizeIndex = point.sizeIndex;
        p.seed = point.seed                                   ? *point.seed
                 : e.pointSeeds == PointSeeds::Repetitions ? DerivedSeed(e.pointBaseSeed, k)
                                                            : e.seeds.At(k);
        return p;
    }
    const std::uint64_t seedIndex = run % e.seeds.Count();
    const std::uint64_t rest = run / e.seeds.Count();
    p.sizeIndex = static_cast<std::size_t>(rest % e.sizes.size());
    p.alphaIndex = static_cast<std::size_t>(rest / e.sizes.size());
    p.seed = e.seeds.At(seedIndex);
    if (!e.starts.empty()) p.start = p.sizeIndex;
    return p;
}

namespace {

using Json = nlohmann::ordered_json;

// Examples of a list's values, for the messages.
std::string ExamplesOf(const std::string& key) {
    if (key == "size") return "\"20x20\", \"50x10\"";
    if (key == "seeds") return "\"7\", \"1:10\"";
    if (key == "measures") return "\"gini\", \"hhi\"";
    if (key == "until") return "\"max_share>=0.9\"";
    return "\"1.9\", \"0.5:1.5:0.1\"";
}

std::vector<std::string> Items(const Json& value, const std::string& key, const std::string& fileName) {
    const std::string where = fileName + ": \"" + key + "\"";
    if (value.is_string()) return SplitList(value.get<std::string>(), where);
    if (!value.is_array()) throw UsageError(where, "give a text or a list of texts");
    std::vector<std::string> items;
    for (const Json& item : value) {
        if (!item.is_string())
            throw UsageError(where, "give every value as a text (" + ExamplesOf(key) + "), so that it is read exactly");
        items.push_back(Trimmed(item.get<std::string>()));
    }
    if (items.empty()) throw UsageError(where, "the list is empty");
    return items;
}

std::string WholeNumberText(const Json& value, const std::string& key, const std::string& fileName) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_string()) return value.get<std::string>();
    throw UsageError(fileName + ": \"" + key + "\"", "give a whole number");
}

std::vector<PointTexts> PointsOf(const Json& value, const std::string& fileName) {
    const std::string where = fileName + ": \"points\"";
    if (!value.is_array() || value.empty()) throw UsageError(where, "give a list of points");
    std::vector<PointTexts> points;
    for (const Json& item : value) {
        if (!item.is_object() || !item.contains("alpha") || !item.contains("size") || !item["alpha"].is_string() ||
            !item["size"].is_string())
            throw UsageError(where, "give each point as {\"alpha\": \"1.9\", \"size\": \"20x20\"} with a seed or "
                                    "repetitions, or neither");
        PointTexts point;
        point.alpha = item["alpha"].get<std::string>();
        point.size = item["size"].get<std::string>();
        if (item.contains("seed")) point.seed = WholeNumberText(item["seed"], "points", fileName);
        if (item.contains("repetitions")) point.repetitions = WholeNumberText(item["repetitions"], "points", fileName);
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
    const std::filesystem::path beside = std::filesystem::path(fileName).parent_path();
    std::vector<StartGrid> starts;
    for (const Json& item : value) {
        const Json* file = item.is_object() && item.contains("file") ? &item["file"] : &item;
        const Json* digest = item.is_object() && item.contains("sha256") ? &item["sha256"] : nullptr;
        if (!file->is_string() || (digest != nullptr && !digest->is_string()) ||
            (item.is_object() && item.size() != 1u + (digest != nullptr ? 1u : 0u)))
            throw UsageError(where, "give each grid as a file name, or as {\"file\": name, \"sha256\": its digest}");
        StartGrid start = ReadStartFile(beside / file->get<std::string>(), where);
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
        std::string what = error.what();
        if (const auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        throw UsageError(fileName, "is not JSON: " + what);
    } catch (const nlohmann::json::out_of_range&) {
        // A number beyond the doubles (1e400): the key whose value it is.
        if (keys.empty()) throw UsageError(fileName, "holds a number beyond the doubles");
        const std::string& key = keys.back();
        const bool whole = key == "steps" || key == "every" || key == "seed" || key == "repetitions";
        throw UsageError(fileName + ": \"" + key + "\"", std::string("holds a number beyond the doubles (give ") +
                                                           (whole ? "a whole number" : ExamplesOf(key)) + ")");
    }
    if (!root.is_object()) throw UsageError(fileName, "must hold one JSON object");
    ExperimentTexts texts;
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
        throw UsageError(fileName + ": \"" + option + "\"", error.Problem());
    }
}

namespace {

Json ExperimentObject(const Experiment& e) { return Json::parse(ExperimentJson(e)); }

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
    std::vector<std::string> keys;
    for (const Json* object : {&a, &b})
        for (const auto& item : object->items())
            if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) keys.push_back(item.key());
    std::string differences;
    for (const std::string& key : keys) {
        const Json none;
        const Json& x = a.contains(key) ? a[key] : none;
        const Json& y = b.contains(key) ? b[key] : none;
        if (x == y) continue;
        differences += differences.empty() ? "--" : "; --";
        differences += key + " " + FieldText(x) + " " + thereName + ", " + FieldText(y) + " " + hereName;
    }
    return differences;
}

std::string ExperimentJson(const Experiment& e) {
    Json root;
    if (!e.points.empty()) {
        Json points = Json::array();
        for (const PointTexts& row : e.pointItems) {
            Json point;
            point["alpha"] = row.alpha;
            point["size"] = row.size;
            if (row.seed) point["seed"] = std::stoull(*row.seed);
            if (row.repetitions) point["repetitions"] = std::stoull(*row.repetitions);
            points.push_back(point);
        }
        root["points"] = points;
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
    if (!e.starts.empty() || (!e.points.empty() && e.pointSeeds != PointSeeds::ExperimentSeeds)) {
        // The states, or the points, give the start.
    } else if (e.seeds.IsDerived()) {
        root["repetitions"] = e.seeds.Count();
        root["seed"] = e.seeds.BaseSeed();
    } else {
        root["seeds"] = e.seeds.Items();
    }
    root["steps"] = e.steps;
    root["every"] = e.every;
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
