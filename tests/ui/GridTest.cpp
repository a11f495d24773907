/*
 * Checks the cell grid and the growth step by calling the form's handlers directly, without
 * waiting for the timer. MakeForm sizes the panel, which decides the number of columns and rows;
 * SetStates and Edit_alpha then supply the input, and Timer1Timer runs one step. Results are read
 * back as states, grey levels, the step count and label, and pixels of the drawing surface.
 * ColCount, RowCount, StepCount and GridImage are globals shared by whatever form is alive, so a
 * test keeps one form at a time. A failing step reaches the test as an exception, while an error
 * in FormCreate ends in a message box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../BoxWatcher.h"
#include "ElementaryFunctions.h"
#include "FloatMath.h"
#include "GridFixture.h"
#include "RefusedAllocations.h"
#include "Random.h"
#include "TextToFloat.h"

using rtl::Extended;

namespace {

// Needs a bitmap, which does not exist until a cell has been painted: on a grid without cells
// Bitmap() is null and this must not be called.
TColor PixelAt(int x, int y) { return GridImage->Bitmap()->Pixel(x, y); }

// The fill colour of the cell at column c, row r, read off the drawing surface.
TColor FillOf(int c, int r) { return PixelAt(20 * c + 10, 20 * r + 10); }

// A plain, independent computation of one step, for comparison bit for
// bit: the extended arithmetic itself, none of the step's checked helpers.
std::vector<double> ReferenceStep(const std::vector<double>& states, Extended alpha) {
    // For states 0.25 and 0.75 with alpha 2 the sum is 1, the mean 0.5, the quotients 0.5 and 1.5,
    // and the result 0.25 and 2.25. The places where a value drops from extended to double (each
    // partial sum, the mean, the final power) decide the last bit, so they must stay as they are.
    double sum = 0, max = 0;
    for (double s : states) {
        sum = (Extended(sum) + s).ToDouble();
        if (s > max) max = s;
    }
    const double mean = (Extended(sum) / Extended(states.size())).ToDouble();
    const double a = alpha.ToDouble();
    std::vector<double> next;
    for (double s : states) {
        const Extended q = Extended(s) / mean;
        Extended p;
        // A whole alpha is a plain product, which also works for a quotient of 0; any other alpha
        // goes through the logarithm and the exponential. The two ways can differ in the last bit,
        // so the choice is part of the expected result.
        if (a == std::trunc(a)) {
            p = 1;
            for (int i = 0; i < std::abs(static_cast<int>(a)); ++i) p *= q;  // the same as squaring for |alpha| <= 2
            // The reciprocal is taken once, after the product. Multiplying reciprocals instead
            // would round at other points.
            if (a < 0) p = 1 / p;
        } else {
            p = rtl::ExtendedExp(Extended(a) * rtl::ExtendedLn(q));
        }
        next.push_back(p.ToDouble());
    }
    return next;
}

}  // namespace

// A cell is 20 pixels wide, so 410 gives 20.5 and goes down to 20, while 430 gives 21.5 and 390
// gives 19.5, which go up to 22 and 20. A width of 10 gives 0.5 and so no column at all; 11 gives
// 0.55 and one column.
TEST(GridSizing, FollowsThePanelsOuterSizeRoundedTiesToEven) {
    const struct {
        int width, height, cols, rows;
    } cases[] = {
        {404, 404, 20, 20}, {410, 404, 20, 20}, {430, 404, 22, 20}, {390, 404, 20, 20},
        {404, 204, 20, 10}, {10, 404, 0, 20},   {404, 10, 20, 0},   {11, 30, 1, 2},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FormPtr form = MakeForm(c.width, c.height);
        EXPECT_EQ(ColCount, c.cols);
        EXPECT_EQ(RowCount, c.rows);
        ASSERT_EQ(form->Cells.size(), static_cast<std::size_t>(c.cols));
        // With 404 x 10 there are 20 columns that are each empty; with 10 x 404 there is no column
        // to look at, although RowCount is still 20.
        for (const auto& column : form->Cells) ASSERT_EQ(column.size(), static_cast<std::size_t>(c.rows));
    }
}

TEST(CreateCells, PlacesEveryCellAndPaintsItsStartingGrey) {
    FormPtr form = MakeForm();
    ASSERT_NE(GridImage, nullptr);
    ASSERT_NE(GridImage->Bitmap(), nullptr);
    EXPECT_EQ(GridImage->Bitmap()->Width(), 404);
    EXPECT_EQ(GridImage->Bitmap()->Height(), 404);
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");
    EXPECT_TRUE(form->ZeichenPanel->DoubleBuffered());
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            const TCell& cell = *form->Cells[c][r];
            ASSERT_EQ(cell.PositionX(), 20 * c + 10);
            ASSERT_EQ(cell.PositionY(), 20 * r + 10);
            ASSERT_EQ(cell.Size(), 10);
            ASSERT_EQ(cell.FillColor(), 0);
            ASSERT_GE(cell.State(), 0.0);
            ASSERT_LT(cell.State(), 1.0);
            // The starting grey is 255 times the state itself, not scaled by a maximum as in a
            // step. A state lies below 1, so the level is at most 255 and fits the byte without
            // wrapping.
            ASSERT_EQ(cell.GreyLevel, rtl::Round(255.0L * cell.State()));
            const auto g = static_cast<std::uint8_t>(cell.GreyLevel);
            ASSERT_EQ(FillOf(c, r), RGB(g, g, g));
            // The fill does not reach the corner of its 20 x 20 square, so the top left pixel
            // keeps the green background.
            ASSERT_EQ(PixelAt(20 * c, 20 * r), clGreen);
        }
    }
    // The cells cover columns and rows 0 to 399; the rest of the bitmap is white.
    EXPECT_EQ(PixelAt(400, 10), clWhite);
    EXPECT_EQ(PixelAt(10, 403), clWhite);
}

TEST(CreateCells, AnEmptyGridPaintsNothingAndEveryStepFailsInvalid) {
    FormPtr form = MakeForm(10, 404);
    EXPECT_EQ(GridImage->Bitmap(), nullptr) << "no cell asked for the canvas";
    // Over no cells the mean is 0 / 0, which counts as an invalid operation and not as a division
    // by zero.
    EXPECT_THROW(form->Timer1Timer(nullptr), EInvalidOp);
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");
}

TEST(CreateCells, AfterMemoryRanOutAtTheFirstPaintStepsAndNewSetupsFailAtTheMissingCells) {
    // The drawing surface's bitmap (404 x 404 pixels of 4 bytes) is the first
    // request of its size: it fails while the first cell is painted, and
    // FormCreate's error is reported.
    FormPtr form;
    // Has to exist before the form is made, because the box opens while MakeForm is still running.
    BoxWatcher watcher;
    {
        // The bitmap needs 404 * 404 * 4 = 652864 bytes, which is above this limit. The inner
        // scope ends the refusal before the checks, so that they and the later steps have memory
        // again.
        const RefusedAllocations noMemory(600000);
        form = MakeForm();
    }
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Zu wenig Arbeitsspeicher.");
    // The grid already has its full size when painting fails; the places of cells not yet made
    // hold null pointers.
    ASSERT_EQ(ColCount, 20);
    ASSERT_NE(form->Cells[0][0], nullptr) << "the first cell was made before its painting failed";
    EXPECT_EQ(form->Cells[1][0], nullptr);
    const double firstState = form->Cells[0][0]->State();

    // A step reads every cell in its first pass and fails at the first
    // missing one, before anything changes; it does not count.
    form->Edit_alpha->SetText("1");
    // The alpha "1" has no decimal separator and reads the same under either setting, so the error
    // can't come from the conversion.
    EXPECT_THROW(form->Timer1Timer(nullptr), EAccessViolation);
    EXPECT_EQ(form->Cells[0][0]->State(), firstState);
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");

    // A new setup reseeds the cells that exist, then fails at the missing one.
    StepCount = 5;
    // The 5 is a marker. A setup that completes sets the count to 0, so finding 5 afterwards shows
    // that the reset comes after the cells have been reseeded.
    EXPECT_THROW(form->B_setupClick(nullptr), EAccessViolation);
    EXPECT_EQ(StepCount, 5);
    EXPECT_GE(form->Cells[0][0]->State(), 0.0);
    EXPECT_LT(form->Cells[0][0]->State(), 1.0);
}

TEST(NewSetup, ReseedsEveryCellInRangeKeepsLabelAndTimer) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm();
    for (int i = 0; i < 3; ++i) form->Timer1Timer(nullptr);
    EXPECT_EQ(form->lbl_Steps->Caption(), "3");
    const std::vector<double> before = StatesOf(*form);
    // The address is kept for comparison with the cell found after the setup, to tell reseeding
    // from replacement.
    const TCell* first = form->Cells[0][0].get();

    form->B_setupClick(nullptr);
    EXPECT_EQ(StepCount, 0);
    // A setup resets the count but does not write the label; the old 3 stays until the next step
    // writes 1.
    EXPECT_EQ(form->lbl_Steps->Caption(), "3");
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Cells[0][0].get(), first) << "the cells are kept, not replaced";
    EXPECT_NE(StatesOf(*form), before);
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            const TCell& cell = *form->Cells[c][r];
            ASSERT_GE(cell.State(), 0.0);
            ASSERT_LT(cell.State(), 1.0);
            ASSERT_EQ(cell.GreyLevel, rtl::Round(255.0L * cell.State()));
            const auto g = static_cast<std::uint8_t>(cell.GreyLevel);
            ASSERT_EQ(FillOf(c, r), RGB(g, g, g));
        }
    }
    form->Timer1Timer(nullptr);
    EXPECT_EQ(form->lbl_Steps->Caption(), "1");
}

TEST(GrowthStep, ACellThatGrowsBeyondTheOldMaximumGetsAGreyLevelAbove255) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(40, 20);
    SetStates(*form, {0.5, 0.5});
    form->Edit_alpha->SetText("1");
    form->Timer1Timer(nullptr);  // q = 1 for both; scaled by the old maximum 0.5: 510
    EXPECT_EQ(GreyLevelsOf(*form), (std::vector<std::int32_t>{510, 510}));
    EXPECT_EQ(FillOf(0, 0), RGB(254, 254, 254));  // 510 mod 256
}

TEST(GrowthStep, AWorkedExampleWithExactNumbers) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(40, 20);
    // Quarters, their mean and their squares are exact in binary, so the results can be compared
    // with == and no tolerance.
    SetStates(*form, {0.25, 0.75});
    form->Edit_alpha->SetText("2");
    form->Timer1Timer(nullptr);
    // mean 0.5; q 0.5 and 1.5; squared 0.25 and 2.25; 255 / 0.75 = 340.
    EXPECT_EQ(StatesOf(*form), (std::vector<double>{0.25, 2.25}));
    // 340 * 0.25 = 85 and 340 * 2.25 = 765. The scale comes from the maximum before the step,
    // 0.75; with the new maximum 2.25 the larger level would be 255.
    EXPECT_EQ(GreyLevelsOf(*form), (std::vector<std::int32_t>{85, 765}));
    EXPECT_EQ(FillOf(0, 0), RGB(85, 85, 85));
    EXPECT_EQ(FillOf(1, 0), RGB(253, 253, 253));  // 765 mod 256
    EXPECT_EQ(StepCount, 1);
    EXPECT_EQ(form->lbl_Steps->Caption(), "1");
}

TEST(GrowthStep, AlphaOneMakesTheStatesAddUpToTheCellCount) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm();
    form->Edit_alpha->SetText("1");
    form->Timer1Timer(nullptr);
    Extended total = 0;
    for (double s : StatesOf(*form)) total += s;
    EXPECT_NEAR(total.ToDouble(), 400.0, 1e-10);
    const std::vector<double> once = StatesOf(*form);
    // The states now have a mean of about 1, so dividing by it again changes no more than
    // rounding.
    form->Timer1Timer(nullptr);
    const std::vector<double> twice = StatesOf(*form);
    // The tolerance is absolute for states near 0 and grows with larger ones.
    for (std::size_t i = 0; i < once.size(); ++i) EXPECT_NEAR(twice[i], once[i], 1e-13 * (1 + once[i]));
}

TEST(GrowthStep, AlphaZeroMakesEveryStateExactlyOne) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(60, 20);
    SetStates(*form, {0.0, 0.3, 0.9});
    // A lone decimal separator is read as the number 0, so both texts ask for the same power. The
    // state 0.0 is in the list because 0 to the power 0 has to give 1 as well.
    for (const char* alpha : {"0", ","}) {
        SCOPED_TRACE(alpha);
        form->Edit_alpha->SetText(alpha);
        form->Timer1Timer(nullptr);
        EXPECT_EQ(StatesOf(*form), (std::vector<double>(3, 1.0)));
    }
    // This holds after the second pass, whose old maximum is 1. The first pass scales by the old
    // maximum 0.9 and gives 255 / 0.9, about 283.
    EXPECT_EQ(GreyLevelsOf(*form), (std::vector<std::int32_t>(3, 255)));
}

TEST(GrowthStep, AStateOfZeroStaysZeroUnderPositiveAlpha) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(60, 20);
    // 3 is a whole power; the other two are not, and there a quotient of 0 has no finite
    // logarithm, so the zero needs its own handling.
    for (const char* alpha : {"1,9", "3", "0,001"}) {
        SCOPED_TRACE(alpha);
        // Set anew for each alpha, because a step overwrites the states.
        SetStates(*form, {0.0, 0.3, 0.9});
        form->Edit_alpha->SetText(alpha);
        form->Timer1Timer(nullptr);
        EXPECT_EQ(form->Cells[0][0]->State(), 0.0);
    }
}

TEST(GrowthStep, AgreesBitForBitWithAnIndependentComputation) {
    ScopedDecimalSeparator comma(",");
    // 100 x 80 pixels make 5 columns and 4 rows, which must match the 20 states below: SetStates
    // throws if the list is too short.
    FormPtr form = MakeForm(100, 80);
    for (const char* alpha : {"1,9", "0,5", "-0,7", "2", "1", "-1"}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " seed " << seed);
            rtl::SetRandSeed(seed);
            std::vector<double> states(20);
            // The offset keeps the states above 0. A drawn 0 would raise EZeroDivide under the
            // negative alphas instead of giving numbers to compare.
            for (double& s : states) s = rtl::Random() + 1e-3;
            SetStates(*form, states);
            form->Edit_alpha->SetText(alpha);
            form->Timer1Timer(nullptr);
            // Alpha passes through the program's own parser here too, so a difference can only
            // come from the arithmetic of the step.
            const std::vector<double> expected = ReferenceStep(states, *rtl::TextToFloat(alpha, ","));
            ASSERT_EQ(StatesOf(*form), expected);
        }
    }
}

TEST(GrowthStep, SumsInExtendedAndRoundsToDoubleAfterEachAddition) {
    // 1 + 2^-53 + 2^-53: in extended each partial sum is exact and rounds to
    // a double each time (1, then 1 again); a sum kept in extended would
    // reach 1 + 2^-52. The mean then decides q, visible with alpha 1.
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(60, 20);
    // Half the distance from 1 to the next double, so 1 + tiny is a tie and rounds to the even
    // neighbour, 1.
    const double tiny = std::ldexp(1.0, -53);
    SetStates(*form, {1.0, tiny, tiny});
    form->Edit_alpha->SetText("1");
    form->Timer1Timer(nullptr);
    const double mean = (Extended(1) / 3).ToDouble();
    EXPECT_EQ(form->Cells[0][0]->State(), (Extended(1) / mean).ToDouble());
}

TEST(GrowthStep, ReadsAlphaWithTheSeparatorInForceWhenTheStepRuns) {
    FormPtr form = MakeForm(40, 20);
    SetStates(*form, {0.25, 0.75});
    {
        // The form was made before this separator was selected, so a value remembered at
        // construction would not do.
        ScopedDecimalSeparator point(".");
        form->Edit_alpha->SetText("2.0");
        form->Timer1Timer(nullptr);
    }
    EXPECT_EQ(StatesOf(*form), (std::vector<double>{0.25, 2.25}));
}

// Each row of the failure table: the error, which cells took their new
// state, grey level and picture, and that the step count and label stay.
TEST(GrowthStepFailure, StopsAtTheRightCellWithTheRightError) {
    // Divided by the 3 cells, the smallest positive double is a third of the smallest step and
    // rounds to a mean of 0.
    const double denormal = std::numeric_limits<double>::denorm_min();
    // The last three rows have a mean of 0.34, so the middle quotient is about 2.94. To the power
    // 1000 that is near 10^468, too large for a double but not for an extended; to the power 20000
    // it is near 10^9370, too large for both. The first cell's power merely underflows to 0, which
    // is no error, so that cell still changes.
    const struct {
        const char* name;
        const char* separator;
        const char* alpha;
        std::vector<double> states;
        const char* kind;
        // The cells in front of the failing one. It is 0 when alpha can't be read or the first
        // quotient already fails.
        std::size_t cellsChanged;
    } cases[] = {
        {"point where the separator is the comma", ",", "1.9", {0.2, 0.4, 0.6}, "EConvertError", 0},
        {"comma where the separator is the point", ".", "1,9", {0.2, 0.4, 0.6}, "EConvertError", 0},
        {"empty alpha", ",", "", {0.2, 0.4, 0.6}, "EConvertError", 0},
        {"a thousands separator", ",", "1.000,5", {0.2, 0.4, 0.6}, "EConvertError", 0},
        {"alpha above the largest double", ",", "1E400", {0.2, 0.4, 0.6}, "EOverflow", 0},
        {"every state 0: 0 / 0", ",", "1,9", {0.0, 0.0, 0.0}, "EInvalidOp", 0},
        {"mean underflows to 0, first state 0", ",", "1,9", {0.0, denormal, 0.0}, "EInvalidOp", 0},
        {"mean underflows to 0, first state positive", ",", "1,9", {denormal, 0.0, 0.0}, "EZeroDivide", 0},
        {"a state of 0 under a negative alpha", ",", "-1,5", {0.3, 0.0, 0.6}, "EZeroDivide", 1},
        {"a state of 0 under a negative whole alpha", ",", "-2", {0.3, 0.6, 0.0}, "EZeroDivide", 2},
        {"the power exceeds the largest double", ",", "1000", {0.01, 1.0, 0.01}, "EOverflow", 1},
        {"exp exceeds the extended range", ",", "20000,5", {0.01, 1.0, 0.01}, "EOverflow", 1},
        {"the integer power exceeds the extended range", ",", "20000", {0.01, 1.0, 0.01}, "EOverflow", 1},
    };
    // Must differ from the levels that changed cells reach in this table, which are about 425, 106
    // and 0; otherwise a change would go unnoticed.
    constexpr std::int32_t kOldGrey = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDecimalSeparator separator(c.separator);
        FormPtr form = MakeForm(60, 20);
        // One good step first, so that count and label stand at 1 and a failing step that counted
        // would show as 2. "1E0" contains no separator and suits both settings.
        form->Edit_alpha->SetText("1E0");
        form->Timer1Timer(nullptr);
        ASSERT_EQ(form->lbl_Steps->Caption(), "1");

        SetStates(*form, c.states);
        for (int i = 0; i < 3; ++i) {
            // The level is set and drawn by hand, so that field and picture agree before the step
            // and either one changing alone is noticed.
            form->Cells[i][0]->GreyLevel = kOldGrey;
            form->Cells[i][0]->Draw(GridImage->Canvas());
        }
        form->Edit_alpha->SetText(c.alpha);
        std::string kind = "none";
        try {
            form->Timer1Timer(nullptr);
        } catch (const Exception& error) {
            kind = error.ClassName();
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(StepCount, 1);
        EXPECT_EQ(form->lbl_Steps->Caption(), "1");
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            const TCell& cell = *form->Cells[i][0];
            const int col = static_cast<int>(i);
            if (i < c.cellsChanged) {
                EXPECT_NE(cell.GreyLevel, kOldGrey);
                const auto g = static_cast<std::uint8_t>(cell.GreyLevel);
                // A state above 255 is expected in red. The changed cells here stay at about 1 or
                // below, so they show the low byte of their level, such as 425 mod 256 = 169.
                EXPECT_EQ(FillOf(col, 0), cell.State() > 255 ? clRed : RGB(g, g, g));
            } else {
                EXPECT_EQ(cell.State(), c.states[i]);
                EXPECT_EQ(cell.GreyLevel, kOldGrey);
                EXPECT_EQ(FillOf(col, 0), RGB(kOldGrey, kOldGrey, kOldGrey));
            }
        }
    }
}

TEST(GrowthStepFailure, AGreyLevelOf2To63KeepsTheNewStateButTheOldPicture) {
    // alpha 100 with max 1 and a cell at q = 2: (255 / 1) * 2^100 >= 2^63.
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(60, 20);
    SetStates(*form, {0.5, 1.0, 0.0});  // mean 0.5: q = 1, 2, 0
    for (int c = 0; c < 3; ++c) form->Cells[c][0]->GreyLevel = 7;
    // The 7 was assigned without a call of Draw, so the fill is read from the picture instead of
    // being worked out from the level.
    const TColor oldFill = FillOf(1, 0);
    form->Edit_alpha->SetText("100");
    try {
        form->Timer1Timer(nullptr);
        FAIL() << "no error";
    } catch (const EInvalidOp& error) {
        EXPECT_EQ(error.Message(), "Ungültige Gleitkommaoperation");
    }
    // The first cell: state 1, grey 255, repainted white.
    EXPECT_EQ(form->Cells[0][0]->State(), 1.0);
    EXPECT_EQ(form->Cells[0][0]->GreyLevel, 255);
    EXPECT_EQ(FillOf(0, 0), RGB(255, 255, 255));
    // The failing cell: its new state, its old grey level and picture.
    EXPECT_EQ(form->Cells[1][0]->State(), std::ldexp(1.0, 100));
    // A step stores the state first, then converts the grey level, then draws. An error in the
    // conversion therefore leaves this cell with a state that its level and picture do not match.
    EXPECT_EQ(form->Cells[1][0]->GreyLevel, 7);
    EXPECT_EQ(FillOf(1, 0), oldFill);
    // The cell after it: untouched.
    EXPECT_EQ(form->Cells[2][0]->State(), 0.0);
    EXPECT_EQ(form->Cells[2][0]->GreyLevel, 7);
    EXPECT_EQ(StepCount, 0);
}

TEST(GrowthStepFailure, ANextGoodStepRunsNormallyAfterAFault) {
    ScopedDecimalSeparator comma(",");
    FormPtr form = MakeForm(60, 20);
    SetStates(*form, {0.3, 0.0, 0.6});
    form->Edit_alpha->SetText("-1");
    EXPECT_THROW(form->Timer1Timer(nullptr), EZeroDivide);
    form->Edit_alpha->SetText("1");
    // Starts from what the failed step left behind: the first cell already at about 1, the others
    // still at 0.0 and 0.6. The failed step did not count, so this one is number 1.
    form->Timer1Timer(nullptr);
    EXPECT_EQ(StepCount, 1);
    EXPECT_EQ(form->lbl_Steps->Caption(), "1");
}
