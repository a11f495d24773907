#include "TPanel.h"

#include "WebViews.h"

// An element with a client element inside it at the edge's width, which
// clips the controls placed on the panel; the page's style draws the
// sunken edge.
void TPanel::CreateView() {
    const TNativeView panel = CreateWebView(TWebViewKind::Panel);
    FClient = panel + 1;  // the page script makes the client right after the panel
    SetWidget(panel);
}

void TPanel::ShowBorderStyle() { growth_panel_set_sunken(Widget(), FBorderStyle == TBorderStyle::bsSingle ? 1 : 0); }

void TPanel::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    if (FClient != 0) growth_view_set_bounds(FClient, EdgeWidth(), EdgeWidth(), ClientWidth(), ClientHeight());
}
