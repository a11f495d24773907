#include "TImage.h"

#include "WebViews.h"

// A <canvas> with the bitmap's size in pixels, shown unscaled; at a device
// pixel ratio above 1 the browser scales it without smoothing, so that the
// cells stay crisp squares.
void TImage::CreateView() { SetWidget(CreateWebView(TWebViewKind::Image)); }

void TImage::InvalidateView() { growth_image_invalidate(Widget()); }

void TImage::BitmapMade() {
    // The bitmap is never resized or replaced, so its pixels stay where they are.
    growth_image_set_bitmap(Widget(), reinterpret_cast<const std::uint32_t*>(FBitmap->Bits()), FBitmap->Width(),
                            FBitmap->Height());
    InvalidateView();
}
