#pragma once
#include <vector>

#include "TControl.h"

// A control that holds other controls, placed in its client area and
// clipped to it, and that can take the keyboard focus. Freeing it frees the
// controls still placed on it, the last placed first.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool stop);

    bool Focused() const;
    void SetFocus();

    // Where the views of the controls placed on this one go.
    virtual TNativeView ClientWidget() const { return Widget(); }

protected:
    // The view takes the focus by the Tab key and by clicks, or never.
    void ApplyFocusPolicy();

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // Chains the views of the focusable children in TabOrder.
    void UpdateTabChain();
    // The port's side: the Tab key goes through these views in this order.
    static void ChainViews(const std::vector<TWinControl*>& chain);

    std::vector<TControl*> FControls;
    int FTabOrder = -1;
    bool FTabStop = false;
};
