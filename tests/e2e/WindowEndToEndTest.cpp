// The real program in a real X session with a window manager: what the user
// sees, and what typing and clicking do.
#include <gtest/gtest.h>

#include "../Contrast.h"
#include "../GridPicture.h"
#include "XSession.h"

namespace {

constexpr QRect kGridArea(10, 11, 400, 400);    // the panel's client area, in client coordinates
constexpr QRect kPanelArea(8, 9, 404, 404);     // the panel with its sunken edge
constexpr QRect kLabelArea(420, 44, 82, 18);    // where the step count shows, right edge at 501

class WindowEndToEnd : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        program = std::make_unique<ProgramWindow>(*session, GROWTH_BINARY,
                                                  std::vector<std::string>{"LC_ALL=de_DE.UTF-8"});
        ASSERT_TRUE(program->Found()) << "the window did not come up";
    }

    // Waits until the given area looks different from the picture given.
    bool ChangesFrom(const QImage& before, const QRect& area, std::chrono::milliseconds deadline) {
        return WaitFor([&] { return program->Grab(area) != before; }, deadline, std::chrono::milliseconds(100));
    }

    std::unique_ptr<ProgramWindow> program;
};

}  // namespace

TEST_F(WindowEndToEnd, ShowsTheCellsEdgeToEdgeInsideTheSunkenFrame) {
    const QRect client = program->ClientRect();
    EXPECT_GE(client.width(), 590);
    EXPECT_GE(client.height(), 414);
    const QImage panel = program->Grab(kPanelArea);
    ASSERT_EQ(panel.size(), QSize(404, 404));
    grid_picture::ExpectPanelWithCellsInside([&](int x, int y) { return panel.pixel(x, y) & 0xFFFFFFu; });
    EXPECT_EQ(program->OuterSize(), QSize(609, 457)) << "frame and title bar included";
}

TEST_F(WindowEndToEnd, TheLabelCountsTypingPausesAndReStartResumes) {
    const QImage first = program->Grab(kLabelArea);
    ASSERT_TRUE(ChangesFrom(first, kLabelArea, std::chrono::seconds(3))) << "no step completed";
    const QImage second = program->Grab(kLabelArea);
    ASSERT_TRUE(ChangesFrom(second, kLabelArea, std::chrono::seconds(3))) << "the count did not go on";

    program->Click(kAlphaBox.x(), kAlphaBox.y());
    program->Type("0");
    // A tick may still land before the key does; then the count must settle.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QImage before = program->Grab(kLabelArea);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            return program->Grab(kLabelArea) == before;
        },
        std::chrono::seconds(5)))
        << "the steps did not stop";
    const QImage pausedLabel = program->Grab(kLabelArea);
    const QImage pausedGrid = program->Grab(kGridArea);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // three intervals: nothing may happen
    EXPECT_EQ(program->Grab(kLabelArea), pausedLabel) << "a step ran after the edit";
    EXPECT_EQ(program->Grab(kGridArea), pausedGrid);

    program->Click(kRestart.x(), kRestart.y());
    EXPECT_TRUE(ChangesFrom(pausedLabel, kLabelArea, std::chrono::seconds(3))) << "re-start did not resume";
}

namespace {

// The program under a style, and the places of its texts in the client area.
struct TextArea {
    const char* what;
    QRect area;
};
const TextArea kTexts[] = {
    {"the step count", QRect(440, 48, 61, 12)},  {"': timesteps'", QRect(512, 48, 60, 12)},
    {"': alpha scale'", QRect(512, 80, 60, 12)}, {"'new setup'", QRect(431, 11, 69, 19)},
    {"'re-start'", QRect(517, 11, 69, 19)},      {"the alpha text", QRect(463, 75, 35, 14)},
};

// The columns of an area that hold ink: pixels other than its ground.
std::pair<int, int> InkColumns(const QImage& picture, const QRect& area) {
    const QColor ground = GroundColour(picture, area);
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (QColor(picture.pixel(x, y)) != ground) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

class StylesEndToEnd : public SessionTest {};

}  // namespace

TEST_F(StylesEndToEnd, UnderTheDefaultAndADarkStyleEveryTextReadsOnTheStylesGround) {
    const struct {
        const char* name;
        std::vector<std::string> environment;
        bool dark;
    } styles[] = {{"the default style", {"LC_ALL=de_DE.UTF-8"}, false},
                  {"Adwaita-Dark", {"LC_ALL=de_DE.UTF-8", "QT_STYLE_OVERRIDE=Adwaita-Dark"}, true}};
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        ProgramWindow program(*session, GROWTH_BINARY, style.environment);
        ASSERT_TRUE(program.Found());
        const QRect client = program.ClientRect();
        const QImage picture = program.Grab(QRect(QPoint(0, 0), client.size()));
        picture.save(QString("/tmp/growth-e2e-style-%1.png").arg(style.dark ? "dark" : "default"));
        for (const auto& text : kTexts) {
            SCOPED_TRACE(text.what);
            QColor ground;
            const double contrast = TextContrast(picture, text.area, &ground);
            std::printf("%s, %s: contrast %.2f : 1 on %s\n", style.name, text.what, contrast,
                        ground.name().toLatin1().constData());
            EXPECT_GE(contrast, 4.5);
        }
        // The window's ground is the style's: light by default, dark under the dark style.
        const QColor ground = GroundColour(picture, QRect(520, 100, 60, 40));
        EXPECT_EQ(RelativeLuminance(ground) < 0.2, style.dark) << ground.name().toStdString();
        grid_picture::ExpectCellsEdgeToEdge([&](int x, int y) { return picture.pixel(x, y) & 0xFFFFFFu; }, 10, 11);
    }
}

TEST_F(WindowEndToEnd, TheStaticTextsKeepTheWidthsOfTheDesignedType) {
    // Set in the designed Tahoma, ": timesteps" is 47 pixels wide and
    // ": alpha scale" 55, both beginning at x = 512; in a wider fallback
    // font their ink reaches past those widths.
    const QImage picture = program->Grab(QRect(QPoint(0, 0), program->ClientRect().size()));
    const struct {
        const char* text;
        QRect area;
        int designedWidth;
    } texts[] = {{": timesteps", QRect(505, 46, 70, 16), 47}, {": alpha scale", QRect(505, 78, 70, 16), 55}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        const auto [first, last] = InkColumns(picture, t.area);
        std::printf("%s: ink from x = %d to %d\n", t.text, first, last);
        EXPECT_GE(first, 512);
        EXPECT_LT(last, 512 + t.designedWidth);
        EXPECT_GE(last, 512 + t.designedWidth - 3) << "no narrower than designed either";
    }
}
