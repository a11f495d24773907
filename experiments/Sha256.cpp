/*
 * Computes SHA-256 over data that arrives in pieces of any size. Add collects the bytes in a
 * 64-byte buffer and has Block mix each full buffer into the eight state words. HexDigest sends
 * the padding through the same Add and then prints the state. It changes the state in doing so, so
 * a caller who wants to go on adding must finish a copy.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstring>

namespace experiments {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const std::uint8_t* p) {
    std::uint32_t w[64];
    // Words are read highest byte first on every machine: 61 62 63 80 becomes 0x61626380.
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t{p[4 * t]} << 24 | std::uint32_t{p[4 * t + 1]} << 16 | std::uint32_t{p[4 * t + 2]} << 8 | p[4 * t + 3];
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4], f = FState[5], g = FState[6],
                  h = FState[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable takes its neighbour's old value, and e needs d before d
        // is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    FState[0] += a, FState[1] += b, FState[2] += c, FState[3] += d, FState[4] += e, FState[5] += f, FState[6] += g,
        FState[7] += h;
}

void Sha256::Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    FLength += size;
    while (size > 0) {
        // With 60 bytes buffered and 10 given, 4 fill the block and the other 6 start the next.
        const std::size_t take = std::min(size, FBuffer.size() - FBuffered);
        std::memcpy(FBuffer.data() + FBuffered, bytes, take);
        FBuffered += take;
        bytes += take;
        size -= take;
        // A full buffer is emptied at once, so between calls it holds 0 to 63 bytes and HexDigest
        // has room for its first padding byte.
        if (FBuffered == FBuffer.size()) {
            Block(FBuffer.data());
            FBuffered = 0;
        }
    }
}

std::string Sha256::HexDigest() {
    // Taken before the padding, because Add counts the padding bytes too.
    const std::uint64_t bits = FLength * 8;
    const std::uint8_t one = 0x80, zero = 0;
    // After 3 bytes, this one and 52 zeros reach 56, and the length fills the block. After 60
    // bytes, the zeros first complete that block and then run to 56 in the next.
    Add(&one, 1);
    while (FBuffered != 56) Add(&zero, 1);
    std::uint8_t length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<std::uint8_t>(bits >> (56 - 8 * k));
    Add(length, 8);
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (std::uint32_t word : FState)
        for (int shift = 28; shift >= 0; shift -= 4) text += hex[(word >> shift) & 0xF];
    return text;
}

}  // namespace experiments
