/*
 * Makes the Qt push button behind a TButton and passes its clicks, by mouse or key, to Click().
 */
#include "TButton.h"

#include <QKeyEvent>
#include <QPushButton>

#include "QtConvert.h"

namespace {

// Enter and Return click the focused button too, as Space does.
class TButtonView : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter still
        // goes to Qt.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Repeats from a held key are swallowed, so one press gives one click.
            if (!event->isAutoRepeat()) click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

void TButton::CreateView() {
    auto* button = new TButtonView;
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    SetWidget(button);
}

void TButton::ShowCaption() { static_cast<QPushButton*>(Widget())->setText(ToQString(FCaption)); }
