/*
 * Keeps a control's state in its fields and has the view follow after each change.
 */
#include "TControl.h"

#include "TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (FParent != nullptr) FParent->RemoveControl(this);
    DestroyWidget();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (FParent != nullptr) FParent->RemoveControl(this);
    FParent = parent;
    // FParent already holds the new parent here, so the view's updates see it; the parent lists
    // the control only afterwards.
    if (FWidget) {
        UpdateWidgetParent();
        UpdateWidgetGeometry();
        UpdateWidgetVisibility();
    }
    if (FParent != nullptr) FParent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    // A negative size is stored as 0, so a width of -5 becomes 0; left and top may stay negative.
    FWidth = width < 0 ? 0 : width;
    FHeight = height < 0 ? 0 : height;
    UpdateWidgetGeometry();
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    // Without a parent only the flag changes; SetParent brings the view in line later.
    if (FWidget && FParent != nullptr) UpdateWidgetVisibility();
}

void TControl::SetAccessibleName(const std::string& name) {
    FAccessibleName = name;
    if (FWidget) UpdateWidgetNames();
}

void TControl::SetAccessibleDescription(const std::string& description) {
    FAccessibleDescription = description;
    if (FWidget) UpdateWidgetNames();
}
