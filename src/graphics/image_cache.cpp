/*
 * Lends render targets from a pool and keeps the bookkeeping the targets share. A request passes
 * the budget check, then looks for a returned target of the same size, then for the smallest
 * larger one, and only then creates one, with a second try after the free targets give up their
 * device objects. Each pooled target sits in one of two owning lists; lending and returning move
 * it between them while callers hold plain pointers. EndRender stamps the time that idle expiry
 * reads, and expiry runs only inside Get.
 */
#include "graphics/image_cache.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/log.h"
#include "core/timer.h"

namespace {

// A function-local static is built on first use, so the clock can be read or installed even while
// other globals are still being initialised.
std::function<double()>& ClockSlot()
{
    static std::function<double()> clock;
    return clock;
}

int32_t CapInt32(uint64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

std::string FormatSeconds(double seconds)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), seconds, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string StatusOf(ImageCache& target, double now)
{
    return target.GetDescription() + " : Locks[" + std::to_string(target.GetBeginCount()) + "/" +
           std::to_string(target.GetEndCount()) + "], Last Used " + FormatSeconds(now - target.GetLastUsed()) +
           " secs ago";
}

// Without a Graphics instance the answer is false, so Release then keeps the device objects unless
// releaseOnReturn_ is set.
bool LowTextureMemory()
{
    Graphics* g = Graphics::GetInstance();
    return g && g->GetFlags().lowTextureMemory;
}

} // namespace

namespace gfx {

double ImageCacheNow()
{
    if (ClockSlot()) return ClockSlot()();
    return util::Timer::GetSeconds();
}

void SetImageCacheClockForTests(std::function<double()> clock) { ClockSlot() = std::move(clock); }

std::string DescribeImageCache(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const char* sourceFile,
                               int32_t line, const char* function, bool reused)
{
    return "[" + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bitsPerPixel) + "] " +
           (sourceFile ? sourceFile : "") + " : " + std::to_string(line) + " (" + (function ? function : "") + ") " +
           (reused ? "Reused" : "New");
}

} // namespace gfx

// ---- ImageCache ---------------------------------------------------------------------------------

ImageCache::~ImageCache() = default;

// The two counters appear in the status log as Locks[begins/ends]; a higher first number points to
// a render still open.
bool ImageCache::BeginRender()
{
    ++beginCount_;
    return true;
}

void ImageCache::EndRender()
{
    ++endCount_;
    // Idle time is measured from here, not from the return to the pool. Until the first stamp the
    // value is 0, so an undrawn target counts as idle since the clock's zero.
    lastUsed_ = static_cast<float>(gfx::ImageCacheNow());
}

void ImageCache::FreeBuffer()
{
    backup_.clear();
    // clear() alone keeps the capacity; this asks the vector to hand the memory back.
    backup_.shrink_to_fit();
    backupWidth_ = backupHeight_ = 0;
}

void ImageCache::CopyBufferFrom(ImageCache* other)
{
    // Copying from itself would free the very backup that is to be copied.
    if (!other || other == this) return;
    FreeBuffer();
    if (!other->HasBackup()) {
        other->StoreBuffer();
        // The source cannot store a backup. This target has already dropped its own by now and
        // keeps its content as it is.
        if (!other->HasBackup()) return;
    }
    backup_ = other->GetBackup();
    backupWidth_ = other->GetBackupWidth();
    backupHeight_ = other->GetBackupHeight();
    RestoreBuffer();
}

void ImageCache::ScaleUV(math::Vec2& out, const math::Vec2& in)
{
    out.x = uScale_ * in.x;
    out.y = vScale_ * in.y;
}

uint64_t ImageCache::GetMemorySize()
{
    // The cast comes first so that the product is formed in 64 bits: 16384 x 16384 x 32 is 2^33
    // and would wrap in 32.
    return static_cast<uint64_t>(width_) * height_ * bitsPerPixel_;
}

// ---- ImageCachePool -----------------------------------------------------------------------------

ImageCachePool::~ImageCachePool() { DeleteAll(); }

void ImageCachePool::GetStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory)
{
    uint64_t usedBytes = 0, freeBytes = 0;
    for (auto& t : used_) usedBytes += t->GetMemorySize();
    for (auto& t : free_) freeBytes += t->GetMemorySize();
    usedCount = static_cast<int32_t>(used_.size());
    freeCount = static_cast<int32_t>(free_.size());
    usedMemory = CapInt32(usedBytes);
    freeMemory = CapInt32(freeBytes);
}

ImageCache* ImageCachePool::Reuse(ImageCache* target, const char* sourceFile, const char* function, int32_t line,
                                  const math::Vec2& uvScale)
{
    target->SetHasContent(false);
    target->SetUVScale(uvScale.x, uvScale.y);
    target->Clear(0);
    // The text shows the stored size, not the requested one: a 100 x 50 request at 32 bits served
    // by a 200 x 100 target reads [200x100x32].
    target->SetDescription(gfx::DescribeImageCache(target->GetWidth(), target->GetHeight(),
                                                   target->GetBitsPerPixel(), sourceFile, line, function, true));
    return target;
}

