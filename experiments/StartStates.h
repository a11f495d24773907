#pragma once
// A run's own start: a grid of states given instead of one seeded from a
// seed, read from a .npy file (float64, two dimensions: rows x columns) or
// a CSV file (a row of the grid a line, its states separated by commas),
// or handed over as an array. Any state is taken as it is, negative, NaN
// and infinite ones too: the rule meets them as the window's step would.
// A start is known by the SHA-256 of its canonical .npy file (the bytes
// NpyFile writes, which a folder keeps as its copy), so that the same grid
// from a .npy or a CSV file, or from Python, is the same start, and
// sha256sum of the folder's copy prints the digest the tables record.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace experiments {

struct StartGrid {
    std::int32_t cols = 0, rows = 0;
    std::shared_ptr<const std::vector<double>> states;  // rows x cols, in pass order (rows outer)
    std::string digest;                                 // SHA-256 of NpyFile(*this), 64 hexadecimal digits
};

// A start of these states (rows x cols of them, in pass order). Throws
// UsageError for `option` when the grid has no cell or more than a grid holds.
StartGrid StartOfStates(std::vector<double> states, std::int64_t rows, std::int64_t cols, const std::string& option);

// The grid of a .npy or CSV file (by its content: a .npy file begins with
// its magic bytes). Throws UsageError for `option`, naming the file and
// what is wrong in one line.
StartGrid ReadStartFile(const std::filesystem::path& file, const std::string& option);
StartGrid StartOfFileBytes(const std::string& bytes, const std::string& where);

// The start as a .npy file (version 1.0, little-endian float64, C order).
std::string NpyFile(const StartGrid& start);

// The name of start k's copy in a sweep's folder.
std::string StartFileName(std::size_t k);

}  // namespace experiments
