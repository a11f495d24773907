#pragma once
#include <memory>

#include "TBitmap.h"
#include "TControl.h"

// Shows a bitmap unscaled and unsmoothed, its top-left pixel at the image's
// top-left corner. The bitmap is made at the first request for the canvas,
// at the image's size then, and is never resized. Every drawing operation on
// the canvas marks the image for repainting; the repaint happens when the
// event loop next runs.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TCanvas& Canvas();
    // The bitmap, or null before the first request for the canvas.
    TBitmap* Bitmap() const { return FBitmap.get(); }

private:
    // The port's side: the view, made by the constructor; told when the
    // bitmap is made, and when a drawing changed it.
    void CreateView();
    void BitmapMade();
    void InvalidateView();

    std::unique_ptr<TBitmap> FBitmap;
};
