/*
 * Makes event handlers, timers and posted events throw, and checks the message box that each error
 * leads to: its text, caption, icon, owner window and number. A BoxWatcher is set up before the
 * failing action, records the boxes that appear and is read afterwards. The ErrorReport tests let
 * the error escape into the running application and then check that work goes on. The FatalReport
 * tests call ShowFatalException from inside a catch block and check the text with module and
 * address. The tests share the global Application, so a form or timer left behind would reach into
 * the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QtGlobal>
#include <dlfcn.h>
#include <stdexcept>

#include "../BoxWatcher.h"
#include "Exceptions.h"
#include "OutOfMemory.h"
#include "TApplication.h"
#include "TButton.h"
#include "TForm.h"
#include "TTimer.h"

namespace {

// Lets a unique_ptr own a form, so that it is freed through TObject::Free even when a failed
// ASSERT leaves the test early.
struct FormDeleter {
    void operator()(TForm* form) const { TObject::Free(form); }
};

// The button comes back through the reference and is owned by the form, so it must not be used
// once the returned pointer has gone. The wait for activation matters to the callers: they compare
// a box's owner with this form, and a form that is not active yet would make that comparison
// meaningless.
std::unique_ptr<TForm, FormDeleter> ShownFormWithButton(TButton*& button) {
    std::unique_ptr<TForm, FormDeleter> form(Construct<TForm>(nullptr));
    button = new TButton(form.get());
    button->SetBounds(10, 10, 80, 25);
    button->SetParent(form.get());
    form->Show();
    form->Widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    return form;
}

}  // namespace

// Each case throws from a real mouse click, so the error takes the same way out as it would for a
// user. The expected texts show the rule: "kaputt" gains a period, "Schon fertig." keeps the one
// it has, and a thrown int, which carries no message, gives an empty text without a period.
TEST(ErrorReport, EveryErrorThatLeavesAHandlerIsShownWithThePeriodRuleUnderTheTitle) {
    const struct {
        const char* name;
        std::function<void()> raise;
        const char* text;
    } cases[] = {
        {"a kind of ours", [] { throw EZeroDivide(); }, "Gleitkommadivision durch Null."},
        {"a text error", [] { throw EConvertError(rtl::FormatMessage(rtl::strings::SInvalidFloat, "abc")); },
         "'abc' ist kein gültiger Gleitkommawert."},
        {"a message ending with a period", [] { throw Exception("Schon fertig."); }, "Schon fertig."},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher."},
        {"another C++ error", [] { throw std::runtime_error("kaputt"); }, "kaputt."},
        {"not an exception at all", [] { throw 42; }, ""},
    };
    TButton* button = nullptr;
    auto form = ShownFormWithButton(button);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool handlerFinished = false;
        // The handler refers to locals of this round. The next round assigns a new one before it
        // clicks, so no click runs a handler whose locals are gone.
        button->OnClick = [&](TObject*) {
            c.raise();
            handlerFinished = true;
        };
        BoxWatcher watcher;
        QTest::mouseClick(button->Widget(), Qt::LeftButton);
        // Fatal on purpose: the next line reads the first box, which must exist.
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        const SeenBox& box = watcher.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, Application->Title());
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_TRUE(box.applicationModal);
        EXPECT_EQ(box.owner, form->Widget());
        // Without this check two null pointers would compare equal below and the transient parent
        // would go untested.
        ASSERT_NE(form->Widget()->windowHandle(), nullptr);
        EXPECT_EQ(box.transientFor, form->Widget()->windowHandle());
        // The throw must have ended the handler; a report that resumed it after the box would set
        // the flag.
        EXPECT_FALSE(handlerFinished);
        // Once the click has returned the report must be over, or the next round would start
        // inside an open one.
        EXPECT_FALSE(Application->Reporting());
        // Activation goes through the window system, so it may take a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form->Widget(); }, 2000))
            << "the window is active again";
    }
}

TEST(ErrorReport, TheTitleIsTheExecutablesNameAndTheApplicationsName) {
    EXPECT_EQ(Application->Title(), "forms_tests");
    EXPECT_EQ(QApplication::applicationName().toStdString(), "forms_tests");
    EXPECT_TRUE(QApplication::applicationDisplayName() == QApplication::applicationName())
        << "no display name of its own, which Qt would add to every caption";
}

TEST(ErrorReport, AnErrorInOnCreateIsReportedBeforeTheFormIsShownAndCreationGoesOn) {
    // Plain new instead of Construct, so that OnCreate can be assigned before AfterConstruction is
    // called by hand below.
    auto* form = new TForm(nullptr);
    form->OnCreate = [](TObject*) { throw EOutOfMemory(); };
    BoxWatcher watcher;
    form->AfterConstruction();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Zu wenig Arbeitsspeicher.");
    // The failed OnCreate must leave the form hidden but usable: the Show that follows has to work
    // as usual.
    EXPECT_FALSE(form->Widget()->isVisible());
    form->Show();
    EXPECT_TRUE(form->Widget()->isVisible());
    TObject::Free(form);
}

TEST(ErrorReport, AnErrorInOnDestroyIsReportedAndTheDestructionGoesOn) {
    auto* form = Construct<TForm>(nullptr);
    bool childFreed = false;
    // Reports its own destruction through a flag of the test. The flag is declared outside and
    // outlives the form, which owns this child.
    struct Child : TComponent {
        Child(TComponent* owner, bool& freed) : TComponent(owner), Freed(freed) {}
        ~Child() override { Freed = true; }
        bool& Freed;
    };
    new Child(form, childFreed);
    // OnDestroy throws while the form is being freed. If that cut the destruction short, the child
    // would survive and childFreed would stay false.
    form->OnDestroy = [](TObject*) { throw EInvalidOp(); };
    BoxWatcher watcher;
    TObject::Free(form);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Ungültige Gleitkommaoperation.");
    EXPECT_EQ(watcher.Boxes()[0].owner, nullptr) << "the hidden form is not active any more";
    EXPECT_TRUE(childFreed);
}

TEST(ErrorReport, TheLastCatchPointReportsWhatEscapesAnyOtherEvent) {
    QObject target;
    struct Throwing : QObject {
        // Throws straight from event(), so no OnClick or other component handler stands between
        // the error and the application's event delivery.
        bool event(QEvent*) override { throw std::runtime_error("aus dem Ereignis"); }
    } throwing;
    BoxWatcher watcher;
    // The event must come from new, since Qt takes ownership of a posted event and deletes it
    // after delivery. Nothing happens until processEvents runs.
    QApplication::postEvent(&throwing, new QEvent(QEvent::User));
    QApplication::processEvents();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "aus dem Ereignis.");
}

TEST(ErrorReport, TicksWhileAReportIsOpenRunNothingAndTheNextComesAFullIntervalAfterItCloses) {
    // A timer of a form of the application's, whose every tick fails: the
    // boxes stay open for several intervals.
    constexpr int kInterval = 100;
    auto* form = Construct<TForm>(Application);
    auto* timer = new TTimer(form);
    QElapsedTimer clock;
    clock.start();
    // The two lists interlock: closes[i - 1] is the moment the box of ticks[i - 1] went away, so
    // ticks[i] is measured against it.
    std::vector<qint64> ticks, closes;
    timer->SetInterval(kInterval);
    timer->SetOnTimer([&](TObject*) {
        ticks.push_back(clock.elapsed());
        throw EConvertError(rtl::FormatMessage(rtl::strings::SInvalidFloat, "1,9"));
    });
    // Holds each box open for 300 ms. With a first tick at 100 ms the box closes at about 400 and
    // the next tick is due at about 500; ticks that piled up behind the box would come right at
    // 400.
    BoxWatcher watcher(3 * kInterval);
    watcher.OnClosed = [&](const SeenBox&) { closes.push_back(clock.elapsed()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 4; }, 5000));
    timer->SetEnabled(false);
    EXPECT_EQ(watcher.Boxes().size(), ticks.size()) << "every tick that ran was reported, one box each";
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        // Guards the index below: a tick that ran while the previous box was still open would find
        // no closing time for it.
        ASSERT_GE(closes.size(), i);
        // Allows gaps from 98 up to, but not including, 200 ms. The small slack below covers clock
        // readings in whole milliseconds, the larger one above a busy machine.
        EXPECT_GE(ticks[i] - closes[i - 1], kInterval - 2) << "a tick ran before a full interval had passed";
        EXPECT_LT(ticks[i] - closes[i - 1], 2 * kInterval) << "the rhythm after a report is one interval";
    }
    // Frees the timer along with the form while the locals its handler refers to still exist.
    TObject::Free(form);
}

TEST(FatalReport, ShowsTheTemplateUnderAnwendungsfehlerOwnedByNoWindow) {
    TButton* button = nullptr;
    // The form is shown and active only to prove the point below: even with a window at hand, the
    // fatal box has no owner.
    auto form = ShownFormWithButton(button);
    BoxWatcher watcher;
    try {
        throw EOutOfResources(rtl::strings::SOutOfResources);
    } catch (...) {
        // Takes no argument, so it has to be called while the exception is still being handled.
        Application->ShowFatalException();
    }
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const SeenBox& box = watcher.Boxes()[0];
    EXPECT_EQ(box.caption, "Anwendungsfehler");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    // "Exception EOutOfResources in Modul forms_tests bei 0012ABCD." CR LF message "." CR LF
    const std::string prefix = "Exception EOutOfResources in Modul forms_tests bei ";
    // Fatal, because a text shorter than the prefix would make the substr calls below throw.
    ASSERT_EQ(box.text.substr(0, prefix.size()), prefix);
    // The address differs between builds, so only its form is checked: eight upper-case
    // hexadecimal digits, not all zero.
    const std::string address = box.text.substr(prefix.size(), 8);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_NE(address, "00000000");
    EXPECT_EQ(box.text.substr(prefix.size() + 8), ".\r\nNicht genügend Timer verfügbar.\r\n");
}

TEST(FatalReport, OutOfMemoryNamesTheModuleAndTheAddressOfTheCodeThatAsked) {
    // Addresses where operator new found no memory: in the program itself,
    // and in a library it loaded.
    const struct {
        const char* name;
        void* address;
        const char* module;
    } cases[] = {
        {"the program", reinterpret_cast<void*>(&ShownFormWithButton), "forms_tests"},
        {"a library", reinterpret_cast<void*>(&qVersion), "libQt6Core.so.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dl_info info{};
        // Unlike many C functions, dladdr returns 0 for failure.
        ASSERT_NE(dladdr(c.address, &info), 0);
        char relative[16];
        // The report gives the offset from the module's load address, which stays the same
        // wherever the module is loaded. Eight digits are the minimum: an offset of 0x12ABCD is
        // written 0012ABCD.
        std::snprintf(relative, sizeof relative, "%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(c.address) -
                                                      reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        BoxWatcher watcher;
        try {
            // The error carries the address itself, so the report must name the module of that
            // address and not the place of this throw.
            throw rtl::OutOfMemoryError(c.address);
        } catch (...) {
            Application->ShowFatalException();
        }
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        // The class name shown is EOutOfMemory, although the type thrown is rtl::OutOfMemoryError.
        EXPECT_EQ(watcher.Boxes()[0].text, std::string("Exception EOutOfMemory in Modul ") + c.module + " bei " +
                                               relative + ".\r\nZu wenig Arbeitsspeicher.\r\n");
    }
}
