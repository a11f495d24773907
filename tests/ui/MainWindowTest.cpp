/*
 * Drives the main window through real Qt widgets, with key presses, mouse clicks and a running
 * timer, and checks design, drawing, focus, pausing and teardown. Unlike the grid tests, these
 * leave the panel at its designed size and let the 500 ms timer call the steps, so time passes in
 * WaitUntil and RunEventLoopFor, which let the event loop run. Editing alpha stops the timer and
 * B_start starts it again; several tests pause this way first, to compare states that no tick can
 * change. The waiting times are chosen around the 500 ms interval and have to change with it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "WindowFixture.h"

namespace {

// Key presses have to go to the Qt widget behind the control. The cast is unchecked and relies on
// Edit_alpha being backed by a QLineEdit.
QLineEdit* AlphaBox(const TForm1& form) { return static_cast<QLineEdit*>(form.Edit_alpha->Widget()); }

// Wraps a handler so that its calls are counted.
TNotifyEvent Counting(TNotifyEvent handler, int& count) {
    // The count is held by reference, so the variable must outlive the last call of the returned
    // handler. The wrapped handler still runs, after the counting; an empty one is just counted.
    return [handler = std::move(handler), &count](TObject* sender) {
        ++count;
        if (handler) handler(sender);
    };
}

}  // namespace

TEST(Design, EveryControlHasItsDesignedPlaceSizeAndText) {
    // Construct and not MakeForm, which would set the panel's size and stop the timer that is
    // checked below.
    FormPtr form(Construct<TForm1>(nullptr));
    EXPECT_EQ(form->Caption(), "growth with increasing returns");
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "growth with increasing returns");
    EXPECT_EQ(form->Width(), 609);
    EXPECT_EQ(form->Height(), 457);
    EXPECT_EQ(form->Widget()->font().pixelSize(), 10);
    // This is the family the widget asks for, whether or not it is installed.
    EXPECT_EQ(form->Widget()->font().family().toStdString(), "Tahoma");

    const struct {
        TControl* control;
        const char* name;
        int left, top, width, height;
    } controls[] = {
        {form->ZeichenPanel, "ZeichenPanel", 8, 9, 404, 404},
        {form->B_setup, "B_setup", 428, 8, 75, 25},
        {form->B_start, "B_start", 514, 8, 75, 25},
        {form->Edit_alpha, "Edit_alpha", 460, 72, 41, 20},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Name(), c.name);
        EXPECT_EQ(c.control->Parent(), form.get());
        EXPECT_EQ(c.control->Widget()->geometry(), QRect(c.left, c.top, c.width, c.height));
    }
    EXPECT_EQ(form->B_setup->Caption(), "new setup");
    EXPECT_EQ(form->B_start->Caption(), "re-start");
    EXPECT_EQ(form->Edit_alpha->Text(), "1,9");
    EXPECT_EQ(AlphaBox(*form)->text().toStdString(), "1,9");
    EXPECT_EQ(form->Timer1->Interval(), 500);
    EXPECT_TRUE(form->Timer1->Enabled());
    // Enabled is the setting and Armed tells whether a timer is really running; they differ when
    // the window system refuses the timer.
    EXPECT_TRUE(form->Timer1->Armed());

    // Labels are sized to their text: the static texts begin at x = 512, the
    // right-justified count ends at x = 501, as the alpha box does.
    const struct {
        TLabel* label;
        const char* caption;
        int left, top;
    } labels[] = {{form->lbl_timesteps, ": timesteps", 512, 48}, {form->Label2, ": alpha scale", 512, 80}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.caption);
        EXPECT_EQ(l.label->Caption(), l.caption);
        EXPECT_EQ(l.label->Widget()->pos(), QPoint(l.left, l.top));
        // The width depends on the font in use, so no exact value is expected here.
        EXPECT_GT(l.label->Width(), 0);
    }
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");
    EXPECT_EQ(form->lbl_Steps->Left() + form->lbl_Steps->Width(), 501);
    EXPECT_EQ(form->Edit_alpha->Left() + form->Edit_alpha->Width(), 501);
}

TEST(Design, WithTheDesignedTypeTheLabelsTakeTheirDesignedSizes) {
    // Text widths come from the font, so with a substitute the sizes below would not fit even
    // though the layout is right. A Tahoma installed elsewhere does not count and skips the test
    // as well.
    if (!QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) GTEST_SKIP() << "fonts-wine's Tahoma is not installed";
    FormPtr form(Construct<TForm1>(nullptr));
    // The font the window asks for is the one it gets, for every control.
    for (TControl* control : std::initializer_list<TControl*>{form->lbl_Steps, form->lbl_timesteps, form->Label2,
                                                             form->B_setup, form->B_start, form->Edit_alpha}) {
        SCOPED_TRACE(control->Name());
        // QFontInfo names the font that was really matched, while QFont names the one requested.
        EXPECT_EQ(QFontInfo(control->Widget()->font()).family().toStdString(), "Tahoma");
        EXPECT_EQ(QFontInfo(control->Widget()->font()).pixelSize(), 10);
    }
    const struct {
        TLabel* label;
        int left, top, width, height;
    } labels[] = {
        {form->lbl_Steps, 462, 48, 39, 12},
        {form->lbl_timesteps, 512, 48, 47, 12},
        {form->Label2, 512, 80, 55, 12},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.label->Name());
        // One pixel of play is left for text measurement. The right-justified count must then move
        // its left edge: 462 + 39 = 501, and with a width of 40 it would begin at 461.
        EXPECT_NEAR(l.label->Width(), l.width, 1);
        EXPECT_NEAR(l.label->Height(), l.height, 1);
        EXPECT_EQ(l.label->Top(), l.top);
    }
    // The count keeps its right edge at x = 501, the texts their left edge at 512.
    EXPECT_EQ(form->lbl_Steps->Left() + form->lbl_Steps->Width(), 501);
    EXPECT_EQ(form->lbl_timesteps->Left(), 512);
    EXPECT_EQ(form->Label2->Left(), 512);
}

TEST(DrawingSurface, SitsAtThePanelsClientCornerAndIsClippedToIt) {
    FormPtr form(Construct<TForm1>(nullptr));
    EXPECT_EQ(form->ZeichenPanel->ClientWidth(), 400);
    EXPECT_EQ(form->ZeichenPanel->ClientHeight(), 400);
    QWidget* client = form->ZeichenPanel->ClientWidget();
    // The sunken edge takes 2 pixels on each side, which leaves 404 - 4 = 400 for the client area.
    EXPECT_EQ(client->geometry(), QRect(2, 2, 400, 400));
    ASSERT_NE(GridImage, nullptr);
    EXPECT_EQ(GridImage->Widget()->parentWidget(), client);
    // The image keeps the panel's outer size and so sticks out of the client area by 4 pixels to
    // the right and below. Being a child of the client widget, it is clipped there.
    EXPECT_EQ(GridImage->Widget()->geometry(), QRect(0, 0, 404, 404));
    EXPECT_EQ(GridImage->Bitmap()->Width(), 404);
}

TEST(DrawingSurface, TheWindowShowsTheCellsEdgeToEdgeInsideTheSunkenEdge) {
    FormPtr form(Construct<TForm1>(nullptr));
    form->Show();
    const QImage shot = form->ZeichenPanel->Widget()->grab().toImage();
    // The comparison below goes pixel by pixel. A display scale other than 1 would give a larger
    // image and stops the test here.
    ASSERT_EQ(shot.size(), QSize(404, 404));
    const TBitmap& bitmap = *GridImage->Bitmap();
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb pixel = shot.pixel(x + 2, y + 2);
            // The colour is put together again channel by channel, so the byte order of QRgb does
            // not matter.
            ASSERT_EQ(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), bitmap.Pixel(x, y)) << x << "," << y;
        }
    }
    // No white of the bitmap shows: the 4 pixels past the cells are clipped.
    for (int i = 0; i < 404; ++i) {
        // Walks the four outermost lines of the panel. Cell corners are green, so a green pixel
        // here would mean that the drawing covers the frame.
        for (const QPoint edge : {QPoint(i, 0), QPoint(i, 403), QPoint(0, i), QPoint(403, i)}) {
            const QRgb pixel = shot.pixel(edge);
            ASSERT_NE(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), clGreen) << "the edge is the frame's";
        }
    }
}

TEST_F(ShownWindow, FocusStartsOnNewSetupAndTabGoesThroughTheTabOrder) {
    EXPECT_TRUE(form->B_setup->Focused());
    // Begins after B_setup, which has the focus at the start, and comes back to Edit_alpha to show
    // that the order wraps around.
    const TWinControl* expected[] = {form->Edit_alpha, form->B_start, form->B_setup, form->Edit_alpha};
    for (const TWinControl* next : expected) {
        // The key goes to whichever widget has the focus at that moment, so a wrong stop also
        // misleads the presses after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(next->Focused()) << next->Name();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(form->B_setup->Focused());
    // The panel takes no focus, so it can't appear as a stop in the order above.
    EXPECT_EQ(form->ZeichenPanel->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST_F(ShownWindow, EveryUserEditOfAlphaPausesAndTheDesignedTextDoesNot) {
    int changes = 0;
    // The original handler is the one that pauses, so it is wrapped and not replaced.
    form->Edit_alpha->OnChange = Counting(form->Edit_alpha->OnChange, changes);
    QLineEdit* box = AlphaBox(*form);
    box->setFocus();
    // The rows build on one another and can't be reordered: undo brings back the 5 that the row
    // before deleted, and pasting needs the text that cutting put on the clipboard.
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* text;
    } edits[] = {
        {"typing", [box] { QTest::keyClick(box, Qt::Key_5); }, "1,95"},
        {"deleting", [box] { QTest::keyClick(box, Qt::Key_Backspace); }, "1,9"},
        {"undo", [box] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); }, "1,95"},
        {"redo", [box] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "1,9"},
        {"cutting", [box] {
             // The whole text is selected, so the cut leaves an empty box and still has to count
             // as one change.
             box->selectAll();
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
         }, ""},
        {"pasting", [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }, "1,9"},
    };
    EXPECT_TRUE(form->Timer1->Enabled()) << "the designed text does not pause";
    int expectedChanges = 0;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        // The edit before has stopped the timer. Without starting it again, a later edit that
        // failed to pause would go unnoticed.
        form->B_start->Click();
        ASSERT_TRUE(form->Timer1->Enabled());
        e.edit();
        EXPECT_EQ(changes, ++expectedChanges);
        EXPECT_EQ(form->Edit_alpha->Text(), e.text);
        EXPECT_FALSE(form->Timer1->Enabled());
        EXPECT_FALSE(form->Timer1->Armed());
    }
}

TEST_F(ShownWindow, APausedWindowRunsNoStepHoweverLongOneWaits) {
    ASSERT_TRUE(WaitUntil([] { return StepCount >= 1; }));
    QTest::keyClicks(AlphaBox(*form), "x");
    const std::string label = form->lbl_Steps->Caption();
    const std::vector<double> states = StatesOf(*form);
    // Long enough for two ticks of a timer that was still running.
    RunEventLoopFor(1300);
    EXPECT_EQ(form->lbl_Steps->Caption(), label);
    EXPECT_EQ(StatesOf(*form), states);
}

TEST_F(ShownWindow, ReStartRunsTheNextStep500msAfterTheClickWithTheEditedAlpha) {
    ASSERT_TRUE(WaitUntil([] { return StepCount >= 1; }));
    // Removes the 9 and leaves "1,", which the next line completes.
    QTest::keyClick(AlphaBox(*form), Qt::Key_Backspace);
    QTest::keyClicks(AlphaBox(*form), "0");  // alpha 1,0: the states add up to the cell count
    const std::int32_t count = StepCount;
    RunEventLoopFor(600);
    ASSERT_EQ(StepCount, count);

    QElapsedTimer sinceClick;
    // The timer starts inside the click and the stopwatch after it, so the measured time can fall
    // a little short of 500 ms. The lower limit of 490 allows for that.
    QTest::mouseClick(form->B_start->Widget(), Qt::LeftButton);
    sinceClick.start();
    ASSERT_TRUE(WaitUntil([count] { return StepCount == count + 1; }));
    const qint64 elapsed = sinceClick.elapsed();
    EXPECT_GE(elapsed, 490);
    // Leaves room for a slow event loop but stays well below 1000 ms, where a second tick would be
    // due.
    EXPECT_LE(elapsed, 700);
    EXPECT_EQ(form->lbl_Steps->Caption(), std::to_string(count + 1));
    double total = 0;
    for (double s : StatesOf(*form)) total += s;
    // Just alpha 1 makes this sum come out for arbitrary states, so it shows that the step read
    // the edited text and not the designed 1,9.
    EXPECT_NEAR(total, 400.0, 1e-9);
}

TEST_F(ShownWindow, ReStartWhileRunningDoesNotShiftTheRhythm) {
    ASSERT_TRUE(WaitUntil([] { return StepCount >= 1; }));
    QElapsedTimer sinceStep;
    sinceStep.start();
    const std::int32_t count = StepCount;
    // Half an interval. The tick is then due at 500 ms if the click changes nothing and at 750 ms
    // if it restarts the timer, and the limit of 650 lies between the two.
    RunEventLoopFor(250);
    QTest::mouseClick(form->B_start->Widget(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([count] { return StepCount == count + 1; }));
    // A restarted timer would tick 500 ms after the click, 750 ms after the step.
    EXPECT_LE(sinceStep.elapsed(), 650);
}

TEST_F(ShownWindow, NewSetupWhileRunningRepaintsAndTheStepsGoOn) {
    // Two steps, so that the label shows at least 2 and the 1 expected at the end is a new text.
    ASSERT_TRUE(WaitUntil([] { return StepCount >= 2; }));
    const std::string label = form->lbl_Steps->Caption();
    const std::vector<double> states = StatesOf(*form);
    QTest::mouseClick(form->B_setup->Widget(), Qt::LeftButton);
    // The click's handler has run when mouseClick returns, so the reset is visible before the next
    // tick.
    EXPECT_EQ(StepCount, 0);
    EXPECT_EQ(form->lbl_Steps->Caption(), label);
    EXPECT_NE(StatesOf(*form), states);
    EXPECT_TRUE(form->Timer1->Enabled());
    ASSERT_TRUE(WaitUntil([] { return StepCount == 1; }));
    EXPECT_EQ(form->lbl_Steps->Caption(), "1");
}

TEST_F(ShownWindow, NewSetupWhilePausedRepaintsAndStaysPaused) {
    QTest::keyClicks(AlphaBox(*form), "5");
    const std::vector<double> states = StatesOf(*form);
    form->B_setup->SetFocus();
    QTest::keyClick(form->B_setup->Widget(), Qt::Key_Space);
    EXPECT_NE(StatesOf(*form), states);
    EXPECT_FALSE(form->Timer1->Enabled());
    RunEventLoopFor(700);
    // The designed caption is still there because no step has run at all. The edit at the start
    // therefore has to come before the first tick.
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");
}

TEST_F(ShownWindow, AButtonClicksOnceByMouseSpaceOrEnter) {
    int clicks = 0;
    form->B_setup->OnClick = Counting(form->B_setup->OnClick, clicks);
    QWidget* button = form->B_setup->Widget();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so each
    // needs its own press.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 3);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 4);
}

TEST(StepLabel, KeepsItsRightEdgeAtX501WhateverItShows) {
    FormPtr form(Construct<TForm1>(nullptr));
    // Covers shrinking and growing in turn, up to 2147483647, the largest value the 32-bit step
    // count can hold.
    for (const char* caption : {"lbl_Steps", "1", "100", "2147483647", "-5"}) {
        SCOPED_TRACE(caption);
        form->lbl_Steps->SetCaption(caption);
        const QRect geometry = form->lbl_Steps->Widget()->geometry();
        // QRect::right() would give one less than this sum, so the edge is added up from left and
        // width.
        EXPECT_EQ(geometry.left() + geometry.width(), 501);
    }
}

TEST_F(ShownWindow, SmallerThanItsControlsTheWindowScrollsAndNothingMoves) {
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect panel = form->ZeichenPanel->Widget()->geometry();
    // The controls reach to x = 514 + 75 = 589 and y = 9 + 404 = 413. A window 400 wide therefore
    // needs the horizontal bar, and one 300 high the vertical bar.
    const struct {
        int width, height;
        bool horizontal, vertical;
    } sizes[] = {{300, 200, true, true}, {900, 700, false, false}, {900, 300, false, true}, {400, 600, true, false}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        window->resize(s.width, s.height);
        // The window system may apply a new size later, so the test waits for it and then lets
        // pending layout events run before it looks at the bars.
        ASSERT_TRUE(WaitUntil([&] { return window->size() == QSize(s.width, s.height); }));
        QApplication::processEvents();
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), s.horizontal);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), s.vertical);
        // The geometry is relative to the parent widget, so scrolling the contents as a whole does
        // not alter it.
        EXPECT_EQ(form->ZeichenPanel->Widget()->geometry(), panel);
        EXPECT_EQ(GridImage->Bitmap()->Width(), 404);
        EXPECT_EQ(ColCount, 20);
    }
}

TEST_F(ShownWindow, MinimisedTheStepsGoOn) {
    window->showMinimized();
    const std::int32_t count = StepCount;
    // Two more steps, since a single one might come from a tick that was already due when the
    // window was minimised.
    EXPECT_TRUE(WaitUntil([count] { return StepCount >= count + 2; }));
}

TEST(FormDestroy, RunsOnceFreesImageThenPanelAndNoStepRunsAfter) {
    ScopedDecimalSeparator comma(",");
    // Held as a plain pointer because the test frees the form itself; a FormPtr would free it a
    // second time.
    TForm1* form = Construct<TForm1>(nullptr);
    form->Show();
    int destroys = 0;
    bool imageGoneBeforePanel = false;
    // The old handler is copied into the lambda before the assignment replaces it, so it can still
    // be called from inside.
    form->OnDestroy = [&, original = form->OnDestroy](TObject* sender) {
        ++destroys;
        original(sender);
        // Looked at while OnDestroy runs, because the form's members can't be read once Free has
        // returned.
        imageGoneBeforePanel = GridImage == nullptr && form->ZeichenPanel == nullptr;
    };
    int steps = 0;
    form->Timer1->SetOnTimer(Counting(form->Timer1->OnTimer(), steps));
    TObject::Free(form);
    EXPECT_EQ(destroys, 1);
    EXPECT_TRUE(imageGoneBeforePanel);
    // Longer than one interval, so a timer that survived the form would have ticked and been
    // counted.
    RunEventLoopFor(700);
    EXPECT_EQ(steps, 0);
}
