/*
 * Sets a panel's edge and derives its client size from it.
 */
#include "TPanel.h"

#include <algorithm>

TPanel::TPanel(TComponent* owner) : TWinControl(owner) { CreateView(); }

void TPanel::SetBorderStyle(TBorderStyle style) {
    FBorderStyle = style;
    ShowBorderStyle();
    UpdateWidgetGeometry();
}

// With bsSingle, a width of 100 leaves 96, and a width of 3 gives 0, not -1.
int TPanel::ClientWidth() const { return std::max(Width() - 2 * EdgeWidth(), 0); }
int TPanel::ClientHeight() const { return std::max(Height() - 2 * EdgeWidth(), 0); }
