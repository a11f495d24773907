// The real program's start-up, error boxes and end, as a process: exit
// codes, box captions and texts, signals, and running without a display.
#include <gtest/gtest.h>

#include <QImage>
#include <csignal>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProbeLog.h"
#include "XSession.h"

namespace {

// How to start a copy of the program: itself, or where the program is
// cross-built, a script that starts it under the emulator (the title still
// comes from the copy's own name).
std::string Launcher(const std::filesystem::path& binary) {
    const std::string emulator = GROWTH_EMULATOR;
    if (emulator.empty()) return binary.string();
    const std::filesystem::path script = binary.parent_path() / ("start-" + binary.filename().string());
    std::ofstream(script) << "#!/bin/sh\nexec " << emulator << " '" << binary.string() << "' \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

namespace fs = std::filesystem;

class StartUpEndToEnd : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        directory = fs::temp_directory_path() / ("growth-e2e-" + std::to_string(getpid()));
        fs::create_directories(directory);
        probeLog = (directory / "probe.log").string();
    }
    void TearDown() override { fs::remove_all(directory); }

    // The program's environment: the test probe injected, a locale, and
    // sanitizer settings for the instrumented build.
    std::vector<std::string> Environment(const std::string& locale, bool refuseTimers = false) const {
        return {"LD_PRELOAD=" + std::string(GROWTH_PROBE), "GROWTH_PROBE_LOG=" + probeLog,
                std::string("GROWTH_PROBE_REFUSE_TIMERS=") + (refuseTimers ? "1" : "0"), "LC_ALL=" + locale,
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    }

    // The ids of the visible windows with this caption.
    std::vector<std::string> WindowsNamed(const std::string& caption) const {
        std::istringstream ids(session->Run("xdotool search --onlyvisible --name '^" + caption + "$'"));
        std::vector<std::string> found;
        for (std::string id; std::getline(ids, id);)
            if (!id.empty()) found.push_back(id);
        return found;
    }

    bool WaitForWindow(const std::string& caption, std::string& id, std::chrono::milliseconds deadline) const {
        return WaitFor(
            [&] {
                const auto found = WindowsNamed(caption);
                id = found.empty() ? "" : found.front();
                return !id.empty();
            },
            deadline);
    }

    // What a message box shows, copied with Ctrl+C.
    std::string BoxText(const std::string& id) const {
        session->Run("xdotool windowactivate --sync " + id + " key --clearmodifiers ctrl+c");
        std::string text;
        WaitFor([&] { return !(text = session->Run("xclip -o -selection clipboard 2>/dev/null")).empty(); },
                std::chrono::seconds(3));
        return text;
    }

    void PressOk(const std::string& id) const { session->Run("xdotool windowactivate --sync " + id + " key Return"); }

    // Runs the program until its fatal box, which must read
    // "Exception <what> bei <address>." CR LF "<message>." CR LF with the
    // address relative to the module's start as eight hexadecimal digits,
    // while the main window never shows; OK must end the program with exit
    // code 1, the probe having logged probeLogAfter. Returns the address,
    // empty when there was no such box.
    std::string FatalPathAddress(std::vector<std::string> environment, const std::string& what,
                                 const std::string& message, const std::string& probeLogAfter) {
        environment.push_back("DISPLAY=" + session->Display());
        Process program({GROWTH_BINARY}, environment);
        std::string box;
        if (!WaitForWindow("Anwendungsfehler", box, std::chrono::seconds(10))) {
            ADD_FAILURE() << "no fatal box";
            return "";
        }
        const std::string text = BoxText(box);
        const std::string prefix = "Exception " + what + " bei ";
        const auto at = text.find(prefix);
        if (at == std::string::npos) {
            ADD_FAILURE() << text;
            return "";
        }
        const std::string address = text.substr(at + prefix.size(), 8);
        EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
        EXPECT_EQ(text, Framed("Anwendungsfehler", prefix + address + ".\r\n" + message + ".\r\n"));
        EXPECT_TRUE(WindowsNamed("growth with increasing returns").empty()) << "the main window never shows";
        PressOk(box);
        const auto status = program.Wait(std::chrono::seconds(10));
        EXPECT_TRUE(status && WIFEXITED(*status)) << "ended by a signal, not by the fatal path";
        if (status && WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 1);
        }
        EXPECT_EQ(ReadFile(probeLog), probeLogAfter) << "what the probe logged of Form1";
        return address;
    }

