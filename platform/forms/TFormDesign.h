#pragma once
// A form's design in one declarative place: its properties and, for every
// designed component, its kind, the form's field that refers to it, its
// name, place, size, texts, tab order and handlers. LoadDesign creates the
// components from it while the form is constructed, before OnCreate fires.
#include <functional>
#include <string>
#include <vector>

#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TTimer.h"

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

namespace design {

template <class Form>
using Handler = void (Form::*)(TObject* Sender);

template <class Form>
TNotifyEvent Bind(Form& form, Handler<Form> handler) {
    if (handler == nullptr) return {};
    return [&form, handler](TObject* sender) { (form.*handler)(sender); };
}

template <class Form>
struct FormProperties {
    std::string Name;
    std::string Caption;
    TBounds Bounds;
    TFont Font;
    TColor Color = clBtnFace;
    Handler<Form> OnCreate = nullptr;
    Handler<Form> OnDestroy = nullptr;
};

template <class Form>
struct PanelProperties {
    TBounds Bounds;
    TBorderStyle BorderStyle = TBorderStyle::bsNone;
    bool DockSite = false;
    int TabOrder = -1;
    bool TabStop = false;
};

template <class Form>
struct ButtonProperties {
    TBounds Bounds;
    std::string Caption;
    int TabOrder = -1;
    Handler<Form> OnClick = nullptr;
};

template <class Form>
struct EditProperties {
    TBounds Bounds;
    std::string Text;
    int TabOrder = -1;
    Handler<Form> OnChange = nullptr;
};

// A designed control, by the form's field that refers to it; read once
// every component of the design exists.
template <class Form>
using ControlRef = std::function<TWinControl*(const Form&)>;

template <class T, class Form>
ControlRef<Form> Ref(T* Form::*field) {
    return [field](const Form& form) -> TWinControl* { return form.*field; };
}

template <class Form>
struct LabelProperties {
    TBounds Bounds;
    std::string Caption;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool AutoSize = true;
    ControlRef<Form> FocusControl = nullptr;
};

template <class Form>
struct TimerProperties {
    int Interval = 1000;
    bool Enabled = true;
    Handler<Form> OnTimer = nullptr;
};

// Links between components, made once every component of the design exists.
using Fixups = std::vector<std::function<void()>>;

template <class Form>
using ComponentEntry = std::function<void(Form&, Fixups&)>;

template <class T, class Form>
T* Create(Form& form, T* Form::*field, const char* name) {
    T* component = new T(&form);
    component->SetName(name);
    form.*field = component;
    return component;
}

template <class T, class Form>
T* CreateControl(Form& form, T* Form::*field, const char* name, const TBounds& bounds) {
    T* control = Create(form, field, name);
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    control->SetParent(&form);
    return control;
}

template <class Form>
ComponentEntry<Form> Panel(TPanel* Form::*field, const char* name, PanelProperties<Form> p) {
    return [=](Form& form, Fixups&) {
        TPanel* panel = CreateControl(form, field, name, p.Bounds);
        panel->SetBorderStyle(p.BorderStyle);
        panel->SetDockSite(p.DockSite);
        panel->SetTabStop(p.TabStop);
        panel->SetTabOrder(p.TabOrder);
    };
}

template <class Form>
ComponentEntry<Form> Button(TButton* Form::*field, const char* name, ButtonProperties<Form> p) {
    return [=](Form& form, Fixups&) {
        TButton* button = CreateControl(form, field, name, p.Bounds);
        button->SetCaption(p.Caption);
        button->SetTabOrder(p.TabOrder);
        button->OnClick = Bind(form, p.OnClick);
    };
}

template <class Form>
ComponentEntry<Form> Edit(TEdit* Form::*field, const char* name, EditProperties<Form> p) {
    return [=](Form& form, Fixups&) {
        TEdit* edit = CreateControl(form, field, name, p.Bounds);
        edit->SetText(p.Text);
        edit->SetTabOrder(p.TabOrder);
        edit->OnChange = Bind(form, p.OnChange);
    };
}

template <class Form>
ComponentEntry<Form> Label(TLabel* Form::*field, const char* name, LabelProperties<Form> p) {
    return [=](Form& form, Fixups& fixups) {
        TLabel* label = CreateControl(form, field, name, p.Bounds);
        label->SetAlignment(p.Alignment);
        label->SetAutoSize(p.AutoSize);
        label->SetCaption(p.Caption);
        if (p.FocusControl)
            fixups.push_back([&form, label, focus = p.FocusControl] { label->SetFocusControl(focus(form)); });
    };
}

template <class Form>
ComponentEntry<Form> Timer(TTimer* Form::*field, const char* name, TimerProperties<Form> p) {
    return [=](Form& form, Fixups&) {
        TTimer* timer = Create(form, field, name);
        timer->SetInterval(p.Interval);
        timer->SetEnabled(p.Enabled);
        timer->SetOnTimer(Bind(form, p.OnTimer));
    };
}

}  // namespace design

template <class Form>
struct TFormDesign {
    design::FormProperties<Form> Properties;
    std::vector<design::ComponentEntry<Form>> Components;
};

// Creates the designed components in the order of the design, with the
// form in its loading state, links them (a label to the control it names),
// then tells every component that loading is done (timers arm, labels size
// themselves to their text).
template <class Form>
void LoadDesign(Form& form, const TFormDesign<Form>& design) {
    form.SetLoading(true);
    const auto& p = design.Properties;
    form.SetName(p.Name);
    form.SetCaption(p.Caption);
    form.SetFont(p.Font);
    form.SetColor(p.Color);
    form.SetBounds(p.Bounds.Left, p.Bounds.Top, p.Bounds.Width, p.Bounds.Height);
    form.OnCreate = design::Bind(form, p.OnCreate);
    form.OnDestroy = design::Bind(form, p.OnDestroy);
    design::Fixups fixups;
    for (const auto& create : design.Components) create(form, fixups);
    for (const auto& fixup : fixups) fixup();
    form.SetLoading(false);
    for (int i = 0; i < form.ComponentCount(); ++i) form.Components(i)->Loaded();
}
