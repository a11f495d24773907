#include "TLabel.h"

#include <QFontMetrics>
#include <QLabel>

#include "QtConvert.h"

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    label->setMargin(0);
    SetWidget(label);
}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == FCaption) return;
    FCaption = caption;
    static_cast<QLabel*>(Widget())->setText(ToQString(caption));
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment) {
    FAlignment = alignment;
    static_cast<QLabel*>(Widget())->setAlignment(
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
