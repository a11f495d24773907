#pragma once
// Drives the real Windows program from another process with the system's
// own means: it is started with CreateProcess, its windows are found by
// class and caption, read with GetWindowText and GetWindowRect, clicked
// with BM_CLICK, typed into with WM_CHAR, and seen through the screen's
// device context, as accessibility and automation tools do on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace windows_test {

using namespace std::chrono_literals;

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    // WM_GETTEXT with a timeout: a hung window must not hang the test.
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &length);
    return text;
}

inline RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The client area in screen coordinates.
inline RECT ClientOnScreen(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

// What the screen shows in a rectangle, as 0x00RRGGBB words, top row first.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF; }
};

inline ScreenPicture TakePicture(const RECT& area) {
    ScreenPicture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * 4);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// The real program as a process of its own.
class Program {
public:
    // Starts the program with the given show command and environment
    // variables added to this process's; an empty value removes one.
    explicit Program(const std::wstring& path, WORD showCommand = SW_SHOWNORMAL,
                     const std::vector<std::pair<std::wstring, std::wstring>>& environment = {}) {
        std::vector<std::pair<std::wstring, std::wstring>> saved;
        for (const auto& [name, value] : environment) {
            wchar_t old[1024];
            const DWORD length = GetEnvironmentVariableW(name.c_str(), old, 1024);
            saved.emplace_back(name, length > 0 ? std::wstring(old, length) : std::wstring());
            SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = showCommand;
        std::wstring commandLine = L"\"" + path + L"\"";
        FStarted = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &FProcess) != FALSE;
        for (const auto& [name, value] : saved) SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    ~Program() {
        if (!FStarted) return;
        if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(FProcess.hProcess, 99);
            WaitForSingleObject(FProcess.hProcess, 5000);
        }
        CloseHandle(FProcess.hThread);
        CloseHandle(FProcess.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return FStarted; }
    DWORD Id() const { return FProcess.dwProcessId; }
    DWORD ThreadId() const { return FProcess.dwThreadId; }

    // The program's top-level windows of this class (and caption, unless empty).
    std::vector<HWND> TopLevelWindows(const std::wstring& windowClass, const std::wstring& caption = L"",
                                      bool visibleOnly = true) const {
        struct Search {
            const Program* program;
            const std::wstring* windowClass;
            const std::wstring* caption;
            bool visibleOnly;
            std::vector<HWND> found;
        } search{this, &windowClass, &caption, visibleOnly, {}};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(data);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                if (process == s.program->Id() && ClassOf(window) == *s.windowClass &&
                    (s.caption->empty() || TextOf(window) == *s.caption) && (!s.visibleOnly || IsWindowVisible(window)))
                    s.found.push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND WaitForWindow(const std::wstring& windowClass, const std::wstring& caption = L"",
                       std::chrono::milliseconds deadline = 15s) const {
        HWND window = nullptr;
        WaitFor(
            [&] {
                const auto found = TopLevelWindows(windowClass, caption);
                window = found.empty() ? nullptr : found.front();
                return window != nullptr;
            },
            deadline);
        return window;
    }

    HWND MainWindow(std::chrono::milliseconds deadline = 15s) const {
        return WaitForWindow(L"GrowthForm", L"growth with increasing returns", deadline);
    }
    // A message box of the program's (the system's dialog class).
    HWND WaitForBox(std::chrono::milliseconds deadline = 5s) const { return WaitForWindow(L"#32770", L"", deadline); }

    // The exit code once the program has ended within the deadline, else STILL_ACTIVE.
    DWORD WaitForExit(std::chrono::milliseconds deadline = 10s) const {
        if (WaitForSingleObject(FProcess.hProcess, static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0)
            return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(FProcess.hProcess, &code);
        return code;
    }

    // The control of the program's window that has the keyboard focus.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(FProcess.dwThreadId, &info) ? info.hwndFocus : nullptr;
    }

private:
    PROCESS_INFORMATION FProcess{};
    bool FStarted = false;
};

// The child windows of a window, all levels, in z-order.
inline std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The first child of this class (and text, unless empty).
inline HWND Child(HWND parent, const std::wstring& windowClass, const std::wstring& text = L"") {
    for (HWND child : Children(parent))
        if (_wcsicmp(ClassOf(child).c_str(), windowClass.c_str()) == 0 && (text.empty() || TextOf(child) == text))
            return child;
    return nullptr;
}

// The text a message box shows: its static text that is not the icon.
inline std::wstring BoxText(HWND box) {
    for (HWND child : Children(box))
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty()) return TextOf(child);
    return L"";
}

inline void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

}  // namespace windows_test
