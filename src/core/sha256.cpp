/*
 * Computes SHA-256 digests incrementally and converts them to and from hex text. Update gathers
 * input into a 64-byte buffer and hands each full one to Block, which folds it into the eight-word
 * state. Final pads through the same Update path and then reads the digest out of the state, so an
 * object serves one message: feeding it or finishing it again afterwards continues from the padded
 * state.
 */
#include "core/sha256.h"

#include <algorithm>
#include <cstring>

namespace num {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t Rotr(uint32_t x, int n)
{
    // n must stay within 1 to 31: at 0 the left shift would be by 32, which is undefined for a
    // 32-bit value.
    return (x >> n) | (x << (32 - n));
}

} // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      pending_{}
{
}

void Sha256::Block(const uint8_t* block)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Words are read big-endian whatever the host's byte order. The casts come before the
        // shifts because a byte would otherwise promote to signed int, which a shift by 24 can
        // overflow.
        w[i] = (uint32_t(block[i * 4]) << 24) | (uint32_t(block[i * 4 + 1]) << 16) | (uint32_t(block[i * 4 + 2]) << 8) |
               uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each variable takes its neighbour's old value;
        // t1 and t2 already hold what is needed from the old ones.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void Sha256::Update(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    totalLength_ += length;
    while (length > 0) {
        // The buffer is never left full between passes, so take is at least 1 and the loop ends.
        // With an empty buffer, 100 bytes give one Block of 64 and leave 36 pending.
        const size_t take = std::min(length, sizeof(pending_) - pendingLength_);
        std::memcpy(pending_ + pendingLength_, bytes, take);
        pendingLength_ += take;
        bytes += take;
        length -= take;
        if (pendingLength_ == sizeof(pending_)) {
            Block(pending_);
            pendingLength_ = 0;
        }
    }
}

Sha256Digest Sha256::Final()
{
    // Taken before padding, since the Update calls below also raise totalLength_.
    const uint64_t bits = totalLength_ * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    // Zeros run up to offset 56, leaving 8 bytes for the length. A 3-byte message gets 52 zeros;
    // with 60 bytes pending, the marker and 3 zeros fill one block and 56 more zeros start
    // another.
    const uint8_t zero = 0;
    while (pendingLength_ != 56) Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(length, 8);
    Sha256Digest digest{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    }
    return digest;
}

Sha256Digest Sha256Of(const void* data, size_t length)
{
    Sha256 hash;
    hash.Update(data, length);
    return hash.Final();
}

std::string Sha256Hex(const Sha256Digest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

bool ParseSha256Hex(const std::string& text, Sha256Digest& digest)
{
    if (text.size() != 64) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < 32; ++i) {
        const int high = nibble(text[i * 2]);
        const int low = nibble(text[i * 2 + 1]);
        if (high < 0 || low < 0) return false;
        // "a7" gives 10 * 16 + 7 = 167. A bad digit further on returns false with the earlier
        // bytes already overwritten.
        digest[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

} // namespace num
