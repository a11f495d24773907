#pragma once
// SHA-256 (FIPS 180-4), for the tables' digests in the metadata: the same
// digest as sha256sum prints for the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace experiments {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t size);
    void Add(std::string_view text) { Add(text.data(), text.size()); }
    // The digest as 64 hexadecimal digits; the object is used up.
    std::string HexDigest();
    // The digest of one text, as 64 hexadecimal digits.
    static std::string HexDigestOf(std::string_view text) {
        Sha256 digest;
        digest.Add(text);
        return digest.HexDigest();
    }

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> FState;
    std::array<std::uint8_t, 64> FBuffer{};
    std::size_t FBuffered = 0;
    std::uint64_t FLength = 0;
};

}  // namespace experiments
