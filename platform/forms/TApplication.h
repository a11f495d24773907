#pragma once
#include <exception>
#include <memory>
#include <string>

#include "TComponent.h"

class TApplicationView;
class TForm;

// Frees the port's side of the application (each port defines it, where
// the view's class is complete).
struct TApplicationViewDeleter {
    void operator()(TApplicationView* view) const;
};

// Message box flags, as far as the program uses them.
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_ICONERROR = 0x0010;
inline constexpr int MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1;

// The application object: the event loop, the main form, the error report.
// Its title is derived from the executable's file name; it is the caption of
// every error box and the application's name on the desktop.
class TApplication : public TComponent {
public:
    // Starts the window system; of the command line only the program's name
    // is passed on. desktopId is the file name, without ".desktop", of the
    // program's desktop entry: on Wayland the windows' app id, by which the
    // desktop finds the entry and its icon.
    explicit TApplication(const char* programName, const std::string& desktopId = "");
    ~TApplication() override;

    void Initialize() {}

    // Constructs a form owned by the application and stores it in reference
    // before its OnCreate fires; the first form becomes the main form. When
    // the construction fails, reference is null and the error goes on.
    template <class T>
    void CreateForm(T*& reference) {
        reference = nullptr;
        reference = new T(this);
        AddForm(reference);
        reference->AfterConstruction();
    }

    // Shows the main form and runs the event loop until it is terminated
    // (the main form closes, or SIGTERM, SIGINT or SIGHUP arrives). An error
    // while the form is shown leaves Run; the loop's catch points take every
    // error after that.
    void Run();
    void Terminate();

    TForm* MainForm() const { return FMainForm; }
    bool Terminated() const { return FTerminated; }
    // The window system's side, for the layer's own use.
    TApplicationView* View() const { return FView.get(); }
    const std::string& Title() const { return FTitle; }

    // Reports the exception being handled; call it inside a catch block.
    void HandleException(TObject* sender);
    // Shows the error's message, with the report's period rule, under the title.
    void ShowException(const std::exception& error);
    // A modal box with one OK button; with MB_ICONERROR the stop icon. It is
    // owned by the program's active window, or by none with MB_TASKMODAL or
    // when none is active, and disables every other window while open. It
    // counts as an open report until it is gone, and then every timer
    // starts a new interval, also when showing it fails.
    int MessageBox(const std::string& text, const std::string& caption, int flags);
    // True while an error report is open.
    bool Reporting() const { return FReportsOpen > 0; }

    // Ends the program at once, for the end of the desktop session: the
    // components are freed (the forms' OnDestroy runs) and the process ends
    // with exit code 0. The system ends the process as soon as it is told
    // that the session ends, so nothing may wait for the event loop.
    [[noreturn]] void EndSession();

    // The fatal report for the exception being handled, for an error that
    // no catch point took: the box "Anwendungsfehler", owned by no window.
    void ShowFatalException();

private:
    class OpenReport;

    void AddForm(TForm* form);
    // Every timer among the application's components, directly or through
    // other components, starts a new interval.
    void RestartTimers() const noexcept;

    // The port's side. The window system's application, made first;
    // watching for the end of the desktop session and the requests to end
    // the program; showing the main form (and what the window system shows
    // with it); the event loop, until Terminated (on the page: the browser's
    // own, from then on) and its end; one modal box, shown until the user
    // closes it.
    std::unique_ptr<TApplicationView, TApplicationViewDeleter> MakeView(const char* programName, const std::string& desktopId);
    void WatchForTheEnd();
    void ShowMainForm();
    void RunEventLoop();
    void EndEventLoop();
    void ShowMessageBox(const std::string& text, const std::string& caption, int flags);

    std::unique_ptr<TApplicationView, TApplicationViewDeleter> FView;
    TForm* FMainForm = nullptr;
    std::string FTitle;
    bool FTerminated = false;
    int FReportsOpen = 0;
};

// The one application object of the process, or null before it exists.
extern TApplication* Application;
