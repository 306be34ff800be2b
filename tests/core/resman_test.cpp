/*
 * Loads small text files through the resource manager with a fake resource type and checks what is
 * made, kept, unloaded, deleted and logged. GetResource picks a creator by the name's extension,
 * the creator makes a FakeTexture, the base class reads the file into it, and InitializeResource
 * turns the bytes into the "made" resource. The manager, the file system and the log are shared by
 * the process, so the fixture resets them around each test. Creation and deletion are counted in
 * globals, and messages are collected through the log's console hook.
 */
#include "core/log.h"
#include "core/named_set.h"
#include "core/resman.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using res::ResMan;
using res::TVLResourceFile;
using util::Logger;

namespace {

std::string g_resmanLog;
// The hook is a plain function pointer, so the text has to go to a global.
void CaptureResmanLog(const char* text)
{
    g_resmanLog += text;
}
bool Logged(const std::string& needle)
{
    return g_resmanLog.find(needle) != std::string::npos;
}

// Counted by the constructor and destructor of FakeTexture, so objects made directly by a test
// count as well as those the manager asked for.
int g_created = 0;
int g_deleted = 0;
int g_secondCreator = 0;

// A resource made from its file's text: "bad..." fails to make, anything else succeeds.
class FakeTexture : public TVLResourceFile {
public:
    // The category decides how the manager treats the object: the tests below expect plain ones to
    // be passed over by UnloadUnused and by the texture memory count.
    explicit FakeTexture(uint32_t category)
    {
        category_ = category;
        ++g_created;
    }
    ~FakeTexture() override { ++g_deleted; }

    void InitializeResource() override
    {
        ++inits;
        // Text and size must be taken before Free below gives up the file's bytes.
        made.assign(reinterpret_cast<const char*>(data_.data), data_.size);
        loadedBytes = data_.size;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "bad data" fails, "not bad" would not.
        loadState_ = made.rfind("bad", 0) == 0 ? res::LOAD_FAILED : res::LOAD_MADE;
        data_.Free();  // the made resource no longer needs the file
    }
    void Unload() override
    {
        // Counts calls, even on an object that is already unloaded. The expected numbers in the
        // unloading test rely on this.
        ++unloads;
        data_.Free();
        loadState_ = res::LOAD_UNLOADED;
    }
    void GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third) override
    {
        // The tests fill in `usage` by hand, in bytes, and the total is the sum of the three.
        first = usage[0];
        second = usage[1];
        third = usage[2];
        total = first + second + third;
    }
    void GetPictureSize(uint32_t& width, uint32_t& height) const override
    {
        width = 10;
        height = 20;
    }
    // Stays valid after the file's bytes are freed. The memory dump prints this figure, so it
    // needs no data still in memory.
    uint32_t GetLoadedBytes() const override { return loadedBytes; }

    int inits = 0;
    int unloads = 0;
    std::string made;
    uint32_t usage[3] = {0, 0, 0};
    uint32_t loadedBytes = 0;
};

TVLResourceFile* MakeTexture()
{
    return new FakeTexture(res::CATEGORY_TEXTURE);
}
TVLResourceFile* MakePlain()
{
    return new FakeTexture(res::CATEGORY_PLAIN);
}
TVLResourceFile* MakeSecond()
{
    // Counts calls so a test can tell which of two creators for one extension was used.
    ++g_secondCreator;
    return new FakeTexture(res::CATEGORY_TEXTURE);
}
TVLResourceFile* MakeNothing()
{
    // A creator that is registered but makes nothing, which is a different failure from having no
    // creator at all.
    return nullptr;
}

class ResManTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger& log = Logger::GetInstance();
        log.ResetForTests();
        // Every level goes to the console output, since that is where the hook listens.
        for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToConsole);
        log.Init(logDir.File("zel.log"), false);
        log.consoleHook = CaptureResmanLog;

        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(root.Path());
        ResMan::ResetForTests();
        res::SetFrameCounter(0);
        manager.AddResourceConstructor(MakeTexture, "fake");
        manager.AddResourceConstructor(MakePlain, "plain");
        manager.AddResourceConstructor(MakeNothing, "null");
        // A null function can be registered, but a lookup treats its extension as unknown.
        manager.AddResourceConstructor(nullptr, "nofn");
        // Registering writes log lines of its own, so the log is cleared after it. Each test
        // starts with an empty log and zero counters.
        g_resmanLog.clear();
        g_created = g_deleted = g_secondCreator = 0;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, the log last.
        ResMan::ResetForTests();
        vfs::VFS::ResetForTests();
        Logger::GetInstance().ResetForTests();
    }
    void File(const std::string& name, const std::string& text)
    {
        // Names may contain folders, such as "images/button.fake", which must exist before the
        // file can be written.
        std::filesystem::create_directories(std::filesystem::path(root.File(name)).parent_path());
        testsupport::WriteText(root.File(name), text);
    }
    // The cast holds because the creators registered here return a FakeTexture or null.
    FakeTexture* Get(const std::string& name) { return static_cast<FakeTexture*>(manager.GetResource(name)); }

    testsupport::TempDir logDir;
    testsupport::TempDir root;
    // Bound when the fixture is built, before SetUp calls ResetForTests. The reset must therefore
    // empty the one instance and not replace it, or this reference would dangle.
    ResMan& manager = ResMan::GetInstance();
};

