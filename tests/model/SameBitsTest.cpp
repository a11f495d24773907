// One digest over the arithmetic of whole growth steps, run through the
// program's own growth step (the component the window and every headless
// tool drive): seeding (random states, 255 x state rounded to a grey level),
// reading alpha texts (short and long, exact and inexact, out of range),
// steps over generated grids
// (the running sum stored to double after each addition, the mean, every
// cell's power and grey level) and every failure kind with the cell where
// it happens. Every build must give the same digest: Linux on x86-64 with
// GCC and with Clang, Windows under Wine, Linux on ARM64 under qemu.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "FloatMath.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Random.h"
#include "StateGrid.h"
#include "TextToFloat.h"

using rtl::Extended;

namespace {

class Digest {
public:
    void Add(std::uint64_t word) {
        for (int k = 0; k < 8; ++k) FHash = (FHash ^ ((word >> (8 * k)) & 0xFF)) * 0x100000001b3ULL;  // FNV-1a
    }
    void Add(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(Extended value) {
        Add(value.Significand());
        Add(static_cast<std::uint64_t>(value.SignAndExponent()));
    }
    void Add(const std::string& text) {
        for (char c : text) Add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    }
    std::uint64_t Value() const { return FHash; }

private:
    std::uint64_t FHash = 0xcbf29ce484222325ULL;
};

// A fixed sequence of words, independent of any library (xorshift64*).
struct Words {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    std::uint64_t operator()() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
};

// Which error a step raised, and at which cell (or none).
std::uint64_t FailureCode(const Exception& error, int cell) {
    const std::string kind = error.ClassName();
    const std::uint64_t code = kind == "EConvertError" ? 1 : kind == "EInvalidOp" ? 2 : kind == "EZeroDivide" ? 3 : kind == "EOverflow" ? 4 : 5;
    return (code << 32) | static_cast<std::uint32_t>(cell);
}

double AlphaOf(const std::string& alphaText) {
    const auto read = rtl::TextToFloat(alphaText, ",");
    if (!read) throw EConvertError(alphaText);
    return rtl::StoreDouble(*read);
}

// How a step is run: by the window's per-cell rule, or by the headless
// callers' whole-step kernel in one of its variants.
using Stepper = std::function<void(StateGrid&, const std::string& alphaText, Digest&, std::size_t& cell)>;

void RuleStep(StateGrid& grid, const std::string& alphaText, Digest& digest, std::size_t& cell) {
    const growth::StepMoments moments = growth::MomentsOf(grid, grid.CellCount32());
    digest.Add(moments.mean);
    growth::SecondPass(
        grid, moments, [&] { return AlphaOf(alphaText); },
        [&](std::size_t done) {
            digest.Add(grid.StateOf(done));
            digest.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(grid.GreyLevelOf(done))));
        },
        cell);
}

// The kernel's cells are added once it has done them all, or failed.
void KernelStep(StateGrid& grid, const std::string& alphaText, Digest& digest, std::size_t& cell) {
    growth::StepMoments moments;
    bool summed = false;
    auto addDone = [&] {
        if (summed) digest.Add(moments.mean);
        const std::size_t done = cell == growth::kBeforeSecondPass ? 0 : std::min(cell, grid.CellCount());
        for (std::size_t c = 0; c < done; ++c) {
            digest.Add(grid.StateOf(c));
            digest.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(grid.GreyLevelOf(c))));
        }
    };
    try {
        growth::StepGrid(
            grid,
            [&] {
                summed = true;
                return AlphaOf(alphaText);
            },
            [] {}, cell, &moments);
    } catch (const Exception&) {
        addDone();
        throw;
    }
    addDone();
}

