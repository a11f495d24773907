#pragma once
#include <string>

#include "TComponent.h"

class QWidget;
class TWinControl;

// A control: a component with a place on its parent's client area. The
// state lives here; the Qt widget is only its view.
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
    QWidget* Widget() const { return FWidget; }

protected:
    // Takes the view, which this control deletes when it is freed.
    void SetWidget(QWidget* widget);
    // Moves the view to the bounds; overridden where the view sits elsewhere.
    virtual void UpdateWidgetGeometry();

private:
    TWinControl* FParent = nullptr;
    QWidget* FWidget = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    std::string FAccessibleName;
    std::string FAccessibleDescription;
};
