/*
 * Packs many named pictures into a few shared render targets and redraws them through their
 * callbacks. Adding an entry, or looking one up with a changed render flag, marks the cache dirty;
 * Rebuild then measures the entries, drops the old pages, places the largest first and renders
 * page by page. Until that has run, a new entry has no page and binding it does nothing. Entries
 * and pages point at each other with raw pointers, so whichever goes first must be cleared from
 * the other. Targets are borrowed and have to be handed back explicitly.
 */
#include "graphics/atlas_cache.h"

#include <algorithm>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"

namespace {

// The slot is built on the first call, and the cache inside it only when GetInstance finds it
// empty, so a reset is followed by a fresh cache.
std::unique_ptr<AtlasCache>& InstanceSlot()
{
    static std::unique_ptr<AtlasCache> instance;
    return instance;
}

// Calls fn on the node, then its left subtree, then its right subtree.
template <class Fn>
void WalkTree(AtlasCache::Node* node, Fn&& fn)
{
    if (!node) return;
    fn(*node);
    WalkTree(node->left.get(), fn);
    WalkTree(node->right.get(), fn);
}

void DrawBox(Graphics& g, const math::Vec2& position, const math::Vec2& size, uint32_t colour, bool filled)
{
    // Room for the outline: four edges of two triangles, 6 vertices each, make 24.
    Vertex2D v[24];
    if (filled) {
        const int n = gfx::BuildQuad(position, size, math::Vec2(0, 0), math::Vec2(1, 1), colour, v);
        g.DrawVertex2D(v, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);
        return;
    }
    // One pixel of the screen's width, in normalised units.
    const float thickness = gfx::GetInvScreenWidth();
    const math::Vec2 a = position;
    const math::Vec2 b(position.x + size.x, position.y);
    const math::Vec2 c(position.x + size.x, position.y + size.y);
    const math::Vec2 d(position.x, position.y + size.y);
    int n = 0;
    // Each call writes behind the vertices of the ones before it, so the four edges go out in a
    // single draw.
    n += gfx::BuildLineQuadDefault(a, b, thickness, colour, v + n);
    n += gfx::BuildLineQuadDefault(b, c, thickness, colour, v + n);
    n += gfx::BuildLineQuadDefault(c, d, thickness, colour, v + n);
    n += gfx::BuildLineQuadDefault(d, a, thickness, colour, v + n);
    g.DrawVertex2D(v, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);
}

} // namespace

float gfx::GetRenderTargetScale()
{
    return 1.0f;
}

// ---- Entries, nodes and pages -------------------------------------------------------------------

void AtlasCache::AtlasEntry::Bind(int32_t stage)
{
    if (page && page->target) page->target->Bind(stage);
}

bool AtlasCache::Node::Insert(AtlasEntry* item, int32_t w, int32_t h)
{
    // Children are created in pairs, so a node with both is an inner one and only its leaves can
    // hold entries.
    if (left && right) {
        return left->Insert(item, w, h) || right->Insert(item, w, h);
    }
    // Only an empty leaf that is large enough goes on to be filled or split.
    if (entry || width < w || height < h) return false;
    if (width == w && height == h) {
        entry = item;
        item->x = x;
        item->y = y;
        return true;
    }
    left = std::make_unique<Node>();
    right = std::make_unique<Node>();
    const int32_t dw = width - w;
    const int32_t dh = height - h;
    // Cuts across the side with more room left over, which keeps the free remainder large. A 103 x
    // 53 item in an empty 2048 x 2048 page first gets a 2048 x 53 strip, leaving 2048 x 1995
    // below; the recursive call then cuts the strip into 103 x 53 and 1945 x 53. Two cuts at most
    // lead to the exact fit.
    if (dw > dh) {
        *left = Node{nullptr, nullptr, w, height, x, y, nullptr};
        *right = Node{nullptr, nullptr, width - w, height, x + w, y, nullptr};
    } else {
        *left = Node{nullptr, nullptr, width, h, x, y, nullptr};
        *right = Node{nullptr, nullptr, width, height - h, x, y + h, nullptr};
    }
    return left->Insert(item, w, h);
}

