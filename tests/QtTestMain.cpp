// The main of the window tests: an application object on Qt's offscreen
// platform, unless a display platform is asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TApplication.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argv[0]);
    return RUN_ALL_TESTS();
}