TEST_F(ResManTest, RegisteringAnExtensionAgainReplacesItsCreator)
{
    manager.AddResourceConstructor(MakeTexture, "other");
    EXPECT_TRUE(Logged("Register extension other in resource manager")) << g_resmanLog;
    EXPECT_FALSE(Logged("Double register"));
    manager.AddResourceConstructor(MakeSecond, "FAKE");
    EXPECT_TRUE(Logged("Double register extension FAKE in resource manager")) << g_resmanLog;
    // The extension starts after the last dot, so the dot in the folder "b.c" does not matter. A
    // name without a dot is returned whole, which is how "png" works.
    EXPECT_EQ(ResMan::GetExtension("a/b.c/file.Fake"), "Fake");
    EXPECT_EQ(ResMan::GetExtension("png"), "png");
    EXPECT_EQ(manager.FindCreator("x.fake"), manager.FindCreator(".FAKE"));

    File("a.fake", "ok");
    ASSERT_NE(Get("a.fake"), nullptr);
    EXPECT_EQ(g_secondCreator, 1);
}

TEST_F(ResManTest, LoadsOnceUnderACaseInsensitiveName)
{
    File("images/button.fake", "pixels");
    res::SetFrameCounter(41);
    FakeTexture* first = Get("Images/Button.FAKE");
    ASSERT_NE(first, nullptr);
    // The name is the lower-cased key that the file is read under, while the path keeps the
    // spelling of the request.
    EXPECT_EQ(first->GetName(), "images/button.fake");
    EXPECT_EQ(first->GetPath(), "Images/Button.FAKE");
    EXPECT_EQ(first->GetType(), "fake");
    EXPECT_EQ(first->GetNameKey(), num::HashName("Images/Button.FAKE", true));
    EXPECT_EQ(first->GetLoadState(), uint32_t(res::LOAD_MADE));
    EXPECT_EQ(first->made, "pixels");
    EXPECT_EQ(first->GetLastUseFrame(), 41u);

    // A second request in other case must find the same object; one creation and one
    // InitializeResource show that the file was not loaded again.
    EXPECT_EQ(Get("images/button.fake"), first);
    EXPECT_EQ(manager.GetResourceCount(), 1u);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(g_created, 1);

    res::AdvanceFrameCounter();
    // Advancing the counter does not change the resource. Touch stamps it with the current frame,
    // here 41 + 1 = 42.
    first->Touch();
    EXPECT_EQ(first->GetLastUseFrame(), 42u);

    // A name starting with "/" keeps its case.
    File("Upper/Case.fake", "abs");
    // The full path starts with "/". Lower-casing it would turn "Upper/Case.fake" into a file that
    // is not there.
    FakeTexture* absolute = Get(root.File("Upper/Case.fake"));
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(absolute->GetName(), root.File("Upper/Case.fake"));
}

TEST_F(ResManTest, FailedLoadsLogAndStoreNothing)
{
    File("picture.webp", "exists");
    File("noext", "exists");
    File("empty.fake", "");
    File("bad.fake", "bad data");
    struct Case {
        const char* name;
        const char* message;
        int created;  // objects the creator made (each deleted again)
    };
    // The rows follow the stages of a load: no creator for the extension, a creator that returns
    // null, a file that is missing or empty, and a file that is read but cannot be made. An object
    // exists only in the last two stages.
    const Case cases[] = {
        {"picture.webp", "Unable to find loader function for resource picture.webp", 0},
        {"noext", "Unable to find loader function for resource noext", 0},
        {"x.nofn", "Unable to find loader function for resource x.nofn", 0},
        {"x.null", "Unable to find create resource x.null", 0},
        {"missing.fake", "Unable to load surface missing.fake", 1},
        {"empty.fake", "Unable to load surface empty.fake", 1},
        {"bad.fake", "Error loading resource bad.fake", 1},
    };
    for (const Case& c : cases) {
        g_resmanLog.clear();
        g_created = g_deleted = 0;
        EXPECT_EQ(manager.GetResource(c.name), nullptr) << c.name;
        EXPECT_TRUE(Logged(c.message)) << c.name << "\n" << g_resmanLog;
        // The closing message appears exactly when an object had been created, whether reading or
        // making failed.
        EXPECT_EQ(Logged("Error loading resource"), c.created == 1) << c.name;
        EXPECT_EQ(g_created, c.created) << c.name;
        // Each object made for a failed load is deleted again, so nothing leaks and nothing is
        // stored under the name.
        EXPECT_EQ(g_deleted, c.created) << c.name;
        // No creator: the file system is never asked.
        if (c.created == 0) {
            EXPECT_FALSE(Logged("Unable to load surface")) << c.name;
        }
    }
    EXPECT_EQ(manager.GetResourceCount(), 0u);

    // An empty name fails before any read.
    FakeTexture loose(res::CATEGORY_TEXTURE);
    g_resmanLog.clear();
    EXPECT_FALSE(loose.Load(""));
    EXPECT_TRUE(Logged("Unable to find resource")) << g_resmanLog;
}

