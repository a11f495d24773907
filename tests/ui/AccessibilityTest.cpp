// What assistive technology reads of the main window, through Qt's
// accessibility interfaces: roles, names, texts, and the step count and the
// alpha text following the program as it runs. (Qt sends the events that
// announce a change only to a live AT-SPI bridge; the end-to-end test under
// a real bus listens for them.)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"

namespace {

// Goes through the control's Qt widget, so a test sees what assistive technology is given. Qt
// keeps the interface in its own cache: callers must not delete it.
QAccessibleInterface* Accessible(const TControl* control) { return QAccessible::queryAccessibleInterface(control->Widget()); }

// Uses the interface without a null check, so the control must already have its widget and an
// accessible interface.
std::string Name(const TControl* control) { return Accessible(control)->text(QAccessible::Name).toStdString(); }

class Accessibility : public ShownWindow {};

}  // namespace

TEST_F(Accessibility, EveryControlReadsWithItsRoleAndName) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form->Widget());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "growth with increasing returns");
    const struct {
        TControl* control;
        QAccessible::Role role;
        const char* name;
    } controls[] = {
        {form->lbl_Steps, QAccessible::StaticText, "lbl_Steps"},
        {form->lbl_timesteps, QAccessible::StaticText, ": timesteps"},
        {form->Label2, QAccessible::StaticText, ": alpha scale"},
        {form->Edit_alpha, QAccessible::EditableText, "alpha scale"},
        {form->B_setup, QAccessible::Button, "new setup"},
        {form->B_start, QAccessible::Button, "re-start"},
        {GridImage, QAccessible::Graphic, "grid of cells"},
        {form->ZeichenPanel, QAccessible::Pane, ""},
    };
    // The null check is an ASSERT and comes before Name, which would otherwise dereference a null
    // interface. The trace names the control that failed.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* accessible = Accessible(c.control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role);
        EXPECT_EQ(Name(c.control), c.name);
        EXPECT_FALSE(accessible->state().invisible);
    }
}

TEST_F(Accessibility, TheAlphaLabelLabelsTheAlphaBoxWhoseTextIsReadable) {
    // Asked of the label, Labelled gives the objects it labels, not its own label. The size is
    // asserted first because the next line reads element 0.
    const auto labelled = Accessible(form->Label2)->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled[0].first->object(), form->Edit_alpha->Widget());
    QAccessibleTextInterface* text = Accessible(form->Edit_alpha)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "1,9");

    // The cast is unchecked: the alpha box's widget must be a QLineEdit. Selecting everything
    // makes the typed keys replace "1,9" instead of being added to it.
    auto* box = static_cast<QLineEdit*>(form->Edit_alpha->Widget());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "2,5");
    // Read through the interface fetched before the typing, which must follow the live text and
    // not keep a copy.
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "2,5");
    EXPECT_FALSE(form->Timer1->Enabled()) << "editing pauses, as ever";
    EXPECT_EQ(Name(form->Edit_alpha), "alpha scale") << "the name stays while the text changes";
}

TEST_F(Accessibility, TheDrawingSurfaceSaysWhatItShows) {
    QAccessibleInterface* image = Accessible(GridImage);
    EXPECT_EQ(image->text(QAccessible::Description).toStdString(),
              "20 columns and 20 rows of cells, each grey by its state, red above 255");
    QAccessibleImageInterface* picture = image->imageInterface();
    ASSERT_NE(picture, nullptr);
    // In whole numbers 404 / 20 is 20, which fits the 20 columns and rows in the description.
    EXPECT_EQ(picture->imageSize(), QSize(404, 404));
    EXPECT_EQ(picture->imageDescription(), image->text(QAccessible::Description));
}

TEST_F(Accessibility, TheStepCountFollowsTheStepsAsTheyRun) {
    // Calling the handler directly runs one step per call without waiting for the timer. Before
    // the first step the label still reads "lbl_Steps".
    for (const char* expected : {"1", "2", "3"}) {
        form->Timer1Timer(nullptr);
        EXPECT_EQ(Name(form->lbl_Steps), expected);
    }
    // Done after three steps, so that a label left alone ("3") differs from one put back to its
    // starting text.
    form->B_setupClick(nullptr);
    EXPECT_EQ(Name(form->lbl_Steps), "3") << "new setup leaves the label as it is";
}
