// SHA-256 (FIPS 180-4): the content check of downloaded packs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace num {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t length);
    Sha256Digest Final();

private:
    void Block(const uint8_t* block);

    uint32_t state_[8];
    uint8_t pending_[64];
    size_t pendingLength_ = 0;
    uint64_t totalLength_ = 0;
};

Sha256Digest Sha256Of(const void* data, size_t length);
// Lower-case hex, 64 characters.
std::string Sha256Hex(const Sha256Digest& digest);
// 64 hex digits of either case; false for anything else.
bool ParseSha256Hex(const std::string& text, Sha256Digest& digest);

} // namespace num
