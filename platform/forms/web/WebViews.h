#pragma once
// The page elements behind the web port's views, made and changed by the
// page script (views.js); private to platform/forms. A view is named by
// its index (TNativeView); colours are TColor values.
#include <cstdint>

#include "NativeView.h"

enum class TWebViewKind { FormClient = 0, Panel = 1, Image = 2, Button = 3, Edit = 4, Label = 5 };

extern "C" {
TNativeView growth_view_create(int kind);
void growth_view_destroy(TNativeView view);
void growth_view_set_parent(TNativeView view, TNativeView parent);
void growth_view_set_bounds(TNativeView view, int left, int top, int width, int height);
void growth_view_set_visible(TNativeView view, int visible);
void growth_view_set_names(TNativeView view, const char* name, const char* description);
void growth_view_set_text(TNativeView view, const char* text);
void growth_view_set_focusable(TNativeView view, int focusable);
int growth_view_focused(TNativeView view);
void growth_view_focus(TNativeView view);
void growth_views_chain(const TNativeView* views, int count);
void growth_panel_set_sunken(TNativeView view, int sunken);
void growth_label_set_alignment(TNativeView view, int right);
void growth_label_set_for(TNativeView view, TNativeView target);
// The width and height a text takes in the form's font.
void growth_label_measure(const char* text, int* width, int* height);
void growth_image_set_bitmap(TNativeView view, const std::uint32_t* bits, int width, int height);
void growth_image_invalidate(TNativeView view);
void growth_form_set_caption(TNativeView view, const char* caption);
void growth_form_set_look(TNativeView view, const char* family, int pixels, std::uint32_t ground, std::uint32_t text);
void growth_form_set_visible(TNativeView view, int visible);
int growth_timer_start(int handle, int interval);
void growth_timer_stop(int handle);
// Blocks the program (through Asyncify) until the user closes the box.
int growth_message_box(const char* text, const char* caption, int flags);
void growth_watch_page();
void growth_read_settings_after_first_picture();
void growth_page_ended();
}

inline TNativeView CreateWebView(TWebViewKind kind) { return growth_view_create(static_cast<int>(kind)); }
