#include "TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QtConvert.h"
#include "TForm.h"

namespace {

// Qt keeps references to argc and argv for the whole run.
int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};

// The last catch point: anything that escapes the dispatch of an event is
// reported here, and the loop goes on.
class TQtApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ReportCurrentException(Application);
            return false;
        }
    }
};

// A message box whose text Ctrl+C copies to the clipboard, caption, text and
// button framed by dashed lines, as desktop users know it from elsewhere.
class TMessageBoxView : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            const QString rule = QStringLiteral("---------------------------\n");
            QApplication::clipboard()->setText(rule + windowTitle() + "\n" + rule + text() + "\n" + rule + "OK\n" + rule);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

// The signals that end the program arrive as bytes on a socket, so that the
// event loop handles them; the signal handler only writes.
int signalSocket[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalSocket[1], &byte, 1);
    errno = savedErrno;
}

// Fonts that forms are designed for and that desktops often lack, with the
// free, metric-compatible files Debian ships for them outside fontconfig's
// folders (fonts-wine). They are loaded for this process only, and only
// where the desktop has no font of that family; the user's font
// configuration stays as it is. Without them Qt falls back to the desktop's
// sans-serif font.
struct DesignFont {
    const char* family;
    std::initializer_list<const char*> files;
};
const DesignFont kDesignFonts[] = {
    {"Tahoma", {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}},
};

void LoadDesignFonts() {
    const QStringList families = QFontDatabase::families();
    for (const DesignFont& font : kDesignFonts) {
        if (families.contains(QLatin1String(font.family), Qt::CaseInsensitive)) continue;
        for (const char* file : font.files)
            if (QFile::exists(QLatin1String(file))) QFontDatabase::addApplicationFont(QLatin1String(file));
    }
}

}  // namespace

// The Qt application, where this object made it (tests may make their own).
class TApplicationView {
public:
    TApplicationView() = default;
    TApplicationView(const TApplicationView&) = delete;
    TApplicationView& operator=(const TApplicationView&) = delete;
    ~TApplicationView() {
        // Qt 6.4's Wayland client now and then deadlocks while it closes its
        // connection (its event thread waits for a read that the main thread
        // prepared and never finishes), and the process never ends. Nothing is
        // left to do with the window system here, so on Wayland the Qt
        // application is left to the end of the process.
        if (application != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            static_cast<void>(application.release());
    }

    std::unique_ptr<QApplication> application;
};

void TApplicationViewDeleter::operator()(TApplicationView* view) const { delete view; }

std::unique_ptr<TApplicationView, TApplicationViewDeleter> TApplication::MakeView(const char* programName,
                                                                                  const std::string& desktopId) {
    qtArgv[0] = const_cast<char*>(programName);
    std::unique_ptr<TApplicationView, TApplicationViewDeleter> view(new TApplicationView);
    if (QApplication::instance() == nullptr) view->application = std::make_unique<TQtApplication>(qtArgc, qtArgv);
    // The application's name on the desktop (X11's WM_CLASS); the display
    // name stays unset, since Qt would add it to every window's caption.
    QApplication::setApplicationName(ToQString(FTitle));
    if (!desktopId.empty()) QGuiApplication::setDesktopFileName(ToQString(desktopId));
    if (QFile::exists(":/MAINICON")) QApplication::setWindowIcon(QIcon(":/MAINICON"));
    LoadDesignFonts();
    QApplication::setQuitOnLastWindowClosed(false);
    return view;
}

void TApplication::WatchForTheEnd() {
    if (signalSocket[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0) return;
    auto* notifier = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, QApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
        char bytes[16];
        while (read(signalSocket[0], bytes, sizeof bytes) > 0) {
        }
        Terminate();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    // The desktop session's end: nothing to save, the window may close.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager&) {});
}


void TApplication::ShowMainForm() { FMainForm->Show(); }

void TApplication::RunEventLoop() { QApplication::exec(); }

void TApplication::EndEventLoop() { QApplication::exit(0); }

void TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QWidget* owner = (flags & MB_TASKMODAL) != 0 ? nullptr : previouslyActive.data();
    // With none of the program's windows active (a compositor that gives no
    // window the focus, a desktop busy elsewhere), the box still belongs to
    // the program: it stays above the main window, where the window system
    // lets the box be owned by nothing but a window.
    if (owner == nullptr && (flags & MB_TASKMODAL) == 0 && FMainForm != nullptr && FMainForm->Widget()->isVisible())
        owner = FMainForm->Widget();
    {
        TMessageBoxView box((flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(caption),
                            ToQString(text), QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }  // the box's window is gone before the timers restart (a slow display
       // can take a while to make the window active again)
    if (previouslyActive != nullptr && (flags & MB_TASKMODAL) == 0) previouslyActive->activateWindow();
}
