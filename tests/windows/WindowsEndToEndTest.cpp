// The real Windows program, driven from another process as a user and the
// system would: its window and controls, the grid on the screen, the count,
// pause and re-start, new setup, the error box under each kind of regional
// settings, the title and taskbar button, the start's show
// command, the end of a session, the fatal path, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../GridPicture.h"
#include "WindowsProgram.h"

using namespace windows_test;

namespace {

namespace fs = std::filesystem;

// A path the build gave in the build machine's notation, as Windows sees it
// under Wine (whose drive Z: is the build machine's root).
std::wstring WindowsPath(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

const std::wstring kProgram = WindowsPath(GROWTH_EXE);
const std::wstring kProbedProgram = WindowsPath(GROWTH_PROBED_EXE);

// The user's decimal separator, as the program reads it.
std::wstring UserDecimalSeparator() {
    wchar_t symbol[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    return symbol;
}

bool CommaLocale() { return UserDecimalSeparator() == L","; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A control's place in its parent's client area.
RECT PlaceInParent(HWND control) {
    RECT rect = WindowRect(control);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int StepCount(HWND label) {
    try {
        return std::stoi(TextOf(label));
    } catch (...) {
        return -1;
    }
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's main window with its controls.
struct MainWindow {
    HWND form = nullptr, panel = nullptr, image = nullptr, setup = nullptr, start = nullptr, alpha = nullptr,
         steps = nullptr;

    MainWindow() = default;
    explicit MainWindow(HWND window) : form(window) {
        panel = Child(form, L"GrowthPanel");
        image = panel != nullptr ? Child(panel, L"GrowthImage") : nullptr;
        setup = Child(form, L"Button", L"new setup");
        start = Child(form, L"Button", L"re-start");
        alpha = Child(form, L"Edit");
        // The step count is the static text right-aligned before ": timesteps".
        for (HWND child : Children(form))
            if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_RIGHT) != 0)
                steps = child;
    }
    bool Complete() const { return panel && image && setup && start && alpha && steps; }

    // Types into the alpha box as the keyboard does.
    void Type(const std::wstring& text) const {
        SendMessageW(alpha, EM_SETSEL, 0, -1);
        for (wchar_t c : text) SendMessageW(alpha, WM_CHAR, c, 1);
    }
};

class WindowsEndToEnd : public testing::Test {
protected:
    // Starts the program and waits for its main window; closes any error
    // box that a point locale brings.
    std::unique_ptr<Program> Start(const std::wstring& path = kProgram, WORD show = SW_SHOWNORMAL) {
        auto program = std::make_unique<Program>(path, show);
        EXPECT_TRUE(program->Started());
        return program;
    }

    // Starts the real program and finds its main window with every control.
    void StartProgram() {
        program = Start();
        form = program->MainWindow();
        ASSERT_NE(form, nullptr);
        window = MainWindow(form);
        ASSERT_TRUE(window.Complete());
    }

    std::unique_ptr<Program> program;
    HWND form = nullptr;
    MainWindow window;

    // Closes the program's error boxes and waits until none is shown: while
    // one is open the main window takes no input.
    static void CloseBoxes(const Program& program) {
        WaitFor(
            [&] {
                const auto boxes = program.TopLevelWindows(L"#32770");
                for (HWND box : boxes) PressOk(box);
                return boxes.empty();
            },
            3s);
    }

    // Waits until the count reaches at least this value, closing error boxes on the way.
    static bool WaitForCount(const Program& program, const MainWindow& window, int count, std::chrono::milliseconds deadline) {
        return WaitFor(
            [&] {
                for (HWND box : program.TopLevelWindows(L"#32770")) PressOk(box);
                return StepCount(window.steps) >= count;
            },
            deadline);
    }
};

}  // namespace

TEST_F(WindowsEndToEnd, TheWindowHasTheDesignedSizesAndItsControlsTheirPlaces) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // Width and Height are the window's rectangle, frame and caption included.
    const RECT outer = WindowRect(form);
    EXPECT_EQ(Width(outer), 609);
    EXPECT_EQ(Height(outer), 457);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(form, GWL_EXSTYLE)));
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, 609 - Width(frame));
    EXPECT_EQ(client.bottom, 457 - Height(frame));

    const struct {
        const char* name;
        HWND control;
        RECT designed;
    } controls[] = {
        {"ZeichenPanel", window.panel, {8, 9, 8 + 404, 9 + 404}},
        {"GridImage", window.image, {0, 0, 404, 404}},
        {"B_setup", window.setup, {428, 8, 428 + 75, 8 + 25}},
        {"B_start", window.start, {514, 8, 514 + 75, 8 + 25}},
        {"Edit_alpha", window.alpha, {460, 72, 460 + 41, 72 + 20}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const RECT place = PlaceInParent(c.control);
        EXPECT_EQ(place.left, c.designed.left);
        EXPECT_EQ(place.top, c.designed.top);
        EXPECT_EQ(place.right, c.designed.right);
        EXPECT_EQ(place.bottom, c.designed.bottom);
    }
    // The panel's sunken edge is 2 pixels: its client is 400 × 400.
    RECT panelClient{};
    GetClientRect(window.panel, &panelClient);
    EXPECT_EQ(panelClient.right, 400);
    EXPECT_EQ(panelClient.bottom, 400);
    EXPECT_TRUE(GetWindowLongW(window.panel, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // The step count keeps its right edge at 462 + 39.
    EXPECT_EQ(PlaceInParent(window.steps).right, 501);
    EXPECT_EQ(TextOf(window.alpha), L"1,9");
    // The grid paints itself; its window text is its name for the system's
    // accessibility proxy, which screen readers read.
    EXPECT_EQ(TextOf(window.image), L"grid of cells");
    // The system names an edit box by the static text just before it.
    EXPECT_EQ(TextOf(GetWindow(window.alpha, GW_HWNDPREV)), L": alpha scale");
}

TEST_F(WindowsEndToEnd, TheGridShowsItsFourHundredCellsEdgeToEdge) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Paused at once, so that the picture holds still.
    CloseBoxes(*program);
    window.Type(L"2");
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(program->TopLevelWindows(L"#32770").empty()) << "paused: no further step";

    const ScreenPicture picture = TakePicture(ClientOnScreen(window.panel));
    ASSERT_EQ(picture.width, 400);
    int redCells = 0;
    grid_picture::ExpectCellsEdgeToEdge([&](int x, int y) { return picture.At(x, y); }, 0, 0, &redCells);
    const int greyCells = 400 - redCells;
    EXPECT_GT(greyCells, 300) << "the seeded states are greys";
}

TEST_F(WindowsEndToEnd, TheFocusStartsOnNewSetupAndTabGoesThroughTheDesignedOrder) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CloseBoxes(*program);
    EXPECT_TRUE(WaitFor([&] { return program->Focus() == window.setup; }, 3s));
    // The order the dialog keys take: new setup, alpha, re-start, and round.
    HWND at = window.setup;
    for (HWND expected : {window.alpha, window.start, window.setup}) {
        at = GetNextDlgTabItem(form, at, FALSE);
        EXPECT_EQ(at, expected) << "after Tab: " << std::string(TextOf(at).begin(), TextOf(at).end());
    }
    EXPECT_FALSE(GetWindowLongW(window.panel, GWL_STYLE) & WS_TABSTOP);

    // The keys themselves, as the keyboard posts them to the focused control.
    const auto press = [&](WPARAM key) {
        const HWND focus = program->Focus();
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    };
    press(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return program->Focus() == window.alpha; }, 2s)) << "Tab from new setup";
    window.Type(CommaLocale() ? L"1,5" : L"1.5");  // paused
    const int paused = StepCount(window.steps);
    press(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return program->Focus() == window.start; }, 2s)) << "Tab from the alpha box";
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(StepCount(window.steps), paused);
    press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return StepCount(window.steps) > paused; }, 3s)) << "Return clicks re-start";
}

