#pragma once
#include "TColor.h"

// Colours that stand for a part of the desktop's theme rather than for a
// value: the high byte marks them, the low byte says which. The window
// classes resolve them against the running style's palette wherever they
// are used, so that a window follows the theme, dark or light. Only the
// window classes take them; a bitmap's canvas takes fixed colours.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindowText = clSystemColor | 8;  // the text on a window's ground
inline constexpr TColor clBtnFace = clSystemColor | 15;    // the ground of dialogs and their buttons

inline constexpr bool IsSystemColor(TColor color) { return (color & clSystemColor) == clSystemColor; }
