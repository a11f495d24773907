// Build-time tool: makes the Windows icon file (.ico) from the program's
// 32 × 32, 16-colour XPM image, with one image for each size Windows asks
// for (16, 32, 48 and 256 pixels). Every pixel is a copy of one source pixel
// (nearest neighbour), so the icon stays crisp at every size. The small
// sizes are bitmaps, as every Windows reads them; the 256-pixel image is a
// PNG, as Windows reads it since Vista, a few kilobytes where its bitmap
// would take 270, compressed by zlib. Plain C++ and zlib, so that it builds
// on the build machine whatever the target is.
//
//   make_windows_icon <source.xpm> <output.ico>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, top row first
};

// The quoted strings of an XPM file, in order.
std::vector<std::string> QuotedStrings(std::istream& in) {
    std::vector<std::string> strings;
    std::string line;
    while (std::getline(in, line)) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (open != std::string::npos && close > open) strings.push_back(line.substr(open + 1, close - open - 1));
    }
    return strings;
}

bool ReadXpm(const char* path, Image& image) {
    std::ifstream in(path);
    const std::vector<std::string> strings = QuotedStrings(in);
    if (strings.empty()) return false;
    int colours = 0, perPixel = 0;
    std::istringstream(strings[0]) >> image.width >> image.height >> colours >> perPixel;
    if (image.width <= 0 || image.height <= 0 || perPixel != 1 ||
        strings.size() < static_cast<std::size_t>(1 + colours + image.height))
        return false;
    std::map<char, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string& entry = strings[static_cast<std::size_t>(i)];
        const auto at = entry.find(" c ");
        if (at == std::string::npos) return false;
        const std::string value = entry.substr(at + 3);
        palette[entry[0]] = value == "None" ? 0u : 0xFF000000u | static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    }
    for (int y = 0; y < image.height; ++y) {
        const std::string& row = strings[static_cast<std::size_t>(1 + colours + y)];
        if (static_cast<int>(row.size()) < image.width) return false;
        for (int x = 0; x < image.width; ++x) image.argb.push_back(palette.at(row[static_cast<std::size_t>(x)]));
    }
    return true;
}

// The colour of the source pixel that pixel (x, y) of a size × size image copies.
std::uint32_t Scaled(const Image& source, int size, int x, int y) {
    return source.argb[static_cast<std::size_t>((y * source.height / size) * source.width + x * source.width / size)];
}

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One icon image as Windows stores it: a BITMAPINFOHEADER of twice the
// height (colour and mask), 32-bit pixels from the bottom row up, then the
// 1-bit transparency mask.
std::string IconImage(const Image& source, int size) {
    std::string out;
    const int maskStride = ((size + 31) / 32) * 4;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    auto pixel = [&](int x, int y) { return Scaled(source, size, x, y); };
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) Put32(out, pixel(x, y));
    for (int y = size - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(maskStride), '\0');
        for (int x = 0; x < size; ++x)
            if ((pixel(x, y) >> 24) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        out += row;
    }
    return out;
}

// Most significant byte first, as zlib and PNG store numbers.
void PutBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The zlib stream of the data, at zlib's best compression: the rows of a
// scaled-up icon repeat, so nearly all of it becomes long matches.
std::string Zlib(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string stream(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "make_windows_icon: zlib could not compress the image\n");
        std::exit(1);
    }
    stream.resize(size);
    return stream;
}

std::uint32_t Crc32(const std::string& bytes) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    PutBig32(png, Crc32(typed));
}

// One icon image as a PNG: 8-bit RGBA, each row with the filter (none,
// left or up) that leaves the smallest differences.
std::string PngImage(const Image& source, int size) {
    const std::size_t stride = static_cast<std::size_t>(size) * 4;
    std::vector<std::string> rows;
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = Scaled(source, size, x, y);
            for (int shift : {16, 8, 0, 24}) row += static_cast<char>((argb >> shift) & 0xFF);
        }
        rows.push_back(row);
    }
    std::string filtered;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::string best;
        long bestCost = -1;
        for (int filter = 0; filter <= 2; ++filter) {
            std::string line(1, static_cast<char>(filter));
            long cost = 0;
            for (std::size_t x = 0; x < stride; ++x) {
                unsigned predictor = 0;
                if (filter == 1 && x >= 4) predictor = static_cast<unsigned char>(rows[y][x - 4]);
                if (filter == 2 && y > 0) predictor = static_cast<unsigned char>(rows[y - 1][x]);
                const auto value = static_cast<unsigned char>(static_cast<unsigned char>(rows[y][x]) - predictor);
                line += static_cast<char>(value);
                cost += value < 128 ? value : 256 - value;
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = line;
            }
        }
        filtered += best;
    }
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Zlib(filtered));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_windows_icon <source.xpm> <output.ico>\n");
        return 2;
    }
    Image source;
    if (!ReadXpm(argv[1], source)) {
        std::fprintf(stderr, "make_windows_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {16, 32, 48, 256};
    std::vector<std::string> images;
    for (int size : sizes) images.push_back(size == 256 ? PngImage(source, size) : IconImage(source, size));
    std::string file;
    Put16(file, 0);
    Put16(file, 1);  // an icon
    Put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file += static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);  // 0 stands for 256
        file += static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);
        file += '\0';  // no palette
        file += '\0';
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) file += image;
    std::ofstream out(argv[2], std::ios::binary);
    out << file;
    if (!out) {
        std::fprintf(stderr, "make_windows_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
