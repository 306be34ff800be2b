/*
 * Checks how named entries are packed into shared texture pages, drawn into them and released
 * again. Entries go in through AddEntry, which marks the cache dirty, and Rebuild then sorts them,
 * splits pages into a tree of rectangles, draws each placed entry through its callback and clears
 * the dirty flag. A recording device and a fake image pool stand behind the cache, so the tests
 * can count render targets, clears and binds. The cache, the graphics device and the logger are
 * global and are reset around each test.
 */
#include "graphics/atlas_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"
#include "fake_image_cache.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"

using fakecache::Counters;
using fakecache::FakePool;
using Entry = AtlasCache::AtlasEntry;

namespace {

// Lives outside the fixture because the logger's hook is a plain function pointer and has no
// object to write to.
std::string g_atlasCacheLog;
void CaptureAtlasCacheLog(const char* text)
{
    g_atlasCacheLog += text;
    g_atlasCacheLog += '\n';
}

struct Drawn {
    std::vector<std::string> names;
};

// Stands in for an entry's drawing code. The user pointer set in Make leads back to the fixture's
// list, which ends up in drawing order.
void RecordDraw(Entry* entry, void* user) { static_cast<Drawn*>(user)->names.push_back(entry->name); }

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        util::Logger& log = util::Logger::GetInstance();
        log.ResetForTests();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) {
            // Levels are sent to the hook as well as to the file, so the tests can search messages
            // without reading the file back.
            log.SetLevelFlags(level, util::Logger::kToFile | util::Logger::kToMessageHook);
        }
        log.messageHook = &CaptureAtlasCacheLog;
        log.Init(folder_.File("zel.log"), false);
        // Cleared after Init, so whatever the logger wrote while starting is not mistaken for a
        // message from the cache.
        g_atlasCacheLog.clear();

        Graphics::Destroy();
        auto graphics = std::make_unique<RecordingGraphics>();
        // The raw pointer is taken before ownership moves to Graphics. It is valid only until
        // Graphics::Destroy, and the same goes for pool_, which the device owns.
        graphics_ = graphics.get();
        Graphics::Create(std::move(graphics));
        auto pool = std::make_unique<FakePool>(&counters_);
        pool_ = pool.get();
        graphics_->SetImageCachePool(std::move(pool));
        // 1024 pixels a screen unit: every entry size below is exact in floats.
        gfx::SetScreenSize(1024, 1024);
        AtlasCache::ResetForTests();
    }

    void TearDown() override
    {
        // The cache goes first, while the pool that its pages took their targets from still
        // exists.
        AtlasCache::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    // An entry whose padded size is w x h pixels.
    Entry* Make(const std::string& name, int32_t w, int32_t h)
    {
        // The cache deletes an entry it has accepted when the last holder releases it, so entries
        // are made with new. One that it turns down stays with the caller.
        auto* e = new Entry;
        e->name = name;
        e->draw = &RecordDraw;
        e->user = &drawn_;
        e->topLeft = math::Vec2(0.25f, 0.5f);
        // The cache adds 3 pixels to the measured size, so 3 are taken off here. For w = 10 the
        // box spans 7 / 1024 of a unit, which is 7 pixels, and the stored width becomes 10.
        e->bottomRight = math::Vec2(0.25f + static_cast<float>(w - 3) / 1024.0f,
                                    0.5f + static_cast<float>(h - 3) / 1024.0f);
        return e;
    }

    AtlasCache& Cache() { return AtlasCache::GetInstance(); }

    testsupport::TempDir folder_;
    Counters counters_;
    RecordingGraphics* graphics_ = nullptr;
    FakePool* pool_ = nullptr;
    Drawn drawn_;
};

struct Placed {
    int32_t x, y, page; // page -1: unplaced
    // Lets EXPECT_EQ compare whole lists of placements, and the stream operator below makes a
    // mismatch readable.
    bool operator==(const Placed& o) const { return x == o.x && y == o.y && page == o.page; }
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "(" << p.x << ", " << p.y << " page " << p.page << ")";
}

} // namespace

