#pragma once
#include <string>

#include "NativeView.h"
#include "TComponent.h"

class TWinControl;

// A control: a component with a place on its parent's client area. The
// state lives here; the window system's view only shows it.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    // What assistive technology reads for the control besides its role:
    // a name and a short description of what it shows.
    const std::string& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::string& name);
    const std::string& AccessibleDescription() const { return FAccessibleDescription; }
    void SetAccessibleDescription(const std::string& description);

    // The view, for the layer's own use.
    TNativeView Widget() const { return FWidget; }

protected:
    // Takes the view, which this control destroys when it is freed. The view
    // stays hidden until the control is placed on a parent.
    void SetWidget(TNativeView widget);
    // Moves the view to the bounds; overridden where the view sits elsewhere.
    virtual void UpdateWidgetGeometry();

private:
    // The port's side: the view follows the parent, the visibility and the
    // accessible texts; it goes with the control.
    void UpdateWidgetParent();
    void UpdateWidgetVisibility();
    void UpdateWidgetNames();
    void DestroyWidget();

    TWinControl* FParent = nullptr;
    TNativeView FWidget{};  // none
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    std::string FAccessibleName;
    std::string FAccessibleDescription;
};