ImageCache* ImageCachePool::Get(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                                const char* function, int32_t line)
{
    if (width <= 0 || height <= 0) {
        LOG_MSG(MSG_ERROR) << "Invalid render target size requested " << width << "x" << height;
        return nullptr;
    }
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    const auto bpp = static_cast<uint32_t>(bitsPerPixel);

    // Only lent targets count, and the check is skipped while none is lent, so the first request
    // passes whatever its size. Reaching the budget exactly is allowed: with a budget of 100 and
    // 60 in use, 40 passes and 41 does not. With allowOverBudget_ the excess is logged and the
    // request goes on.
    if (budget_ != 0 && !used_.empty()) {
        uint64_t cur = 0;
        for (auto& t : used_) cur += t->GetMemorySize();
        const uint64_t req = static_cast<uint64_t>(w) * h * bpp;
        if (budget_ < cur + req) {
            LOG_MSG(MSG_ERROR) << "Image Cache memory threshold reached!!";
            LOG_MSG(MSG_ERROR) << "-----";
            LOG_MSG(MSG_ERROR) << "Cur  : " << cur << " bytes";
            LOG_MSG(MSG_ERROR) << "Max  : " << budget_ << " bytes";
            LOG_MSG(MSG_ERROR) << "Req  : " << req << " bytes";
            LOG_MSG(MSG_ERROR) << "-----";
            PrintStatus();
            if (!allowOverBudget_) return nullptr;
        }
    }

    // Expiry needs a positive limit and more free targets than the minimum; a negative minimum
    // counts as 0. The clock is read only when it is needed.
    const bool expiry = idleLimit_ > 0.0f && free_.size() > static_cast<size_t>(std::max(minFree_, 0));
    const double now = expiry ? gfx::ImageCacheNow() : 0.0;
    ImageCache* match = nullptr;
    std::vector<ImageCache*> candidates;
    std::vector<ImageCache*> expired;
    for (auto& slot : free_) {
        ImageCache* t = slot.get();
        if (!match && t->GetWidth() == w && t->GetHeight() == h && t->GetBitsPerPixel() == bpp) {
            match = Reuse(t, sourceFile, function, line, math::Vec2(1.0f, 1.0f));
            // With expiry on, the scan goes on past the match to find idle targets further down
            // the list. The match itself skips the idle test, so it cannot be erased below.
            if (!expiry) break;
            continue;
        }
        // A larger target is kept from expiry even once a match was found.
        if (allowLarger_ && t->GetWidth() >= w && t->GetHeight() >= h && t->GetBitsPerPixel() == bpp) {
            candidates.push_back(t);
            continue;
        }
        if (expiry && now - t->GetLastUsed() > idleLimit_) expired.push_back(t);
    }

    // Expired targets go from the last marked to the first.
    for (auto it = expired.rbegin(); it != expired.rend(); ++it) {
        // Each erase shifts the positions behind it, so the target is looked up again by pointer.
        // Candidates are never in the expired list and stay valid.
        auto pos = std::find_if(free_.begin(), free_.end(), [&](auto& p) { return p.get() == *it; });
        if (pos != free_.end()) free_.erase(pos);
    }

    // Moves ownership from the free list to the used list; the target's address does not change.
    // It must be in free_, as the search result is used unchecked. The total of both lists stays
    // the same, so peak_ needs no update.
    auto lend = [this](ImageCache* t) {
        auto pos = std::find_if(free_.begin(), free_.end(), [&](auto& p) { return p.get() == t; });
        used_.push_back(std::move(*pos));
        free_.erase(pos);
        return t;
    };
    if (match) return lend(match);

    if (allowLarger_ && !candidates.empty()) {
        ImageCache* best = candidates.front();
        for (ImageCache* c : candidates) {
            // The smallest area wins, and the strict comparison keeps the earliest returned target
            // on a tie. The 64-bit products avoid overflow.
            if (static_cast<uint64_t>(c->GetWidth()) * c->GetHeight() <
                static_cast<uint64_t>(best->GetWidth()) * best->GetHeight()) {
                best = c;
            }
        }
        lend(best);
        // The scale is the requested share of the stored size: 100 x 50 out of 200 x 100 gives
        // (0.5, 0.5), which ScaleUV applies to texture coordinates.
        return Reuse(best, sourceFile, function, line,
                     math::Vec2(static_cast<float>(w) / static_cast<float>(best->GetWidth()),
                                static_cast<float>(h) / static_cast<float>(best->GetHeight())));
    }

    if (ImageCache* made = CreateNew(width, height, bitsPerPixel, sourceFile, function, line)) return made;

    PrintStatus();
    // Makes room for a second try by stripping the free targets, which stay in the pool. With
    // releaseOnReturn_ set they already gave up their device objects in Release.
    if (!releaseOnReturn_) {
        for (auto& t : free_) {
            t->FreeBuffer();
            t->ReleaseDeviceObjects();
        }
    }
    if (ImageCache* made = CreateNew(width, height, bitsPerPixel, sourceFile, function, line)) return made;
    LOG_MSG(MSG_ERROR) << "Unable to create cache even after flushing old memory buffers...";
    return nullptr;
}

