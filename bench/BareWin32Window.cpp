// The floor for the Windows measurements: a bare Win32 window of the
// program's title and outer size that blits a 400 x 400 32-bit image with
// SetDIBitsToDevice at the grid's place, from a 500 ms system timer, 20
// pixels of it changed a tick. It computes nothing and has no controls, no
// manifest and no resources: what is left is the cost of one repaint.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

namespace {

constexpr int kSide = 400;
// The grid's place in the program's client area: the panel at (8, 9) and
// its 2-pixel sunken edge.
constexpr int kLeft = 10, kTop = 11;

std::uint32_t pixels[kSide * kSide];
std::uint32_t shade = 0;

void Tick(HWND window) {
    ++shade;
    for (int i = 0; i < 20; ++i) pixels[200 * kSide + 190 + i] = shade & 0xFF;
    const RECT image{kLeft, kTop, kLeft + kSide, kTop + kSide};
    InvalidateRect(window, &image, FALSE);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = -kSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, kLeft, kTop, kSide, kSide, 0, 0, 0, kSide, pixels, &info, DIB_RGB_COLORS);
    EndPaint(window, &paint);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            Tick(window);
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    for (std::uint32_t& pixel : pixels) pixel = 0x008000;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWin32Window";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, L"BareWin32Window", L"growth with increasing returns", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 609, 457, nullptr, nullptr, instance, nullptr);
    SetTimer(window, 1, 500, nullptr);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
