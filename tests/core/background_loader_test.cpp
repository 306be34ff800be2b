/*
 * Exercises the background loader singleton from three sides: its foreground counter, its table of
 * loaded files, and the release of a single asset record. All tests share one loader instance, so
 * the fixture resets it on both sides of each test. Files enter the table through AddLoadedAsset,
 * so lookups and drops run on known contents. The release test uses a record of its own and
 * observes the reader through references to local variables.
 */
#include "core/background_loader.h"
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using vfs::BackgroundLoader;

namespace {

class BackgroundLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { BackgroundLoader::ResetForTests(); }
    void TearDown() override { BackgroundLoader::ResetForTests(); }
    bool Add(const std::string& name, const std::string& text)
    {
        // The bytes go in without a terminator, so an empty text is an asset of size 0. The result
        // is false when the name is already loaded.
        return loader.AddLoadedAsset(name, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    }
    BackgroundLoader& loader = BackgroundLoader::GetInstance();
};

TEST_F(BackgroundLoaderTest, ForegroundBracketsNestAndNeverGoBelowZero)
{
    // Each step: enter or leave, and the count after it. The count starts at -1.
    struct Step {
        bool enter;
        int32_t after;
    };
    // A leave at -1 or at 0 changes nothing, so once the first enter has moved the count to 0 it
    // never returns to -1.
    const Step steps[] = {
        {false, -1}, {true, 0}, {false, 0}, {false, 0}, {true, 1}, {true, 2}, {false, 1}, {false, 0}, {false, 0},
    };
    EXPECT_EQ(loader.GetForegroundCount(), -1);
    int i = 0;
    for (const Step& s : steps) {
        loader.PauseForForeground(s.enter);
        EXPECT_EQ(loader.GetForegroundCount(), s.after) << "step " << i++;
    }
}

TEST_F(BackgroundLoaderTest, LookupsCopyLoadedFilesAndDropForgetsThem)
{
    // An address the loader cannot hand out, so an unchanged pointer proves that a miss wrote
    // nothing.
    uint8_t sentinel = 0;
    uint8_t* data = &sentinel;
    uint32_t size = 77;
    EXPECT_FALSE(loader.FindFile("infos/a.lua", data, size));
    EXPECT_EQ(data, &sentinel);  // outputs untouched
    EXPECT_EQ(size, 77u);
    loader.DropFile("infos/a.lua");  // nothing to drop is fine

    ASSERT_TRUE(Add("infos/a.lua", "ahead"));
    // The refused add must not replace the contents: the lookup below still reads "ahead".
    EXPECT_FALSE(Add("INFOS/A.LUA", "again"));  // names ignore case
    ASSERT_TRUE(Add("infos/empty.lua", ""));

    ASSERT_TRUE(loader.FindFile("Infos/A.lua", data, size));
    ASSERT_NE(data, &sentinel);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "ahead");
    // The caller's own copy: a second lookup gives another block.
    uint8_t* second = nullptr;
    uint32_t secondSize = 0;
    ASSERT_TRUE(loader.FindFile("infos/a.lua", second, secondSize));
    EXPECT_NE(second, data);
    // Each block belongs to the caller and is freed with delete[]. Both stay alive until after the
    // comparison, since a freed address could be reused.
    delete[] data;
    delete[] second;

    // An empty loaded file is found but hands out nothing.
    data = &sentinel;
    size = 77;
    // True does not promise a block here, so a caller must not free the pointer without having set
    // it beforehand.
    EXPECT_TRUE(loader.FindFile("infos/empty.lua", data, size));
    EXPECT_EQ(data, &sentinel);

    loader.DropFile("INFOS/a.lua");
    EXPECT_FALSE(loader.FindFile("infos/a.lua", data, size));
    EXPECT_EQ(loader.GetLoadedCount(), 1u);
    loader.DropFile("infos/empty.lua");
    EXPECT_EQ(loader.GetLoadedCount(), 0u);
    // Dropped names can be loaded again.
    EXPECT_TRUE(Add("infos/a.lua", "later"));
}

// A reader that counts how often it is closed and whether it still exists.
class WatchedReader : public util::MemoryFile {
public:
    // The counters live outside the reader, so they can still be read after it is deleted.
    WatchedReader(int& closes, bool& alive) : closes_(closes), alive_(alive) { alive_ = true; }
    ~WatchedReader() override { alive_ = false; }
    void Close() override { ++closes_; }

private:
    int& closes_;
    bool& alive_;
};

TEST_F(BackgroundLoaderTest, ReleaseFreesAnAssetUnlessItIsKept)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        int closes = 0;
        bool alive = false;
        {
            BackgroundLoader::BgLoaderAsset asset;
            asset.lock = std::make_unique<std::recursive_mutex>();
            // The record takes ownership of this array and, through ownsReader, of the reader, so
            // the test frees neither.
            asset.data = new uint8_t[4]{1, 2, 3, 4};
            asset.size = 4;
            asset.reader = new WatchedReader(closes, alive);
            asset.ownsReader = true;
            asset.keep = keep;

            BackgroundLoader::ReleaseAsset(asset, false);
            EXPECT_EQ(asset.released, !keep);
            EXPECT_EQ(asset.size, keep ? 4u : 0u);
            EXPECT_EQ(asset.data != nullptr, keep);
            EXPECT_EQ(asset.reader != nullptr, keep);
            EXPECT_EQ(asset.lock != nullptr, keep);
            EXPECT_EQ(closes, keep ? 0 : 1);
            EXPECT_EQ(alive, keep);
        }
        // Whatever release left, the record frees with itself.
        EXPECT_FALSE(alive);
        // One close in both cases: a released record must not close its reader again, and a kept
        // one closes it on destruction.
        EXPECT_EQ(closes, 1);
    }
}

} // namespace
