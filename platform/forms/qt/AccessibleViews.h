#pragma once
// How the layer's own views tell assistive technology what they are; private
// to platform/forms.
#include <QAccessible>
#include <QAccessibleWidget>

// A view's accessible interface that differs from Qt's generic one only in
// its role.
template <QAccessible::Role Role>
class TAccessibleWithRole : public QAccessibleWidget {
public:
    explicit TAccessibleWithRole(QWidget* view) : QAccessibleWidget(view, Role) {}
};

// Makes Qt give every view of class View the accessible interface Interface
// (constructed from the view). Installed once, by the first view made.
template <class View, class Interface>
void InstallAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& /*className*/, QObject* object) -> QAccessibleInterface* {
            auto* view = dynamic_cast<View*>(object);
            return view != nullptr ? new Interface(view) : nullptr;
        });
        return true;
    }();
    (void)installed;
}