// Entries are placed largest first, each on the first page with room, and a new page is opened
// when none has any. In the last case 1500 rows go on page 0 and leave 548. The entry of 1000 rows
// needs page 1, and the one of 500 then fits back on page 0 at y = 1500. Entries over 2048 in
// either direction are logged and left without a page.
TEST_F(AtlasTest, PacksLargestFirstIntoSplitTreesOfTwoThousandPixelPages)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> sizes; // entry i is named "e<i>"
        std::vector<Placed> expected;
        size_t pages;
    };
    const std::vector<Case> cases = {
        {"fills a page exactly", {{2048, 2048}}, {{0, 0, 0}}, 1},
        {"one pixel too wide", {{2049, 10}}, {{0, 0, -1}}, 0},
        {"one pixel too high", {{10, 2049}}, {{0, 0, -1}}, 0},
        {"two halves share a page", {{1024, 2048}, {1024, 2048}}, {{0, 0, 0}, {1024, 0, 0}}, 1},
        {"horizontal split first", {{1000, 500}}, {{0, 0, 0}}, 1},
        {"largest first, the rest beside it", {{100, 100}, {1000, 500}}, {{1000, 0, 0}, {0, 0, 0}}, 1},
        {"no room left: a second page", {{10, 10}, {2048, 2048}}, {{0, 0, 1}, {0, 0, 0}}, 2},
        {"the first page that takes it", {{2048, 1500}, {2048, 1000}, {2048, 500}},
         {{0, 0, 0}, {0, 0, 1}, {0, 1500, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty cache, so pages and entries of the previous one cannot
        // influence the packing.
        AtlasCache::ResetForTests();
        std::vector<Entry*> entries;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            entries.push_back(Cache().AddEntry(Make("e" + std::to_string(i), c.sizes[i].first, c.sizes[i].second)));
        }
        g_atlasCacheLog.clear();
        Cache().Rebuild();
        const auto& pages = Cache().GetPages();
        ASSERT_EQ(pages.size(), c.pages);
        std::vector<Placed> placed;
        // Two equal entries may come in either order: compare positions as a set then.
        for (Entry* e : entries) {
            int32_t page = -1;
            for (size_t p = 0; p < pages.size(); ++p) {
                // Entries point to their page object, so the page number is found by comparing
                // addresses. An entry without a page matches none and keeps -1.
                if (e->page == pages[p].get()) page = static_cast<int32_t>(p);
            }
            // The x and y of an unplaced entry carry no meaning, so they are replaced by zeros
            // before the comparison.
            placed.push_back(page < 0 ? Placed{0, 0, -1} : Placed{e->x, e->y, page});
        }
        auto sorted = [](std::vector<Placed> v) {
            std::sort(v.begin(), v.end(),
                      [](const Placed& a, const Placed& b) { return std::tie(a.page, a.x, a.y) < std::tie(b.page, b.x, b.y); });
            return v;
        };
        // Only the two halves of 1024 x 2048 take this branch. With distinct sizes the order is
        // fixed, and each entry must sit exactly where the table says.
        if (c.sizes.size() == 2 && c.sizes[0] == c.sizes[1]) {
            EXPECT_EQ(sorted(placed), sorted(c.expected));
        } else {
            EXPECT_EQ(placed, c.expected);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->width, c.sizes[i].first);
            EXPECT_EQ(entries[i]->height, c.sizes[i].second);
            const bool tooBig = c.sizes[i].first > 2048 || c.sizes[i].second > 2048;
            // The name ends the searched text. With at most three entries in a case, e1 cannot be
            // found by accident inside a longer name such as e10.
            EXPECT_EQ(g_atlasCacheLog.find("Atlas cache entry is too big: e" + std::to_string(i)) != std::string::npos, tooBig);
        }
        // The flag is cleared even if an entry could not be placed. Otherwise an oversized entry
        // would cause a rebuild on each call.
        EXPECT_FALSE(Cache().IsDirty());
        // Each page holds one target from the pool, and an entry that is too big must not take
        // one.
        EXPECT_EQ(pool_->GetUsedCount(), c.pages);
    }
}

