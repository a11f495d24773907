#pragma once
// What the drawing surface must look like on any screen, checked the same
// way by every end-to-end test of every port: 20 × 20 cells edge to edge,
// each a green ring (every one of its pixels) around one grey or red fill
// (every pixel the same). The picture is read through pixel(x, y), which
// gives 0xRRGGBB, so that any toolkit's picture can be checked.
#include <gtest/gtest.h>

#include <cstdint>

namespace grid_picture {

inline constexpr std::uint32_t kCellGreen = 0x008000;
inline constexpr std::uint32_t kRed = 0xFF0000;

inline bool GreyOrRed(std::uint32_t colour) {
    const std::uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return (r == g && g == b) || colour == kRed;
}

// Checks the 400 × 400 pixels from (left, top) on; counts the red cells
// into redCells when asked.
template <class PixelAt>
void ExpectCellsEdgeToEdge(PixelAt pixel, int left = 0, int top = 0, int* redCells = nullptr) {
    int red = 0;
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            const int x0 = left + 20 * c, y0 = top + 20 * r;
            for (int k = 0; k < 20; ++k) {
                ASSERT_EQ(pixel(x0 + k, y0), kCellGreen) << "top ring, " << k;
                ASSERT_EQ(pixel(x0 + k, y0 + 19), kCellGreen) << "bottom ring, " << k;
                ASSERT_EQ(pixel(x0, y0 + k), kCellGreen) << "left ring, " << k;
                ASSERT_EQ(pixel(x0 + 19, y0 + k), kCellGreen) << "right ring, " << k;
            }
            const std::uint32_t inside = pixel(x0 + 1, y0 + 1);
            ASSERT_TRUE(GreyOrRed(inside)) << std::hex << inside;
            for (int y = 1; y < 19; ++y)
                for (int x = 1; x < 19; ++x) ASSERT_EQ(pixel(x0 + x, y0 + y), inside) << x << "," << y;
            red += inside == kRed ? 1 : 0;
        }
    }
    if (redCells != nullptr) *redCells = red;
}

// Checks a 404 × 404 picture of the panel from (left, top) on: the cells
// inside, and around them the two pixels of the sunken edge, neither cells
// nor the bitmap's white.
template <class PixelAt>
void ExpectPanelWithCellsInside(PixelAt pixel, int left = 0, int top = 0) {
    ExpectCellsEdgeToEdge(pixel, left + 2, top + 2);
    for (int i = 2; i < 402; ++i) {
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 1}, std::pair{0, i}, std::pair{1, i}, std::pair{i, 402},
                                  std::pair{i, 403}, std::pair{402, i}, std::pair{403, i}})
            ASSERT_NE(pixel(left + x, top + y), kCellGreen) << x << "," << y;
        ASSERT_NE(pixel(left + 1, top + i), 0xFFFFFFu) << "the inner dark line of the sunken edge";
    }
}

}  // namespace grid_picture