TEST_F(WindowsEndToEnd, TheCountGrowsTypingPausesReStartResumesAndNewSetupReseeds) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A value the regional settings read: the timer is paused by the typing.
    CloseBoxes(*program);
    window.Type(CommaLocale() ? L"1,5" : L"1.5");
    const int paused = StepCount(window.steps);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(StepCount(window.steps), paused) << "typing pauses the steps";
    EXPECT_TRUE(program->TopLevelWindows(L"#32770").empty());

    SendMessageW(window.start, BM_CLICK, 0, 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForCount(*program, window, paused + 4, 4s)) << "re-start resumes, every 500 ms";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1400ms) << "no faster than one step per 500 ms";
    EXPECT_TRUE(program->TopLevelWindows(L"#32770").empty()) << "1.5 in the user's notation is valid";

    // New setup: fresh seeds on the screen, and the count starts again.
    window.Type(CommaLocale() ? L"1,5" : L"1.5");
    std::this_thread::sleep_for(600ms);
    const ScreenPicture before = TakePicture(ClientOnScreen(window.panel));
    SendMessageW(window.setup, BM_CLICK, 0, 0);
    std::this_thread::sleep_for(400ms);
    const ScreenPicture after = TakePicture(ClientOnScreen(window.panel));
    EXPECT_NE(before.pixels, after.pixels) << "the cells are reseeded and drawn";
    SendMessageW(window.start, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return StepCount(window.steps) == 1; }, 3s)) << "the count starts again at 1";
}