TEST_F(ResManTest, UnloadingKeepsObjectsAndHonoursReferences)
{
    File("held.fake", "held");
    File("free.fake", "free");
    File("data.plain", "plain v1");
    FakeTexture* held = Get("held.fake");
    FakeTexture* unused = Get("free.fake");
    FakeTexture* plain = Get("data.plain");
    ASSERT_TRUE(held && unused && plain);
    // The reference marks `held` as in use, which protects it from the first step below but not
    // from the later ones.
    held->AddRef();

    struct Step {
        void (*action)(ResMan&);
        int held, unused, plain;  // unload calls so far
    };
    // UnloadUnused(false) spares textures with references; with true it takes them too, and calls
    // `unused` a second time. UnloadResource ignores references and letter case, and an unknown
    // name does nothing. The plain resource is reached only by UnloadAll.
    const Step steps[] = {
        {[](ResMan& m) { m.UnloadUnused(false); }, 0, 1, 0},
        {[](ResMan& m) { m.UnloadUnused(true); }, 1, 2, 0},
        {[](ResMan& m) { m.UnloadResource("HELD.fake"); }, 2, 2, 0},
        {[](ResMan& m) { m.UnloadResource("not-there.fake"); }, 2, 2, 0},
        {[](ResMan& m) { m.UnloadAll(); }, 3, 3, 1},
    };
    for (const Step& s : steps) {
        s.action(manager);
        EXPECT_EQ(held->unloads, s.held);
        EXPECT_EQ(unused->unloads, s.unused);
        EXPECT_EQ(plain->unloads, s.plain);
    }
    EXPECT_EQ(manager.GetResourceCount(), 3u);
    EXPECT_EQ(Get("held.fake"), held);  // unloading keeps the object under its name

    // Reload reads the file again.
    File("data.plain", "plain v2");
    // UnloadAll had left the object without its data, so Reload starts from an unloaded object and
    // must pick up the new text.
    plain->Reload();
    EXPECT_EQ(plain->made, "plain v2");
    EXPECT_EQ(plain->GetLoadState(), uint32_t(res::LOAD_MADE));

    // Clear deletes them; the next request makes a new one.
    g_deleted = 0;
    // Deletes even `held`, which still has a reference. From here on the three pointers are
    // dangling and must not be used.
    manager.Clear();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_EQ(manager.GetResourceCount(), 0u);
    EXPECT_NE(manager.GetResource("free.fake"), nullptr);
    EXPECT_TRUE(ResMan::IsAlive());
}

TEST_F(ResManTest, TextureMemoryCountsMadeTexturesOnly)
{
    File("a.fake", std::string(3000, 'a'));
    File("b.fake", std::string(1000, 'b'));
    File("c.fake", "c");
    File("d.plain", "d");
    FakeTexture* a = Get("a.fake");
    FakeTexture* b = Get("b.fake");
    FakeTexture* c = Get("c.fake");
    FakeTexture* d = Get("d.plain");
    ASSERT_TRUE(a && b && c && d);
    a->usage[0] = 2048;
    b->usage[1] = 4096;
    b->usage[2] = 1024 + 1023;
    c->usage[0] = 1 << 20;
    c->Unload();  // not made: not counted
    d->usage[0] = 1 << 20;  // not a texture

    // The nines show that the method writes its outputs rather than adding to what the caller left
    // there.
    uint32_t surfaces = 9, total = 9, first = 9, second = 9, third = 9;
    manager.GetTexMemory(surfaces, total, first, second, third, true);
    EXPECT_EQ(surfaces, 2u);
    // The total is in bytes, 8191 here, while the three parts below are in whole kilobytes: 2047
    // bytes give 1.
    EXPECT_EQ(total, 2048u + 4096u + 2047u);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 4u);
    EXPECT_EQ(third, 1u);

    const char* lines[] = {
        "==================== TEX MEM DUMP ===================================",
        " Total surfaces 2",
        " Total memory 7 kb (0 MB",
        " Compressed textures [1]:2 kb (0 MB",
        " Uncompressed textures [1]:4 kb (0 MB",
        " Pallettized textures [1]:1 kb (0 MB",
        "IMG b.fake[10x20], 0kb",
        "IMG a.fake[10x20], 2kb",
    };
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts where the last line was found, so the lines must appear in this
        // order. Sizes are cut to whole units: 8191 bytes print as 7 kb. The IMG lines show file
        // sizes, so 1000 bytes give 0kb and 3000 give 2kb.
        size_t found = g_resmanLog.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << g_resmanLog;
        at = found;
    }

    g_resmanLog.clear();
    manager.GetTexMemory(surfaces, total, first, second, third, false);
    // With false the figures are still computed, but nothing is logged.
    EXPECT_EQ(g_resmanLog, "");
    EXPECT_EQ(surfaces, 2u);
}

} // namespace