    static std::string Framed(const std::string& caption, const std::string& text) {
        const std::string rule = "---------------------------\n";
        return rule + caption + "\n" + rule + text + "\n" + rule + "OK\n" + rule;
    }

    fs::path directory;
    std::string probeLog;
};

}  // namespace

TEST_F(StartUpEndToEnd, ClosingTheWindowOrASignalEndsWithExitCodeZeroAfterOneFormDestroy) {
    const struct {
        const char* name;
        std::function<void(ProgramWindow&)> end;
    } ways[] = {
        {"Alt+F4", [](ProgramWindow& p) {
             session->Run("xdotool windowactivate --sync " + p.Id() + " key --clearmodifiers alt+F4");
         }},
        {"SIGTERM", [](ProgramWindow& p) { p.ProcessOf().Signal(SIGTERM); }},
        {"SIGINT", [](ProgramWindow& p) { p.ProcessOf().Signal(SIGINT); }},
        {"SIGHUP", [](ProgramWindow& p) { p.ProcessOf().Signal(SIGHUP); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove(probeLog);
        ProgramWindow program(*session, GROWTH_BINARY, Environment("de_DE.UTF-8"));
        ASSERT_TRUE(program.Found());
        way.end(program);
        const auto status = program.ProcessOf().Wait(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_EQ(ReadFile(probeLog), "Run\nOnDestroy Form1\n");
    }
}

TEST_F(StartUpEndToEnd, ABadAlphaAfterReStartIsReportedUnderTheTitleOfTheFile) {
    const struct {
        const char* fileName;
        const char* title;
    } files[] = {{"growth", "growth"}, {"DEMO.TEST", "Demo"}, {".growth", "growth"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.fileName);
        const fs::path binary = directory / file.fileName;
        fs::copy_file(GROWTH_PROGRAM_FILE, binary, fs::copy_options::overwrite_existing);
        ProgramWindow program(*session, Launcher(binary), Environment("de_DE.UTF-8"));
        ASSERT_TRUE(program.Found());
        program.Click(kAlphaBox.x(), kAlphaBox.y());
        session->Run("xdotool key --clearmodifiers ctrl+a");
        program.Type("abc");
        program.Click(kRestart.x(), kRestart.y());
        std::string box;
        ASSERT_TRUE(WaitForWindow(file.title, box, std::chrono::seconds(5))) << "no box";
        EXPECT_EQ(BoxText(box), Framed(file.title, "'abc' ist kein gültiger Gleitkommawert."));
        PressOk(box);
        // The cause persists: the next tick reports it again.
        ASSERT_TRUE(WaitFor([&] { return WindowsNamed(file.title).empty(); }, std::chrono::seconds(3)));
        ASSERT_TRUE(WaitForWindow(file.title, box, std::chrono::seconds(5))) << "no second report";
        PressOk(box);
    }
}

TEST_F(StartUpEndToEnd, TheDesignedAlphaUnderAPointLocaleIsReportedOnceAtATime) {
    ProgramWindow program(*session, GROWTH_BINARY, Environment("C"));
    ASSERT_TRUE(program.Found());
    std::string box;
    ASSERT_TRUE(WaitForWindow("growth", box, std::chrono::seconds(5)));
    EXPECT_EQ(BoxText(box), Framed("growth", "'1,9' ist kein gültiger Gleitkommawert."));
    // Three ticks fall due while the box is open; none opens a second box.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(WindowsNamed("growth").size(), 1u);
    PressOk(box);
    program.ProcessOf().Signal(SIGTERM);
    const auto status = program.ProcessOf().Wait(std::chrono::seconds(10));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(StartUpEndToEnd, BetweenTwoReportsTheUserReachesTheWindowByKeyboard) {
    // The designed "1,9" under a point locale fails at every tick. After a
    // box is closed the next step comes a full interval later, and the
    // focus is back where it was: Return and Alt+F4 end the program; Return,
    // Tab, Return and a typed number pause the steps in the alpha box.
    const auto active = [&] { return session->Run("xdotool getactivewindow"); };
    const auto waitForActiveBox = [&](std::string& box) {
        return WaitForWindow("growth", box, std::chrono::seconds(5)) &&
               WaitFor([&] { return active() == box + "\n"; }, std::chrono::seconds(3));
    };
    const auto pressInActiveWindow = [&](const std::string& keys) {
        session->Run("xdotool key --clearmodifiers " + keys);
    };
    const struct {
        const char* name;
        std::function<void(ProgramWindow&)> escape;
        int exitCode;
    } escapes[] = {
        {"Return, Alt+F4",
         [&](ProgramWindow& program) {
             std::string box;
             ASSERT_TRUE(waitForActiveBox(box)) << "no active box";
             pressInActiveWindow("Return");
             ASSERT_TRUE(WaitFor([&] { return active() == program.Id() + "\n"; }, std::chrono::seconds(3)))
                 << "the window is not active again";
             pressInActiveWindow("alt+F4");
         },
         0},
        {"Return, Tab, Return, a number",
         [&](ProgramWindow& program) {
             std::string box;
             ASSERT_TRUE(waitForActiveBox(box)) << "no active box";
             pressInActiveWindow("Return");
             ASSERT_TRUE(WaitFor([&] { return active() == program.Id() + "\n"; }, std::chrono::seconds(3)));
             pressInActiveWindow("Tab");
             ASSERT_TRUE(waitForActiveBox(box)) << "no second box";
             pressInActiveWindow("Return");
             ASSERT_TRUE(WaitFor([&] { return active() == program.Id() + "\n"; }, std::chrono::seconds(3)));
             pressInActiveWindow("2");
             // Paused: no box comes any more, however long one waits.
             const int shown = ReportsShown(probeLog);
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             EXPECT_EQ(ReportsShown(probeLog), shown) << "the typing did not reach the alpha box";
             EXPECT_TRUE(WindowsNamed("growth").empty());
             pressInActiveWindow("alt+F4");
         },
         0},
    };
    for (const auto& escape : escapes) {
        SCOPED_TRACE(escape.name);
        fs::remove(probeLog);
        auto environment = Environment("C");
        environment.push_back("GROWTH_PROBE_CLOCK=1");
        ProgramWindow program(*session, GROWTH_BINARY, environment);
        ASSERT_TRUE(program.Found());
        escape.escape(program);
        if (HasFatalFailure()) return;
        const auto status = program.ProcessOf().Wait(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), escape.exitCode);
        const auto events = TimedEvents(probeLog);
        const long long gap = ShortestGapBetweenReports(events);
        if (gap >= 0) {
            EXPECT_GE(gap, 495) << "a report came back before a full interval";
        }
        EXPECT_EQ(events.empty() ? "" : events.back().what, "OnDestroy Form1");
    }
}

TEST_F(StartUpEndToEnd, ATimerRefusedWhileTheWindowLoadsTakesTheFatalPath) {
    // Form1 is never made, so it is never destroyed: the probe logs nothing.
    FatalPathAddress(Environment("de_DE.UTF-8", true), "EOutOfResources in Modul growth",
                     "Nicht genügend Timer verfügbar", "");
}

TEST_F(StartUpEndToEnd, OutOfMemoryWhileTheWindowIsFirstShownTakesTheFatalPath) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of calling the new-handler";
#endif
    // The probe asks operator new for too much where the window is about to
    // be shown: the box names the code that asked (the probe library) and
    // its address, and the tear-down destroys Form1.
    auto environment = Environment("de_DE.UTF-8");
    environment.push_back("GROWTH_PROBE_REFUSE_MEMORY=Show");
    const std::string address = FatalPathAddress(environment, "EOutOfMemory in Modul libgrowth_probe.so",
                                                 "Zu wenig Arbeitsspeicher", "OnDestroy Form1\n");
    EXPECT_NE(address, "00000000");
}

namespace {

// growth-batch's pictures of a run at every step, each the window's
// drawing panel pixel for pixel (its client area: the first 400 x 400).
std::vector<QImage> FramesOfRun(const fs::path& folder, int run, int steps) {
    std::vector<QImage> frames;
    const std::string digits = std::to_string(steps).size() > 1 ? "%02d" : "%d";
    for (int step = 0; step <= steps; ++step) {
        char name[64];
        std::snprintf(name, sizeof name, ("run-%d-step-" + digits + ".png").c_str(), run, step);
        frames.push_back(QImage(QString::fromStdString((folder / name).string())).copy(0, 0, 400, 400));
    }
    return frames;
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// The step whose frame the window's grid shows; -1 for none.
int StepShown(const QImage& grid, const std::vector<QImage>& frames) {
    for (std::size_t step = 0; step < frames.size(); ++step)
        if (SamePixels(frames[step], grid)) return static_cast<int>(step);
    grid.save(QString::fromStdString((std::filesystem::temp_directory_path() / "growth-e2e-unmatched-grid.png").string()));
    return -1;
}

constexpr QRect kPanelClient(10, 11, 400, 400);

}  // namespace

TEST_F(StartUpEndToEnd, OnARunOfTheTablesTheWindowStepsThroughTheTablesGrids) {
    // Run 3 of this sweep is alpha 1.15 with seed 660 on the window's 20 x 20
    // grid; growth-batch pictures it at every step.
    const fs::path sweep = directory / "sweep", frames = directory / "frames";
    const std::string batch = std::string(GROWTH_EMULATOR) + " '" + GROWTH_BATCH + "'";
    ASSERT_EQ(Capture(batch + " --alpha 0.9,1.15 --seeds 7,660 --steps 60 --quiet --out '" + sweep.string() +
                      "' --frames '" + frames.string() + "' --frame-runs 3; echo $?"),
              "0\n");
    const std::vector<QImage> pictures = FramesOfRun(frames, 3, 60);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* locale;  // a comma locale: the box must show 1,15, or every step would fail
    } starts[] = {
        {"--run", {"--run", sweep.string(), "3"}, "de_DE.UTF-8"},
        {"--alpha and --seed", {"--alpha", "1.15", "--seed", "660"}, "de_DE.UTF-8"},
        {"--alpha and --seed under a point locale", {"--seed", "660", "--alpha", "1.15"}, "C.UTF-8"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        ProgramWindow program(*session, GROWTH_BINARY, Environment(start.locale), start.arguments);
        ASSERT_TRUE(program.Found());
        // A "0" after the alpha text pauses the steps and keeps its value.
        auto pause = [&] {
            program.Click(kAlphaBox.x(), kAlphaBox.y());
            session->Run("xdotool key --clearmodifiers End");
            program.Type("0");
            return WaitFor(
                [&] {
                    const QImage before = program.Grab(kPanelClient);
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                    return program.Grab(kPanelClient) == before;
                },
                std::chrono::seconds(5));
        };
        ASSERT_TRUE(pause()) << "the steps did not stop";
        const int first = StepShown(program.Grab(kPanelClient), pictures);
        EXPECT_GE(first, 0) << "the window's grid is none of the run's";
        EXPECT_TRUE(WindowsNamed("growth").empty()) << "a step failed";
        program.Click(kRestart.x(), kRestart.y());
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        ASSERT_TRUE(pause());
        const int later = StepShown(program.Grab(kPanelClient), pictures);
        EXPECT_GT(later, first) << "after re-start, the grid is none of the run's later steps";
        program.ProcessOf().Signal(SIGTERM);
        program.ProcessOf().Wait(std::chrono::seconds(10));
    }
}

TEST_F(StartUpEndToEnd, ARunTheWindowCannotStartFromIsOneLineAndExitCodeTwo) {
    const fs::path sweep = directory / "small";
    const std::string batch = std::string(GROWTH_EMULATOR) + " '" + GROWTH_BATCH + "'";
    ASSERT_EQ(Capture(batch + " --size 8x8 --steps 1 --quiet --out '" + sweep.string() + "'; echo $?"), "0\n");
    // Folders of the window's grid that --resume refuses, each one change
    // from a whole one: the window checks them as --resume does.
    const fs::path whole = directory / "whole";
    ASSERT_EQ(Capture(batch + " --seeds 3:4 --steps 1 --quiet --out '" + whole.string() + "'; echo $?"), "0\n");
    auto changed = [&](const std::string& name, auto change) {
        const fs::path folder = directory / name;
        fs::copy(whole, folder, fs::copy_options::recursive);
        change(folder);
        return "'" + folder.string() + "'";
    };
    auto rewrite = [](const fs::path& path, const std::string& from, const std::string& to) {
        std::string text = ReadFile(path.string());
        text.replace(text.find(from), from.size(), to);
        std::ofstream(path, std::ios::binary) << text;
    };
    const std::string noTables = changed("no-tables", [](const fs::path& f) {
        fs::remove(f / "steps.csv");
        fs::remove(f / "runs.csv");
    });
    const std::string otherSeeds = changed("other-seeds", [&](const fs::path& f) { rewrite(f / "experiment.json", "\"3:4\"", "\"5:6\""); });
    const std::string cutRuns = changed("cut-runs", [](const fs::path& f) {
        const std::string runs = ReadFile((f / "runs.csv").string());
        fs::resize_file(f / "runs.csv", runs.find('\n') + 1);
    });
    const struct {
        std::string arguments, says;
    } cases[] = {
        {"--run " + noTables + " 0", "holds no steps.csv and runs.csv"},
        {"--run " + otherSeeds + " 0", "row 1 of runs.csv is not run 0 of this experiment"},
        {"--run " + cutRuns + " 0", "fewer than the 2 metadata.json records"},
        {"--run '" + whole.string() + "' 2", "is not a run of " + whole.string() + ", whose tables hold the runs 0 to 1"},
        {"--seed abc", "growth: --seed: 'abc' is not a 32-bit seed (0 to 4294967295)"},
        {"--seed 4294967296", "is not a 32-bit seed"},
        {"--alpha 1,9", "growth: --alpha: '1,9' is not a number (the point is the decimal separator, as in 1.9)"},
        {"--alpha", "growth: --alpha: give a value"},
        {"--seed 1 --seed 2", "growth: --seed is given twice"},
        {"--run '" + sweep.string() + "' 0 --seed 3", "give --run alone, or --alpha and --seed"},
        {"--run '" + sweep.string() + "' 5", "is not a run of"},
        {"--run '" + (directory / "none").string() + "' 0", "holds no experiment.json"},
        {"--run '" + sweep.string() + "' 0", "has a grid of 8x8 cells; the window shows 20x20 only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string output = (directory / "stderr.txt").string();
        // The size of a run is known once the window is made (Qt and its
        // libraries loaded, whose own leaks the sanitizer would report).
        EXPECT_EQ(session->Run("LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                               std::string(GROWTH_BINARY) + " " + c.arguments + " 2>" + output + "; echo $?"),
                  "2\n");
        const std::string said = ReadFile(output);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(Count(said.substr(said.find("growth: ")), "\n"), 1) << said;
        EXPECT_TRUE(WindowsNamed("growth with increasing returns").empty());
    }
}

TEST_F(StartUpEndToEnd, TheCommandLineIsIgnored) {
    // Qt would obey these; the program hands Qt only its name.
    ProgramWindow program(*session, GROWTH_BINARY, Environment("de_DE.UTF-8"),
                          {"-platform", "offscreen", "-display", ":119", "--help", "settings.ini"});
    ASSERT_TRUE(program.Found()) << "the window came up on the session's display all the same";
    program.ProcessOf().Signal(SIGTERM);
    const auto status = program.ProcessOf().Wait(std::chrono::seconds(10));
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(StartUpEndToEnd, WithoutADisplayItSaysSoInOneLineAndEndsWithOne) {
    const struct {
        const char* name;
        std::string environment;
        std::string reason;
    } cases[] = {
        {"DISPLAY unset", "-u DISPLAY", "(DISPLAY is not set)"},
        {"a display that does not answer", "DISPLAY=:119", "(the X display :119 does not answer)"},
        {"a Wayland session whose compositor is gone, no X display",
         "-u DISPLAY XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=" + directory.string() + " WAYLAND_DISPLAY=gone",
         "(no Wayland display answers at " + directory.string() + "/gone; DISPLAY is not set)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = (directory / "stderr.txt").string();
        const std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE " + c.environment +
                                    " " + GROWTH_BINARY + " 2>" + output + "; echo $?";
        EXPECT_EQ(Capture(command), "1\n");
        const std::string said = ReadFile(output);
        EXPECT_EQ(Count(said, "\n"), 1) << said;
        EXPECT_NE(said.find("no display could be reached " + c.reason), std::string::npos) << said;
    }
}