// Placing 1000 x 500 on an empty page leaves 1048 columns and 1548 rows. The larger leftover is
// cut off first, giving a band 500 high. That band is then cut at x = 1000, so its left part fits
// the entry exactly and can hold it.
TEST_F(AtlasTest, SplitsTheRootAcrossTheLongerLeftoverThenAlongTheOther)
{
    Entry* e = Cache().AddEntry(Make("panel", 1000, 500));
    Cache().Rebuild();
    ASSERT_EQ(Cache().GetPages().size(), 1u);
    // Valid only until the next Rebuild, which replaces the pages.
    const AtlasCache::AtlasPage& root = *Cache().GetPages()[0];
    EXPECT_EQ(root.width, 2048);
    EXPECT_EQ(root.height, 2048);
    auto box = [](const AtlasCache::Node& n) { return std::vector<int32_t>{n.x, n.y, n.width, n.height}; };
    ASSERT_TRUE(root.left && root.right);
    // dw 1048 <= dh 1548: a band of the entry's height across the page.
    EXPECT_EQ(box(*root.left), (std::vector<int32_t>{0, 0, 2048, 500}));
    EXPECT_EQ(box(*root.right), (std::vector<int32_t>{0, 500, 2048, 1548}));
    // The remaining rectangles stay empty leaves, which is where later entries would go.
    EXPECT_EQ(root.right->entry, nullptr);
    ASSERT_TRUE(root.left->left && root.left->right);
    EXPECT_EQ(box(*root.left->left), (std::vector<int32_t>{0, 0, 1000, 500}));
    EXPECT_EQ(root.left->left->entry, e);
    EXPECT_EQ(box(*root.left->right), (std::vector<int32_t>{1000, 0, 1048, 500}));
    EXPECT_EQ(root.left->right->entry, nullptr);
}

TEST_F(AtlasTest, EntriesAreCountedByTheirHoldersAndMarkTheCacheDirty)
{
    EXPECT_EQ(Cache().AddEntry(nullptr), nullptr);
    // This entry is on the stack, which works only because an entry without a name is refused and
    // never becomes the cache's to delete.
    Entry nameless;
    EXPECT_EQ(Cache().AddEntry(&nameless), nullptr);
    EXPECT_FALSE(Cache().IsDirty());

    Entry* first = Cache().AddEntry(Make("Button", 10, 10));
    EXPECT_EQ(first->refCount, 1);
    EXPECT_TRUE(Cache().IsDirty());
    // Clears the dirty flag, so the checks below show which calls set it again.
    Cache().Rebuild();

    // The same name (any case) again: the one passed in comes back, nothing changes.
    std::unique_ptr<Entry> duplicate(Make("BUTTON", 20, 20));
    // The returned pointer does not tell the caller that the name was taken. The entry was not
    // stored and its count is still 0, so the unique_ptr remains its only owner.
    EXPECT_EQ(Cache().AddEntry(duplicate.get()), duplicate.get());
    EXPECT_EQ(Cache().GetEntryCount(), 1u);
    EXPECT_FALSE(Cache().IsDirty());
    EXPECT_EQ(duplicate->refCount, 0);

    EXPECT_EQ(Cache().FindEntry("button", false), first);
    // A successful FindEntry counts as a new holder, and each one needs its own ReleaseEntry.
    EXPECT_EQ(first->refCount, 2);
    EXPECT_FALSE(Cache().IsDirty());
    // Passing true also sets the entry's render flag and makes the cache dirty, so the next
    // Rebuild draws again.
    EXPECT_EQ(Cache().FindEntry("button", true), first);
    EXPECT_TRUE(first->renderFlag);
    EXPECT_TRUE(Cache().IsDirty());
    EXPECT_EQ(first->refCount, 3);
    EXPECT_EQ(Cache().FindEntry("missing", false), nullptr);
    Cache().Rebuild();

    // The count stood at 3, from one AddEntry and two FindEntry calls. These two releases bring it
    // to 1 without touching the entry or the dirty flag.
    Cache().ReleaseEntry("button", false);
    Cache().ReleaseEntry("button", false);
    EXPECT_EQ(Cache().GetEntryCount(), 1u);
    EXPECT_FALSE(Cache().IsDirty());
    Cache().ReleaseEntry("button", true); // the last holder: deleted
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
    EXPECT_TRUE(Cache().IsDirty());
    // The page's tree no longer points at it.
    const AtlasCache::AtlasPage& page = *Cache().GetPages()[0];
    ASSERT_TRUE(page.left && page.left->left);
    // The page outlives the entry until the next Rebuild, so a pointer left in the node would
    // dangle. The 10 x 10 entry sat at left->left because equal leftovers of 2038 also take the
    // horizontal cut first.
    EXPECT_EQ(page.left->left->entry, nullptr);
    Cache().ReleaseEntry("button", false); // gone: nothing happens
}

