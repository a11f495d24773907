#pragma once
#include <string>

#include "TNotifyEvent.h"
#include "TWinControl.h"

// A push button. OnClick fires once for every click, by the mouse or, while
// the button has the focus, by Space, Enter or Return.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;

    // Fires OnClick as a click does.
    void Click();

private:
    // The port's side: the view, made by the constructor; the caption shown.
    void CreateView();
    void ShowCaption();

    std::string FCaption;
};
