#pragma once
// Watches for the program's message boxes while a test runs the event loop:
// records what each box shows and closes it with OK, after a while if asked.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

struct SeenBox {
    std::string text;
    std::string caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool applicationModal = false;
    QWidget* owner = nullptr;
    // The native window the box is transient for: what the window system
    // (WM_TRANSIENT_FOR on X11, xdg_toplevel's parent on Wayland) is told.
    QWindow* transientFor = nullptr;
    bool ownerWasVisible = false;
    int boxesOpenAtOnce = 0;
};

class BoxWatcher {
public:
    // Boxes stay open for holdMs before they are closed.
    explicit BoxWatcher(int holdMs = 0) : FHoldMs(holdMs) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start(5);
    }

    const std::vector<SeenBox>& Boxes() const { return FBoxes; }
    // Runs after each box has been closed.
    std::function<void(const SeenBox&)> OnClosed;

private:
    void Look() {
        int open = 0;
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate != nullptr && candidate->isVisible()) {
                ++open;
                box = candidate;
            }
        if (box == nullptr) return;
        if (box != FCurrent) {
            FCurrent = box;
            FOpened.start();
            SeenBox seen;
            seen.text = box->text().toStdString();
            seen.caption = box->windowTitle().toStdString();
            seen.icon = box->icon();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
            seen.owner = box->parentWidget();
            seen.transientFor = box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
            seen.ownerWasVisible = seen.owner != nullptr && seen.owner->isVisible();
            FBoxes.push_back(seen);
        }
        FBoxes.back().boxesOpenAtOnce = std::max(FBoxes.back().boxesOpenAtOnce, open);
        if (FOpened.elapsed() < FHoldMs) return;
        box->button(QMessageBox::Ok)->click();
        FCurrent = nullptr;
        if (OnClosed) OnClosed(FBoxes.back());
    }

    int FHoldMs;
    QTimer FTimer;
    QPointer<QMessageBox> FCurrent;
    QElapsedTimer FOpened;
    std::vector<SeenBox> FBoxes;
};
