#include "TForm.h"

#include <algorithm>

#include "TFormWindow.h"
#include "WebViews.h"

// The form's view is its client element on the page; the page's title is
// its caption.
TForm::TForm(TComponent* owner) : TWinControl(owner), FWindow(new TFormWindow), FColor(clBtnFace) {
    SetWidget(CreateWebView(TWebViewKind::FormClient));
    SetFont(FFont);
}

TForm::~TForm() { delete FWindow; }

TNativeView TForm::ClientWidget() const { return Widget(); }

void TForm::ShowCaption() { growth_form_set_caption(Widget(), FCaption.c_str()); }

// The font goes to the page with the colours.
void TForm::ShowFont() {}

// A system colour is left to the page's style, which follows the browser's
// light or dark preference by itself.
void TForm::ApplyColors() {
    growth_form_set_look(Widget(), FFont.Name.c_str(), FFont.Height < 0 ? -FFont.Height : FFont.Height,
                         static_cast<std::uint32_t>(FColor), static_cast<std::uint32_t>(FFont.Color));
}

// The page does not move the form: the client, at the top left of the page,
// has the size a desktop window of the outer size has inside its frame.
void TForm::UpdateWidgetGeometry() { growth_view_set_bounds(Widget(), 0, 0, ClientWidth(), ClientHeight()); }

int TForm::ClientWidth() const { return std::max(Width() - TFormWindow::kFrameWidth, 0); }
int TForm::ClientHeight() const { return std::max(Height() - TFormWindow::kFrameHeight, 0); }

void TForm::Show() {
    growth_form_set_visible(Widget(), 1);
    SelectFirst();
}

void TForm::Hide() { growth_form_set_visible(Widget(), 0); }

// A page cannot close its browser's window; closing the tab ends it all.
void TForm::Close() { WindowClosed(); }
