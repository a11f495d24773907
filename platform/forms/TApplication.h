#pragma once
#include <exception>
#include <memory>
#include <string>

#include "TComponent.h"

class QApplication;
class TForm;

// The application object: the event loop, the main form, the error report.
class TApplication : public TComponent {
public:
    // Starts the window system; the program's own arguments are not passed on.
    explicit TApplication(const char* programName);
    ~TApplication() override;

    void Initialize() {}

    // Constructs a form owned by the application and stores it in reference
    // before its OnCreate fires; the first form becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        reference = new T(this);
        AddForm(reference);
        reference->AfterConstruction();
    }

    // Shows the main form and runs the event loop until the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles the events that are waiting, then returns.
    void ProcessMessages();

    TForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string title) { FTitle = std::move(title); }

    // Reports the exception being handled (call inside a catch block).
    void HandleException(TObject* sender);
    void ShowException(const std::exception& error);

private:
    void AddForm(TForm* form);

    std::unique_ptr<QApplication> FQApplication;
    TForm* FMainForm = nullptr;
    std::string FTitle;
    bool FTerminated = false;
};

// The one application object of the process, or null before it exists.
extern TApplication* Application;
