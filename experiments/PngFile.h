#pragma once
// Writes a bitmap as a PNG file: 8-bit RGB, no interlacing, the pixel rows
// compressed by zlib. The chunks are framed here; the deflate stream and the
// CRCs are zlib's.
#include <string>

class TBitmap;

namespace experiments {

// The PNG file's bytes.
std::string EncodePng(const TBitmap& bitmap);

}  // namespace experiments
