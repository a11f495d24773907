#include "TLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "QtConvert.h"

namespace {

// Paints one line of plain text in the widget's font and palette. A new
// text repaints the label's own area and nothing else: unlike QLabel, it
// asks no layout to run (its size is set by TLabel), so the step count can
// change at every tick without the window being laid out and repainted.
class TLabelView : public QWidget {
public:
    void SetText(QString text) {
        FText = std::move(text);
        update();
    }
    void SetAlignment(Qt::Alignment alignment) {
        FAlignment = alignment;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        style()->drawItemText(&painter, rect(), static_cast<int>(FAlignment), palette(), isEnabled(), FText,
                              QPalette::WindowText);
    }

private:
    QString FText;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
};

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner) { SetWidget(new TLabelView); }

void TLabel::SetCaption(const std::string& caption) {
    if (caption == FCaption) return;
    FCaption = caption;
    static_cast<TLabelView*>(Widget())->SetText(ToQString(caption));
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment) {
    FAlignment = alignment;
    static_cast<TLabelView*>(Widget())->SetAlignment(
        (alignment == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || Loading()) return;
    const QFontMetrics metrics(Widget()->font());
    const int width = metrics.horizontalAdvance(ToQString(FCaption));
    // One row more than the font's height: some fonts draw the underscore
    // below their descent.
    const int height = metrics.height() + 1;
    const int left = FAlignment == TAlignment::taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, height);
}
