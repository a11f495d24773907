#include "TLabel.h"

#include "TWinControl.h"
#include "WebViews.h"

// Text on the page, which the browser reads as text; a label that names a
// control becomes a <label> for it.
void TLabel::CreateView() { SetWidget(CreateWebView(TWebViewKind::Label)); }

void TLabel::ShowCaption() { growth_view_set_text(Widget(), FCaption.c_str()); }

void TLabel::ShowAlignment() { growth_label_set_alignment(Widget(), FAlignment == TAlignment::taRightJustify ? 1 : 0); }

void TLabel::ShowFocusControl() { growth_label_set_for(Widget(), FFocusControl != nullptr ? FFocusControl->Widget() : 0); }

void TLabel::MeasureCaption(int& width, int& height) const { growth_label_measure(FCaption.c_str(), &width, &height); }
