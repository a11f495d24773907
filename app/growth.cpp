// The entry point: the application object, the main window, the event loop,
// and the end of the program with its exit code.
#include <cstdio>
#include <string>

#include "CellForm.h"
#include "DisplayProbe.h"
#include "FloatingPointSettings.h"
#include "FormatSettings.h"
#include "OutOfMemory.h"
#include "TApplication.h"

int main(int /*argc*/, char** argv) {
    // The program takes no command line; only its name goes to the toolkit.
    rtl::InitFloatingPoint();
    rtl::InstallOutOfMemoryHandler();
#ifndef __EMSCRIPTEN__
    // The regional settings, read before anything can need them. The page
    // reads them just after its first picture instead (its TApplication::Run):
    // the browser's number formatting is slow at its first use, and nothing
    // before the first step reads a number.
    rtl::FormatSettings();
#endif
    if (std::string reason; !DisplayReachable(reason)) {
        std::fprintf(stderr,
                     "growth: no display could be reached (%s); start it on a desktop, or under a virtual "
                     "display with: xvfb-run -a %s\n",
                     reason.c_str(), argv[0]);
        return 1;
    }
    TApplication application(argv[0], GROWTH_DESKTOP_ID);
    Application->Initialize();
    try {
        Application->CreateForm(Form1);
    } catch (...) {
        // An error outside FormCreate while the window is built: no catch
        // point takes it. Report it, tear down, and end with exit code 1.
        Form1 = nullptr;
        Application->ShowFatalException();
        return 1;
    }
    try {
        Application->Run();
    } catch (...) {
        // An error while the window is first shown, before any event is
        // dispatched (the event loop's own catch points take the rest):
        // the same fatal path; the tear-down destroys Form1.
        Application->ShowFatalException();
        return 1;
    }
    return 0;
}
