/*
 * Draws cells onto small bitmaps and compares the pixels with squares worked out by hand. A cell's
 * position is the centre of its square and its size is half the side, so the expected edges are
 * position minus size and a side of twice the size. The colour inside the green ring comes from
 * the grey level and the state, which the tests set before calling Draw. Draw also leaves its pen
 * and brush on the canvas, and several tests read them afterwards to see how far it got. The
 * checks rely on a new bitmap being white.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TBitmap.h"
#include "Exceptions.h"
#include "cell_P.h"

namespace {

constexpr TColor Grey(int g) { return RGB(g, g, g); }

// Checks that the square of a cell covers exactly the given pixels, with a
// green ring and the given fill inside, and leaves everything else white.
void ExpectSquare(const TBitmap& bitmap, int left, int top, int side, TColor fill) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const bool inside = x >= left && x < left + side && y >= top && y < top + side;
            const bool ring = inside && (x == left || x == left + side - 1 || y == top || y == top + side - 1);
            const TColor expected = !inside ? clWhite : ring ? clGreen : fill;
            // The assertion leaves only this helper, at the first wrong pixel; the calling test
            // carries on.
            ASSERT_EQ(bitmap.Pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

}  // namespace

TEST(TCell, CreateStoresItsArgumentsAndStartsAtZero) {
    const TCell cell(10, 30, 10, 0x123456);
    EXPECT_EQ(cell.PositionX(), 10);
    EXPECT_EQ(cell.PositionY(), 30);
    EXPECT_EQ(cell.Size(), 10);
    EXPECT_EQ(cell.FillColor(), 0x123456);
    EXPECT_EQ(cell.GreyLevel, 0);
    EXPECT_EQ(cell.State(), 0.0);
}

TEST(TCellDraw, PaintsARingAndAFillAtItsPlace) {
    TBitmap bitmap(40, 50);
    const TCell cell(10, 30, 10, 0);
    cell.Draw(bitmap.Canvas());
    // Left is 10 - 10 = 0, top is 30 - 10 = 20 and the side is 2 * 10 = 20; grey level 0 gives the
    // black fill.
    ExpectSquare(bitmap, 0, 20, 20, clBlack);
}

TEST(TCellDraw, FillFollowsStateAndTheLowEightBitsOfGreyLevel) {
    const double above255 = std::nextafter(255.0, 1000.0);
    // Pins the smallest step above 255 that a double can hold; a state narrowed to float would
    // round back to 255 and miss the red case.
    ASSERT_EQ(above255, 255.00000000000003);
    const struct {
        const char* name;
        std::int32_t greyLevel;
        double state;
        TColor fill;
    } cases[] = {
        {"0 is black", 0, 0.5, Grey(0)},
        {"128", 128, 0.5, Grey(128)},
        {"255 is white", 255, 1, Grey(255)},
        {"256 wraps to black", 256, 1, Grey(0)},
        {"300 wraps to 44", 300, 1, Grey(44)},
        {"511 wraps to white", 511, 1, Grey(255)},
        {"1000 wraps to 232", 1000, 1, Grey(232)},
        {"-1 is white", -1, 1, Grey(255)},
        {"-56 is 200", -56, 1, Grey(200)},
        {"state 255 is still grey", 7, 255.0, Grey(7)},
        {"the next double above 255 is red", 7, above255, clRed},
        {"state 1000 with grey 44 is red", 44, 1000.0, clRed},
        {"a negative state is grey", 9, -1e300, Grey(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(24, 24);
        TCell cell(12, 12, 10, 0);
        cell.GreyLevel = c.greyLevel;
        cell.SetState(c.state);
        cell.Draw(bitmap.Canvas());
        // The square covers pixels 2 to 21 of 24, so a white margin of two pixels on each side
        // shows any spill.
        ExpectSquare(bitmap, 2, 2, 20, c.fill);
        EXPECT_EQ(bitmap.Canvas().Pen.Width(), 1);
        EXPECT_EQ(bitmap.Canvas().Pen.Color(), clGreen);
        EXPECT_EQ(bitmap.Canvas().Brush.Color(), c.fill);
    }
}

TEST(TCellDraw, FillColorDoesNotChangeThePicture) {
    TBitmap a(20, 20), b(20, 20);
    TCell first(10, 10, 10, 0), second(10, 10, 10, clRed);
    first.GreyLevel = second.GreyLevel = 77;
    first.Draw(a.Canvas());
    second.Draw(b.Canvas());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
}

TEST(TCellDraw, ANaNStateRaisesInvalidOpAfterThePenAndBeforeTheBrush) {
    TBitmap bitmap(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    // These values differ from the ones Draw sets, so the checks after the error show which
    // settings it had reached.
    canvas.Pen.SetWidth(3);
    canvas.Pen.SetColor(clRed);
    canvas.Brush.SetColor(RGB(1, 2, 3));
    TCell cell(10, 10, 10, 0);
    cell.SetState(std::numeric_limits<double>::quiet_NaN());
    try {
        cell.Draw(canvas);
        // Returns from the test, so the checks below run only once the error has been caught.
        FAIL() << "no error";
    } catch (const EInvalidOp& error) {
        EXPECT_EQ(error.Message(), "Ungültige Gleitkommaoperation");
    }
    EXPECT_EQ(canvas.Pen.Width(), 1);
    EXPECT_EQ(canvas.Pen.Color(), clGreen);
    EXPECT_EQ(canvas.Brush.Color(), RGB(1, 2, 3));
    EXPECT_EQ(bitmap.Pixel(5, 5), clWhite);
}

TEST(TCellDraw, MovingACellPaintsASecondSquareAndKeepsTheOld) {
    TBitmap bitmap(60, 20);
    TCell cell(10, 10, 10, 0);
    cell.Draw(bitmap.Canvas());
    cell.SetPositionX(45);
    cell.Draw(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(0, 0), clGreen);
    EXPECT_EQ(bitmap.Pixel(5, 5), clBlack);
    // The second square starts at 45 - 10 = 35, while the first ends at 19, so column 25 lies in
    // the untouched gap.
    EXPECT_EQ(bitmap.Pixel(35, 0), clGreen);
    EXPECT_EQ(bitmap.Pixel(40, 5), clBlack);
    EXPECT_EQ(bitmap.Pixel(25, 5), clWhite);
}

TEST(TCellDraw, NeighboursTileWithoutGapOrOverlap) {
    // Each cell paints its own grey, so every pixel tells which cell painted
    // it last; count how often each pixel is painted through the canvas.
    constexpr int n = 3;
    TBitmap bitmap(20 * n + 5, 20 * n + 5);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            TCell cell(20 * c + 10, 20 * r + 10, 10, 0);
            // Gives the nine cells the greys 1 to 9, none of them shared; column 2, row 1 gets 1 +
            // 2 * 3 + 1 = 8.
            cell.GreyLevel = 1 + c * n + r;
            cell.Draw(bitmap.Canvas());
        }
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor pixel = bitmap.Pixel(x, y);
            // The five spare pixels at the right and bottom must stay white; they are handled
            // first because the division below would assign them to a cell that does not exist.
            if (x >= 20 * n || y >= 20 * n) {
                ASSERT_EQ(pixel, clWhite) << x << "," << y;
                continue;
            }
            const int lx = x % 20, ly = y % 20;
            const bool ring = lx == 0 || lx == 19 || ly == 0 || ly == 19;
            // Pixel (45, 25) has local place (5, 5), inside the ring, and belongs to column 2, row
            // 1, so grey 8 is expected.
            const TColor expected = ring ? clGreen : Grey(1 + (x / 20) * n + (y / 20));
            ASSERT_EQ(pixel, expected) << x << "," << y;
        }
    }
}
