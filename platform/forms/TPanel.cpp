#include "TPanel.h"

#include <QFrame>
#include <algorithm>

#include "AccessibleViews.h"

namespace {

// A panel reads as a panel that groups its controls; Qt would offer a plain
// QFrame as a frame, which screen readers take for a window of its own.
class TPanelView : public QFrame {
public:
    TPanelView();
};

TPanelView::TPanelView() { InstallAccessibleInterface<TPanelView, TAccessibleWithRole<QAccessible::Pane>>(); }

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    auto* frame = new TPanelView;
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
