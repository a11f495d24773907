// The page's way into the program: the page script (views.js) calls these
// for the user's actions and the timers' ticks. Each is a catch point, as a
// window procedure is on the desktop: nothing thrown reaches the browser.
#include <emscripten.h>

#include <string>

#include "FormatSettings.h"
#include "TApplication.h"
#include "TButton.h"
#include "TEdit.h"
#include "TNotifyEvent.h"
#include "TTimer.h"

namespace {

// The control whose view this is, among the application's components.
template <class Control>
Control* ControlOfView(const TComponent& owner, TNativeView view) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* component = owner.Components(i);
        if (auto* control = dynamic_cast<Control*>(component); control != nullptr && control->Widget() == view) return control;
        if (Control* found = ControlOfView<Control>(*component, view)) return found;
    }
    return nullptr;
}

template <class Action>
void Guarded(Action action) noexcept {
    try {
        action();
    } catch (...) {
        ReportCurrentException(Application);
    }
}

}  // namespace

// The page's side of an edit box: the user's change reaches the control.
struct TEditView {
    static void UserChanged(TEdit& edit, std::string text) { edit.UserChangedText(std::move(text)); }
};

extern "C" {

EMSCRIPTEN_KEEPALIVE void growth_clicked(TNativeView view) {
    Guarded([view] {
        if (Application == nullptr) return;
        if (TButton* button = ControlOfView<TButton>(*Application, view)) button->Click();
    });
}

EMSCRIPTEN_KEEPALIVE void growth_text_changed(TNativeView view, const char* text) {
    std::string changed = text;
    Guarded([view, &changed] {
        if (Application == nullptr) return;
        if (TEdit* edit = ControlOfView<TEdit>(*Application, view)) TEditView::UserChanged(*edit, std::move(changed));
    });
}

EMSCRIPTEN_KEEPALIVE void growth_timer_tick(int handle) {
    Guarded([handle] { TTimer::TickArrived(static_cast<std::uintptr_t>(handle)); });
}

EMSCRIPTEN_KEEPALIVE void growth_read_settings() {
    Guarded([] { rtl::FormatSettings(); });
}

EMSCRIPTEN_KEEPALIVE void growth_language_changed() {
    Guarded([] { rtl::ReloadFormatSettings(); });
}

}  // extern "C"
