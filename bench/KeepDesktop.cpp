// Holds a Wine prefix's desktop open while the Windows measurements start
// and end programs in it: Wine starts the desktop process (explorer.exe
// /desktop) for the first program that touches the window system, and ends
// it with the last one. With this windowless program in the prefix, every
// measured start finds the desktop running, as a start on Windows does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
