#include "TImage.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "AccessibleViews.h"

namespace {

// Paints the bitmap as it is: its pixel words are wrapped, not copied or
// converted, and drawn unscaled at the top-left corner. At a device-pixel
// ratio above 1 Qt scales the logical pixels without smoothing, so cells
// stay crisp squares.
class TImageView : public QWidget {
public:
    explicit TImageView(const TImage& image);

    // Marks the image for repainting: the first drawing after a paint asks
    // Qt for one; the drawings after it wait for the same paint.
    void Invalidate() {
        if (FRepaintPending) return;
        FRepaintPending = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        FRepaintPending = false;
        const TBitmap* bitmap = FImage.Bitmap();
        if (bitmap == nullptr || bitmap->Width() == 0 || bitmap->Height() == 0) return;
        // The bitmap is never resized or replaced, so one wrapper serves every paint.
        if (FWrapped.isNull())
            FWrapped = QImage(reinterpret_cast<const uchar*>(bitmap->Bits()), bitmap->Width(), bitmap->Height(),
                              static_cast<qsizetype>(bitmap->Width()) * 4, QImage::Format_RGB32);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QPoint(0, 0), FWrapped);
    }

private:
    const TImage& FImage;
    QImage FWrapped;
    bool FRepaintPending = false;
};

// What a screen reader reads of an image: a graphic with the name and the
// description the control was given, and its size and place.
class TImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit TImageAccessible(TImageView* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString imageDescription() const override { return widget()->accessibleDescription(); }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

TImageView::TImageView(const TImage& image) : FImage(image) { InstallAccessibleInterface<TImageView, TImageAccessible>(); }

}  // namespace

void TImage::CreateView() { SetWidget(new TImageView(*this)); }

void TImage::InvalidateView() { static_cast<TImageView*>(Widget())->Invalidate(); }

void TImage::BitmapMade() {
    // A bitmap that covers the whole image hides whatever lies beneath: Qt
    // then need not paint the parents under it at every repaint.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent, FBitmap->Width() >= Width() && FBitmap->Height() >= Height());
}
