#pragma once
// The web port's handle of a control's view: the index of its page element
// in the page script's table of views (WebViews.h); 0 is no view.
using TNativeView = int;