// One step as the program runs it, through the program's own step, into the
// digest: the mean, the states and grey levels, and where it stopped.
// Returns the kind of error that stopped it, if any.
std::string Step(StateGrid& grid, const std::string& alphaText, Digest& digest, const Stepper& stepper) {
    std::size_t cell = growth::kBeforeSecondPass;
    const std::vector<double> before(grid.States().begin(), grid.States().end());
    try {
        stepper(grid, alphaText, digest, cell);
        digest.Add(std::uint64_t{0});
    } catch (const Exception& error) {
        // A cell that fails at its grey level keeps its new state.
        if (cell < grid.CellCount() && std::memcmp(&before[cell], &grid.States()[cell], sizeof(double)) != 0)
            digest.Add(grid.StateOf(cell));
        digest.Add(FailureCode(error, cell == growth::kBeforeSecondPass ? -1 : static_cast<int>(cell)));
        return error.ClassName();
    }
    return {};
}

std::string AlphaText(Words& words) {
    static const char* const fixed[] = {
        "1,9", "0,5", "-0,7", "2", "1", "0", "-1", "3", "0,001", "1,000000000000000000001", "1e3", "4e3",
        "-3000", "1,5e-1", "2,0000000000000000000000000000000000000001", "0,3333333333333333333333333333333",
        "1e-4950", "1e4933", "abc", "", "1.9", "-12345,678e-2", "1,9", "2147483648", "-2147483649",
    };
    const std::uint64_t choice = words();
    if (choice % 3 != 0) return fixed[(choice >> 8) % (sizeof fixed / sizeof fixed[0])];
    // A generated one: up to 40 digits, a comma somewhere, maybe an exponent.
    std::string text = (choice >> 8) & 1 ? "-" : "";
    const int digits = 1 + static_cast<int>((choice >> 9) % 40);
    const int comma = static_cast<int>((choice >> 16) % static_cast<std::uint64_t>(digits + 1));
    for (int k = 0; k < digits; ++k) {
        if (k == comma) text += ',';
        text += static_cast<char>('0' + words() % 10);
    }
    if ((choice >> 24) % 4 == 0) {
        // Appended in two steps: "e" + to_string(...) makes GCC 12 for
        // aarch64 report a -Wrestrict overlap inside std::string that
        // cannot happen.
        text += 'e';
        text += std::to_string(static_cast<int>((choice >> 28) % 60) - 30);
    }
    return text;
}

std::uint64_t SameBitsDigest(const Stepper& stepper) {
    Digest digest;
    Words words;
    std::map<std::string, int> failures;
    for (int round = 0; round < 400; ++round) {
        // Seeding, as new setup does it.
        rtl::RandomGenerator generator(static_cast<std::uint32_t>(words()));
        const int cells = 1 + static_cast<int>(words() % 40);
        StateGrid grid(cells, 1);
        growth::SeedStates(grid, [&] { return generator.Next(); }, [&](std::size_t cell) {
            digest.Add(grid.StateOf(cell));
            digest.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(grid.GreyLevelOf(cell))));
        });
        // Some grids with the states that make steps fail: zeros, huge ones.
        if (words() % 8 == 0) grid.SetStateOf(0, 0);
        if (words() % 16 == 0) grid.SetStateOf(grid.CellCount() - 1, 1e300);
        if (words() % 32 == 0)
            for (std::size_t cell = 0; cell < grid.CellCount(); ++cell) grid.SetStateOf(cell, 0);
        for (int step = 0; step < 12; ++step) {
            const std::string alpha = AlphaText(words);
            digest.Add(alpha);
            ++failures[Step(grid, alpha, digest, stepper)];
        }
    }
    for (const char* kind : {"", "EConvertError", "EInvalidOp", "EZeroDivide", "EOverflow"})
        EXPECT_GT(failures[kind], 10) << "steps ending with '" << kind << "'";
    return digest.Value();
}

constexpr std::uint64_t kSameBits = 0x50c44fd2d220de75ULL;

}  // namespace

TEST(SameBits, TheWholeStepsArithmeticGivesOneDigestInEveryBuild) { EXPECT_EQ(SameBitsDigest(RuleStep), kSameBits); }

TEST(SameBits, TheHeadlessKernelGivesTheSameDigestInEachOfItsVariants) {
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (!growth::ForceKernelPath(path)) continue;
        SCOPED_TRACE(growth::KernelPathName(path));
        EXPECT_EQ(SameBitsDigest(KernelStep), kSameBits);
    }
    growth::ForceKernelPath(std::nullopt);
}
