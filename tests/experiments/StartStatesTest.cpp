// Runs from given grids: the files they are read from (.npy in every layout
// NumPy writes, CSV), refused files in one line each, and a run from a
// seeded run's own states giving that run's rows.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Experiment.h"
#include "ExperimentFile.h"
#include "Run.h"
#include "Sha256.h"
#include "StartStates.h"
#include "StateGrid.h"

using namespace experiments;
namespace fs = std::filesystem;

namespace {

// The grid of the tests: 2 rows, 3 columns, in pass order.
const std::vector<double> kGrid = {0.5, 1.25, 3e-310, 7.0, 1e300, 0.125};

// A .npy file written by hand: the magic, version, header length of
// `lengthBytes` bytes, the header, then the values as given (already in
// the file's byte order and layout).
std::string NpyBytes(int major, const std::string& header, const std::vector<std::uint64_t>& bits) {
    // The length 6 is explicit so that only the magic's bytes are taken; the major version and a
    // zero minor version follow as raw bytes, not as digits.
    std::string file = std::string("\x93NUMPY", 6) + static_cast<char>(major) + '\0';
    // The 13 stands for 6 bytes of magic, 2 of version, a 4-byte length and the closing newline.
    // With the 59-character (2, 3) header, 72 % 64 = 8 gives 56 blanks, so `padded` has 116 bytes,
    // and the values start at byte 128 in versions 2 and 3. Version 1 has a length field two bytes
    // shorter, so there they start at 126 and the reader gets values off an 8-byte boundary.
    const std::string padded = header + std::string(64 - (header.size() + 13) % 64, ' ') + "\n";
    const int lengthBytes = major == 1 ? 2 : 4;
    // Least significant byte first, whatever the machine. The length counts the blanks and the
    // newline too: 116 is written as 0x74 0x00 in version 1, with two more zero bytes from version
    // 2 on.
    for (int k = 0; k < lengthBytes; ++k) file += static_cast<char>((padded.size() >> (8 * k)) & 0xFF);
    file += padded;
    // The eight bytes go out as they lie in memory, so the '<f8' cases rely on a little-endian
    // machine, and '>f8' needs its words swapped beforehand by BitsOf.
    for (const std::uint64_t b : bits) file.append(reinterpret_cast<const char*>(&b), 8);
    return file;
}

// Values travel as integers, since a byte-swapped double may be a NaN pattern that a
// floating-point copy need not preserve.
std::vector<std::uint64_t> BitsOf(const std::vector<double>& values, bool swap) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) bits.push_back(swap ? __builtin_bswap64(std::bit_cast<std::uint64_t>(v)) : std::bit_cast<std::uint64_t>(v));
    return bits;
}

// Compares bit patterns, so 0 and -0 differ and a NaN can equal itself. The ASSERT on the size
// guards the indexing below it, but leaves only this helper: the calling test goes on.
void ExpectGrid(const StartGrid& start, const std::vector<double>& states, std::int32_t rows, std::int32_t cols) {
    EXPECT_EQ(start.rows, rows);
    EXPECT_EQ(start.cols, cols);
    ASSERT_EQ(start.states->size(), states.size());
    for (std::size_t k = 0; k < states.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>((*start.states)[k]), std::bit_cast<std::uint64_t>(states[k])) << "cell " << k;
}

}  // namespace

