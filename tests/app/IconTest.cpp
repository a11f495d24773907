// The desktop's icons, made at build time from the one 32 × 32, 16-colour
// image: every size the desktop asks for, square, crisp (no colour that the
// image does not have, so nothing was smoothed) and, where the size is a
// whole multiple of 32, every source pixel a uniform square block.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <cstdlib>
#include <string>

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

namespace {

// The bytes of one image of an icon file, by its place in the directory.
QByteArray IconEntry(const QByteArray& file, int index) {
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const uchar* entry = bytes + 6 + 16 * index;
    const quint32 size = entry[8] | entry[9] << 8 | entry[10] << 16 | quint32{entry[11]} << 24;
    const quint32 offset = entry[12] | entry[13] << 8 | entry[14] << 16 | quint32{entry[15]} << 24;
    return file.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(size));
}

}  // namespace

TEST(Icons, TheWindowsIconHoldsBitmapsAndOnePngEachACopyOfTheImage) {
    const QString ico = QDir::temp().filePath("growth-icon-test.ico");
    ASSERT_EQ(std::system((std::string(GROWTH_MAKE_WINDOWS_ICON " " GROWTH_MAIN_ICON " ") + ico.toStdString()).c_str()), 0);
    QFile file(ico);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(ico);
    ASSERT_GE(bytes.size(), 6 + 4 * 16);
    ASSERT_EQ(bytes.left(6), QByteArray("\0\0\1\0\4\0", 6)) << "an icon of four images";

    const QImage source = QImage(GROWTH_MAIN_ICON).convertToFormat(QImage::Format_ARGB32);
    const int sizes[] = {16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        const QByteArray image = IconEntry(bytes, i);
        // Windows before Vista reads bitmaps only; the large image is a PNG.
        if (size == 256)
            EXPECT_TRUE(image.startsWith("\x89PNG\r\n\x1a\n"));
        else
            EXPECT_EQ(image.left(4), QByteArray("\x28\0\0\0", 4)) << "a BITMAPINFOHEADER";
        // Read back by an independent decoder (Qt's, libpng's for the PNG),
        // every pixel is the source pixel it stands for.
        QImage decoded;
        if (size == 256) {
            ASSERT_TRUE(decoded.loadFromData(image, "PNG"));
        } else {
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer, "ico");
            ASSERT_TRUE(reader.jumpToImage(i));
            decoded = reader.read();
        }
        decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(decoded.size(), QSize(size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(decoded.pixel(x, y), source.pixel(x * 32 / size, y * 32 / size)) << x << "," << y;
    }
}

TEST(Icons, TheIconToolRefusesASourceItCannotRead) {
    const QString ico = QDir::temp().filePath("growth-icon-refused.ico");
    EXPECT_NE(std::system((std::string(GROWTH_MAKE_WINDOWS_ICON " /nonexistent.xpm ") + ico.toStdString() + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(QFile::exists(ico));
}
