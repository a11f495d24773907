/*
 * Turns a grid of states from a .npy file, a CSV file or memory into a StartGrid, and a StartGrid
 * back into .npy bytes. ReadStartFile loads the bytes, StartOfFileBytes picks the reader by the
 * leading magic, and both readers hand their states in row order to StartOfStates, which checks
 * the size and takes the digest. NpyHeader serves both that digest and NpyFile, so a change to the
 * header's text changes the digest of the same grid. Bad input leaves as a UsageError that carries
 * the option or file it came from.
 */
#include "StartStates.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "Sha256.h"
#include "TableFiles.h"
#include "Texts.h"

namespace experiments {

// StartOfStates hashes the doubles and NpyFile copies them straight from memory under a header
// that says '<f8'. ReadNpy likewise swaps bytes only for '>f8'.
static_assert(std::endian::native == std::endian::little, "the states' bytes are written as they lie in memory");

namespace {

// With both sides at least 1, a product within this limit also keeps each side within int32, which
// the casts in StartOfStates rely on.
constexpr std::int64_t kMostCells = std::numeric_limits<std::int32_t>::max();
// The array also holds the literal's closing zero, which is no part of the magic, hence the size
// of its own below.
constexpr char kNpyMagic[] = "\x93NUMPY";
constexpr std::size_t kNpyMagicSize = 6;

// The text after `key` in a .npy header's dictionary, from its value on.
std::optional<std::string_view> ValueOf(std::string_view header, std::string_view key) {
    // The key is sought with its quotes, in either style. The view returned runs on to the
    // header's end, so callers cut off the part they need, and it points into the caller's bytes.
    for (const char quote : {'\'', '"'}) {
        const std::string quoted = std::string(1, quote) + std::string(key) + quote;
        const std::size_t at = header.find(quoted);
        if (at == std::string_view::npos) continue;
        std::string_view rest = header.substr(at + quoted.size());
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        return rest;
    }
    return std::nullopt;
}

// The dimensions of a shape such as "(3, 4)" or "(12,)".
std::optional<std::vector<std::int64_t>> ShapeOf(std::string_view value) {
    if (value.empty() || value.front() != '(') return std::nullopt;
    const std::size_t close = value.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::vector<std::int64_t> dimensions;
    for (std::string part : SplitOn(std::string(value.substr(1, close - 1)), ',')) {
        part = Trimmed(part);
        // "(12,)" leaves an empty part after its comma; skipping it gives one dimension. "()"
        // gives none, which ReadNpy then refuses as a 0-D array.
        if (part.empty()) continue;
        const auto dimension = ReadWhole(part, static_cast<std::uint64_t>(kMostCells));
        if (!dimension) return std::nullopt;
        dimensions.push_back(static_cast<std::int64_t>(*dimension));
    }
    return dimensions;
}

// Reads the length of the header, then its three keys, then the states, checking each size before
// the bytes behind it are touched. Big-endian and column-ordered arrays are brought to native row
// order here, so they get the same digest as their plain counterpart.
StartGrid ReadNpy(const std::string& bytes, const std::string& where) {
    // Always throws; the return type only lets each check be written as a return from ReadNpy.
    auto refuse = [&](const std::string& problem) -> StartGrid { throw UsageError(where, problem); };
    if (bytes.size() < kNpyMagicSize + 4) return refuse("is a .npy file cut short in its header");
    const auto major = static_cast<unsigned char>(bytes[6]);
    std::size_t headerSize = 0, headerAt = 0;
    if (major == 1) {
        // Version 1 keeps the length in two bytes, low byte first: 0x76 0x00 is 118, so the states
        // begin at 10 + 118 = 128.
        headerSize = static_cast<unsigned char>(bytes[8]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
        headerAt = 10;
    } else if (major == 2 || major == 3) {
        if (bytes.size() < 12) return refuse("is a .npy file cut short in its header");
        // Versions 2 and 3 use four bytes, low byte first, so the loop starts from the highest,
        // byte 11, and shifts down to byte 8.
        for (int k = 3; k >= 0; --k) headerSize = headerSize << 8 | static_cast<unsigned char>(bytes[8 + static_cast<std::size_t>(k)]);
        headerAt = 12;
    } else {
        return refuse("is a .npy file of version " + std::to_string(major) + ", which this program does not read (1 to 3)");
    }
    if (bytes.size() - headerAt < headerSize) return refuse("is a .npy file cut short in its header");
    const std::string_view header = std::string_view(bytes).substr(headerAt, headerSize);
    const auto descr = ValueOf(header, "descr");
    const auto fortran = ValueOf(header, "fortran_order");
    const auto shape = ValueOf(header, "shape");
    if (!descr || !fortran || !shape) return refuse("is a .npy file without its descr, fortran_order and shape");
    // Five characters cover the quotes and the type code, so a longer type name cannot match by
    // its beginning.
    const std::string_view type = descr->substr(0, std::min<std::size_t>(5, descr->size()));
    const bool little = type == "'<f8'" || type == "\"<f8\"";
    if (!little && type != "'>f8'" && type != "\">f8\"")
        return refuse("holds values of type " + std::string(descr->substr(0, descr->find_first_of(",}"))) +
                      ", not float64: save the array as float64 (array.astype('float64'))");
    const bool columnsFirst = fortran->substr(0, 4) == "True";
    const auto dimensions = ShapeOf(*shape);
    if (!dimensions) return refuse("is a .npy file whose shape is not read");
    if (dimensions->size() != 2)
        return refuse("is a " + std::to_string(dimensions->size()) + "-D array: give a grid, a 2-D array of rows x columns");
    const std::int64_t rows = (*dimensions)[0], cols = (*dimensions)[1];
    const std::size_t dataAt = headerAt + headerSize;
    // The 128-bit product cannot overflow, whatever the two dimensions are.
    const auto cells = static_cast<unsigned __int128>(rows) * static_cast<unsigned __int128>(cols);
    // This must come before the states are allocated, or a short file that claims a huge shape
    // would ask for that much memory.
    if (cells > static_cast<unsigned __int128>(kMostCells))
        return StartOfStates({}, rows, cols, where);  // refuses it with the size
    // The size must match exactly, so surplus bytes are refused as well as missing ones: a (3, 4)
    // grid needs 96.
    if (bytes.size() - dataAt != cells * 8)
        return refuse("holds " + std::to_string(bytes.size() - dataAt) + " bytes of states where its shape (" +
                      std::to_string(rows) + ", " + std::to_string(cols) + ") needs " +
                      std::to_string(static_cast<std::uint64_t>(cells * 8)));
    std::vector<double> states(static_cast<std::size_t>(cells));
    // With 2 rows and 3 columns in Fortran order, value k = 3 belongs to row 3 % 2 = 1 and column
    // 3 / 2 = 1, so it goes to cell 1 * 3 + 1 = 4. A grid without rows never enters the loop, so
    // nothing is divided by zero.
    for (std::size_t k = 0; k < states.size(); ++k) {
        std::uint64_t bits;
        std::memcpy(&bits, bytes.data() + dataAt + 8 * k, 8);
        if (!little) bits = __builtin_bswap64(bits);
        // In a Fortran-ordered array the columns come first.
        const std::size_t cell = columnsFirst ? (k % static_cast<std::size_t>(rows)) * static_cast<std::size_t>(cols) +
                                                    k / static_cast<std::size_t>(rows)
                                              : k;
        states[cell] = std::bit_cast<double>(bits);
    }
    return StartOfStates(std::move(states), rows, cols, where);
}

// Whether a decimal that from_chars finds beyond the doubles lies above 1
// in magnitude (an overflow) rather than below (an underflow): the place of
// its first nonzero digit, plus its exponent.
bool AboveOne(const std::string& number) {
    std::int64_t place = 0;  // p of 10^(p-1) <= |x| < 10^p, before the exponent
    bool point = false, found = false;
    std::size_t at = number.front() == '-' || number.front() == '+' ? 1 : 0;
    // Digits before the point raise the place, zeros after it and before the first nonzero digit
    // lower it: "123.4" gives 3 and "0.001" gives -2. So "0.001e400" ends at 398, an overflow, and
    // "123.4e-400" at -397, an underflow.
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
        if (number[at] == '.') {
            point = true;
        } else if (!found && number[at] != '0') {
            found = true;
            if (!point) place = 1;
        } else if (!found && point) {
            --place;
        } else if (found && !point) {
            ++place;
        }
    }
    std::int64_t exponent = 0;
    if (at + 1 < number.size()) {
        const char* first = number.data() + at + 1;
        // from_chars accepts a minus sign but no plus.
        if (*first == '+') ++first;
        // An exponent too long even for int64 keeps only its sign and a huge size, which is enough
        // to decide the side.
        if (std::from_chars(first, number.data() + number.size(), exponent).ec == std::errc::result_out_of_range)
            exponent = number[at + 1] == '-' ? INT64_MIN / 2 : INT64_MAX / 2;
    }
    // The clamp leaves room to add the place without overflowing int64.
    return place + std::clamp<std::int64_t>(exponent, INT64_MIN / 4, INT64_MAX / 4) > 0;
}

// Reads line by line, taking the width from the first row and holding every later row to it. The
// words "nan" and "inf" pass as numbers, since from_chars reads them.
StartGrid ReadCsv(const std::string& text, const std::string& where) {
    std::vector<double> states;
    std::int64_t cols = 0, rows = 0;
    std::size_t at = 0, line = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string row = Trimmed(text.substr(at, end - at), " \t\r");
        // After a last line without a line end this lies one past the text's size, which ends the
        // loop and makes the search for further text below find nothing.
        at = end + 1;
        ++line;
        // A byte order mark before the first value, as some editors save it.
        const std::string_view values = line == 1 && row.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(row).substr(3) : row;
        if (values.empty()) {
            if (text.find_first_not_of(" \t\r\n", at) == std::string::npos) break;  // blank lines at the end
            throw UsageError(where, "line " + std::to_string(line) + " is empty: give a row of states on every line");
        }
        std::int64_t count = 0;
        for (const std::string& field : SplitOn(std::string(values), ',')) {
            ++count;
            const std::string number = Trimmed(field, " \t");
            double value = 0;
            const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
            // The end pointer is checked too, because from_chars stops quietly at the first
            // character it cannot use: "1.5x" would otherwise pass as 1.5.
            if (number.empty() || read.ec == std::errc::invalid_argument || read.ptr != number.data() + number.size())
                throw UsageError(where, "line " + std::to_string(line) + ", value " + std::to_string(count) + ": " +
                                            Quoted(number) + " is not a number");
            // A decimal beyond the doubles is the infinity, one below the
            // least subnormal 0 (of its sign), as the window's text rule reads them.
            if (read.ec == std::errc::result_out_of_range) {
                // Out of range, from_chars leaves the value untouched and does not tell overflow
                // from underflow, so the sign and AboveOne settle it.
                const bool negative = number.front() == '-';
                value = AboveOne(number) ? (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity())
                              : (negative ? -0.0 : 0.0);
            }
            states.push_back(value);
        }
        if (rows == 0) cols = count;
        else if (count != cols)
            throw UsageError(where, "line " + std::to_string(line) + " has " + std::to_string(count) + " states, line 1 has " +
                                        std::to_string(cols) + ": give a grid, every row as long");
        ++rows;
        // Checked after each row, so an oversized file is refused without reading the rest.
        if (rows * cols > kMostCells) return StartOfStates({}, rows, cols, where);  // refuses it with the size
    }
    // Reached with no rows by an empty text or one of blank lines alone.
    if (rows == 0) throw UsageError(where, "holds no states");
    return StartOfStates(std::move(states), rows, cols, where);
}

// The .npy file's bytes before the states.
std::string NpyHeader(const StartGrid& start) {
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(start.rows) + ", " +
                         std::to_string(start.cols) + "), }";
    // Padded with blanks to a line end, so that the states begin on a
    // 64-byte boundary, as NumPy writes them.
    const std::size_t used = kNpyMagicSize + 4 + header.size() + 1;
    // For a 3 x 4 grid the dictionary has 59 characters, so 70 bytes are used with the line end;
    // 58 blanks bring the total to 128. The outer remainder adds none when the size already fits.
    header.append((64 - used % 64) % 64, ' ');
    header += '\n';
    std::string file(kNpyMagic, kNpyMagicSize);
    file += '\x01';
    file += '\x00';
    // The length counts the padding and the line end, so it is written only after both are
    // appended.
    file += static_cast<char>(header.size() & 0xFF);
    file += static_cast<char>(header.size() >> 8);
    file += header;
    return file;
}

}  // namespace

