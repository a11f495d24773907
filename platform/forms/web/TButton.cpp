#include "TButton.h"

#include "WebViews.h"

// A <button>: the mouse, Space, Enter and Return click it, and each click
// reaches the program through EventBridge.cpp.
void TButton::CreateView() { SetWidget(CreateWebView(TWebViewKind::Button)); }

void TButton::ShowCaption() { growth_view_set_text(Widget(), FCaption.c_str()); }
