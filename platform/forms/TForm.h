#pragma once
#include <string>

#include "TColor.h"
#include "TNotifyEvent.h"
#include "TSystemColors.h"
#include "TWinControl.h"

class TFormWindow;

struct TFont {
    std::string Name = "Tahoma";
    int Height = -10;  // negative: the character height in pixels
    TColor Color = clWindowText;
};

// A top-level window. Width and Height are its outer size, frame and title
// bar included, as far as the window manager reports its frame. Its
// controls sit on a client that never moves or grows; where the window is
// smaller than they need, scroll bars come up.
//
// OnCreate fires once the whole construction, design loading included, is
// done; OnDestroy fires as the form is freed, after it is hidden and before
// its controls go. An error in either is reported and the form goes on.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    // The window's ground; a system colour follows the desktop's theme.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    int ClientWidth() const;
    int ClientHeight() const;

    // Shows the window; the focus goes to the first control in the tab order
    // that takes it.
    void Show();
    void Hide();
    // Asks the window to close; closing the main form ends the application.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    // Called by the view when the user closes the window; true when that
    // ends the application.
    bool WindowClosed();

    TNativeView ClientWidget() const override;
    // The window, for the layer's own use.
    TFormWindow* Window() const { return FWindow; }

    // Resolves the ground and text colours against the style's palette
    // again: when they are set, and when the desktop's theme changes.
    void ApplyColors();

protected:
    friend class TFormWindow;
    void SelectFirst();
    void UpdateWidgetGeometry() override;

private:
    // The port's side: the caption and the font shown (the font's colour
    // with ApplyColors).
    void ShowCaption();
    void ShowFont();

    TFormWindow* FWindow;
    std::string FCaption;
    TFont FFont;
    TColor FColor;
};
