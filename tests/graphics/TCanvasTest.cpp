/*
 * Draws rectangles on small bitmaps and compares the result, pixel by pixel, with pictures written
 * as text. Each test sets pen and brush on the bitmap's canvas, draws, and reads the pixels back
 * through Picture. Further tests cover the change notification and the byte order of colours.
 */
#include <gtest/gtest.h>

#include <string>

#include "TBitmap.h"

namespace {

// Renders a bitmap as rows of characters: '.' white, '#' pen, 'o' fill.
std::string Picture(const TBitmap& bitmap, TColor pen, TColor fill) {
    std::string picture;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            // White is tested first, then pen, then fill, so the three colours must differ for a
            // picture to be unambiguous. A '?' marks a colour that none of them explains and never
            // matches an expected picture.
            picture += c == clWhite ? '.' : c == pen ? '#' : c == fill ? 'o' : '?';
        }
        picture += '\n';
    }
    return picture;
}

constexpr TColor kPen = clGreen;
constexpr TColor kFill = RGB(10, 20, 30);

}  // namespace

TEST(TBitmap, StartsWhite) {
    TBitmap bitmap(3, 2);
    EXPECT_EQ(Picture(bitmap, kPen, kFill), "...\n...\n");
}

TEST(TCanvasRectangle, OutlinesWithThePenAndExcludesRightAndBottom) {
    const struct {
        const char* name;
        int left, top, right, bottom;
        const char* picture;
    } cases[] = {
        {"4 x 3 inside", 1, 1, 5, 4,
         "......\n"
         ".####.\n"
         ".#oo#.\n"
         ".####.\n"
         "......\n"},
        {"2 x 2 is all outline", 0, 0, 2, 2,
         "##....\n"
         "##....\n"
         "......\n"
         "......\n"
         "......\n"},
        {"1 wide is one column", 2, 1, 3, 4,
         "......\n"
         "..#...\n"
         "..#...\n"
         "..#...\n"
         "......\n"},
        {"empty draws nothing", 2, 2, 2, 4,
         "......\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"},
        {"swapped corners are put in order", 5, 4, 1, 1,
         "......\n"
         ".####.\n"
         ".#oo#.\n"
         ".####.\n"
         "......\n"},
        {"clipped at every edge", -1, -1, 7, 6,
         "oooooo\n"
         "oooooo\n"
         "oooooo\n"
         "oooooo\n"
         "oooooo\n"},
        {"partly outside, right and bottom", 3, 2, 9, 9,
         "......\n"
         "......\n"
         "...###\n"
         "...#oo\n"
         "...#oo\n"},
        {"wholly outside", 10, 10, 20, 20,
         "......\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh white bitmap for each case, so nothing drawn earlier can show through.
        TBitmap bitmap(6, 5);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen.SetColor(kPen);
        canvas.Brush.SetColor(kFill);
        // The right and bottom edges are exclusive: 1, 1, 5, 4 covers columns 1 to 4 and rows 1 to
        // 3. With -1, -1, 7, 6 the outline falls on columns -1 and 6 and rows -1 and 5, all
        // outside the 6 x 5 bitmap, so only fill is seen.
        canvas.Rectangle(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Picture(bitmap, kPen, kFill), c.picture);
    }
}

TEST(TCanvasRectangle, AClearBrushLeavesTheInsideAndAColourMakesItSolid) {
    TBitmap bitmap(4, 4);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.SetColor(kPen);
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    canvas.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(bitmap, kPen, kFill), "####\n#..#\n#..#\n####\n");
    // Setting a colour is enough to end the clear style; no SetStyle call is needed.
    canvas.Brush.SetColor(kFill);
    EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::bsSolid);
    canvas.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(bitmap, kPen, kFill), "####\n#oo#\n#oo#\n####\n");
}

TEST(TCanvasRectangle, AWiderPenIsCentredOnTheOutline) {
    TBitmap bitmap(8, 8);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.SetColor(kPen);
    canvas.Pen.SetWidth(3);
    canvas.Brush.SetColor(kFill);
    // The outline runs along columns and rows 2 and 6. A pen of 3 adds one pixel on both sides,
    // giving 1 to 3 and 5 to 7, so only the pixel at 4, 4 is left for the fill.
    canvas.Rectangle(2, 2, 7, 7);
    EXPECT_EQ(Picture(bitmap, kPen, kFill),
              "........\n"
              ".#######\n"
              ".#######\n"
              ".#######\n"
              ".###o###\n"
              ".#######\n"
              ".#######\n"
              ".#######\n");
}

TEST(TCanvasRectangle, EveryDrawingTellsTheOwner) {
    TBitmap bitmap(4, 4);
    int changes = 0;
    bitmap.Canvas().OnChange = [&] { ++changes; };
    bitmap.Canvas().Rectangle(0, 0, 2, 2);
    // Lies wholly outside the 4 x 4 bitmap, yet still counts as a change.
    bitmap.Canvas().Rectangle(10, 10, 12, 12);
    EXPECT_EQ(changes, 2);
}

TEST(TColor, LaidOutBlueGreenRed) {
    // Red is the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) is 0x563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(clGreen, RGB(0, 128, 0));
    EXPECT_EQ(clRed, RGB(255, 0, 0));
    EXPECT_EQ(PixelToColor(ColorToPixel(0x563412)), 0x563412);
}