void AtlasCache::AtlasPage::Renew()
{
    if (target) return;
    target = gfx::GetImageCache(kPageSize, kPageSize, 32, "atlas_cache", "AtlasCache::AtlasPage::Renew", 246);
    if (target) {
        // The tree's root takes its size from the target. Without a target it stays 0 x 0, and
        // Insert then refuses the entries SetupEntry offers.
        width = static_cast<int32_t>(target->GetWidth());
        height = static_cast<int32_t>(target->GetHeight());
    }
}

void AtlasCache::AtlasPage::ReleaseTarget()
{
    if (!target) return;
    gfx::ReleaseImageCache(target);
    target = nullptr;
}

// ---- The cache ----------------------------------------------------------------------------------

AtlasCache& AtlasCache::GetInstance()
{
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<AtlasCache>();
    return *slot;
}

void AtlasCache::ResetForTests() { InstanceSlot().reset(); }

AtlasCache::AtlasCache() = default;

AtlasCache::~AtlasCache()
{
    // The pool may already be gone at exit; then the targets went with it.
    DeletePages();
    entries_.Clear();
}

AtlasCache::AtlasEntry* AtlasCache::AddEntry(AtlasEntry* entry)
{
    if (!entry || entry->name.empty()) return nullptr;
    if (entries_.Contains(entry->name)) return entry;
    // The caller counts as the first holder. For a name already taken this line is not reached, so
    // an unchanged refCount tells the caller that the entry was not registered.
    ++entry->refCount;
    entries_.Add(entry->name, entry);
    dirty_ = true;
    return entry;
}

AtlasCache::AtlasEntry* AtlasCache::FindEntry(const std::string& name, bool renderFlag)
{
    AtlasEntry* entry = entries_.Find(name);
    if (!entry) return nullptr;
    // The flag is shared by all holders of the name, so the latest lookup decides it and the
    // picture has to be rendered again.
    if (entry->renderFlag != renderFlag) {
        entry->renderFlag = renderFlag;
        dirty_ = true;
    }
    ++entry->refCount;
    return entry;
}

void AtlasCache::ReleaseEntry(const std::string& name, bool markDirty)
{
    if (AtlasEntry* entry = entries_.Find(name)) {
        if (--entry->refCount <= 0) {
            // Must come before the removal, while the pointer can still be matched against the
            // page trees. The emptied leaf counts as free space again.
            ForgetEntry(entry);
            entries_.Remove(name);
        }
    }
    // Applies even when the name is unknown or other holders remain.
    if (markDirty) dirty_ = true;
}

void AtlasCache::ForgetEntry(AtlasEntry* entry)
{
    // Page trees keep no pointer to a deleted entry, so a later render cannot call into it.
    for (auto& page : pages_) {
        WalkTree(page.get(), [entry](Node& node) {
            if (node.entry == entry) node.entry = nullptr;
        });
    }
}

void AtlasCache::DeletePages()
{
    // A page has no destructor that returns its target, so it has to be given back before the page
    // goes. Entries may still point at these pages; the caller deals with that.
    for (auto& page : pages_) page->ReleaseTarget();
    pages_.clear();
}

void AtlasCache::Rebuild()
{
    if (!dirty_) return;
    const auto screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const auto screenHeight = static_cast<float>(gfx::GetScreenHeight());
    std::vector<AtlasEntry*> order;
    for (auto& item : entries_) {
        AtlasEntry* entry = item.second;
        if (!entry) continue;
        // Cleared before the pages are deleted, so an entry that finds no place does not keep a
        // pointer to a dead page.
        entry->page = nullptr;
        // Half of a 1280-pixel screen gives 640 + 3 = 643. The fraction is cut off before the
        // padding is added.
        entry->width = static_cast<int32_t>((entry->bottomRight.x - entry->topLeft.x) * screenWidth) + kPadding;
        entry->height = static_cast<int32_t>((entry->bottomRight.y - entry->topLeft.y) * screenHeight) + kPadding;
        entry->x = entry->y = 0;
        order.push_back(entry);
    }
    DeletePages();
    // Largest area first, since big rectangles are hard to fit once small ones have split the
    // space. Areas are compared in 64 bits, and ties keep the set's order.
    std::stable_sort(order.begin(), order.end(), [](const AtlasEntry* a, const AtlasEntry* b) {
        return static_cast<int64_t>(a->width) * a->height > static_cast<int64_t>(b->width) * b->height;
    });
    for (AtlasEntry* entry : order) SetupEntry(entry);
    RenderPages();
    dirty_ = false;
}

