/*
 * Passes a control's state to its page element by handle, where 0 means no view.
 */
#include "TControl.h"

#include "TWinControl.h"
#include "WebViews.h"

void TControl::SetWidget(TNativeView widget) {
    FWidget = widget;
    // A new view starts hidden; UpdateWidgetVisibility shows it once FVisible is set and the
    // control has a parent.
    growth_view_set_visible(FWidget, 0);
}

void TControl::DestroyWidget() {
    if (FWidget != 0) growth_view_destroy(FWidget);
}

void TControl::UpdateWidgetParent() { growth_view_set_parent(FWidget, FParent != nullptr ? FParent->ClientWidget() : 0); }

void TControl::UpdateWidgetGeometry() {
    if (FWidget != 0) growth_view_set_bounds(FWidget, FLeft, FTop, FWidth, FHeight);
}

void TControl::UpdateWidgetVisibility() { growth_view_set_visible(FWidget, FVisible && FParent != nullptr ? 1 : 0); }

void TControl::UpdateWidgetNames() { growth_view_set_names(FWidget, FAccessibleName.c_str(), FAccessibleDescription.c_str()); }
