/*
 * Makes the bitmap on the first Canvas call and hooks its change event before the caller can draw.
 */
#include "TImage.h"

TImage::TImage(TComponent* owner) : TControl(owner) { CreateView(); }

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>(Width(), Height());
        FBitmap->Canvas().OnChange = [this] { InvalidateView(); };
        BitmapMade();
    }
    return FBitmap->Canvas();
}
