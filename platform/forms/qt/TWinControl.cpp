/*
 * Maps focus and tab order to Qt widgets; without a widget the focus methods do nothing or answer
 * false.
 */
#include "TWinControl.h"

#include <QWidget>

void TWinControl::ApplyFocusPolicy() {
    if (Widget() != nullptr) Widget()->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::NoFocus);
}

bool TWinControl::Focused() const { return Widget() != nullptr && Widget()->hasFocus(); }

void TWinControl::SetFocus() {
    if (Widget() != nullptr) Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::ChainViews(const std::vector<TWinControl*>& chain) {
    // Each call puts the second widget after the first, so A, B, C are linked as A-B, then B-C.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1]->Widget(), chain[i]->Widget());
}
