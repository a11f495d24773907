#include "TApplication.h"

#include <emscripten.h>

#include "ApplicationTitle.h"
#include "TForm.h"
#include "TestProbe.h"
#include "WebViews.h"

// The page has no application object of its own to hold.
class TApplicationView {};

TApplication::TApplication(const char* /*programName*/, const std::string& /*desktopId*/) : TComponent(nullptr) {
    // The page's file name stands for the program's: growth.html is "growth".
    FTitle = rtl::TitleFromExecutablePath(rtl::ExecutablePath());
    FView = std::make_unique<TApplicationView>();
    Application = this;
    WatchForTheEnd();
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) Application = nullptr;
    // Only the fatal path comes here: the page shows that nothing runs any more.
    growth_page_ended();
}

void TApplication::WatchForTheEnd() { growth_watch_page(); }

// Shows the main form, then hands the page back to the browser, which runs
// the event loop: the program lives on in its handlers, and main never
// returns (the runtime and every object stay alive with the page).
void TApplication::Run() {
    if (FMainForm == nullptr) return;
    probe::Allocation("Show");
    FMainForm->Show();
    // Read once the first picture is up, so that the browser's number
    // formatting (tens of ms at its first use) does not hold it back; a
    // number read before then reads the settings at once.
    growth_read_settings_after_first_picture();
    probe::Event("Run");
    if (!FTerminated) emscripten_exit_with_live_runtime();
}

// A page ends when its tab closes, so there is no loop to end: asked before
// Run, Run does not hand the page on, main returns and the page ends.
void TApplication::Terminate() { FTerminated = true; }

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
    ++FReportsOpen;
    growth_message_box(text.c_str(), caption.c_str(), flags);
    --FReportsOpen;
    // A cause that persists is reported at every tick: the next tick comes
    // a full interval after the user closed this box, time enough to act on
    // the page before another report can open.
    RestartTimers();
    return IDOK;
}
