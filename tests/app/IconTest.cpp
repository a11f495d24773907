// The desktop's icons, made at build time from the one 32 × 32, 16-colour
// image: every size the desktop asks for, square, crisp (no colour that the
// image does not have, so nothing was smoothed) and, where the size is a
// whole multiple of 32, every source pixel a uniform square block.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

}  // namespace

TEST(Icons, EverySizeIsMadeCrispFromTheSixteenColourImage) {
    const QImage source = QImage(GROWTH_MAIN_ICON).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(source.size(), QSize(32, 32));
    const QSet<QRgb> palette = Colours(source);
    ASSERT_LE(palette.size(), 16);
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString file = QString(GROWTH_ICON_DIR "/%1x%1/" GROWTH_DESKTOP_ID ".png").arg(size);
        const QImage icon = QImage(file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size)) << file.toStdString();
        EXPECT_TRUE(palette.contains(Colours(icon))) << "a colour the image does not have: smoothed";
        if (size % 32 != 0) continue;
        const int block = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(icon.pixel(x, y), source.pixel(x / block, y / block)) << x << "," << y;
    }
    EXPECT_EQ(QImage(QString(GROWTH_ICON_DIR "/32x32/" GROWTH_DESKTOP_ID ".png")).convertToFormat(QImage::Format_ARGB32),
              source)
        << "the 32 × 32 icon is the image itself";
}
