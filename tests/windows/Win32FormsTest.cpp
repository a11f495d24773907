// The Win32 views in this process: what the system tells a running program
// (a change of the regional settings, of the screen's density), the system
// timer's rhythm, the font, and what a label shows when its caption changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FormatSettings.h"
#include "TApplication.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TTimer.h"

// After the layer's headers: the system's names of the same meaning are macros.
#include "WindowsProgram.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the message loop's work for a while.
void PumpFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        MSG message;
        // The null window takes the messages of every window of this thread, and the queue is
        // emptied before the clock is looked at again.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(5ms);
    }
}

// The buffer starts zeroed, so a failed query gives an empty string.
std::wstring UserDecimalSymbol() {
    wchar_t symbol[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    return symbol;
}

// Each test gets its own application and form. CreateForm fills the form pointer, and the fixture
// itself deletes only the application.
class Win32Forms : public testing::Test {
protected:
    void SetUp() override {
        application = std::make_unique<TApplication>("forms_win32_tests");
        application->CreateForm(form);
    }
    void TearDown() override { application.reset(); }

    std::unique_ptr<TApplication> application;
    TForm* form = nullptr;
};

}  // namespace

TEST_F(Win32Forms, TheDecimalSeparatorIsReadAgainWhenTheRegionalSettingsChange) {
    // The test changes the user's own regional setting, which outlives the process, so the symbol
    // is kept here and written back at the end.
    const std::wstring saved = UserDecimalSymbol();
    rtl::ReloadFormatSettings();
    const std::string before = rtl::FormatSettings().DecimalSeparator;
    // The order of the rows matters, since each starts from the separator the row before left. The
    // second row leaves a point; the third and fourth then set a comma in the system without
    // announcing "intl", and the point must stay.
    const struct {
        const char* name;
        const wchar_t* symbol;
        const wchar_t* section;
        const char* expected;
    } cases[] = {
        {"a comma, announced", L",", L"intl", ","},
        {"a point, announced", L".", L"intl", "."},
        {"a comma, another section announced", L",", L"Environment", "."},
        {"a comma, nothing named", L",", nullptr, "."},
        {"two characters, announced: the point", L"<>", L"intl", "."},
        {"a comma again, announced", L",", L"intl", ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.symbol));
        // SendMessageW returns only after the window has handled the message, so the separator can
        // be checked at once without pumping.
        SendMessageW(form->Widget(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(c.section));
        EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, c.expected);
    }
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved.c_str());
    rtl::ReloadFormatSettings();
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, before);
}

TEST_F(Win32Forms, TheSystemTimerTicksAtItsIntervalAndStopsWhenDisabled) {
    auto* timer = new TTimer(form);
    std::vector<Clock::time_point> ticks;
    timer->SetInterval(100);
    // The handler writes to a local vector, so the timer must be disabled before the test body
    // ends.
    timer->SetOnTimer([&](TObject*) { ticks.push_back(Clock::now()); });
    ASSERT_TRUE(timer->Armed());
    PumpFor(1050ms);
    // In 1050 ms an interval of 100 ms has room for 10 ticks; the bounds leave slack for late ones
    // and for one extra.
    EXPECT_GE(ticks.size(), 8u);
    EXPECT_LE(ticks.size(), 11u);
    // A late tick shortens the gap to the next one, hence 80 ms and not 100.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 80ms) << "tick " << i;
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Armed());
    const std::size_t stopped = ticks.size();
    // Long enough for three more ticks if the timer were still running.
    PumpFor(300ms);
    EXPECT_EQ(ticks.size(), stopped);
}

