#include "TForm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QVBoxLayout>

#include "QtConvert.h"
#include "TApplication.h"
#include "TFormWindow.h"

TFormWindow::TFormWindow(TForm& form) : FForm(form) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FScrollArea = new QScrollArea(this);
    FScrollArea->setFrameShape(QFrame::NoFrame);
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

void TFormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    FForm.WindowClosed();
}

TForm::TForm(TComponent* owner) : TWinControl(owner), FColor(clBtnFace) {
    FWindow = new TFormWindow(*this);
    SetWidget(FWindow);
    SetFont(FFont);
    SetColor(FColor);
}

TForm::~TForm() = default;

void TForm::AfterConstruction() { DispatchEvent(OnCreate, this); }

void TForm::BeforeDestruction() {
    Hide();
    DispatchEvent(OnDestroy, this);
}

QWidget* TForm::ClientWidget() const { return FWindow->Client(); }

void TForm::SetCaption(const std::string& caption) {
    FCaption = caption;
    FWindow->setWindowTitle(ToQString(caption));
}

void TForm::SetFont(const TFont& font) {
    FFont = font;
    QFont qfont(ToQString(font.Name));
    if (font.Height < 0) qfont.setPixelSize(-font.Height);
    FWindow->setFont(qfont);
}

void TForm::SetColor(TColor color) {
    FColor = color;
    QPalette palette = FWindow->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    FWindow->setPalette(palette);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
}

void TForm::UpdateWidgetGeometry() {
    // The place is the window system's; the size is the outer size less the
    // frame the window manager reports (none before the window is framed).
    const QRect frame = FWindow->frameGeometry();
    const QRect inner = FWindow->geometry();
    const int frameWidth = frame.width() - inner.width();
    const int frameHeight = frame.height() - inner.height();
    FWindow->resize(std::max(Width() - frameWidth, 1), std::max(Height() - frameHeight, 1));
}

int TForm::ClientWidth() const { return FWindow->ScrollArea()->viewport()->width(); }
int TForm::ClientHeight() const { return FWindow->ScrollArea()->viewport()->height(); }

void TForm::Show() {
    FWindow->UpdateClientExtent();
    FWindow->show();
}

void TForm::Hide() { FWindow->hide(); }

void TForm::Close() { FWindow->close(); }

void TForm::WindowClosed() {
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}
