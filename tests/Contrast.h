#pragma once
// The contrast of two colours as WCAG 2 defines it: (L1 + 0.05) / (L2 + 0.05)
// of their relative luminances, from 1 (the same) to 21 (black on white).
// Texts need 4.5 : 1 against their ground.
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

inline double RelativeLuminance(QColor colour) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double Contrast(QColor a, QColor b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline std::vector<QRgb> OpaquePixels(const QImage& picture, const QRect& area) {
    std::vector<QRgb> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) pixels.push_back(picture.pixel(x, y) | 0xFF000000u);
    return pixels;
}

// The ground of an area of a picture: its most common colour.
inline QColor GroundColour(const QImage& picture, const QRect& area) {
    std::vector<QRgb> sorted = OpaquePixels(picture, area);
    std::sort(sorted.begin(), sorted.end());
    QRgb common = sorted.empty() ? 0 : sorted.front();
    std::size_t best = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if (j - i > best) best = j - i, common = sorted[i];
        i = j;
    }
    return QColor(common);
}

// The contrast of a text drawn in an area of a picture: its ground is the
// area's most common colour, its text the pixel that stands out most from
// that ground (the core of a glyph; edges are blended). 1 where nothing is drawn.
inline double TextContrast(const QImage& picture, const QRect& area, QColor* ground = nullptr) {
    const QColor common = GroundColour(picture, area);
    if (ground != nullptr) *ground = common;
    double most = 1;
    for (const QRgb pixel : OpaquePixels(picture, area)) most = std::max(most, Contrast(QColor(pixel), common));
    return most;
}
