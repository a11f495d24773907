#include "TLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <cmath>

#include "AccessibleViews.h"
#include "QtConvert.h"
#include "TWinControl.h"

namespace {

// Lays a line of text out as the classic desktop's text renderer does: each
// character (grapheme) advances by its width rounded to whole pixels, with
// no kerning. Forms were laid out for those widths; Qt's fractional advances
// make a small text up to two pixels wider. Calls place(text, x) for each
// grapheme at its left edge; returns the width of the whole line.
template <class Place>
int LayOutWholePixels(const QFont& font, const QString& text, Place place) {
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int x = 0;
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end > start; start = end, end = graphemes.toNextBoundary()) {
        const QString grapheme = text.mid(start, end - start);
        place(grapheme, x);
        x += static_cast<int>(std::lround(metrics.horizontalAdvance(grapheme)));
    }
    return x;
}

int WholePixelWidth(const QFont& font, const QString& text) {
    return LayOutWholePixels(font, text, [](const QString&, int) {});
}

// Paints one line of plain text in the widget's font and palette. A new
// text repaints the label's own area and nothing else: unlike QLabel, it
// asks no layout to run (its size is set by TLabel), so the step count can
// change at every tick without the window being laid out and repainted.
class TLabelView : public QWidget {
public:
    TLabelView();

    const QString& Text() const { return FText; }
    void SetText(QString text) {
        FText = std::move(text);
        update();
        // Assistive technology reads the text as the label's name; Qt sends
        // the event only while assistive technology listens.
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    void SetAlignment(Qt::Alignment alignment) {
        FAlignment = alignment;
        update();
    }
    // The control this label names, for assistive technology.
    QWidget* Labelled() const { return FLabelled; }
    void SetLabelled(QWidget* widget) { FLabelled = widget; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const int left = FAlignment.testFlag(Qt::AlignRight) ? width() - WholePixelWidth(font(), FText) : 0;
        const int baseline = QFontMetrics(font()).ascent();
        LayOutWholePixels(font(), FText,
                          [&](const QString& grapheme, int x) { painter.drawText(QPoint(left + x, baseline), grapheme); });
    }

private:
    QString FText;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
    QPointer<QWidget> FLabelled;
};

// What a screen reader reads of a label: a label whose name is its text,
// and the control it labels.
class TLabelAccessible : public QAccessibleWidget {
public:
    explicit TLabelAccessible(TLabelView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return View()->Text();
        return QAccessibleWidget::text(kind);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) != 0 && View()->Labelled() != nullptr)
            if (QAccessibleInterface* labelled = QAccessible::queryAccessibleInterface(View()->Labelled()))
                found.append({labelled, QAccessible::Labelled});
        return found;
    }

private:
    const TLabelView* View() const { return static_cast<const TLabelView*>(widget()); }
};

TLabelView::TLabelView() { InstallAccessibleInterface<TLabelView, TLabelAccessible>(); }

}  // namespace

void TLabel::CreateView() { SetWidget(new TLabelView); }

void TLabel::ShowCaption() { static_cast<TLabelView*>(Widget())->SetText(ToQString(FCaption)); }

void TLabel::ShowFocusControl() {
    static_cast<TLabelView*>(Widget())->SetLabelled(FFocusControl != nullptr ? FFocusControl->Widget() : nullptr);
}

void TLabel::ShowAlignment() {
    static_cast<TLabelView*>(Widget())->SetAlignment(
        (FAlignment == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

void TLabel::MeasureCaption(int& width, int& height) const {
    width = WholePixelWidth(Widget()->font(), ToQString(FCaption));
    height = QFontMetrics(Widget()->font()).height();
}