TEST_F(AtlasTest, RebuildRendersEachPageOnceAndGivesOldPagesBack)
{
    // Fills page 0 completely, so the two smaller entries have to share page 1.
    Entry* big = Cache().AddEntry(Make("big", 2048, 2048));
    Cache().AddEntry(Make("small", 100, 50));
    Cache().AddEntry(Make("tiny", 10, 10));
    Cache().Rebuild();
    ASSERT_EQ(Cache().GetPages().size(), 2u);
    // Pages are drawn in order, each entry once, the tree walked node before children.
    EXPECT_EQ(drawn_.names, (std::vector<std::string>{"big", "small", "tiny"}));
    for (const auto& page : Cache().GetPages()) {
        ASSERT_NE(page->target, nullptr);
        EXPECT_EQ(page->target->GetBeginCount(), 1u);
        EXPECT_EQ(page->target->GetEndCount(), 1u);
    }
    // One clear per page, not one per entry. A clear between two entries would wipe the one drawn
    // before.
    EXPECT_EQ(counters_.clears, 2);

    // Not dirty: nothing happens.
    drawn_.names.clear();
    Cache().Rebuild();
    EXPECT_TRUE(drawn_.names.empty());

    // Dirty: the pages go back to the pool and come out of it again.
    Cache().SetDirty(true);
    Cache().Rebuild();
    EXPECT_EQ(drawn_.names.size(), 3u);
    EXPECT_EQ(pool_->GetUsedCount(), 2u);
    EXPECT_EQ(pool_->GetFreeCount(), 0u);
    // Still two after the second Rebuild. The old targets must be returned before new ones are
    // requested, or the pool would have had to create more.
    EXPECT_EQ(counters_.created, 2);

    big->Bind(0);
    EXPECT_EQ(counters_.binds, 1);

    // The debug view: page i in cell (i mod 3, i div 3) of a 3 x 3 grid, textured with its target.
    graphics_->ClearCalls();
    Cache().DebugDraw();
    // One bind came from the entry above, and the debug view adds one for each of the two pages.
    EXPECT_EQ(counters_.binds, 3);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_FALSE(draws.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const Vertex2D& v : draws[0]->vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    // The first draw is page 0 in the leftmost cell, a third of the 1024-pixel screen wide, so it
    // spans 0 to about 341.33.
    EXPECT_NEAR(minX, 0.0f, 0.01f);
    EXPECT_NEAR(maxX, 1024.0f / 3.0f, 0.01f);
    // Set back to the count before the debug view, so the next check only has to show that nothing
    // was added.
    counters_.binds = 1;

    Cache().ReleaseRenderTargets();
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    // Releasing the targets leaves the entry attached to its page, so Bind has to check the page's
    // target as well as the page.
    big->Bind(0); // the page has no target now
    EXPECT_EQ(counters_.binds, 1);

    Cache().Clear();
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
}

// Without a pool a page object is still created, but it has no target and its size stays 0, so no
// entry fits on it. The failure is logged with the entry's name, and no draw callback runs. From
// here on pool_ points to a deleted pool and is not used.
TEST_F(AtlasTest, WithoutRenderTargetsEntriesStayUnplaced)
{
    graphics_->DeleteImageCachePool();
    Entry* e = Cache().AddEntry(Make("label", 64, 32));
    Cache().Rebuild();
    EXPECT_EQ(e->page, nullptr);
    // The message is matched letter for letter, so its spelling here has to follow the text that
    // the cache logs.
    EXPECT_NE(g_atlasCacheLog.find("Faled to create oages for atlas cache entry: label"), std::string::npos) << g_atlasCacheLog;
    ASSERT_EQ(Cache().GetPages().size(), 1u);
    EXPECT_EQ(Cache().GetPages()[0]->width, 0);
    EXPECT_TRUE(drawn_.names.empty());
    // The entry's page is null here, a different case from a page that has lost its target.
    e->Bind(0); // binds nothing, no crash
}
