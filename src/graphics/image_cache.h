// Render-target images: off-screen textures that effects draw into and then draw like images.
// An ImageCache is one target; the ImageCachePool lends them out (Graphics owns the one pool and
// exposes it through gfx::GetImageCache / gfx::ReleaseImageCache), reuses returned ones of the
// same or a larger size, can expire idle ones and enforce a memory budget.
//
// Main thread only: renders into targets do not nest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "graphics/graphics.h"

class ImageCache {
public:
    // Edits a tightly packed array of 32-bit ARGB pixels, rows top first, in place.
    using PixelCallback = void (*)(uint32_t* pixels, uint32_t width, uint32_t height, void* user);

    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Makes the device objects for a target of at least that size; bits per pixel 32, 24, 16 or
    // 8. The stored size may grow to what the device needs.
    virtual bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
    // Clears to an ARGB colour; only while a render into this target is in progress.
    virtual void Clear(uint32_t argb) = 0;
    // Starts drawing into the target; false when it cannot be drawn into now.
    virtual bool BeginRender();
    virtual void EndRender();
    // Gives up the device objects (device loss); the content is lost.
    virtual void ReleaseDeviceObjects() = 0;
    // Makes the device objects again at the stored size, keeping the UV scale.
    virtual bool Recreate() = 0;
    // Copies the content into a backup in memory that survives device loss.
    virtual bool StoreBuffer() { return false; }
    // Writes the backup back into the target.
    virtual bool RestoreBuffer() { return false; }
    virtual void FreeBuffer();
    // Takes a copy of the other target's backup (storing one first when it has none) and
    // restores it here.
    virtual void CopyBufferFrom(ImageCache* other);
    // Copies the back buffer into the target.
    virtual bool FromBackBuffer() { return false; }
    // width x height ARGB pixels, rows top first (32 bits per pixel only); null otherwise.
    virtual std::unique_ptr<uint32_t[]> ReadPixels() { return nullptr; }
    // Box blur of the content with a table of kernelWidth x kernelHeight weights.
    virtual void Blur(const int32_t* table, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor) {}
    // Lets the callback edit the pixels in place (32 bits per pixel only).
    virtual void ProcessPixels(PixelCallback callback, void* user) {}
    // Sets the texture on the stage and passes the size to Graphics::SetShaderParams.
    virtual void Bind(int32_t stage) = 0;
    // out = in scaled by the share of the texture that holds the picture.
    virtual void ScaleUV(math::Vec2& out, const math::Vec2& in);
    // width x height x bits per pixel (the figure the pool's budget counts in).
    virtual uint64_t GetMemorySize();
    // "tga", "jpg", "dds", "bmp" (any case), else PNG.
    virtual bool SaveToFile(const std::string& path, const std::string& extension) { return false; }
    virtual ~ImageCache();

    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    uint32_t GetBitsPerPixel() const { return bitsPerPixel_; }
    float GetUScale() const { return uScale_; }
    float GetVScale() const { return vScale_; }
    void SetUVScale(float u, float v)
    {
        uScale_ = u;
        vScale_ = v;
    }
    bool HasContent() const { return hasContent_; }
    void SetHasContent(bool on) { hasContent_ = on; }
    bool GetZeroOffsetsWhileRendering() const { return zeroOffsets_; }
    void SetZeroOffsetsWhileRendering(bool on) { zeroOffsets_ = on; }
    const std::string& GetDescription() const { return description_; }
    void SetDescription(const std::string& text) { description_ = text; }
    float GetLastUsed() const { return lastUsed_; }
    void SetLastUsed(float seconds) { lastUsed_ = seconds; }
    uint32_t GetBeginCount() const { return beginCount_; }
    uint32_t GetEndCount() const { return endCount_; }