ImageCache* ImageCachePool::CreateNew(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                                      const char* function, int32_t line)
{
    std::unique_ptr<ImageCache> target = CreateTarget();
    // A target joins the pool only after Create succeeds; on failure the unique_ptr deletes it
    // here and the lists stay unchanged.
    if (!target || !target->Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                   static_cast<uint32_t>(bitsPerPixel))) {
        return nullptr;
    }
    target->SetDescription(gfx::DescribeImageCache(target->GetWidth(), target->GetHeight(), target->GetBitsPerPixel(),
                                                   sourceFile, line, function, false));
    ImageCache* raw = target.get();
    Register(std::move(target));
    return raw;
}

void ImageCachePool::Register(std::unique_ptr<ImageCache> target)
{
    // A new target starts out as lent, because Get hands it straight to its caller.
    used_.push_back(std::move(target));
    // The peak counts free and used targets together and is not lowered when targets are deleted.
    peak_ = std::max(peak_, free_.size() + used_.size());
}

void ImageCachePool::Release(ImageCache* target)
{
    if (!target) return;
    auto pos = std::find_if(used_.begin(), used_.end(), [&](auto& p) { return p.get() == target; });
    if (pos == used_.end()) {
        // Lending one target twice, or deleting it twice later, would follow from taking it.
        const bool isFree =
            std::any_of(free_.begin(), free_.end(), [&](auto& p) { return p.get() == target; });
        LOG_MSG(MSG_ERROR) << "Render target returned to the pool " << (isFree ? "twice" : "was never lent")
                           << ", ignored: " << target->GetDescription();
        return;
    }
    // A backup does not outlive the loan, so a borrower that needs it must copy it before
    // returning the target.
    target->FreeBuffer();
    if (releaseOnReturn_ || LowTextureMemory()) target->ReleaseDeviceObjects();
    // Appending keeps free_ in return order, and Get scans it from the front, so the first
    // returned of several equal targets is lent first.
    free_.push_back(std::move(*pos));
    used_.erase(pos);
}

void ImageCachePool::Reserve(int32_t count, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    std::vector<ImageCache*> taken;
    for (int32_t i = 0; i < count; ++i) {
        if (ImageCache* t = Get(width, height, bitsPerPixel, "image_cache", "ImageCachePool::Reserve", 66)) {
            taken.push_back(t);
        }
    }
    // Returned only after all were taken. Releasing inside the loop would let the next Get pick
    // the same target again, and a count of 3 could end with one target. Matching targets already
    // free count towards the number.
    for (ImageCache* t : taken) Release(t);
}

void ImageCachePool::PrintStatus()
{
    // One reading serves all lines, so the idle times in the log can be compared with each other.
    const double now = gfx::ImageCacheNow();
    LOG_MSG(MSG_ERROR) << "Render Cache status";
    LOG_MSG(MSG_ERROR) << "Used : " << used_.size();
    LOG_MSG(MSG_ERROR) << "Free : " << free_.size();
    LOG_MSG(MSG_ERROR) << "Peak : " << peak_;
    LOG_MSG(MSG_ERROR) << "Used Render targets: ";
    for (size_t i = 0; i < used_.size(); ++i) {
        LOG_MSG(MSG_ERROR) << "Target #" << i << " : " << StatusOf(*used_[i], now);
    }
    LOG_MSG(MSG_ERROR) << "Free Render targets: ";
    for (size_t i = 0; i < free_.size(); ++i) {
        LOG_MSG(MSG_ERROR) << "Target #" << i << " : " << StatusOf(*free_[i], now);
    }
}

// With freeBackups off, the memory copies stay, so content stored beforehand can be restored once
// the device objects exist again.
void ImageCachePool::ReleaseDeviceObjects(bool skipUsed, bool freeBackups)
{
    if (!skipUsed) {
        for (auto& t : used_) {
            if (freeBackups) t->FreeBuffer();
            t->ReleaseDeviceObjects();
        }
    }
    for (auto& t : free_) {
        if (freeBackups) t->FreeBuffer();
        t->ReleaseDeviceObjects();
    }
}

void ImageCachePool::DeleteFree() { free_.clear(); }

// Lent targets are destroyed too, so pointers still held by borrowers dangle afterwards.
void ImageCachePool::DeleteAll()
{
    used_.clear();
    free_.clear();
}

// The list is a snapshot of plain pointers; the pool keeps ownership, and they are valid only
// until their targets are deleted.
std::vector<ImageCache*> ImageCachePool::GetUsedTargets() const
{
    std::vector<ImageCache*> out;
    for (auto& t : used_) out.push_back(t.get());
    return out;
}

std::vector<ImageCache*> ImageCachePool::GetFreeTargets() const
{
    std::vector<ImageCache*> out;
    for (auto& t : free_) out.push_back(t.get());
    return out;
}