TEST(StartStates, EveryLayoutOfTheSameGridIsTheSameStartAndItsDigestIsItsCanonicalFilesSha256) {
    // Row r, column c lies at kGrid[3 * r + c]; walking down each column first gives the indices
    // 0, 3, 1, 4, 2, 5.
    const std::vector<double> columnsFirst = {kGrid[0], kGrid[3], kGrid[1], kGrid[4], kGrid[2], kGrid[5]};
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"npy 1.0", NpyBytes(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }", BitsOf(kGrid, false))},
        {"npy 2.0", NpyBytes(2, "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }", BitsOf(kGrid, false))},
        {"npy 3.0, keys in another order", NpyBytes(3, "{'shape': (2, 3), 'fortran_order': False, 'descr': '<f8'}", BitsOf(kGrid, false))},
        {"big-endian", NpyBytes(1, "{'descr': '>f8', 'fortran_order': False, 'shape': (2, 3), }", BitsOf(kGrid, true))},
        {"Fortran order", NpyBytes(1, "{'descr': '<f8', 'fortran_order': True, 'shape': (2, 3), }", BitsOf(columnsFirst, false))},
        {"CSV", "0.5,1.25,3e-310\n7,1e300,0.125\n"},
        {"CSV with CRLF, blanks, a BOM, no last line end", "\xEF\xBB\xBF 0.5 , 1.25,3E-310\r\n7.0,\t1e+300,0.125"},
        {"CSV with blank lines at the end", "0.5,1.25,0.3e-309\n7,1e300,.125\n\n \n"},
    };
    // Built straight from the values in memory, so the reference does not depend on the readers
    // under test.
    const StartGrid reference = StartOfStates(kGrid, 2, 3, "test");
    EXPECT_EQ(reference.digest, Sha256::HexDigestOf(NpyFile(reference)));
    // The canonical file is NumPy's own: its header read back gives the grid.
    ExpectGrid(StartOfFileBytes(NpyFile(reference), "canonical"), kGrid, 2, 3);
    // The six states take 48 bytes, itself a multiple of 16, so this holds exactly when the part
    // before the states is a multiple of 16 as well.
    EXPECT_EQ(NpyFile(reference).size() % 16, 0u);
    // Offset 10 is 6 bytes of magic, 2 of version and a 2-byte length, which pins the canonical
    // file to the version 1 layout. As the digest is taken over these bytes, any change in the
    // header's text would change every digest.
    EXPECT_EQ(NpyFile(reference).find("{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }"), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartGrid start = StartOfFileBytes(c.bytes, c.name);
        ExpectGrid(start, kGrid, 2, 3);
        EXPECT_EQ(start.digest, reference.digest);
    }
    // Another shape of the same values is another start.
    EXPECT_NE(StartOfStates(kGrid, 3, 2, "test").digest, reference.digest);
}

