#include "TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QVBoxLayout>
#include <QWindow>

#include "AccessibleViews.h"
#include "QtConvert.h"
#include "TApplication.h"
#include "TFormWindow.h"

TFormWindow::TFormWindow(TForm& form) : FForm(form) {
    // A form reads as a window (a frame, to AT-SPI) named by its caption, as
    // Qt's own main windows and dialogs do; a plain QWidget would read as a
    // nameless client area.
    InstallAccessibleInterface<TFormWindow, TAccessibleWithRole<QAccessible::Window>>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FScrollArea = new QScrollArea(this);
    FScrollArea->setFrameShape(QFrame::NoFrame);
    FScrollArea->setFocusPolicy(Qt::NoFocus);
    FScrollArea->setWidgetResizable(true);
    FClient = new QWidget;
    FClient->setAutoFillBackground(true);
    FScrollArea->setWidget(FClient);
    layout->addWidget(FScrollArea);
}

void TFormWindow::UpdateClientExtent() {
    QRect extent;
    for (const QObject* child : FClient->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget != nullptr && !widget->isWindow())
            extent |= widget->geometry();
    FClient->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

bool TFormWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            WatchWindowHandle();
            FitToFrame();
            break;
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
            FForm.ApplyColors();
            break;
        default:
            break;
    }
    return handled;
}

void TFormWindow::WatchWindowHandle() {
    if (FWatchedHandle || windowHandle() == nullptr) return;
    FWatchedHandle = true;
    windowHandle()->installEventFilter(this);
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* event) {
    // Expose reaches only the native window: on Wayland the decoration, and
    // with it the frame, is known first when the window is exposed.
    if (watched == windowHandle() && (event->type() == QEvent::Expose || event->type() == QEvent::Resize ||
                                      event->type() == QEvent::Move))
        FitToFrame();
    return QWidget::eventFilter(watched, event);
}

void TFormWindow::FitToFrame() {
    if (FFrameFitted || !isVisible() || windowHandle() == nullptr) return;
    if (windowHandle()->frameMargins().isNull()) return;
    FFrameFitted = true;
    FForm.SetBounds(FForm.Left(), FForm.Top(), FForm.Width(), FForm.Height());
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    // The main form stays on screen until the loop has ended and the form
    // is freed; any other form is hidden.
    if (FForm.WindowClosed()) event->ignore(); else event->accept();
}

TForm::TForm(TComponent* owner) : TWinControl(owner), FColor(clBtnFace) {
    FWindow = new TFormWindow(*this);
    SetWidget(FWindow);
    SetFont(FFont);
    SetColor(FColor);
}

TForm::~TForm() = default;

QWidget* TForm::ClientWidget() const { return FWindow->Client(); }

void TForm::ShowCaption() { FWindow->setWindowTitle(ToQString(FCaption)); }

void TForm::ShowFont() {
    QFont qfont(ToQString(FFont.Name));
    if (FFont.Height < 0) qfont.setPixelSize(-FFont.Height);
    FWindow->setFont(qfont);
}

void TForm::ApplyColors() {
    // The style's palette for this kind of window, not the window's own,
    // which holds what was resolved before.
    const QPalette style = QApplication::palette(FWindow);
    QPalette palette = FWindow->palette();
    SetPaletteRole(palette, QPalette::Window, FColor, style);
    SetPaletteRole(palette, QPalette::WindowText, FFont.Color, style);
    FWindow->setPalette(palette);
}

void TForm::UpdateWidgetGeometry() {
    // The place is the window system's; the size is the outer size less the
    // frame around the window: the window manager's on X11, the decoration
    // Qt draws itself on Wayland (none before the window is framed).
    const QMargins frame = FWindow->windowHandle() != nullptr ? FWindow->windowHandle()->frameMargins() : QMargins();
    FWindow->resize(std::max(Width() - frame.left() - frame.right(), 1),
                    std::max(Height() - frame.top() - frame.bottom(), 1));
}

int TForm::ClientWidth() const { return FWindow->ScrollArea()->viewport()->width(); }
int TForm::ClientHeight() const { return FWindow->ScrollArea()->viewport()->height(); }

void TForm::Show() {
    FWindow->UpdateClientExtent();
    FWindow->show();
    if (FWindow->focusWidget() == nullptr) SelectFirst();
}

void TForm::Hide() { FWindow->hide(); }

void TForm::Close() { FWindow->close(); }
