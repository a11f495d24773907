#pragma once
// What the drawing surface must look like on any screen: 20 × 20 cells edge
// to edge, each a green ring around one grey or red fill.
#include <gtest/gtest.h>

#include <QImage>

inline const QRgb kCellGreen = qRgb(0, 128, 0);

// Checks a 400 × 400 picture of the panel's client area.
inline void ExpectCellsEdgeToEdge(const QImage& grid) {
    ASSERT_EQ(grid.size(), QSize(400, 400));
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            // The green ring of every cell, its four corners and mid-edges.
            for (const QPoint ring : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19), QPoint(10, 0),
                                      QPoint(0, 10), QPoint(19, 10), QPoint(10, 19)})
                ASSERT_EQ(grid.pixel(20 * c + ring.x(), 20 * r + ring.y()), kCellGreen);
            // A grey or red inside, the same all over.
            const QRgb inside = grid.pixel(20 * c + 1, 20 * r + 1);
            ASSERT_TRUE((qRed(inside) == qGreen(inside) && qGreen(inside) == qBlue(inside)) || inside == qRgb(255, 0, 0));
            for (int y = 1; y < 19; ++y)
                for (int x = 1; x < 19; ++x) ASSERT_EQ(grid.pixel(20 * c + x, 20 * r + y), inside);
        }
    }
}

// Checks a 404 × 404 picture of the panel: the cells inside, and around them
// the two pixels of the sunken edge, neither cells nor the bitmap's white.
inline void ExpectPanelWithCellsInside(const QImage& panel) {
    ASSERT_EQ(panel.size(), QSize(404, 404));
    ExpectCellsEdgeToEdge(panel.copy(2, 2, 400, 400));
    for (int i = 2; i < 402; ++i) {
        for (const QPoint edge : {QPoint(i, 0), QPoint(i, 1), QPoint(0, i), QPoint(1, i), QPoint(i, 402), QPoint(i, 403),
                                  QPoint(402, i), QPoint(403, i)}) {
            ASSERT_NE(panel.pixel(edge), kCellGreen) << edge.x() << "," << edge.y();
        }
        ASSERT_NE(panel.pixel(1, i), qRgb(255, 255, 255)) << "the inner dark line of the sunken edge";
    }
}
