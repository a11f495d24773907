/*
 * Turns a bitmap into PNG bytes in memory. The pixels are laid out as rows of RGB bytes, deflated
 * in one call, and framed behind the signature as header, data and end chunks. Each chunk goes
 * through one helper that adds its length and checksum.
 */
#include "PngFile.h"

#include <stdexcept>
#include <vector>
#include <zlib.h>

#include "TBitmap.h"

namespace experiments {

namespace {

void AppendWord(std::string& out, std::uint32_t word) {
    // Highest byte first, as PNG wants it: 0x01020304 appends 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
}

void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendWord(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so these two are joined first.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    AppendWord(out, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string EncodePng(const TBitmap& bitmap) {
    const auto width = static_cast<std::size_t>(bitmap.Width()), height = static_cast<std::size_t>(bitmap.Height());
    std::vector<Bytef> raw;
    // One filter byte per row plus three per pixel: 2 by 2 pixels take 2 * 7 = 14 bytes.
    raw.reserve(height * (1 + 3 * width));
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const TPixel* row = bitmap.Bits() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            raw.push_back(static_cast<Bytef>(row[x] >> 16));
            raw.push_back(static_cast<Bytef>(row[x] >> 8));
            raw.push_back(static_cast<Bytef>(row[x]));
        }
    }
    // An upper bound at first; compress2 replaces it with the real length, which cuts the IDAT
    // data below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendWord(header, static_cast<std::uint32_t>(width));
    AppendWord(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    AppendChunk(png, "IEND", "");
    return png;
}

}  // namespace experiments
