#include "TApplication.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "ApplicationTitle.h"
#include "CodeLocation.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "OutOfMemory.h"
#include "TForm.h"
#include "TypeName.h"
#include "TTimer.h"
#include "TestProbe.h"

TApplication* Application = nullptr;

namespace {

// What an error is, for the reports: our kinds as they are, the C++
// library's mapped onto them.
struct ErrorFacts {
    std::string className;
    std::string message;
    void* address = nullptr;
};

ErrorFacts FactsOfCurrentException() {
    try {
        throw;
    } catch (const Exception& error) {
        return {error.ClassName(), error.Message(), error.ExceptAddress()};
    } catch (const std::bad_alloc& error) {
        // Our new-handler's error knows the code that asked for the memory.
        const auto* located = dynamic_cast<const rtl::OutOfMemoryError*>(&error);
        const EOutOfMemory outOfMemory;
        return {outOfMemory.ClassName(), outOfMemory.Message(), located != nullptr ? located->Address() : nullptr};
    } catch (const std::exception& error) {
        return {rtl::DemangledTypeName(typeid(error).name()), error.what(), nullptr};
    } catch (...) {
        return {"Exception", "", nullptr};
    }
}

// Every timer among the components that owner owns, directly or through
// other components, starts a new interval.
void RestartTimersOf(const TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* component = owner.Components(i);
        if (auto* timer = dynamic_cast<TTimer*>(component)) timer->RestartInterval();
        RestartTimersOf(*component);
    }
}

}  // namespace

TApplication::TApplication(const char* programName, const std::string& desktopId)
    : TComponent(nullptr), FTitle(rtl::TitleFromExecutablePath(rtl::ExecutablePath())) {
    FView = MakeView(programName, desktopId);
    Application = this;
    WatchForTheEnd();
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::Run() {
    if (FMainForm == nullptr) return;
    probe::Allocation("Show");
    ShowMainForm();
    probe::Event("Run");
    if (!FTerminated) RunEventLoop();
}

void TApplication::Terminate() {
    FTerminated = true;
    EndEventLoop();
}

void TApplication::RestartTimers() const noexcept { RestartTimersOf(*this); }

// A box counts as an open report from before it shows until it is gone,
// also when showing it fails; then every timer starts a new interval: a
// cause that persists is reported at every tick, and the next tick comes a
// full interval after the user closed this box, time enough to act on the
// window before another report can open.
class TApplication::OpenReport {
public:
    explicit OpenReport(TApplication& application) : FApplication(application) { ++FApplication.FReportsOpen; }
    ~OpenReport() {
        --FApplication.FReportsOpen;
        FApplication.RestartTimers();
    }
    OpenReport(const OpenReport&) = delete;
    OpenReport& operator=(const OpenReport&) = delete;

private:
    TApplication& FApplication;
};

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
    const OpenReport open(*this);
    probe::Allocation("MessageBox");
    ShowMessageBox(text, caption, flags);
    return IDOK;
}

void TApplication::EndSession() {
    FTerminated = true;
    DestroyComponents();
    std::fflush(nullptr);
    std::_Exit(0);
}

void TApplication::AddForm(TForm* form) {
    if (FMainForm == nullptr) FMainForm = form;
}

void TApplication::HandleException(TObject* /*sender*/) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        ShowException(EOutOfMemory());
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception(""));
    }
}

void TApplication::ShowException(const std::exception& error) {
    probe::Event("Report shown");
    MessageBox(rtl::ReportText(error.what()), FTitle, MB_OK | MB_ICONERROR);
    probe::Event("Report closed");
}

void TApplication::ShowFatalException() {
    const ErrorFacts facts = FactsOfCurrentException();
    // The module that holds the address, and the address relative to its
    // start. The program itself is named by its file, as the title is; a
    // library by the file it was loaded from.
    std::uintptr_t relative = 0;
    std::string module(rtl::FileNameOf(rtl::ExecutablePath()));
    if (const auto location = rtl::LocateCode(facts.address)) {
        relative = location->offset;
        if (!location->inProgram && !location->moduleFile.empty()) module = rtl::FileNameOf(location->moduleFile);
    }
    MessageBox(rtl::FatalReportText(facts.className, module, relative, facts.message), "Anwendungsfehler",
               MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
