// The window's ground and texts are the desktop theme's colours (the
// design's clBtnFace and clWindowText), whether the theme is light or dark,
// set before the window is made or changed while it is shown; the cells'
// colours stay fixed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "../Contrast.h"
#include "WindowFixture.h"

namespace {

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    return dark;
}

// Puts the application's palette back after a test.
class ScopedPalette {
public:
    ScopedPalette() : FSaved(QApplication::palette()) {}
    ~ScopedPalette() { QApplication::setPalette(FSaved); }

private:
    QPalette FSaved;
};

// Checks the shown window against a palette: its ground, and every label
// drawn readably on it.
void ExpectWindowIn(const TForm1& form, const QPalette& theme) {
    QWidget* window = form.Widget();
    EXPECT_EQ(window->palette().color(QPalette::Window), theme.color(QPalette::Window));
    EXPECT_EQ(window->palette().color(QPalette::WindowText), theme.color(QPalette::WindowText));
    const QImage picture = window->grab().toImage();
    for (const TLabel* label : {form.lbl_Steps, form.lbl_timesteps, form.Label2}) {
        SCOPED_TRACE(label->Caption());
        const QRect area = label->Widget()->geometry().translated(label->Widget()->parentWidget()->mapTo(window, QPoint()));
        QColor ground;
        EXPECT_GE(TextContrast(picture, area, &ground), 4.5);
        EXPECT_EQ(ground, theme.color(QPalette::Window));
    }
    // The cells keep their fixed green, whatever the theme.
    const QPoint cell = GridImage->Widget()->mapTo(window, QPoint(0, 0));
    EXPECT_EQ(QColor(picture.pixel(cell)), QColor(0, 128, 0));
}

}  // namespace

TEST(Colours, TheWindowTakesTheThemesGroundAndTextsLightOrDark) {
    const ScopedPalette restore;
    const struct {
        const char* name;
        QPalette theme;
    } themes[] = {{"the default style's", QApplication::palette()}, {"a dark one", DarkPalette()}};
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        QApplication::setPalette(t.theme);
        FormPtr form(Construct<TForm1>(nullptr));
        form->Timer1->SetEnabled(false);
        form->Show();
        ExpectWindowIn(*form, QApplication::palette(form->Widget()));
    }
}

TEST(Colours, AThemeChangedWhileTheWindowIsShownTakesEffect) {
    const ScopedPalette restore;
    FormPtr form(Construct<TForm1>(nullptr));
    form->Timer1->SetEnabled(false);
    form->Show();
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    ExpectWindowIn(*form, QApplication::palette(form->Widget()));
    EXPECT_EQ(form->Widget()->palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
}