TEST_F(Win32Forms, AnotherScreenDensityScalesTheDesignedPixelsAnew) {
    form->SetBounds(0, 0, 609, 457);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(428, 8, 75, 25);
    // GetWindowRect answers in screen coordinates; mapping the rectangle as two points from the
    // screen (null) to the parent gives the place in the parent's client area.
    const auto placeOf = [&](HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT designed = placeOf(button->Widget());
    // Every size must come from the design, not from the size before. The height of 25 is 31 at
    // 120 dpi and 38 at 144, whereas scaling the rounded 31 on would give 37. The return to 96
    // must restore the designed sizes exactly.
    for (int dpi : {120, 144, 96}) {  // windows larger than the test screen would be cut to it
        SCOPED_TRACE(dpi);
        RECT outer{};
        GetWindowRect(form->Widget(), &outer);
        // The system suggests the window's rectangle at the new density.
        RECT suggested{outer.left, outer.top, outer.left + MulDiv(609, dpi, 96), outer.top + MulDiv(457, dpi, 96)};
        SendMessageW(form->Widget(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        GetWindowRect(form->Widget(), &outer);
        EXPECT_EQ(outer.right - outer.left, MulDiv(609, dpi, 96));
        EXPECT_EQ(outer.bottom - outer.top, MulDiv(457, dpi, 96));
        const RECT place = placeOf(button->Widget());
        EXPECT_EQ(place.left, MulDiv(designed.left, dpi, 96));
        EXPECT_EQ(place.top, MulDiv(designed.top, dpi, 96));
        EXPECT_EQ(place.right - place.left, MulDiv(75, dpi, 96));
        EXPECT_EQ(place.bottom - place.top, MulDiv(25, dpi, 96));
        // Left() speaks in designed pixels, so it stays the same at every density while the real
        // window moves.
        EXPECT_EQ(button->Left(), 428) << "the control keeps its designed bounds";
    }
}

TEST_F(Win32Forms, ControlsTakeTheFormsFontAtTheDesignsPixelHeight) {
    TFont font;
    font.Name = "Tahoma";
    // In a Windows font height, a negative value means the height of the characters and a positive
    // one that of the whole cell.
    font.Height = -10;
    form->SetFont(font);
    // The button is given no font of its own, so what WM_GETFONT reports below has come from the
    // form.
    auto* button = new TButton(form);
    button->SetParent(form);
    LOGFONTW logical{};
    // A control without a font of its own answers WM_GETFONT with null; GetObjectW then returns 0
    // and the test stops here.
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button->Widget(), WM_GETFONT, 0, 0)), sizeof logical, &logical), 0);
    EXPECT_EQ(logical.lfHeight, -10) << "a character height of 10 pixels";
    EXPECT_EQ(std::wstring(logical.lfFaceName), L"Tahoma");
}

TEST_F(Win32Forms, ARightJustifiedLabelShowsItsNewCaptionWholeWhenItsWidthChanges) {
    TFont font;
    font.Name = "Tahoma";
    font.Height = -10;
    form->SetFont(font);
    form->SetBounds(0, 0, 300, 120);
    // Labels made at different tops share the same left edge, width and alignment, so two with the
    // same caption should look alike pixel for pixel.
    const auto makeLabel = [&](int top, const char* caption) {
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(100, top, 39, 12);
        label->SetAlignment(TAlignment::taRightJustify);
        label->SetCaption(caption);
        return label;
    };
    form->Show();
    // The captions gain a digit, lose one, or keep their number of digits.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"9", "10"}, {"99", "100"}, {"10", "9"}, {"7", "8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        TLabel* changed = makeLabel(10, c.from);
        // The old caption has to be painted first; otherwise no remains of it could be left on the
        // screen to find.
        PumpFor(100ms);
        changed->SetCaption(c.to);
        // The reference label never had another caption. At top 40 it stays clear of the changed
        // one, which covers 10 to 22 by its designed height of 12.
        TLabel* fresh = makeLabel(40, c.to);
        // Both labels must be painted before their pictures are taken from the screen.
        PumpFor(150ms);
        EXPECT_EQ(changed->Left() + changed->Width(), fresh->Left() + fresh->Width()) << "the right edge stays";
        const auto shown = windows_test::TakePicture(windows_test::WindowRect(changed->Widget())).pixels;
        const auto expected = windows_test::TakePicture(windows_test::WindowRect(fresh->Widget())).pixels;
        // The loop below indexes both pictures by the size of the first, so unequal sizes must
        // stop the test here.
        ASSERT_EQ(shown.size(), expected.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "pixels where the screen shows other than a new label with the caption";
        // Both labels go before the next case, which puts its own in the same places.
        delete changed;
        delete fresh;
    }
}
