// The entry point: the application object, the main window, the event loop,
// and the end of the program with its exit code.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CellForm.h"
#include "DisplayProbe.h"
#include "FloatingPointSettings.h"
#include "FormatSettings.h"
#include "OutOfMemory.h"
#include "StartRun.h"
#include "TApplication.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include "GrowthKernel.h"
#include "RunOfSweep.h"
#endif

#ifdef __EMSCRIPTEN__
// The page's address from its #, into `buffer` (cut at `size` bytes): a run
// to start from (alpha=...&seed=...).
EM_JS(void, AddressFragment, (char* buffer, int size), { stringToUTF8(location.hash, buffer, size); });
#endif

namespace {

// The run the window starts from, when one is asked for: --alpha, --seed or
// --run on the command line, alpha and seed in the page's address.
StartRun StartRunAsked(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    (void)argc;
    (void)argv;
    char fragment[1024] = {};
    AddressFragment(fragment, sizeof fragment);
    return StartRunOfFragment(fragment);
#else
    return StartRunOfArguments(std::vector<std::string>(argv + 1, argv + argc), RunOfSweep);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // The command line (or the page's address) may name a run to start from;
    // the rest of it is ignored, and only the program's name goes to the
    // toolkit.
    rtl::InitFloatingPoint();
    rtl::InstallOutOfMemoryHandler();
#ifndef __EMSCRIPTEN__
    // The regional settings, read before anything can need them. The page
    // reads them just after its first picture instead (its TApplication::Run):
    // the browser's number formatting is slow at its first use, and nothing
    // before the first step reads a number.
    rtl::FormatSettings();
    // A kernel asked for that this processor lacks is refused, as growth-batch
    // refuses it, before a run from its tables is stepped.
    if (const std::optional<std::string> problem = growth::KernelSettingProblem()) {
        std::fprintf(stderr, "growth: %s\n", problem->c_str());
        return 2;
    }
#endif
    StartRun start;
    try {
        start = StartRunAsked(argc, argv);
    } catch (const StartRunError& error) {
        std::fprintf(stderr, "growth: %s\n", error.what());
#ifndef __EMSCRIPTEN__
        return 2;
#endif
        // The page starts as it always does: an address is no command to refuse.
    }
    if (std::string reason; !DisplayReachable(reason)) {
        std::fprintf(stderr,
                     "growth: no display could be reached (%s); start it on a desktop, or under a virtual "
                     "display with: xvfb-run -a %s\n",
                     reason.c_str(), argv[0]);
        return 1;
    }
    TApplication application(argv[0], GROWTH_DESKTOP_ID);
    Application->Initialize();
    PrepareSeed(start);
    try {
        Application->CreateForm(Form1);
        if (start.Given()) ApplyToWindow(start, *Form1);
    } catch (const StartRunError& error) {
        std::fprintf(stderr, "growth: %s\n", error.what());
        return 2;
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
