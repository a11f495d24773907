/*
 * Carries a control's parent, place, visibility and accessible names over to its Qt widget.
 */
#include "TControl.h"

#include <QWidget>

#include "QtConvert.h"
#include "TWinControl.h"

void TControl::SetWidget(QWidget* widget) {
    FWidget = widget;
    FWidget->hide();
}

void TControl::DestroyWidget() { delete FWidget; }

// Qt hides a widget when setParent is called, so visibility has to be applied again afterwards.
void TControl::UpdateWidgetParent() { FWidget->setParent(FParent != nullptr ? FParent->ClientWidget() : nullptr); }

void TControl::UpdateWidgetGeometry() {
    // Unlike the other updates, this one tolerates a widget not yet made.
    if (FWidget != nullptr) FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::UpdateWidgetVisibility() { FWidget->setVisible(FVisible && FParent != nullptr); }

void TControl::UpdateWidgetNames() {
    FWidget->setAccessibleName(ToQString(FAccessibleName));
    FWidget->setAccessibleDescription(ToQString(FAccessibleDescription));
}