// The sides are checked while still 64 bits wide, since narrowing first could turn an oversized
// grid into a plausible one.
StartGrid StartOfStates(std::vector<double> states, std::int64_t rows, std::int64_t cols, const std::string& option) {
    if (rows <= 0 || cols <= 0)
        throw UsageError(option, "holds a grid of " + std::to_string(rows) + " x " + std::to_string(cols) +
                                     " states: a grid needs a row and a column at least");
    if (static_cast<unsigned __int128>(rows) * static_cast<unsigned __int128>(cols) > static_cast<unsigned __int128>(kMostCells))
        throw UsageError(option, "holds a grid of " + std::to_string(rows) + " x " + std::to_string(cols) +
                                     " states, more than a grid holds (2147483647)");
    StartGrid start;
    start.rows = static_cast<std::int32_t>(rows);
    start.cols = static_cast<std::int32_t>(cols);
    // Copies of a StartGrid share this one vector; it is const because the digest would no longer
    // fit changed states.
    start.states = std::make_shared<const std::vector<double>>(std::move(states));
    // NpyFile's digest, without a copy of the states.
    Sha256 digest;
    // The header reads rows and cols, so they must be set by now. Header first, then states, is
    // the order in which NpyFile lays them out.
    digest.Add(NpyHeader(start));
    digest.Add(start.states->data(), start.states->size() * sizeof(double));
    start.digest = digest.HexDigest();
    return start;
}

// Bytes shorter than the magic compare unequal and go to the CSV reader.
StartGrid StartOfFileBytes(const std::string& bytes, const std::string& where) {
    if (bytes.compare(0, kNpyMagicSize, kNpyMagic, kNpyMagicSize) == 0) return ReadNpy(bytes, where);
    return ReadCsv(bytes, where);
}

StartGrid ReadStartFile(const std::filesystem::path& file, const std::string& option) {
    const std::string where = option + " " + file.string();
    std::string bytes;
    // A file that cannot be read is reported as a fault of the option that named it.
    try {
        bytes = ReadTextFile(file);
    } catch (const OutputError& error) {
        throw UsageError(option, error.what());
    }
    return StartOfFileBytes(bytes, where);
}

std::string NpyFile(const StartGrid& start) {
    std::string file = NpyHeader(start);
    const std::size_t at = file.size();
    file.resize(at + start.states->size() * sizeof(double));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!start.states->empty()) std::memcpy(file.data() + at, start.states->data(), start.states->size() * sizeof(double));
    return file;
}

// The number is not padded, so sorting by name puts start-10.npy before start-2.npy.
std::string StartFileName(std::size_t k) { return "start-" + std::to_string(k) + ".npy"; }

}  // namespace experiments
