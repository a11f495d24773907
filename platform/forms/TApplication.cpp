#include "TApplication.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "Exceptions.h"
#include "TForm.h"

TApplication* Application = nullptr;

namespace {
// Qt keeps references to argc and argv for the whole run.
int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};
}  // namespace

TApplication::TApplication(const char* programName) : TComponent(nullptr) {
    qtArgv[0] = const_cast<char*>(programName);
    if (QApplication::instance() == nullptr) FQApplication = std::make_unique<QApplication>(qtArgc, qtArgv);
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::AddForm(TForm* form) {
    if (FMainForm == nullptr) FMainForm = form;
}

void TApplication::Run() {
    if (FMainForm != nullptr) FMainForm->Show();
    while (!FTerminated) {
        try {
            QApplication::exec();
            if (FMainForm == nullptr || !FMainForm->Widget()->isVisible()) FTerminated = true;
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate() {
    FTerminated = true;
    QApplication::quit();
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::HandleException(TObject* /*sender*/) {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", FTitle.c_str());
    }
}

void TApplication::ShowException(const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", FTitle.c_str(), error.what());
}
