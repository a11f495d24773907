#include "TPanel.h"

#include <QFrame>
#include <algorithm>

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::NoFrame);
    // The client is a widget of its own at the frame's contents rectangle, so
    // that the controls placed on the panel are clipped to it.
    FClient = new QWidget(frame);
    SetWidget(frame);
}

void TPanel::SetBorderStyle(TBorderStyle style) {
    FBorderStyle = style;
    auto* frame = static_cast<QFrame*>(Widget());
    if (style == TBorderStyle::bsSingle) {
        frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // a 2-pixel sunken edge
    } else {
        frame->setFrameStyle(QFrame::NoFrame);
    }
    UpdateWidgetGeometry();
}

int TPanel::ClientWidth() const { return std::max(Width() - 2 * EdgeWidth(), 0); }
int TPanel::ClientHeight() const { return std::max(Height() - 2 * EdgeWidth(), 0); }

void TPanel::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    FClient->setGeometry(EdgeWidth(), EdgeWidth(), ClientWidth(), ClientHeight());
}
