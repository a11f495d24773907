#pragma once
// The Win32 port's handle of a control's view: its window.
struct HWND__;
using TNativeView = HWND__*;
