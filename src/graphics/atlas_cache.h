// AtlasCache: many small off-screen pictures rendered into a few 2048 x 2048 render targets
// instead of one target each. Entries are registered by name (case-insensitive), packed into
// pages with a split-tree rectangle packer (largest first), rendered through their own draw
// callbacks, and bind their page to draw themselves. Pages are borrowed from the render-target
// pool. A process-wide singleton; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "core/named_set.h"

class ImageCache;

namespace gfx {
// Share of a render target's texture coordinates that its content covers: 1 unless the renderer
// draws its targets reduced, which no device here does.
float GetRenderTargetScale();
} // namespace gfx

class AtlasCache {
public:
    static constexpr int32_t kPageSize = 2048;
    // Pixels added to both sides of an entry to keep neighbours apart.
    static constexpr int32_t kPadding = 3;

    struct AtlasPage;

    // Filled by its owner; the cache places it and calls its callback.
    struct AtlasEntry {
        // Renders the picture at the entry's x, y into the page target being drawn.
        using DrawCallback = void (*)(AtlasEntry* entry, void* user);

        DrawCallback draw = nullptr;
        void* user = nullptr;
        void* owner = nullptr;     // for the owner's callback (what to render)
        // False once the owner is gone; null when the owner keeps no such flag.
        std::shared_ptr<const bool> ownerAlive;
        bool renderFlag = false;   // owner-defined; a change marks the cache dirty
        std::string name;
        AtlasPage* page = nullptr; // null while unplaced
        int32_t width = 0;         // in pixels, padding included
        int32_t height = 0;
        int32_t x = 0;             // in the page
        int32_t y = 0;
        math::Vec2 topLeft;        // the picture's rectangle in normalised screen units
        math::Vec2 bottomRight;
        // The picture's texture rectangle in its page, filled by the callback.
        math::Vec2 uvMin;
        math::Vec2 uvMax;
        int32_t refCount = 0;

        // Binds the page's target; nothing while unplaced or when the page has no target.
        void Bind(int32_t stage);
    };

    // One rectangle of a page's packing tree. Children belong to their parent, so a page's whole
    // tree goes with it.
    struct Node {
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
        int32_t width = 0;
        int32_t height = 0;
        int32_t x = 0;
        int32_t y = 0;
        AtlasEntry* entry = nullptr;

        // Places a w x h entry in the free space under this node; false when it does not fit.
        bool Insert(AtlasEntry* item, int32_t w, int32_t h);
    };

    // The root of a page's tree with the page's render target.
    struct AtlasPage : Node {
        ImageCache* target = nullptr;

        AtlasPage() = default;
        AtlasPage(const AtlasPage&) = delete;
        AtlasPage& operator=(const AtlasPage&) = delete;

        // Borrows a 2048 x 2048 target when the page has none and takes its size.
        void Renew();
        // Returns the target to the pool.
        void ReleaseTarget();
    };

    static AtlasCache& GetInstance();
    // Tests: release the pages and entries and start over.
    static void ResetForTests();

    AtlasCache();
    ~AtlasCache();
    AtlasCache(const AtlasCache&) = delete;
    AtlasCache& operator=(const AtlasCache&) = delete;

    // Registers a new entry (taking ownership) under its name. A name already registered leaves
    // everything as it was and returns the entry passed in, which the caller keeps. Null for a
    // null entry or an empty name.
    AtlasEntry* AddEntry(AtlasEntry* entry);
    // The entry with one more holder, or null; a different render flag is stored and marks the
    // cache dirty.
    AtlasEntry* FindEntry(const std::string& name, bool renderFlag);
    // One holder less; the entry is deleted when none is left.
    void ReleaseEntry(const std::string& name, bool markDirty);
    // When dirty: re-packs every entry into new pages and renders them.
    void Rebuild();
    // Places one entry in the first page that takes it, or in a new page.
    void SetupEntry(AtlasEntry* entry);
    // Every page gives its target back to the pool.
    void ReleaseRenderTargets();
    // ReleaseRenderTargets, then every entry is deleted.
    void Clear();
    // The pages in a 3 x 3 grid over the screen with their packing trees.
    void DebugDraw();

    bool IsDirty() const { return dirty_; }
    void SetDirty(bool on) { dirty_ = on; }
    const std::vector<std::unique_ptr<AtlasPage>>& GetPages() const { return pages_; }
    size_t GetEntryCount() const { return entries_.GetCount(); }

private:
    void RenderPages();
    void DeletePages();
    void ForgetEntry(AtlasEntry* entry);

    std::vector<std::unique_ptr<AtlasPage>> pages_;
    num::NamedSet<AtlasEntry*> entries_;
    bool dirty_ = false;
};
