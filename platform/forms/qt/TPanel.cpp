#include "TPanel.h"

#include <QFrame>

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

void TPanel::CreateView() {
    auto* frame = new TPanelView;
    frame->setFrameStyle(QFrame::NoFrame);
    // The client is a widget of its own at the frame's contents rectangle, so
    // that the controls placed on the panel are clipped to it.
    FClient = new QWidget(frame);
    SetWidget(frame);
}

void TPanel::ShowBorderStyle() {
    // bsSingle: a 2-pixel sunken edge.
    static_cast<QFrame*>(Widget())->setFrameStyle(FBorderStyle == TBorderStyle::bsSingle ? QFrame::WinPanel | QFrame::Sunken
                                                                                        : QFrame::NoFrame);
}

void TPanel::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    FClient->setGeometry(EdgeWidth(), EdgeWidth(), ClientWidth(), ClientHeight());
}
