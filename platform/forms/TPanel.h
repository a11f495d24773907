#pragma once
#include "TWinControl.h"

enum class TBorderStyle { bsNone, bsSingle };

// A panel. With bsSingle it shows a sunken edge of 2 pixels, and its client
// area is its outer size less that edge: the controls placed on it are
// positioned in, and clipped to, that client area.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    int ClientWidth() const;
    int ClientHeight() const;

    // The views always paint through an off-screen buffer and reach the
    // screen in one transfer, so these are kept as the design gives them.
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool value) {
        FDockSite = value;
        if (value) FDoubleBuffered = true;
    }

    TNativeView ClientWidget() const override { return FClient; }

protected:
    void UpdateWidgetGeometry() override;

private:
    int EdgeWidth() const { return FBorderStyle == TBorderStyle::bsSingle ? 2 : 0; }
    // The port's side: the view and its client, made by the constructor;
    // the edge shown.
    void CreateView();
    void ShowBorderStyle();

    TNativeView FClient{};  // none
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    bool FDoubleBuffered = false;
    bool FDockSite = false;
};
