#include "TImage.h"

#include <emscripten.h>

#include <cstdint>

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

// The page script's copy of a bitmap for its canvas: each 0xFFRRGGBB word
// becomes the bytes R, G, B and an opaque alpha, as the canvas stores a pixel.
extern "C" EMSCRIPTEN_KEEPALIVE void growth_image_copy_frame(const std::uint32_t* bits, std::uint32_t* frame,
                                                             int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t word = bits[i];
        frame[i] = 0xFF000000U | (word & 0x0000FF00U) | ((word >> 16) & 0xFFU) | ((word & 0xFFU) << 16);
    }
}