    // The memory backup (tightly packed ARGB rows, top first); empty when there is none.
    const std::vector<uint32_t>& GetBackup() const { return backup_; }
    uint32_t GetBackupWidth() const { return backupWidth_; }
    uint32_t GetBackupHeight() const { return backupHeight_; }
    bool HasBackup() const { return !backup_.empty(); }

protected:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t bitsPerPixel_ = 0;
    float uScale_ = 1.0f;
    float vScale_ = 1.0f;
    bool hasContent_ = false;
    bool zeroOffsets_ = true;
    std::string description_;
    float lastUsed_ = 0.0f;
    uint32_t beginCount_ = 0;
    uint32_t endCount_ = 0;
    std::vector<uint32_t> backup_;
    uint32_t backupWidth_ = 0;
    uint32_t backupHeight_ = 0;
};

class ImageCachePool : public ImageCachePoolBase {
public:
    // Idle expiry off, no minimum, larger targets may be lent, targets keep their device objects
    // when returned, no budget.
    ImageCachePool() = default;
    ~ImageCachePool() override;

    // Free and used counts, and the sums of ImageCache::GetMemorySize (capped at INT32_MAX).
    void GetStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory) override;
    // A new target of the implementation, without device objects yet.
    virtual std::unique_ptr<ImageCache> CreateTarget() = 0;
    // Hands out a returned target again: no content, the given UV scale, a fresh description.
    virtual ImageCache* Reuse(ImageCache* target, const char* sourceFile, const char* function, int32_t line,
                              const math::Vec2& uvScale);

    ImageCache* Get(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                    const char* function, int32_t line) override;
    // Returns a lent target. A target that is not lent out is logged and ignored.
    void Release(ImageCache* target) override;
    void Reserve(int32_t count, int32_t width, int32_t height, int32_t bitsPerPixel) override;
    void PrintStatus();
    void ReleaseDeviceObjects(bool skipUsed, bool freeBackups) override;
    void DeleteFree() override;
    void DeleteAll() override;

    // Settings. An idle limit of 0 or below turns expiry off; a budget of 0 turns the check off.
    void SetIdleLimit(float seconds) { idleLimit_ = seconds; }
    float GetIdleLimit() const { return idleLimit_; }
    void SetMinFree(int32_t count) { minFree_ = count; }
    int32_t GetMinFree() const { return minFree_; }
    void SetAllowLarger(bool on) { allowLarger_ = on; }
    bool GetAllowLarger() const { return allowLarger_; }
    void SetReleaseOnReturn(bool on) { releaseOnReturn_ = on; }
    bool GetReleaseOnReturn() const { return releaseOnReturn_; }
    void SetBudget(uint64_t bytes) { budget_ = bytes; }
    uint64_t GetBudget() const { return budget_; }
    void SetAllowOverBudget(bool on) { allowOverBudget_ = on; }
    bool GetAllowOverBudget() const { return allowOverBudget_; }

    size_t GetUsedCount() const { return used_.size(); }
    size_t GetFreeCount() const { return free_.size(); }
    size_t GetPeak() const { return peak_; }
    // In lending order / return order.
    std::vector<ImageCache*> GetUsedTargets() const;
    std::vector<ImageCache*> GetFreeTargets() const;

private:
    ImageCache* CreateNew(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                          const char* function, int32_t line);
    void Register(std::unique_ptr<ImageCache> target);

    std::vector<std::unique_ptr<ImageCache>> free_;
    std::vector<std::unique_ptr<ImageCache>> used_;
    size_t peak_ = 0;
    float idleLimit_ = -1.0f;
    int32_t minFree_ = 0;
    bool allowLarger_ = true;
    bool releaseOnReturn_ = false;
    uint64_t budget_ = 0;
    bool allowOverBudget_ = false;
};

namespace gfx {

// The clock of the render targets' idle times: seconds of the frame timer. Tests install their
// own (null restores the timer).
double ImageCacheNow();
void SetImageCacheClockForTests(std::function<double()> clock);

// "[WxHxBPP] file : line (function) New|Reused".
std::string DescribeImageCache(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const char* sourceFile,
                               int32_t line, const char* function, bool reused);

} // namespace gfx
