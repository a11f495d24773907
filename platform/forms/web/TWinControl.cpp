/*
 * Forwards focus and tab order to the page; without a view the focus methods do nothing or answer
 * false.
 */
#include "TWinControl.h"

#include "WebViews.h"

void TWinControl::ApplyFocusPolicy() {
    if (Widget() != 0) growth_view_set_focusable(Widget(), FTabStop ? 1 : 0);
}

bool TWinControl::Focused() const { return Widget() != 0 && growth_view_focused(Widget()) != 0; }

void TWinControl::SetFocus() {
    if (Widget() != 0) growth_view_focus(Widget());
}

void TWinControl::ChainViews(const std::vector<TWinControl*>& chain) {
    std::vector<TNativeView> views;
    views.reserve(chain.size());
    for (const TWinControl* control : chain) views.push_back(control->Widget());
    // The array lives only until this function returns, so the page has to read it during the
    // call.
    growth_views_chain(views.data(), static_cast<int>(views.size()));
}
