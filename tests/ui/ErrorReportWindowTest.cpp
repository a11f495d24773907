#include <gtest/gtest.h>

#include <cstring>

#include <QLineEdit>
#include <QTest>

#include "../BoxWatcher.h"
#include "Exceptions.h"
#include "RefusedAllocations.h"
#include "TApplication.h"
#include "WindowFixture.h"

// The window system refuses timers while this is set; the layer finds the
// function through the dynamic symbol table (the test binary exports it).
static bool refuseTimers = false;
extern "C" bool growth_probe_refuse_timers() { return refuseTimers; }

// Where refusedAllocationAt names the point, the next refusalsLeft
// allocations there find no memory (operator new then calls the program's
// new-handler, as a real shortage would).
static const char* refusedAllocationAt = nullptr;
static int refusalsLeft = 0;
extern "C" void growth_probe_allocation(const char* where) {
    if (refusedAllocationAt == nullptr || refusalsLeft == 0 || std::strcmp(where, refusedAllocationAt) != 0) return;
    --refusalsLeft;
    constexpr std::size_t kLarge = std::size_t{1} << 30;
    const RefusedAllocations noMemory(kLarge);
    void* volatile memory = ::operator new(kLarge);
    ::operator delete(memory);
}

namespace {

struct RefusedTimers {
    RefusedTimers() { refuseTimers = true; }
    ~RefusedTimers() { refuseTimers = false; }
};

}  // namespace

TEST_F(ShownWindow, ABadAlphaIsReportedAtEveryTickWithoutBoxesPilingUp) {
    QTest::keyClick(static_cast<QLineEdit*>(form->Edit_alpha->Widget()), Qt::Key_A);  // "1,9a", paused
    ASSERT_FALSE(form->Timer1->Enabled());
    const std::vector<double> states = StatesOf(*form);

    BoxWatcher watcher(1300);  // the first box stays open over two ticks
    watcher.OnClosed = [&](const SeenBox&) {
        if (watcher.Boxes().size() == 2) form->Edit_alpha->SetText("1,9");  // an edit pauses again
    };
    form->B_start->Click();
    ASSERT_TRUE(WaitUntil([&] { return watcher.Boxes().size() == 2 && !Application->Reporting(); }, 6000));
    for (const SeenBox& box : watcher.Boxes()) {
        EXPECT_EQ(box.text, "'1,9a' ist kein gültiger Gleitkommawert.");
        EXPECT_EQ(box.caption, "ui_tests");
        EXPECT_EQ(box.boxesOpenAtOnce, 1);
    }
    EXPECT_TRUE(watcher.Boxes()[0].ownerWasVisible);
    EXPECT_EQ(StatesOf(*form), states) << "no cell changes";
    EXPECT_EQ(form->lbl_Steps->Caption(), "lbl_Steps");
    EXPECT_EQ(StepCount, 0);
    EXPECT_FALSE(form->Timer1->Enabled());
}

// A report whose box cannot be shown (no memory left for it) still closes:
// the count of open reports goes back and the timers start anew, so the
// next tick reports again instead of the program falling silent.
TEST_F(ShownWindow, ABoxThatCannotBeShownLeavesNoReportOpenAndTheNextTickReportsAgain) {
    QTest::keyClick(static_cast<QLineEdit*>(form->Edit_alpha->Widget()), Qt::Key_A);  // "1,9a", paused
    refusedAllocationAt = "MessageBox";
    refusalsLeft = 1;
    BoxWatcher watcher;
    form->B_start->Click();
    ASSERT_TRUE(WaitUntil([&] { return watcher.Boxes().size() == 1 && !Application->Reporting(); }, 3000))
        << "no report after the one that failed";
    refusedAllocationAt = nullptr;
    EXPECT_EQ(refusalsLeft, 0) << "the first report's box was refused";
    EXPECT_EQ(watcher.Boxes()[0].text, "'1,9a' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(watcher.Boxes()[0].boxesOpenAtOnce, 1);
    form->Edit_alpha->SetText("1,9");  // pauses
}

TEST_F(ShownWindow, AfterAReportedFaultTheNextGoodStepRunsNormally) {
    QLineEdit* box = static_cast<QLineEdit*>(form->Edit_alpha->Widget());
    box->selectAll();
    QTest::keyClicks(box, "-1");
    SetStates(*form, std::vector<double>(400, 0.5));
    form->Cells[3][0]->SetState(0.0);
    BoxWatcher watcher;
    watcher.OnClosed = [&](const SeenBox&) { form->Edit_alpha->SetText("1"); };
    form->B_start->Click();
    ASSERT_TRUE(WaitUntil([&] { return watcher.Boxes().size() == 1 && !Application->Reporting(); }));
    EXPECT_EQ(watcher.Boxes()[0].text, "Gleitkommadivision durch Null.");
    form->B_start->Click();
    ASSERT_TRUE(WaitUntil([] { return StepCount == 1; }));
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}

TEST_F(ShownWindow, ARefusedTimerIsReportedAndStaysEnabledWithoutTicks) {
    QTest::keyClicks(static_cast<QLineEdit*>(form->Edit_alpha->Widget()), "0");
    RefusedTimers refused;
    BoxWatcher watcher;
    form->B_start->Click();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Nicht genügend Timer verfügbar.");
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer1->Armed());

    form->B_start->Click();  // already enabled: nothing happens
    EXPECT_EQ(watcher.Boxes().size(), 1u);

    refuseTimers = false;
    QTest::keyClick(static_cast<QLineEdit*>(form->Edit_alpha->Widget()), Qt::Key_Backspace);
    form->B_start->Click();  // an edit, then re-start: tries again
    EXPECT_TRUE(form->Timer1->Armed());
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}

TEST(StartUp, ARefusedTimerWhileTheDesignLoadsEscapesTheConstruction) {
    RefusedTimers refused;
    TForm1* form = nullptr;
    try {
        Application->CreateForm(form);
        ADD_FAILURE() << "no error";
    } catch (const EOutOfResources& error) {
        EXPECT_EQ(error.Message(), "Nicht genügend Timer verfügbar");
    }
    EXPECT_EQ(form, nullptr);
}
