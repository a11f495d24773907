#pragma once
// The view of a TForm; private to platform/forms.

class TForm;

// A form on a page: its client, the element its controls are placed on, of
// the client size a desktop window of the form's outer size has. The page
// is the window around it: its title shows the caption, and where the
// browser's window is smaller than the client, the page scrolls.
class TFormWindow {
public:
    // The frame a Windows window of the designed size has at 96 dpi (a
    // sizeable frame of 8 pixels, a caption of 23), which the page does not
    // draw: the client keeps the size the design was laid out in.
    static constexpr int kFrameWidth = 16;
    static constexpr int kFrameHeight = 39;
};
