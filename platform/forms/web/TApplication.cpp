#include "TApplication.h"

#include <emscripten.h>

#include "TForm.h"
#include "WebViews.h"

// The page has no application object of its own to hold; when it goes
// (only the fatal path ends the program), the page shows that nothing runs
// any more.
class TApplicationView {};

void TApplicationViewDeleter::operator()(TApplicationView* view) const {
    delete view;
    growth_page_ended();
}

// The page's file name stands for the program's: growth.html is "growth".
std::unique_ptr<TApplicationView, TApplicationViewDeleter> TApplication::MakeView(const char* /*programName*/,
                                                                                  const std::string& /*desktopId*/) {
    return std::unique_ptr<TApplicationView, TApplicationViewDeleter>(new TApplicationView);
}

void TApplication::WatchForTheEnd() { growth_watch_page(); }

void TApplication::ShowMainForm() {
    FMainForm->Show();
    // Read once the first picture is up, so that the browser's number
    // formatting (tens of ms at its first use) does not hold it back; a
    // number read before then reads the settings at once.
    growth_read_settings_after_first_picture();
}

// Hands the page back to the browser, which runs the event loop: the
// program lives on in its handlers, and main never returns (the runtime and
// every object stay alive with the page).
void TApplication::RunEventLoop() { emscripten_exit_with_live_runtime(); }

// A page ends when its tab closes, so there is no loop to end: asked before
// Run, Run does not hand the page on, main returns and the page ends.
void TApplication::EndEventLoop() {}

void TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
    growth_message_box(text.c_str(), caption.c_str(), flags);
}
