#include "TControl.h"

#include <QWidget>

#include "QtConvert.h"
#include "TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (FParent != nullptr) FParent->RemoveControl(this);
    delete FWidget;
}

void TControl::SetWidget(QWidget* widget) {
    FWidget = widget;
    FWidget->hide();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (FParent != nullptr) FParent->RemoveControl(this);
    FParent = parent;
    if (FWidget != nullptr) {
        FWidget->setParent(parent != nullptr ? parent->ClientWidget() : nullptr);
        UpdateWidgetGeometry();
        FWidget->setVisible(FVisible && parent != nullptr);
    }
    if (FParent != nullptr) FParent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width < 0 ? 0 : width;
    FHeight = height < 0 ? 0 : height;
    UpdateWidgetGeometry();
}

void TControl::UpdateWidgetGeometry() {
    if (FWidget != nullptr) FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    if (FWidget != nullptr && FParent != nullptr) FWidget->setVisible(visible);
}

void TControl::SetAccessibleName(const std::string& name) {
    FAccessibleName = name;
    if (FWidget != nullptr) FWidget->setAccessibleName(ToQString(name));
}

void TControl::SetAccessibleDescription(const std::string& description) {
    FAccessibleDescription = description;
    if (FWidget != nullptr) FWidget->setAccessibleDescription(ToQString(description));
}
