#pragma once
#include <string>

#include "TNotifyEvent.h"
#include "TWinControl.h"

// A one-line edit box. OnChange fires after every change the user makes to
// the text (typing, deleting, cutting, pasting, undoing, redoing) and after
// every SetText outside design loading.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);

    TNotifyEvent OnChange;

private:
    friend struct TEditView;
    void UserChangedText(std::string text);
    // The port's side: the view, made by the constructor; the text shown,
    // without the view reporting it back as the user's change.
    void CreateView();
    void ShowText();

    std::string FText;
};
