#include "TEdit.h"

#include <QLineEdit>

#include "QtConvert.h"

// textEdited is emitted for the user's changes only (typing, deleting,
// cutting, pasting, undo, redo), never for setText.
struct TEditView : QLineEdit {
    explicit TEditView(TEdit& edit) {
        QObject::connect(this, &QLineEdit::textEdited, this,
                         [&edit](const QString& text) { edit.UserChangedText(FromQString(text)); });
    }
};

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    SetWidget(new TEditView(*this));
    SetTabStop(true);
}

void TEdit::SetText(const std::string& text) {
    if (text == FText) return;
    FText = text;
    static_cast<QLineEdit*>(Widget())->setText(ToQString(text));
    if (!Loading()) DispatchEvent(OnChange, this);
}

void TEdit::UserChangedText(std::string text) {
    FText = std::move(text);
    DispatchEvent(OnChange, this);
}
