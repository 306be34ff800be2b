#include "core/background_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using vfs::BackgroundLoader;

namespace {

class BackgroundLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { BackgroundLoader::ResetForTests(); }
    void TearDown() override { BackgroundLoader::ResetForTests(); }
    bool Add(const std::string& name, const std::string& text)
    {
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
    uint8_t sentinel = 0;
    uint8_t* data = &sentinel;
    uint32_t size = 77;
    EXPECT_FALSE(loader.FindFile("infos/a.lua", data, size));
    EXPECT_EQ(data, &sentinel);  // outputs untouched
    EXPECT_EQ(size, 77u);
    loader.DropFile("infos/a.lua");  // nothing to drop is fine

    ASSERT_TRUE(Add("infos/a.lua", "ahead"));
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
    delete[] data;
    delete[] second;

    // An empty loaded file is found but hands out nothing.
    data = &sentinel;
    size = 77;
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

} // namespace