TEST_F(WindowsEndToEnd, TheDesignedAlphaIsAnErrorUnderAPointLocaleAndValidUnderAComma) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (CommaLocale()) {
        EXPECT_TRUE(WaitFor([&] { return StepCount(window.steps) >= 3; }, 4s));
        EXPECT_TRUE(program->TopLevelWindows(L"#32770").empty()) << "no box: 1,9 is valid here";
        return;
    }
    const HWND box = program->WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), L"growth");
    EXPECT_EQ(BoxText(box), L"'1,9' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), form) << "owned by the active window";
    bool stopIcon = false;
    for (HWND child : Children(box))
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            stopIcon = true;
    EXPECT_TRUE(stopIcon);
    EXPECT_NE(Child(box, L"Button", L"OK"), nullptr);
    // One box at a time: the ticks while it is open report nothing more.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(program->TopLevelWindows(L"#32770").size(), 1u);
    PressOk(box);
    ASSERT_TRUE(WaitFor([&] { return program->TopLevelWindows(L"#32770").empty(); }, 3s));
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_NE(program->WaitForBox(3s), nullptr) << "the cause persists";
    EXPECT_GE(std::chrono::steady_clock::now() - closed, 450ms) << "a full interval after the box closed";
    EXPECT_EQ(StepCount(window.steps), -1) << "no step was made: the label keeps its designed caption";
}

TEST_F(WindowsEndToEnd, TheTaskbarButtonCarriesTheTitleFromTheProgramsFileName) {
    const struct {
        const char* file;
        const wchar_t* title;
    } cases[] = {{"growth.exe", L"growth"}, {"DEMO.TEST.EXE", L"Demo"}};
    const fs::path folder = fs::temp_directory_path() / ("growth-title-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path copy = folder / c.file;
        fs::copy_file(fs::path(kProgram), copy, fs::copy_options::overwrite_existing);
        auto program = Start(copy.wstring());
        const HWND form = program->MainWindow();
        ASSERT_NE(form, nullptr);
        // The taskbar shows a button for each visible window that no other
        // owns: the application's, captioned with the title; the form it
        // owns has none of its own.
        const HWND owner = GetWindow(form, GW_OWNER);
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(TextOf(owner), c.title);
        EXPECT_TRUE(IsWindowVisible(owner));
        EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
        EXPECT_FALSE(GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        if (!CommaLocale()) {
            const HWND box = program->WaitForBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(TextOf(box), c.title) << "the title is every error box's caption";
        }
        PostMessageW(form, WM_CLOSE, 0, 0);
        for (HWND box : program->TopLevelWindows(L"#32770")) PressOk(box);
        EXPECT_EQ(program->WaitForExit(), 0u);
    }
    fs::remove_all(folder);
}

TEST_F(WindowsEndToEnd, TheStartsShowCommandIsFollowed) {
    {
        auto program = Start(kProgram, SW_SHOWMAXIMIZED);
        const HWND form = program->MainWindow();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(WaitFor([&] { return IsZoomed(form) != FALSE; }, 3s)) << "maximised";
    }
    {
        auto program = Start(kProgram, SW_SHOWMINNOACTIVE);
        HWND application = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto found = program->TopLevelWindows(L"GrowthApplication", L"", false);
                application = found.empty() ? nullptr : found.front();
                return application != nullptr && IsIconic(application);
            },
            10s))
            << "minimised into the taskbar button";
        EXPECT_TRUE(WaitFor([&] { return program->TopLevelWindows(L"GrowthForm").empty(); }, 3s))
            << "the form goes with the application";
        // Restored from the taskbar button, the form comes back.
        ShowWindow(application, SW_RESTORE);
        EXPECT_NE(program->MainWindow(5s), nullptr);
    }
}

