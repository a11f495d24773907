#pragma once
#include <cstdint>

// A colour value laid out 0x00BBGGRR: red in the low byte, then green, then blue.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
inline constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
inline constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
inline constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// A bitmap's pixel word, 0xFFRRGGBB: the layout a screen image takes without
// conversion.
using TPixel = std::uint32_t;

inline constexpr TPixel ColorToPixel(TColor c) {
    return 0xFF000000u | (static_cast<TPixel>(GetRValue(c)) << 16) | (static_cast<TPixel>(GetGValue(c)) << 8) |
           GetBValue(c);
}
inline constexpr TColor PixelToColor(TPixel p) {
    return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}
