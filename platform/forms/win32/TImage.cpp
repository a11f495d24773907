#include "TImage.h"

#include <set>

#include "Win32Views.h"

namespace {

// The image views whose whole client is invalid and not yet painted. A step
// draws hundreds of cells, and each drawing marks the image for repainting;
// telling the window system once until the next paint is enough, where each
// further InvalidateRect would be a call into the system (a round trip to
// the wineserver under Wine) that changes nothing.
std::set<HWND>& AwaitingPaint() {
    static std::set<HWND> views;
    return views;
}

}  // namespace

namespace win32 {

// Paints the bitmap as it is: its pixel words are handed to GDI as a
// top-down 32-bit device-independent bitmap, unconverted, at the top-left
// corner. At a screen density above 96 dots per inch each pixel becomes a
// block of whole device pixels (no smoothing), so cells stay crisp squares.
LRESULT CALLBACK ImageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        switch (message) {
            case WM_ERASEBKGND:
                return 1;  // the paint covers everything
            case WM_NCDESTROY:
                AwaitingPaint().erase(window);
                return DefWindowProcW(window, message, wParam, lParam);
            case WM_PAINT: {
                // Drawings from now on are not part of this paint.
                AwaitingPaint().erase(window);
                PAINTSTRUCT paint;
                const HDC dc = BeginPaint(window, &paint);
                auto* image = dynamic_cast<TImage*>(ControlOf(window));
                const TBitmap* bitmap = image != nullptr ? image->Bitmap() : nullptr;
                RECT client;
                GetClientRect(window, &client);
                if (bitmap == nullptr || bitmap->Width() == 0 || bitmap->Height() == 0) {
                    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
                } else {
                    BITMAPINFO info{};
                    info.bmiHeader.biSize = sizeof info.bmiHeader;
                    info.bmiHeader.biWidth = bitmap->Width();
                    info.bmiHeader.biHeight = -bitmap->Height();  // top-down
                    info.bmiHeader.biPlanes = 1;
                    info.bmiHeader.biBitCount = 32;
                    info.bmiHeader.biCompression = BI_RGB;
                    if (ScreenDpi() == 96) {
                        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(bitmap->Width()),
                                          static_cast<DWORD>(bitmap->Height()), 0, 0, 0,
                                          static_cast<UINT>(bitmap->Height()), bitmap->Bits(), &info, DIB_RGB_COLORS);
                    } else {
                        SetStretchBltMode(dc, COLORONCOLOR);
                        StretchDIBits(dc, 0, 0, Scaled(bitmap->Width()), Scaled(bitmap->Height()), 0, 0,
                                      bitmap->Width(), bitmap->Height(), bitmap->Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
                    }
                }
                EndPaint(window, &paint);
                return 0;
            }
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    });
}

}  // namespace win32

void TImage::CreateView() { SetWidget(win32::CreateChildView(*this, win32::kImageClass, 0)); }

// The paint covers the whole view and the ground is never erased, so GDI
// needs to know nothing of the bitmap until it paints.
void TImage::BitmapMade() {}

// The system keeps the invalid region until the view is painted, or drops
// it while the view cannot be seen (hidden, minimised), in which case the
// showing paints the whole view anyway: either way a paint comes, and with
// it the next drawing tells the system again.
void TImage::InvalidateView() {
    if (AwaitingPaint().insert(Widget()).second) InvalidateRect(Widget(), nullptr, FALSE);
}