TEST_F(WindowsEndToEnd, ClosingTheWindowEndsWithExitCodeZero) {
    auto program = Start();
    const HWND form = program->MainWindow();
    ASSERT_NE(form, nullptr);
    PostMessageW(form, WM_CLOSE, 0, 0);
    for (int i = 0; i < 3; ++i)
        for (HWND box : program->TopLevelWindows(L"#32770")) PressOk(box);
    EXPECT_EQ(program->WaitForExit(), 0u);
}

TEST_F(WindowsEndToEnd, TheEndOfTheSessionEndsTheProgramInOrderWithExitCodeZero) {
    const fs::path log = fs::temp_directory_path() / ("growth-session-" + std::to_string(GetCurrentProcessId()) + ".log");
    fs::remove(log);
    Program program(kProbedProgram, SW_SHOWNORMAL, {{L"GROWTH_PROBE_LOG", log.wstring()}});
    ASSERT_TRUE(program.Started());
    const HWND form = program.MainWindow();
    ASSERT_NE(form, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "nothing to save: the session may end";
    SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_EQ(ReadAll(log), "Run\nOnDestroy Form1\n");
    fs::remove(log);
}

// A report whose box cannot be shown (no memory left for it) still closes:
// the count of open reports goes back and the timers start anew, so the
// next tick reports again instead of the program falling silent.
TEST_F(WindowsEndToEnd, ABoxThatCannotBeShownLeavesNoReportOpenAndTheNextTickReportsAgain) {
    const fs::path log = fs::temp_directory_path() / ("growth-refused-box-" + std::to_string(GetCurrentProcessId()) + ".log");
    fs::remove(log);
    program = std::make_unique<Program>(kProbedProgram, SW_SHOWNORMAL,
                                        std::vector<std::pair<std::wstring, std::wstring>>{
                                            {L"GROWTH_PROBE_REFUSE_MEMORY", L"MessageBox"},
                                            {L"GROWTH_PROBE_REFUSE_MEMORY_TIMES", L"2"},
                                            {L"GROWTH_PROBE_LOG", log.wstring()}});
    ASSERT_TRUE(program->Started());
    form = program->MainWindow();
    ASSERT_NE(form, nullptr);
    window = MainWindow(form);
    ASSERT_TRUE(window.Complete());
    // Every tick reports a text that is no number: under a point locale the
    // designed one, under a comma locale one typed here.
    if (CommaLocale()) {
        window.Type(L"x");
        SendMessageW(window.start, BM_CLICK, 0, 0);
    }
    const HWND box = program->WaitForBox(5s);
    ASSERT_NE(box, nullptr) << "no report after the refused ones";
    EXPECT_EQ(program->TopLevelWindows(L"#32770").size(), 1u);
    const std::string events = ReadAll(log);
    std::size_t shown = 0;
    for (std::size_t at = events.find("Report shown"); at != std::string::npos; at = events.find("Report shown", at + 1)) ++shown;
    EXPECT_EQ(shown, 3u) << "two reports whose box was refused, then this one:\n" << events;
    PressOk(box);
    ASSERT_TRUE(WaitFor([&] { return program->TopLevelWindows(L"#32770").empty(); }, 3s));
    EXPECT_NE(program->WaitForBox(3s), nullptr) << "the cause persists";
    program.reset();
    fs::remove(log);
}

TEST_F(WindowsEndToEnd, AnErrorBeforeTheLoopTakesTheFatalPath) {
    const struct {
        const char* name;
        const wchar_t* variable;
        const wchar_t* kind;
        const wchar_t* message;
        const char* logged;
    } cases[] = {
        {"timers refused", L"GROWTH_PROBE_REFUSE_TIMERS", L"EOutOfResources", L"Nicht genügend Timer verfügbar", ""},
        {"out of memory at the first showing", L"GROWTH_PROBE_REFUSE_MEMORY", L"EOutOfMemory", L"Zu wenig Arbeitsspeicher",
         "OnDestroy Form1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = fs::temp_directory_path() / ("growth-fatal-" + std::to_string(GetCurrentProcessId()) + ".log");
        fs::remove(log);
        const std::wstring value = std::wstring(c.variable) == L"GROWTH_PROBE_REFUSE_MEMORY" ? L"Show" : L"1";
        Program program(kProbedProgram, SW_SHOWNORMAL, {{c.variable, value}, {L"GROWTH_PROBE_LOG", log.wstring()}});
        ASSERT_TRUE(program.Started());
        const HWND box = program.WaitForWindow(L"#32770", L"Anwendungsfehler", 15s);
        ASSERT_NE(box, nullptr);
        const std::wstring text = BoxText(box);
        const std::wstring prefix = std::wstring(L"Exception ") + c.kind + L" in Modul growth_probed.exe bei ";
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << std::string(text.begin(), text.end());
        const std::wstring address = text.substr(prefix.size(), 8);
        EXPECT_EQ(address.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
        EXPECT_NE(address, L"00000000");
        EXPECT_EQ(text, prefix + address + L".\r\n" + c.message + L".\r\n");
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "task-modal, owned by no window";
        EXPECT_TRUE(program.TopLevelWindows(L"GrowthForm").empty()) << "the main window never shows";
        PressOk(box);
        EXPECT_EQ(program.WaitForExit(), 1u);
        EXPECT_EQ(ReadAll(log), c.logged);
        fs::remove(log);
    }
}

TEST(WindowsProgramFile, CarriesItsIconManifestAndVersion) {
    const HMODULE file = LoadLibraryExW(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    // The icon: one group of the four sizes Windows asks for.
    const HRSRC group = FindResourceW(file, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const std::uint16_t*>(LockResource(LoadResource(file, group)));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory[2], 4) << "16, 32, 48 and 256 pixels";
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_NE(LookupIconIdFromDirectoryEx(static_cast<PBYTE>(LockResource(LoadResource(file, group))), TRUE, size,
                                              size, LR_DEFAULTCOLOR),
                  0);
    }
    // The 256-pixel image is a PNG, which the system reads as an icon of that size.
    const int large = LookupIconIdFromDirectoryEx(static_cast<PBYTE>(LockResource(LoadResource(file, group))), TRUE, 256,
                                                  256, LR_DEFAULTCOLOR);
    const HRSRC image = FindResourceW(file, MAKEINTRESOURCEW(large), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_NE(image, nullptr);
    auto* png = static_cast<PBYTE>(LockResource(LoadResource(file, image)));
    ASSERT_GE(SizeofResource(file, image), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png), 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const HICON icon = CreateIconFromResourceEx(png, SizeofResource(file, image), TRUE, 0x00030000, 256, 256, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor != nullptr ? parts.hbmColor : parts.hbmMask, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 256);
    if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
    // The manifest: the common controls of the visual style, per-monitor DPI awareness.
    const HRSRC manifest = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                           SizeofResource(file, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
    FreeLibrary(file);

    // The version: the project's, with the product's name and licence.
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(kProgram.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(kProgram.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) && text != nullptr
                   ? std::wstring(text)
                   : std::wstring();
    };
    const std::string version = GROWTH_VERSION;
    EXPECT_EQ(value(L"ProductVersion"), std::wstring(version.begin(), version.end()));
    EXPECT_EQ(value(L"ProductName"), L"growth");
    EXPECT_EQ(value(L"FileDescription"), L"growth with increasing returns");
    EXPECT_NE(value(L"LegalCopyright").find(L"MIT License"), std::wstring::npos);
}