void AtlasCache::SetupEntry(AtlasEntry* entry)
{
    if (!entry) return;
    // Padding is included, so the largest picture that fits is 2045 pixels a side. A bigger one
    // stays unplaced and its Bind does nothing.
    if (entry->width > kPageSize || entry->height > kPageSize) {
        LOG_MSG(MSG_ERROR) << "Atlas cache entry is too big: " << entry->name;
        return;
    }
    for (auto& page : pages_) {
        if (page->Insert(entry, entry->width, entry->height)) {
            entry->page = page.get();
            return;
        }
    }
    auto page = std::make_unique<AtlasPage>();
    page->Renew();
    if (page->Insert(entry, entry->width, entry->height)) entry->page = page.get();
    else if (!page->target) LOG_MSG(MSG_ERROR) << "Faled to create oages for atlas cache entry: " << entry->name;
    // Moving the unique_ptr does not move the page itself, so the pointer stored in the entry
    // stays valid as the vector grows.
    pages_.push_back(std::move(page));
}

void AtlasCache::RenderPages()
{
    for (auto& page : pages_) {
        ImageCache* target = page->target;
        // EndRender is called only after a BeginRender that succeeded. A page that fails here is
        // skipped and the others are still drawn.
        if (!target || !target->BeginRender()) continue;
        target->Clear(0);
        WalkTree(page.get(), [](Node& node) {
            if (node.entry && node.entry->draw) node.entry->draw(node.entry, node.entry->user);
        });
        target->EndRender();
    }
}

void AtlasCache::ReleaseRenderTargets()
{
    // Pages, trees and placements stay, but binding an entry now does nothing. The dirty flag is
    // left alone, so the cache has to be marked dirty for Rebuild to make new targets.
    for (auto& page : pages_) page->ReleaseTarget();
}

void AtlasCache::Clear()
{
    ReleaseRenderTargets();
    for (auto& item : entries_) {
        // The emptied pages remain in the list until the next rebuild, so their nodes must let go
        // of the entries before the set is cleared.
        if (item.second) ForgetEntry(item.second);
    }
    entries_.Clear();
}

void AtlasCache::DebugDraw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    const float cell = 1.0f / 3.0f;
    for (size_t i = 0; i < pages_.size(); ++i) {
        AtlasPage& page = *pages_[i];
        // Page 4 lands in column 1, row 1, at (1/3, 1/3). From the tenth page on, the row is 3 or
        // more and the cell lies below the screen.
        const math::Vec2 origin(static_cast<float>(i % 3) * cell, static_cast<float>(i / 3) * cell);
        const math::Vec2 size(cell, cell);
        if (page.target) {
            math::Vec2 uv0, uv1;
            page.target->ScaleUV(uv0, math::Vec2(0.0f, 0.0f));
            page.target->ScaleUV(uv1, math::Vec2(1.0f, 1.0f));
            page.target->Bind(0);
            Vertex2D v[6];
            const int n = gfx::BuildQuad(origin, size, uv0, uv1, 0xFFFFFFFFu, v);
            g->DrawVertex2D(v, static_cast<uint32_t>(n), gfx::PRIM_TRIANGLELIST);
        }
        // Unbinds the page's texture so that the boxes come out in plain colour.
        g->SetTexture(0, nullptr);
        DrawBox(*g, origin, size, 0xFFFF0000u, false);
        // Converts page pixels to screen units: 1024 of 2048 pixels is half a cell, or 1/6 of the
        // screen.
        const float scale = cell / static_cast<float>(kPageSize);
        WalkTree(&page, [&](Node& node) {
            const math::Vec2 position(origin.x + static_cast<float>(node.x) * scale,
                                      origin.y + static_cast<float>(node.y) * scale);
            // Leftover strips can be narrower than the padding, so the size is held at 0 rather
            // than going negative. Leaves holding an entry are filled, other nodes only outlined.
            const math::Vec2 boxSize(static_cast<float>(std::max(node.width - kPadding, 0)) * scale,
                                     static_cast<float>(std::max(node.height - kPadding, 0)) * scale);
            DrawBox(*g, position, boxSize, 0xFFFFFFFFu, node.entry != nullptr);
        });
    }
}
