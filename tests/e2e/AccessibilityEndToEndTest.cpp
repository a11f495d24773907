// The real program read as a screen reader reads it: a private D-Bus session
// with the AT-SPI bus, the program with Qt's bridge on, and a pyatspi client,
// under Xvfb with a window manager.
#include <gtest/gtest.h>

#include <sstream>

#include "XSession.h"

namespace {

const std::string kCaption = "growth with increasing returns";

// The lines a reader printed that describe accessibles ("role | name | ...").
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(" | ") != std::string::npos) lines.push_back(line);
    return lines;
}

int CountOf(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

class AccessibilityEndToEnd : public SessionTest {
protected:
    // Starts the program on the session's display inside a private bus with
    // AT-SPI, runs the shell command beside it, and returns what it printed.
    std::string Read(const std::string& locale, const std::string& command) const {
        return session->Run("LC_ALL=" + locale + " dbus-run-session -- " + kScripts + "/on-a11y-bus.sh " +
                            GROWTH_BINARY + " -- sh -c '" + command + "' 2>/dev/null");
    }
    static std::string Reader(const std::string& role, const std::string& caption, double seconds = 0) {
        return "/usr/bin/python3 " + kScripts + "/read-window.py " + role + " \"" + caption + "\" " +
               std::to_string(seconds);
    }
    static inline const std::string kScripts = GROWTH_A11Y_SCRIPTS;
};

}  // namespace

TEST_F(AccessibilityEndToEnd, ReadsEveryControlByRoleAndNameAndTheCountAsTheStepsRun) {
    const auto lines = Lines(Read("de_DE.UTF-8", Reader("frame", kCaption, 2.5)));
    ASSERT_FALSE(lines.empty()) << "the window was not found by its caption";
    EXPECT_EQ(lines.front(), "frame | " + kCaption + " |  | ");
    EXPECT_EQ(CountOf(lines, "frame |"), 1) << "nothing inside reads as a window of its own";
    for (const std::string expected :
         {"image | grid of cells | 20 columns and 20 rows of cells, each grey by its state, red above 255 | ",
          "label | : timesteps |  | ", "label | : alpha scale |  | ",
          "text | alpha scale |  | 1,9", "push button | new setup |  | ", "push button | re-start |  | "}) {
        EXPECT_EQ(CountOf(lines, expected), 1) << expected;
    }
    // The step count reads as a label: its designed text, or the count of a
    // step that ran before the reader looked.
    int countLabels = 0;
    for (const auto& line : lines) {
        const std::string prefix = "label | ", suffix = " |  | ";
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + suffix.size() ||
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string name = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        countLabels += name == "lbl_Steps" || (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos);
    }
    EXPECT_EQ(countLabels, 1);
    // Then it announces every completed step, counting up by one.
    std::vector<int> counts;
    for (const auto& line : lines)
        if (line.rfind("name-changed | label | ", 0) == 0) counts.push_back(std::stoi(line.substr(23)));
    ASSERT_GE(counts.size(), 3u);
    EXPECT_GE(counts.front(), 1);
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[i - 1] + 1);
}

TEST_F(AccessibilityEndToEnd, TheAlphaBoxReadsWhatTheUserTypesAndTheCountThenStays) {
    const std::string type =
        "xdotool search --sync --onlyvisible --name \"^" + kCaption + "$\" windowactivate --sync mousemove --window %1 " +
        std::to_string(kAlphaBox.x()) + " " + std::to_string(kAlphaBox.y()) +
        " click 1 key --clearmodifiers ctrl+a type 2,5; ";
    const auto lines = Lines(Read("de_DE.UTF-8", type + Reader("frame", kCaption, 1.5)));
    EXPECT_EQ(CountOf(lines, "text | alpha scale |  | 2,5"), 1);
    EXPECT_EQ(CountOf(lines, "name-changed | label |"), 0) << "typing paused the steps";
}

TEST_F(AccessibilityEndToEnd, AnErrorBoxReadsAsAnAlertWithItsText) {
    const auto lines = Lines(Read("C", Reader("alert", "growth")));
    ASSERT_FALSE(lines.empty()) << "no alert named growth";
    EXPECT_EQ(CountOf(lines, "label | '1,9' ist kein gültiger Gleitkommawert. |"), 1);
    EXPECT_EQ(CountOf(lines, "push button | OK |"), 1);
}
