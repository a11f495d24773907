#include <cstdio>
#include <string>

#include "CellForm.h"
#include "DisplayProbe.h"
#include "TApplication.h"

int main(int /*argc*/, char** argv) {
    if (std::string reason; !DisplayReachable(reason)) {
        std::fprintf(stderr,
                     "growth: no display could be reached (%s); start it on a desktop, or under a virtual "
                     "display with: xvfb-run -a %s\n",
                     reason.c_str(), argv[0]);
        return 1;
    }
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