TEST(StartStates, CsvReadsEveryDoubleAndTheDecimalsBeyondThemAsTheirLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    // 400 zeros: after "0." and before a 1 they make 10^-401, which rounds to 0, and after a 1
    // they make 10^400, which goes to infinity. Both are out of a double's range without any
    // exponent being written.
    const std::string hundredZeros(400, '0');
    const StartGrid start = StartOfFileBytes("nan,inf,-inf,1e400,-1e400,1e-400,-1e-400,0." + hundredZeros + "1,1" +
                                                 hundredZeros + ",-0,4.9e-324,1.7976931348623157e308\n",
                                             "extremes");
    const std::vector<double>& s = *start.states;
    ASSERT_EQ(s.size(), 12u);
    EXPECT_TRUE(std::isnan(s[0]));
    EXPECT_EQ(s[1], inf);
    EXPECT_EQ(s[2], -inf);
    EXPECT_EQ(s[3], inf);
    EXPECT_EQ(s[4], -inf);
    // Compared by bits because 0.0 == -0.0 holds: the sign must survive underflow, so 1e-400 gives
    // +0 and the next value, -1e-400, gives -0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s[5]), 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s[6]), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(s[7], 0.0);
    EXPECT_EQ(s[8], inf);
    EXPECT_TRUE(std::signbit(s[9]));
    EXPECT_EQ(s[10], std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(s[11], std::numeric_limits<double>::max());
}

TEST(StartStates, AFileThatHoldsNoGridIsOneLineSayingWhy) {
    // A valid header, for the cases where only the amount of data or the version is at fault: five
    // doubles are 40 bytes and seven are 56, where 2 x 3 x 8 = 48 are needed.
    const std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }";
    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {"", "holds no states"},
        {"\n\n", "holds no states"},
        {"1,2\n3\n", "line 2 has 1 states, line 1 has 2"},
        {"1,2\n\n3,4\n", "line 2 is empty"},
        {"1,x\n", "line 1, value 2: 'x' is not a number"},
        {"1,,2\n", "line 1, value 2: '' is not a number"},
        {"1;2\n", "'1;2' is not a number"},
        {"0x1p3\n", "'0x1p3' is not a number"},
        {"1 2\n", "'1 2' is not a number"},
        {std::string("\x93NUMPY\x01", 7), "cut short in its header"},
        {NpyBytes(1, header, BitsOf({1, 2, 3, 4, 5}, false)), "holds 40 bytes of states where its shape (2, 3) needs 48"},
        {NpyBytes(1, header, BitsOf({1, 2, 3, 4, 5, 6, 7}, false)), "holds 56 bytes"},
        {NpyBytes(1, "{'descr': '<i8', 'fortran_order': False, 'shape': (2, 3), }", BitsOf(kGrid, false)), "'<i8', not float64"},
        {NpyBytes(1, "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }", {}), "'<f4', not float64"},
        {NpyBytes(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (6,), }", BitsOf(kGrid, false)), "is a 1-D array"},
        {NpyBytes(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (1, 2, 3), }", BitsOf(kGrid, false)), "is a 3-D array"},
        {NpyBytes(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (0, 3), }", {}), "a grid needs a row and a column"},
        {NpyBytes(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (65536, 65536), }", {}), "more than a grid holds"},
        {NpyBytes(1, "{'descr': '<f8', 'fortran_order': False}", {}), "without its descr, fortran_order and shape"},
        {NpyBytes(4, header, {}), "version 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            StartOfFileBytes(c.bytes, "--states f");
            // Reached only when nothing was thrown; without it a file wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const UsageError& error) {
            // The label given to the reader must come back as the option, apart from the problem,
            // so that the message can point at what the user typed.
            EXPECT_EQ(error.Option(), "--states f");
            EXPECT_NE(error.Problem().find(c.says), std::string::npos) << error.Problem();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(StartStates, ARunFromASeededRunsOwnGridGivesThatRunsRowsAndEndsWithItsStates) {
    ExperimentTexts seeded;
    seeded.alpha = {"1.9"};
    seeded.size = {"13x7"};
    seeded.seeds = {"42"};
    seeded.steps = "12";
    seeded.every = "5";
    const Experiment a = MakeExperiment(seeded);
    std::vector<double> first;
    // The observer copies the states at step 0, before any step has changed them; they become the
    // second run's start.
    const std::optional<RunRows> fromSeed = ExecuteRun(a, 0, nullptr, [&](std::int64_t step, const StateGrid& grid) {
        if (step == 0) first.assign(grid.States().begin(), grid.States().end());
    });
    ASSERT_TRUE(fromSeed);

    ExperimentTexts given;
    given.alpha = {"1.9"};
    given.steps = "12";
    given.every = "5";
    // Rows come before columns here, the reverse of the size text: "13x7" is 13 columns and 7
    // rows.
    given.starts = {StartOfStates(first, 7, 13, "test")};
    const Experiment b = MakeExperiment(given);
    std::vector<std::int32_t> greyAtZero;
    const std::optional<RunRows> fromStates = ExecuteRun(b, 0, nullptr, [&](std::int64_t step, const StateGrid& grid) {
        if (step == 0) greyAtZero.assign(grid.GreyLevels().begin(), grid.GreyLevels().end());
    });
    ASSERT_TRUE(fromStates);
    // Every steps row the same but for the seed column, left empty.
    std::string expected = fromSeed->steps;
    // The search resumes at the comma just kept, so a following field that shares it is still
    // found. Any field that is exactly 42 would be blanked, not just the seed, so a new seed must
    // not turn up as another value in these rows.
    for (std::size_t at = 0; (at = expected.find(",42,", at)) != std::string::npos;) expected.replace(at, 4, ",,");
    EXPECT_EQ(fromStates->steps, expected);
    EXPECT_EQ(fromStates->outcome.finalDigest, fromSeed->outcome.finalDigest);
    // The run's own row names the start by its digest, followed by the 12 steps and the outcome.
    EXPECT_NE(fromStates->runRow.find(",sha256:" + b.starts[0].digest + ",12,completed,"), std::string::npos) << fromStates->runRow;
    // Step 0's grey levels are the seeding pass's.
    for (std::size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(greyAtZero[k], static_cast<std::int32_t>(std::nearbyint(255 * first[k]))) << k;
}

TEST(StartStates, AnExperimentNamesItsGridsByDigestAndItsFileFindsThemBesideIt) {
    // The clock's count keeps runs of this test from sharing a folder.
    const fs::path folder = fs::temp_directory_path() /
                            ("growth-start-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const StartGrid start = StartOfStates(kGrid, 2, 3, "test");
    std::ofstream(folder / "g.csv") << "0.5,1.25,3e-310\n7,1e300,0.125\n";
    // Binary mode, since a translated line end would alter the bytes the digest is taken over.
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // they are read.
    std::ofstream(folder / StartFileName(0), std::ios::binary) << NpyFile(start);
    std::ofstream(folder / "other.csv") << "1,2\n";

    ExperimentTexts texts;
    texts.alpha = {"1.1", "1.9"};
    texts.starts = {start};
    const Experiment e = MakeExperiment(texts);
    // Two alphas times one start grid; the size is not given but taken from the grid.
    EXPECT_EQ(e.RunCount(), 2u);
    EXPECT_EQ(e.sizes[0].cols, 3);
    EXPECT_EQ(e.sizes[0].rows, 2);
    const std::string json = ExperimentJson(e);
    EXPECT_NE(json.find(start.digest), std::string::npos);
    // This file is never written: the JSON is passed as text, and the path only tells the reader
    // in which folder to look for the grids.
    const fs::path file = folder / "experiment.json";
    const Experiment again = ReadExperimentJson(json, file.string());
    EXPECT_EQ(ExperimentJson(again), json);
    EXPECT_EQ(ExperimentDifferences(e, again), "");

    // A name alone, from beside the file; a digest that another grid has.
    EXPECT_EQ(ReadExperimentJson(R"({"alpha": "1.1,1.9", "states": ["g.csv"]})", file.string()).starts[0].digest, start.digest);
    // Each text breaks one rule. In the last, g.csv and start-0.npy hold the same grid in two
    // formats, so repeats must be recognised by content, not by name.
    struct Bad {
        std::string json;
        const char* says;
    } bads[] = {
        {R"({"states": [{"file": "other.csv", "sha256": ")" + start.digest + "\"}]}", "other.csv holds another grid"},
        {R"({"states": ["missing.npy"]})", "cannot read"},
        {R"({"states": []})", "give a list of .npy or CSV files"},
        {R"({"states": [7]})", "give each grid as a file name"},
        {R"({"states": ["g.csv"], "size": "3x2"})", "not with --states"},
        {R"({"states": ["g.csv"], "seeds": "1"})", "not from seeds"},
        {R"({"states": ["g.csv", "start-0.npy"]})", "grid 2 is grid 1 again"},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.json);
        try {
            ReadExperimentJson(bad.json, file.string());
            ADD_FAILURE() << "read";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(bad.says), std::string::npos) << error.what();
        }
    }
    // The checks above are all EXPECTs, which carry on after a failure, so the folder is removed
    // then too; an ASSERT added before this line could leave it behind.
    fs::remove_all(folder);
}
