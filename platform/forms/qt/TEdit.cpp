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

void TEdit::CreateView() { SetWidget(new TEditView(*this)); }

void TEdit::ShowText() { static_cast<QLineEdit*>(Widget())->setText(ToQString(FText)); }
