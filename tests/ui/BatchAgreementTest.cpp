// A headless run with seed S is the window's run after its seeding pass was
// seeded with S: the same states and grey levels at every step, bit for bit,
// the same failure at the same cell, and the same picture as the window's
// drawing surface, also once written as PNG and read back by Qt.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <map>

#include "ErrorText.h"
#include "Exceptions.h"
#include "Experiment.h"
#include "GridFixture.h"
#include "GridPicture.h"
#include "PngFile.h"
#include "Random.h"
#include "Run.h"
#include "TBitmap.h"
#include "Tables.h"

using namespace experiments;

namespace {

struct Recorded {
    std::vector<double> states;
    std::vector<std::int32_t> greys;
    std::unique_ptr<TBitmap> picture;
};

struct HeadlessRun {
    std::map<std::int64_t, Recorded> steps;
    RunOutcome outcome;
};

HeadlessRun RunHeadless(const std::string& alpha, std::uint32_t seed, int steps, int panel) {
    ExperimentTexts texts;
    texts.alpha = {alpha};
    texts.size = {std::to_string(panel / 20) + "x" + std::to_string(panel / 20)};
    texts.seeds = {std::to_string(seed)};
    texts.steps = std::to_string(steps);
    HeadlessRun run;
    const auto rows = ExecuteRun(MakeExperiment(texts), 0, nullptr, [&](std::int64_t step, const StateGrid& grid) {
        run.steps[step] = {{grid.States().begin(), grid.States().end()},
                           {grid.GreyLevels().begin(), grid.GreyLevels().end()},
                           GridPicture(grid)};
    });
    run.outcome = rows->outcome;
    return run;
}

void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

void ExpectSamePicture(const TBitmap& window, const TBitmap& headless) {
    ASSERT_EQ(window.Width(), headless.Width());
    ASSERT_EQ(window.Height(), headless.Height());
    for (int y = 0; y < window.Height(); ++y)
        for (int x = 0; x < window.Width(); ++x)
            ASSERT_EQ(window.Pixel(x, y), headless.Pixel(x, y)) << "at " << x << ", " << y;
}

}  // namespace

TEST(BatchAgreement, ARunWithTheWindowsSeedGivesTheWindowsStatesGreysAndPicture) {
    ScopedDecimalSeparator comma(",");
    struct Case {
        const char* windowAlpha;
        const char* batchAlpha;
        int panel;
    } cases[] = {{"1,9", "1.9", 404}, {"0,5", "0.5", 404}, {"-0,7", "-0.7", 204}, {"1", "1", 164}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowAlpha);
        FormPtr form = MakeForm(c.panel, c.panel);
        form->B_setupClick(nullptr);  // the seeding pass, from the clock
        const std::uint32_t seed = rtl::RandSeed();
        const int steps = 6;
        const HeadlessRun run = RunHeadless(c.batchAlpha, seed, steps, c.panel);
        form->Edit_alpha->SetText(c.windowAlpha);
        for (int step = 0; step <= steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            if (step > 0) form->Timer1Timer(nullptr);
            const Recorded& headless = run.steps.at(step);
            ExpectSameBits(StatesOf(*form), headless.states);
            EXPECT_EQ(GreyLevelsOf(*form), headless.greys);
            ExpectSamePicture(*GridImage->Bitmap(), *headless.picture);
        }
        // The picture as PNG, read by Qt's own reader, pixel for pixel.
        const std::string png = EncodePng(*run.steps.at(steps).picture);
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
        ASSERT_EQ(image.width(), GridImage->Bitmap()->Width());
        ASSERT_EQ(image.height(), GridImage->Bitmap()->Height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), ColorToPixel(GridImage->Bitmap()->Pixel(x, y))) << x << ", " << y;
    }
}

TEST(BatchAgreement, ARunFailsWhereAndAsTheWindowsStepFails) {
    ScopedDecimalSeparator comma(",");
    struct Case {
        const char* windowAlpha;
        const char* batchAlpha;
        const char* kind;
    } cases[] = {{"100", "100", "EInvalidOp"}, {"1e400", "1E400", "EOverflow"}, {"40", "40", "EInvalidOp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowAlpha);
        FormPtr form = MakeForm();
        form->B_setupClick(nullptr);
        const std::uint32_t seed = rtl::RandSeed();
        const HeadlessRun run = RunHeadless(c.batchAlpha, seed, 50, 404);
        form->Edit_alpha->SetText(c.windowAlpha);
        std::string kind, message;
        int completed = 0;
        for (int step = 1; step <= 50 && kind.empty(); ++step) {
            try {
                form->Timer1Timer(nullptr);
                ++completed;
            } catch (const Exception& error) {
                kind = error.ClassName();
                message = rtl::ReportText(error.Message());
            }
        }
        ASSERT_TRUE(run.outcome.failed);
        EXPECT_EQ(run.outcome.errorKind, kind);
        EXPECT_EQ(run.outcome.errorKind, c.kind);
        EXPECT_EQ(run.outcome.errorMessage, message);
        EXPECT_EQ(run.outcome.stepsDone, completed);
        EXPECT_EQ(run.outcome.errorStep, completed + 1);
        // The window's states as the failed step left them: the run's final digest.
        const std::vector<double> states = StatesOf(*form);
        EXPECT_EQ(run.outcome.finalDigest, StatesDigest(states.data(), states.size()));
        // The failing cell is the first whose state the window left unchanged
        // or whose grey level it did not update.
        ASSERT_TRUE(run.outcome.errorCol);
        const std::size_t failing = static_cast<std::size_t>(*run.outcome.errorRow * ColCount + *run.outcome.errorCol);
        const Recorded& last = run.steps.at(completed);
        const std::vector<std::int32_t> greys = GreyLevelsOf(*form);
        for (std::size_t i = 0; i < failing; ++i) EXPECT_EQ(greys[i] == last.greys[i] && states[i] == last.states[i], false) << i;
        EXPECT_EQ(greys[failing], last.greys[failing]);
    }
}
