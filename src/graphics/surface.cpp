/*
 * Does the device-independent work of a texture resource: stepping through its load states,
 * working out sizes and turning its pixels into one alpha bit each. InitializeResource is entered
 * twice for a fresh surface, first to have the bytes cached and then to build the texture from
 * them. The mipmap switch and the file counter are shared by the whole process and are atomic.
 */
#include "graphics/surface.h"

#include <atomic>

#include "core/log.h"
#include "graphics/alpha_mask.h"
#include "graphics/image_decoders.h"

namespace {
std::atomic<bool> g_globalMipmaps{false};
std::atomic<uint32_t> g_unwantedMipmapFiles{0};
} // namespace

Surface::Surface()
{
    category_ = res::CATEGORY_TEXTURE;
}

Surface::~Surface() = default;

void Surface::InitializeResource()
{
    if (loadState_ == res::LOAD_UNLOADED) {
        // Reads the bytes and comes back here in state 2.
        CacheResource();
        return;
    }
    if (loadState_ == res::LOAD_CACHED) {
        // Marked as cached but without bytes, so there is nothing to build from and the file is
        // requested again.
        if (data_.size == 0 || !data_.data) {
            CacheResource();
            return;
        }
        InitTexture();
        // The texture keeps the picture; the file's bytes are not needed any more.
        data_.Free();
        return;
    }
    LOG_MSG(MSG_WARNING) << "Surface " << name_ << " not yet loaded!";
}

void Surface::Unload()
{
    // A surface marked to stay loaded ignores the request and keeps its state.
    if (keepLoaded_) return;
    loadedBytes_ = 0;
    data_.Free();
    loadState_ = res::LOAD_UNLOADED;
}

bool Surface::SaveToFile(const std::string& path, const std::string& extension)
{
    LOG_MSG(MSG_ERROR) << "Save texture functionality not yet implemented on this platform";
    return false;
}

void Surface::GetPictureSize(uint32_t& width, uint32_t& height) const
{
    width = GetScaledWidth();
    height = GetScaledHeight();
}

uint32_t Surface::GetScaledWidth() const
{
    // The fraction is cut off, and a scale of zero or less gives 0 instead of a division. A
    // texture 512 wide at scale 2 counts as 256.
    return textureScale_ > 0.0f ? static_cast<uint32_t>(static_cast<float>(textureWidth_) / textureScale_) : 0;
}

uint32_t Surface::GetScaledHeight() const
{
    return textureScale_ > 0.0f ? static_cast<uint32_t>(static_cast<float>(textureHeight_) / textureScale_) : 0;
}

void Surface::GetPaddingExtra(uint32_t& extraWidth, uint32_t& extraHeight) const
{
    extraWidth = extraHeight = 0;
    // Without a known picture size the padding is reported as zero. Otherwise a scaled width of
    // 256 for a picture of 200 gives 56.
    if (imageWidth_ == 0 || imageHeight_ == 0) return;
    // Never below zero: a scale above 1 can make the scaled texture smaller than the picture.
    uint32_t w = GetScaledWidth(), h = GetScaledHeight();
    extraWidth = w > imageWidth_ ? w - imageWidth_ : 0;
    extraHeight = h > imageHeight_ ? h - imageHeight_ : 0;
}

bool Surface::ReadAlphaBits(std::vector<uint8_t>& bits)
{
    bits.clear();
    if (loadState_ == res::LOAD_UNLOADED) InitializeResource();
    if (sourceFormat_ != gfx::FORMAT_A8R8G8B8 && sourceFormat_ != gfx::FORMAT_DXT5) return false;
    std::unique_ptr<uint32_t[]> texels = ReadPixels();
    if (!texels) return false;
    // Multiplied in 64 bits so that large sides cannot overflow the count.
    const uint64_t count = static_cast<uint64_t>(textureWidth_) * textureHeight_;
    // Rounded up to whole bytes: 10 texels take 2.
    bits.assign((count + 7) / 8, 0);
    for (uint64_t i = 0; i < count; ++i) {
        // Alpha 0 and 1 both count as clear. Bits fill from the lowest up without row padding, so
        // texel 10 is bit 2 of byte 1.
        if ((texels[i] >> 24) > 1) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return true;
}

void Surface::SetGlobalMipmaps(bool on)
{
    g_globalMipmaps = on;
}

bool Surface::GetGlobalMipmaps()
{
    return g_globalMipmaps;
}

uint32_t Surface::GetUnwantedMipmapFiles()
{
    return g_unwantedMipmapFiles;
}

uint32_t Surface::CountUnwantedMipmapFile()
{
    return ++g_unwantedMipmapFiles;
}

void Surface::ResetProcessStateForTests()
{
    g_globalMipmaps = false;
    g_unwantedMipmapFiles = 0;
}

namespace gfx {

bool IsPowerOfTwo(uint32_t n)
{
    // Clearing the lowest set bit leaves nothing when only one was set: 64 & 63 is 0. Zero would
    // pass that test, so it is excluded first.
    return n != 0 && (n & (n - 1)) == 0;
}

uint32_t PaddedTextureSide(uint32_t n)
{
    // The smallest side is 2, and 300 becomes 512. Doubling stops at 0x80000000 because one more
    // shift would wrap to 0.
    uint32_t side = 2;
    while (side < n && side < 0x80000000u) side <<= 1;
    return side;
}

uint32_t SquareTextureSide(uint32_t width, uint32_t height)
{
    // The longer side decides: 300 x 40 gives 256, and the result stays between 32 and 512.
    uint32_t m = width > height ? width : height;
    if (m > 512) return 512;
    if (m > 256) return 256;
    if (m > 128) return 128;
    if (m > 64) return 64;
    return 32;
}

} // namespace gfx

AlphaMask* Surface::GetAlphaMask()
{
    return gfx::BuildSurfaceAlphaMask(*this);
}
