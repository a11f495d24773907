// The experiment as the command line and its file give it: the values a
// list or range stands for, the run order, and one clear error for every
// bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <string>
#include <vector>

#include "Experiment.h"
#include "ExperimentFile.h"

using namespace experiments;

namespace {

// Copies out each value's text in list order, so that a whole list can be compared in one
// expectation, wrong count and wrong order included.
std::vector<std::string> Texts(const std::vector<AlphaValue>& alphas) {
    std::vector<std::string> texts;
    for (const AlphaValue& a : alphas) texts.push_back(a.text);
    return texts;
}

// Builds an experiment from the three lists that span the grid of runs. A list left out stays
// empty and MakeExperiment puts its default in place, so a test names just what it is about. Bad
// texts throw UsageError from here too.
Experiment Make(std::vector<std::string> alpha, std::vector<std::string> size = {}, std::vector<std::string> seeds = {}) {
    ExperimentTexts texts;
    texts.alpha = std::move(alpha);
    texts.size = std::move(size);
    texts.seeds = std::move(seeds);
    return MakeExperiment(texts);
}

}  // namespace

TEST(Experiment, ADecimalRangeGivesTheValuesAPersonExpects) {
    struct Case {
        const char* range;
        std::vector<std::string> texts;
    } cases[] = {
        {"0.5:1.5:0.1", {"0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}},
        {"1:2:0.25", {"1.00", "1.25", "1.50", "1.75", "2.00"}},
        {"2:0:-1", {"2", "1", "0"}},
        {"-0.3:0.3:0.3", {"-0.3", "0.0", "0.3"}},
        {"1:1.05:0.02", {"1.00", "1.02", "1.04"}},  // the stop need not be reached exactly
        {"0.7:0.7:1", {"0.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto alphas = ReadAlphaList({c.range}, "--alpha");
        // Comparing the texts checks the count, the order and the number of decimals at once; the
        // doubles behind them are checked separately after the loop.
        EXPECT_EQ(Texts(alphas), c.texts);
    }
    // Each value is the double its text reads as: 0.1 steps never drift.
    const auto alphas = ReadAlphaList({"0.5:1.5:0.1"}, "--alpha");
    // Compared exactly, not within a tolerance. Index 5 is 0.5 + 5 * 0.1. Adding 0.1 again and
    // again in doubles would miss such values, as 0.7 + 0.1 already gives 0.7999999999999999, and
    // a run would then use another alpha than the one its text names.
    EXPECT_EQ(*alphas[5].value, 1.0);
    EXPECT_EQ(*alphas[6].value, 1.1);
    EXPECT_EQ(*alphas[10].value, 1.5);
}

// The reading is lenient in places: an exponent mark without digits is ignored, so "2e" is 2, a
// lone point is 0, and blanks around the number are allowed. The text is kept exactly as given,
// blanks included, since it is compared with the input and not with a tidied form.
TEST(Experiment, AlphaIsReadByTheWindowsRuleWithThePoint) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"2E1", 20}, {"2e", 2}, {"+.5", 0.5}, {" 1.9 ", 1.9}, {".", 0}, {"-0.7", -0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AlphaValue a = ReadAlpha(c.text, "--alpha");
        // The value is optional, so it must be known to be there before the next line dereferences
        // it; hence ASSERT and not EXPECT.
        ASSERT_TRUE(a.value);
        EXPECT_EQ(*a.value, c.value);
        EXPECT_EQ(a.text, c.text);
    }
    // Read, but beyond the largest double: the runs fail as the window's steps do.
    EXPECT_FALSE(ReadAlpha("1E400", "--alpha").value);
    // A comma is refused wherever it stands, as a decimal sign or after a thousands point. The
    // last text differs from the accepted " 1.9 " in its leading character: a tab does not count
    // as a blank.
    for (const char* bad : {"1,9", "", "abc", "1.000,5", "\t1.9"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReadAlpha(bad, "--alpha"), UsageError);
    }
}

// The seed changes fastest and the alpha slowest. This order gives a run number its meaning, so a
// change to it would give existing numbers other parameters.
TEST(Experiment, RunsComeAlphaOutermostThenSizeThenSeed) {
    const Experiment e = Make({"1", "2"}, {"3x2", "4x4"}, {"7", "9:10"});
    ASSERT_EQ(e.RunCount(), 2u * 2u * 3u);
    // The items "7" and "9:10" laid end to end, the range including its stop.
    const std::uint32_t seeds[] = {7, 9, 10};
    for (std::uint64_t run = 0; run < e.RunCount(); ++run) {
        SCOPED_TRACE(run);
        const RunParameters p = RunAt(e, run);
        // One alpha spans 2 sizes * 3 seeds = 6 runs and one size spans 3. Run 8, for example, has
        // alpha index 8 / 6 = 1, size index 8 / 3 % 2 = 0 and seed index 8 % 3 = 2, which is seed
        // 10.
        EXPECT_EQ(p.alphaIndex, run / 6);
        EXPECT_EQ(p.sizeIndex, run / 3 % 2);
        EXPECT_EQ(p.seed, seeds[run % 3]);
    }
}

TEST(Experiment, SeedsComeFromListsRangesOrRepetitions) {
    // One single seed, then 0, 2, 4, then 3, 1. The first item is the largest seed that 32 bits
    // hold.
    EXPECT_EQ(SeedSet::Listed({"4294967295", "0:4:2", "3:1:-2"}, "--seeds").Count(), 1u + 3u + 2u);
    const SeedSet listed = SeedSet::Listed({"5", "0:4:2", "3:1:-2"}, "--seeds");
    std::vector<std::uint32_t> seen;
    for (std::uint64_t k = 0; k < listed.Count(); ++k) seen.push_back(listed.At(k));
    // Seeds keep the order in which they were given: they are not sorted, and a falling range runs
    // downwards.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{5, 0, 2, 4, 3, 1}));
    // The whole 32-bit range is one range, without a list in memory.
    const SeedSet all = SeedSet::Listed({"0:4294967295"}, "--seeds");
    // The count is 2^32, one more than a 32-bit number holds, so counts and indices are 64 bits
    // wide although a seed is 32. The last index, 2^32 - 1, must still reach the last seed.
    EXPECT_EQ(all.Count(), std::uint64_t{1} << 32);
    EXPECT_EQ(all.At((std::uint64_t{1} << 32) - 1), 4294967295u);

    // The arguments are the number of repetitions and then the base seed. Both are plain numbers,
    // so swapping them would compile.
    EXPECT_EQ(SeedSet::Derived(2, 42).At(1), DerivedSeed(42, 1));
}

TEST(Experiment, DerivedSeedsNeverRepeat) {
    // 2^22 repetitions: the low halves of SplitMix64's outputs, as seeds
    // were derived before, repeat some two thousand of them; the seeds are a
    // bijection of the repetition's index now, for every base seed.
    for (std::uint32_t base : {0u, 1u, 4294967295u}) {
        // Large enough to show a weak derivation: 2^22 random 32-bit values form about 2^43 pairs,
        // of which about 2^43 / 2^32 = 2048 would be equal by chance. A derivation that merely
        // looks random therefore fails here.
        std::vector<std::uint32_t> seeds(std::size_t{1} << 22);
        for (std::size_t k = 0; k < seeds.size(); ++k) seeds[k] = DerivedSeed(base, k);
        // Sorting puts equal seeds side by side, so one pass over neighbours finds any repeat;
        // adjacent_find returns the end when there is none.
        std::sort(seeds.begin(), seeds.end());
        EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end()) << "base seed " << base;
    }
    // The last of 2^32 repetitions is not the first.
    EXPECT_NE(DerivedSeed(9, 0), DerivedSeed(9, (std::uint64_t{1} << 32) - 1));
    // Two base seeds give two different sequences.
    EXPECT_NE(DerivedSeed(1, 0), DerivedSeed(2, 0));
    // Guards against a derivation that merely adds index and base seed: 1 + 1 and 2 + 0 would be
    // the same seed, and neighbouring base seeds would share nearly all of their sequences.
    EXPECT_NE(DerivedSeed(1, 1), DerivedSeed(2, 0));
}

// Each case names the option that the error must carry and a part of its message. The option is
// compared in full, since it tells the user where to look, while the message is searched for the
// telling part, so that its other words may change.
TEST(Experiment, BadInputNamesTheOptionAndWhatIsWrong) {
    struct Case {
        const char* name;
        ExperimentTexts texts;
        const char* option;
        const char* says;
    };
    // Each of these fills a single field and leaves the others at their defaults, so that the
    // error can come from that field alone. Cases that need several fields together are built by
    // hand below.
    auto alpha = [](std::vector<std::string> a) { ExperimentTexts t; t.alpha = std::move(a); return t; };
    auto size = [](std::vector<std::string> s) { ExperimentTexts t; t.size = std::move(s); return t; };
    auto seeds = [](std::vector<std::string> s) { ExperimentTexts t; t.seeds = std::move(s); return t; };
    auto until = [](std::vector<std::string> u) { ExperimentTexts t; t.until = std::move(u); return t; };
    ExperimentTexts noSeed;
    noSeed.repetitions = "4";
    ExperimentTexts tooMany;
    // 2^32 + 1, one more than there are different 32-bit seeds. The base seed is given as well,
    // since without it the complaint would be the missing --seed.
    tooMany.repetitions = "4294967297";
    tooMany.seed = "1";
    ExperimentTexts both = seeds({"1"});
    both.repetitions = "2";
    both.seed = "3";
    ExperimentTexts everyZero;
    everyZero.every = "0";
    ExperimentTexts stepsNegative;
    stepsNegative.steps = "-1";
    ExperimentTexts unknownMeasure;
    unknownMeasure.measures = {"mean", "entropy"};
    ExperimentTexts twiceMeasure;
    twiceMeasure.measures = {"gini", "gini"};
    // Some cases rest on arithmetic. The ranges 3:30:3 and 100:0:-4 share 12 and 24, and the
    // message names 12. The range 0:4294967295:5 ends exactly on its stop, a multiple of 5, so the
    // single seed after it repeats the last one. With 0:4294967295 and 1, the count of 2^32 + 1 is
    // reported and not the repeated seed. The text 1.2000000000000000005 lies 5e-19 above 1.2, far
    // less than half the spacing of doubles there, about 1.1e-16, so both round to one double.
    const Case cases[] = {
        {"a comma in a value", alpha({"1,9"}), "--alpha", "not a number"},
        {"a range without a step", alpha({"0.5:1.5"}), "--alpha", "start:stop:step"},
        {"a step of 0", alpha({"0.5:1.5:0"}), "--alpha", "step of 0"},
        {"a step away from the stop", alpha({"1.5:0.5:0.1"}), "--alpha", "empty"},
        {"an exponent in a range", alpha({"1e0:2:1"}), "--alpha", "plain decimal"},
        {"a million and one values", alpha({"0:1000000:1"}), "--alpha", "more than"},
        {"a size without x", size({"20"}), "--size", "COLSxROWS"},
        {"a size of 0", size({"0x20"}), "--size", "no cells"},
        {"a negative size", size({"-2x3"}), "--size", "COLSxROWS"},
        {"more cells than a grid holds", size({"100000x100000"}), "--size", "more than a grid holds"},
        {"a seed beyond 32 bits", seeds({"4294967296"}), "--seeds", "32-bit seed"},
        {"a negative seed", seeds({"-1"}), "--seeds", "32-bit seed"},
        {"a seed that is text", seeds({"one"}), "--seeds", "32-bit seed"},
        {"more than 2^32 seeds", seeds({"0:4294967295", "1"}), "--seeds", "more than 2^32 seeds"},
        {"more than 2^32 repetitions", tooMany, "--repetitions", "more than 2^32 seeds"},
        {"repetitions without a seed", noSeed, "--repetitions", "needs --seed"},
        {"seeds and repetitions", both, "--seeds", "not both"},
        {"every 0", everyZero, "--every", "1 or more"},
        {"negative steps", stepsNegative, "--steps", "0 or more"},
        {"an unknown measure", unknownMeasure, "--measures", "unknown measure 'entropy'"},
        {"a measure twice", twiceMeasure, "--measures", "twice"},
        {"a seed twice", seeds({"1", "1"}), "--seeds", "seed 1 is given twice"},
        {"a seed in a range", seeds({"2:40:3", "7:9"}), "--seeds", "seed 8 is given twice"},
        {"ranges that share a seed", seeds({"3:30:3", "100:0:-4"}), "--seeds", "seed 12 is given twice"},
        {"ranges that share the last seed", seeds({"0:4294967295:5", "4294967295"}), "--seeds", "seed 4294967295 is given twice"},
        {"an alpha twice", alpha({"1.9", "1.90"}), "--alpha", "'1.90' is the same value as '1.9'"},
        {"an alpha in a range", alpha({"0.5:1:0.1", "1"}), "--alpha", "'1' is the same value as '1.0'"},
        {"zero and minus zero", alpha({"-0", "0"}), "--alpha", "same value"},
        // Texts whose extended readings differ but whose runs are the same:
        // one double, 0 after underflow, beyond the doubles on one side.
        {"two texts of one double", alpha({"1.2", "1.2000000000000000005"}), "--alpha",
         "'1.2000000000000000005' is the same value as '1.2' once rounded to a double, as the runs take it"},
        {"a value that underflows to 0", alpha({"1e-400", "0"}), "--alpha", "'0' is the same value as '1e-400' once rounded"},
        {"two values beyond the doubles", alpha({"1E400", "1E500"}), "--alpha", "'1E500' is the same value as '1E400'"},
        {"a size twice", size({"20x20", "9x4", "20x20"}), "--size", "'20x20' is the same size as '20x20'"},
        {"a rule without an operator", until({"hhi0.5"}), "--until", "MEASURE>=VALUE"},
        {"a rule with >", until({"hhi>0.5"}), "--until", "MEASURE>=VALUE"},
        {"a rule with ==", until({"hhi==0.5"}), "--until", "MEASURE>=VALUE"},
        {"a rule with =>", until({"hhi=>0.5"}), "--until", "MEASURE>=VALUE"},
        {"a rule on an unknown measure", until({"share>=0.5"}), "--until", "unknown measure 'share'"},
        {"a rule without a value", until({"gini<="}), "--until", "MEASURE>=VALUE"},
        {"a rule whose value is text", until({"gini<=half"}), "--until", "'half' is not a finite decimal"},
        {"a rule whose value is nan", until({"gini<=nan"}), "--until", "'nan' is not a finite decimal"},
        {"a rule whose value is infinite", until({"mean>=1e999"}), "--until", "not a finite decimal"},
        {"a rule in hexadecimal", until({"mean>=0x10"}), "--until", "not a finite decimal"},
        {"a rule twice", until({"hhi>=0.5", "hhi >= 0.50"}), "--until", "'hhi>=0.50' is the same rule as 'hhi>=0.5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MakeExperiment(c.texts);
            // Reached when nothing was thrown. An exception of another type is not caught below
            // and fails the test as well, so bad input has to end in a UsageError.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.Option(), c.option);
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
    // An empty item is an error, not something to skip, and an item of blanks counts as empty. A
    // doubled comma is thus reported and does not quietly shorten the list.
    EXPECT_THROW(SplitList("0.9,,1", "--alpha"), UsageError);
    EXPECT_THROW(SplitList("0.9, ,1", "--alpha"), UsageError);
    // Ranges that interleave share no seed.
    EXPECT_EQ(SeedSet::Listed({"1:99:2", "0:100:2", "1000:2000:7", "1001:2000:7"}, "--seeds").Count(), 50u + 51u + 143u + 143u);
}

TEST(Experiment, TheBlanksAroundAListsValuesAreNotPartOfThem) {
    // The braces fill the fields by position: alpha, size and seeds first, the rest empty. A field
    // inserted among the first ones would shift these lists into the wrong options.
    const Experiment e = MakeExperiment({SplitList("0.8, 0.9", "--alpha"), SplitList(" 20x20 ,9x4", "--size"),
                                         SplitList("1, 2", "--seeds"), {}, {}, {}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(e.alphaItems, (std::vector<std::string>{"0.8", "0.9"}));
    // SplitList has to drop the blank after the comma itself: ReadAlpha accepts blanks but keeps
    // them in the text, and this would then be " 0.9".
    EXPECT_EQ(e.alphas[1].text, "0.9");
    EXPECT_EQ(e.sizeItems, (std::vector<std::string>{"20x20", "9x4"}));
    EXPECT_EQ(e.seeds.Count(), 2u);
}

TEST(Experiment, StoppingRulesReadTheMeasureTheOperatorAndTheNearestDouble) {
    ExperimentTexts texts;
    // Between them the rules cover blanks around the name and the operator, a plus sign, and an
    // exponent.
    texts.until = {" max_share >= 0.9 ", "zero_cells<=+3", "theil<=1e-3"};
    const Experiment e = MakeExperiment(texts);
    ASSERT_EQ(e.until.size(), 3u);
    // The text is rebuilt without the blanks but keeps the number as it was written, so that
    // results and messages show one form of each rule.
    EXPECT_EQ(e.until[0].text, "max_share>=0.9");
    EXPECT_EQ(e.until[0].measure.builtin, Measure::MaxShare);
    EXPECT_TRUE(e.until[0].atLeast);
    EXPECT_EQ(e.until[0].value, 0.9);
    EXPECT_EQ(e.until[1].measure.builtin, Measure::ZeroCells);
    EXPECT_FALSE(e.until[1].atLeast);
    EXPECT_EQ(e.until[1].value, 3.0);
    EXPECT_EQ(e.until[2].value, 0.001);
    MeasureValues v;
    v[Measure::MaxShare] = 0.9;
    v[Measure::ZeroCells] = 4;
    // NaN compares false with everything. A rule tested as "not above the bound" instead of "at or
    // below it" would hold here and stop a run on an undefined measure.
    v[Measure::Theil] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(e.until[0].Holds(v));  // the bound itself meets >=
    EXPECT_FALSE(e.until[1].Holds(v));
    EXPECT_FALSE(e.until[2].Holds(v));  // NaN meets no rule
    // The largest double below 0.9, so a comparison with any tolerance would show. Now all three
    // rules fail: the share is just short, 4 cells are more than 3, and the third value is NaN.
    v[Measure::MaxShare] = std::nextafter(0.9, 0.0);
    EXPECT_FALSE(AnyHolds(e.until, v));
    // One rule that holds is enough, though the other two still fail.
    v[Measure::ZeroCells] = 3;
    EXPECT_TRUE(AnyHolds(e.until, v));
    // An experiment without rules writes the file it always has; one with
    // rules reads back with them.
    EXPECT_EQ(ExperimentJson(MakeExperiment({})).find("until"), std::string::npos);
    const Experiment again = ReadExperimentJson(ExperimentJson(e), "experiment.json");
    ASSERT_EQ(again.until.size(), 3u);
    EXPECT_EQ(again.until[2].text, "theil<=1e-3");
}

TEST(Experiment, PointsRunInTheirOrderWithTheirOwnTheirDerivedOrTheExperimentsSeeds) {
    // The texts are taken by value, so each call adds its points to a copy, and the shared seeds
    // and base below stay usable for later calls.
    auto experiment = [](const std::string& csv, ExperimentTexts texts = {}) {
        texts.points = ReadPointsCsv(csv, "--points");
        return MakeExperiment(texts);
    };
    // The experiment's seeds for every row: dense alphas for the large grid only.
    ExperimentTexts seeds;
    seeds.seeds = {"4:6"};
    // Three rows with three seeds each make 9 runs. The last row has blanks around its fields,
    // which must not reach the texts.
    const Experiment dense = experiment("alpha,size\n0.9,10x10\n1.05,50x50\n 1.1 , 50x50\n", seeds);
    ASSERT_EQ(dense.RunCount(), 9u);
    // The items are the different values in order of first appearance. The size 50x50 stands in
    // two rows but once in the list, and the runs refer to it by index.
    EXPECT_EQ(dense.alphaItems, (std::vector<std::string>{"0.9", "1.05", "1.1"}));
    EXPECT_EQ(dense.sizeItems, (std::vector<std::string>{"10x10", "50x50"}));
    // Seeds change fastest within a row: run 5 is row 5 / 3 = 1, the one with 1.05 and 50x50, and
    // seed index 5 % 3 = 2 of 4, 5, 6.
    const RunParameters fifth = RunAt(dense, 5);
    EXPECT_EQ(dense.alphaItems[fifth.alphaIndex], "1.05");
    EXPECT_EQ(dense.sizes[fifth.sizeIndex].cols, 50);
    EXPECT_EQ(fifth.seed, 6u);
    // Each row its seed, columns in any order.
    const Experiment own = experiment("seed,size,alpha\n7,20x20,1.9\n3,20x20,1.9\n7,8x8,1.9\n");
    ASSERT_EQ(own.RunCount(), 3u);
    EXPECT_EQ(RunAt(own, 1).seed, 3u);
    EXPECT_EQ(own.sizes[RunAt(own, 2).sizeIndex].cols, 8);
    // Each row its repetitions, their seeds derived from --seed as --repetitions derives them.
    ExperimentTexts base;
    base.seed = "5";
    // The rows hold 2 and 3 runs, so a run's row can't be found by dividing. Run 4 is the third
    // run of the second row, as 4 - 2 = 2, and the index given to DerivedSeed starts again at 0 in
    // each row.
    const Experiment repeated = experiment("alpha,size,repetitions\n0.9,20x20,2\n1.2,8x8,3\n", base);
    ASSERT_EQ(repeated.RunCount(), 5u);
    EXPECT_EQ(RunAt(repeated, 1).seed, DerivedSeed(5, 1));
    EXPECT_EQ(RunAt(repeated, 4).seed, DerivedSeed(5, 2));
    // Columns cols and rows in place of size: the same experiment.
    const Experiment split = experiment("rows,alpha,cols\n10,0.9,10\n50,1.05,50\n50,1.1,50\n", seeds);
    // Comparing the written files compares everything they record, and shows that the separate
    // columns leave no trace in them.
    EXPECT_EQ(ExperimentJson(split), ExperimentJson(dense));
    // The file beside the results repeats them.
    for (const Experiment* e : {&dense, &own, &repeated}) {
        const Experiment again = ReadExperimentJson(ExperimentJson(*e), "experiment.json");
        EXPECT_EQ(ExperimentJson(again), ExperimentJson(*e));
        // The loop below asks both experiments for the same run numbers, so it may start only once
        // the counts agree.
        ASSERT_EQ(again.RunCount(), e->RunCount());
        for (std::uint64_t run = 0; run < e->RunCount(); ++run) {
            EXPECT_EQ(RunAt(again, run).seed, RunAt(*e, run).seed);
            // Compares the texts behind the indices, not the indices, so that what is checked is
            // the alpha the run really gets.
            EXPECT_EQ(again.alphaItems[RunAt(again, run).alphaIndex], e->alphaItems[RunAt(*e, run).alphaIndex]);
        }
    }

    const struct {
        const char* name;
        std::string csv;
        ExperimentTexts texts;
        const char* says;
    } bad[] = {
        {"no header", "0.9,20x20\n", {}, "unknown column '0.9'"},
        {"no size column", "alpha\n0.9\n", {}, "the columns alpha and size"},
        {"seed and repetitions", "alpha,size,seed,repetitions\n1,2x2,3,4\n", {}, "not both"},
        {"a column twice", "alpha,size,alpha\n1,2x2,3\n", {}, "'alpha' is given twice"},
        {"a short row", "alpha,size\n0.9\n", {}, "line 2 has 1 fields, the header 2"},
        {"no rows", "alpha,size\n", {}, "holds no point"},
        {"a bad alpha", "alpha,size\n1,9,20x20\n", {}, "line 2 has 3 fields"},
        {"an alpha that is no number", "alpha,size\nabc,20x20\n", {}, "line 2: 'abc' is not a number"},
        {"a bad size", "alpha,size\n0.9,20\n", {}, "line 2"},
        {"a point twice", "alpha,size\n0.9,20x20\n1,20x20\n0.9,20x20\n", {}, "are the point of line 2"},
        {"a run twice", "alpha,size,seed\n0.9,20x20,1\n0.9,20x20,1\n", {}, "are a run of an earlier line"},
        {"one value in two texts", "alpha,size\n1.9,20x20\n1.90,8x8\n", {}, "'1.90' is the same value as '1.9'"},
        {"one double in two texts", "alpha,size\n1.2,20x20\n1.2000000000000000005,8x8\n", {},
         "'1.2000000000000000005' is the same value as '1.2' once rounded to a double"},
        {"an unknown column", "alpha,size,seeds\n0.9,20x20,1\n", {}, "unknown column 'seeds'"},
        {"size beside cols and rows", "alpha,size,cols,rows\n0.9,20x20,8,8\n", {}, "size or the columns cols and rows, not both"},
        {"cols without rows", "alpha,cols\n0.9,8\n", {}, "the column cols needs the column rows"},
        {"repetitions without --seed", "alpha,size,repetitions\n0.9,20x20,2\n", {}, "needs giving"},
        {"zero repetitions", "alpha,size,repetitions\n0.9,20x20,0\n", base, "not a number of runs"},
        {"own seeds and --seeds", "alpha,size,seed\n0.9,20x20,1\n", seeds, "rows give their seeds"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        try {
            experiment(c.csv, c.texts);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
    // Points already name their alphas, so an alpha list beside them is refused and neither of the
    // two is silently preferred.
    ExperimentTexts withAlpha;
    withAlpha.alpha = {"1.9"};
    EXPECT_THROW(experiment("alpha,size\n0.9,20x20\n", withAlpha), UsageError);
}

TEST(Experiment, TheFileWrittenBesideTheResultsReadsBackAsTheSameExperiment) {
    ExperimentTexts texts;
    // The range adds 1.1, 1.2 and 1.3 to the two single values, which makes 5 alphas * 2 sizes * 4
    // repetitions = 40 runs.
    texts.alpha = {"0.9", "1", "1.1:1.3:0.1"};
    texts.size = {"20x20", "5x3"};
    texts.repetitions = "4";
    texts.seed = "77";
    texts.steps = "12";
    texts.every = "5";
    texts.measures = {"gini", "mean"};
    const Experiment e = MakeExperiment(texts);
    const std::string file = ExperimentJson(e);
    const Experiment again = ReadExperimentJson(file, "experiment.json");
    // Writing, reading and writing again must give the same text, character for character. The run
    // count and the seeds are compared as well, since a value lost on the first writing would be
    // missing from both texts.
    EXPECT_EQ(ExperimentJson(again), file);
    EXPECT_EQ(again.RunCount(), e.RunCount());
    for (std::uint64_t run = 0; run < e.RunCount(); ++run) EXPECT_EQ(RunAt(again, run).seed, RunAt(e, run).seed);
    // Lists may be given as one text, as on the command line.
    EXPECT_EQ(ReadExperimentJson(R"({"alpha": "0.9,1", "seeds": "1:3"})", "f.json").RunCount(), 6u);
}

// The same UsageError serves for broken syntax, wrong types, unknown or repeated keys and values
// that the command line would refuse too. Alphas and seeds must be texts, even where JSON has
// numbers of its own.
TEST(Experiment, AFileThatDoesNotParseOrHoldsTheWrongThingsIsRefused) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {"{\"alpha\": [\"1.9\"", "is not JSON"},
        {"[1, 2]", "one JSON object"},
        {R"({"alpha": [1.9]})", "as a text"},
        {R"({"alfa": ["1.9"]})", "unknown key \"alfa\""},
        {R"({"steps": -3})", "whole number"},
        {R"({"alpha": ["1,9"]})", "not a number"},
        {R"({"size": []})", "empty"},
        {R"({"alpha": "1.9", "steps": 5, "alpha": "2"})", "gives the key \"alpha\" twice"},
        {R"({"seeds": [1, 2]})", "(\"7\", \"1:10\")"},
        {R"({"seeds": ["1", "1"]})", "seed 1 is given twice"},
        // Numbers beyond the doubles: one line that names the key, not the
        // JSON library's exception (which ended the window).
        {R"({"steps": 1e400})", "bad.json: \"steps\": holds a number beyond the doubles (give a whole number)"},
        {R"({"alpha": "1.9", "points": [{"alpha": "1", "size": "5x5", "seed": -1e999}]})", "\"points\": holds a number beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            ReadExperimentJson(c.json, "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // The file's name has to be in each message, whichever check refused it, because the
            // user may not have typed the faulty value on the command line.
            EXPECT_NE(std::string(error.what()).find("bad.json"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

TEST(Experiment, RulesOnMeasuresWithAParameterComputeThemWithoutRecordingThemAndFindTheRecordedOnes) {
    ExperimentTexts texts;
    texts.measures = {"gini", "top_share:10"};
    // The first rule names the recorded measure with its parameter spelled 10.0 instead of 10, so
    // the two must be matched by value. The second names a measure that is not recorded at all.
    texts.until = {"top_share:10.0>=0.5", "quantile:0.5<=0.001"};
    const Experiment e = MakeExperiment(texts);
    EXPECT_EQ(e.measures.Names(), (std::vector<std::string_view>{"gini", "top_share:10"}));
    // The recorded extra keeps its place; the rule's own comes after it.
    EXPECT_EQ(e.computed.Names(), (std::vector<std::string_view>{"gini", "top_share:10", "quantile:0.5"}));
    // The index counts the measures with a parameter and leaves out the built-in ones:
    // top_share:10 has index 0 although gini stands before it among the names. Appending the
    // rule's own measure at the end keeps the recorded indices valid.
    EXPECT_EQ(e.until[0].measure, (MeasureRef{std::nullopt, 0}));
    EXPECT_EQ(e.until[1].measure, (MeasureRef{std::nullopt, 1}));
    // The file keeps the texts and reads back into the same experiment.
    const Experiment again = ReadExperimentJson(ExperimentJson(e), "experiment.json");
    EXPECT_EQ(ExperimentJson(again), ExperimentJson(e));
    EXPECT_EQ(again.computed.Names(), e.computed.Names());
    // A parameter out of range, then an unknown name with a parameter and without one.
    for (const char* bad : {"top_share:0>=1", "foo:1>=1", "foo>=1"}) {
        ExperimentTexts wrong;
        wrong.until = {bad};
        EXPECT_THROW(MakeExperiment(wrong), UsageError) << bad;
    }
}
