/*
 * Exercises the cache that shares Lua states between users of the same script. Load hands out a
 * state and counts a user, Release gives it back, and Clear removes entries according to that
 * count. The cache, the script helper, the file system and the log are shared by the whole
 * process, so the fixture resets them around each test and gives each one its own data folder. The
 * tests write small scripts there, then judge the cache by its entries, its log messages and
 * values read back from the states.
 */
#include "core/quit_request.h"
#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using script::ScriptHelper;
using script::StateCache;

namespace {

// Bound to the capture's own text, so a clear() here empties the captured log itself and a later
// search sees just the messages that follow.
std::string& g_stateCacheLog = testsupport::LogCapture::Text();

class StateCacheTest : public ::testing::Test {
protected:
    // The data root must point at the temporary folder before a script is loaded, as the tests
    // name scripts relative to it. The font script written here is the one most tests load; its
    // Count of 2 is later read back to show that a state is still open.
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        ScriptHelper::ResetForTests();
        StateCache::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        WriteData("fonts/fonts.lua", "FONTS = { Count = 2 }");
    }
    // The log capture stops last, so messages from the resets still go to it. The folder is a
    // member and outlives this call.
    void TearDown() override
    {
        StateCache::ResetForTests();
        ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    void WriteData(const std::string& name, const std::string& text)
    {
        // Script names carry folders, such as "effects/sparkle.lua", and the folder must exist
        // before the file can be written.
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), text);
    }
    bool Logged(const std::string& text) const { return g_stateCacheLog.find(text) != std::string::npos; }
    // SetUp leaves the cache switched off, so a test that wants sharing has to ask for it through
    // this helper.
    static StateCache& Enabled()
    {
        StateCache& cache = StateCache::GetInstance();
        cache.SetEnabled(true);
        return cache;
    }
    static std::string ReadGlobal(lua_State* L, const char* table, const char* key)
    {
        return ScriptHelper::GetTableString(ScriptHelper::GetGlobal(L, table), key, "");
    }

    testsupport::TempDir dir;
};

TEST_F(StateCacheTest, EnabledCacheSharesOneStatePerFileAndCountsUsers)
{
    StateCache& cache = Enabled();
    lua_State* first = cache.Load("fonts/fonts.lua");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Load("fonts/fonts.lua"), first);
    // Compiled and source names share the entry; names ignore case.
    EXPECT_EQ(cache.Load("fonts/fonts.luac"), first);
    EXPECT_EQ(cache.Load("FONTS/Fonts.lua"), first);
    EXPECT_EQ(cache.GetCount(), 1u);

    const StateCache::LuaStateCache* entry = cache.FindEntry("fonts/fonts.lua");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "fonts/fonts.lua");
    // Four loads under three spellings of the name, counted on one entry.
    EXPECT_EQ(entry->refCount, 4);
    EXPECT_EQ(entry->useCount, 4);
    EXPECT_TRUE(entry->loaded);

    // In use: a plain clear keeps it and says so.
    for (int i = 0; i < 3; ++i) cache.Release(first);
    // Four users less three releases leaves one, enough to block a plain clear.
    EXPECT_EQ(entry->refCount, 1);
    cache.Clear(false);
    EXPECT_TRUE(Logged("Cannot clear state fonts/fonts.lua, still open!!!")) << g_stateCacheLog;
    ASSERT_EQ(cache.FindEntry("fonts/fonts.lua"), entry);
    // Reading a value through the old pointer shows that the Lua state itself survived, not just
    // its entry.
    EXPECT_EQ(ScriptHelper::GetTableInt(ScriptHelper::GetGlobal(first, "FONTS"), "Count", 0), 2);

    // Released by every user: the next clear takes it.
    cache.Release(first);
    EXPECT_EQ(entry->refCount, 0);
    // The earlier clear logged "still open"; without emptying the log, the last check would find
    // that old message.
    g_stateCacheLog.clear();
    // This removes the entry, so the entry and first pointers must not be used below.
    cache.Clear(false);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_FALSE(Logged("still open")) << g_stateCacheLog;
}

TEST_F(StateCacheTest, ExtraReleaseNeverFreesAStateInUse)
{
    StateCache& cache = Enabled();
    lua_State* L = cache.Load("fonts/fonts.lua");
    ASSERT_NE(L, nullptr);
    cache.Release(L);
    cache.Release(L);  // one too many
    // The count stops at 0. If it fell to -1, the next Load would bring it back to 0 and a plain
    // clear would take a state that has a user.
    EXPECT_EQ(cache.FindEntry("fonts/fonts.lua")->refCount, 0);

    // A new user counts again, so a plain clear must keep the state.
    ASSERT_EQ(cache.Load("fonts/fonts.lua"), L);
    cache.Clear(false);
    ASSERT_NE(cache.FindEntry("fonts/fonts.lua"), nullptr);
    EXPECT_EQ(ScriptHelper::GetTableInt(ScriptHelper::GetGlobal(L, "FONTS"), "Count", 0), 2);
    cache.Release(L);
}

TEST_F(StateCacheTest, ForcedClearAndShutdownTakeStatesStillInUse)
{
    StateCache& cache = Enabled();
    ASSERT_NE(cache.Load("fonts/fonts.lua"), nullptr);
    cache.Clear(true);
    // Force overrides the user count but still reports the state by name. The pointer that Load
    // returned is dead from here on, which is why the test does not keep it.
    EXPECT_TRUE(Logged("Warning!!! Forced clear state fonts/fonts.lua, still open!!!")) << g_stateCacheLog;
    EXPECT_EQ(cache.GetCount(), 0u);

    ASSERT_NE(cache.Load("fonts/fonts.lua"), nullptr);
    // Shutdown needs no release first: the one user from the line above is still counted. It also
    // switches the cache off, so it has to be enabled again below.
    cache.Shutdown();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_FALSE(cache.IsEnabled());

    // Disabled: Clear does nothing.
    cache.SetEnabled(true);
    lua_State* L = cache.Load("fonts/fonts.lua");
    // Switching off keeps existing entries; it does not empty the cache.
    cache.SetEnabled(false);
    cache.Clear(true);
    EXPECT_EQ(cache.GetCount(), 1u);
    // A cached state given back while the cache is off stays with its entry (freed once, later).
    cache.Release(L);
    EXPECT_EQ(ScriptHelper::GetTableInt(ScriptHelper::GetGlobal(L, "FONTS"), "Count", 0), 2);
}

TEST_F(StateCacheTest, PreloadedEntriesHaveNoUsersAndClearWithoutForce)
{
    StateCache& cache = Enabled();
    // The second argument marks a preload: the state is made and kept, but nobody is counted as
    // using it.
    lua_State* L = cache.Load("fonts/fonts.lua", true);
    ASSERT_NE(L, nullptr);
    const StateCache::LuaStateCache* entry = cache.FindEntry("fonts/fonts.lua");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_EQ(entry->useCount, 0);
    // Preloading again changes nothing.
    EXPECT_EQ(cache.Load("fonts/fonts.lua", true), L);
    EXPECT_EQ(entry->refCount, 0);

    // With a count of 0 the plain clear takes the entry at once, and no "still open" message
    // appears.
    cache.Clear(false);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_FALSE(Logged("still open")) << g_stateCacheLog;
}

TEST_F(StateCacheTest, FailedFileIsRememberedAndNotTriedAgain)
{
    StateCache& cache = Enabled();
    // The script does not exist yet, so this first try fails and leaves an entry that has no
    // state.
    EXPECT_EQ(cache.Load("effects/sparkle.lua"), nullptr);
    EXPECT_TRUE(Logged("Unable to load script effects/sparkle.lua!")) << g_stateCacheLog;
    const StateCache::LuaStateCache* entry = cache.FindEntry("effects/sparkle.lua");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->loaded);
    EXPECT_EQ(entry->state, nullptr);
    // A failed load counts no user, so the caller has nothing to release and a plain clear can
    // drop the entry.
    EXPECT_EQ(entry->refCount, 0);

    // The file appearing later does not help: the failure is remembered until a clear.
    WriteData("effects/sparkle.lua", "Effect = { Name = \"sparkle\" }");
    // Emptied so that the next match proves the second Load reported the failure again.
    g_stateCacheLog.clear();
    EXPECT_EQ(cache.Load("effects/sparkle.lua"), nullptr);
    EXPECT_TRUE(Logged("Unable to load script effects/sparkle.lua!")) << g_stateCacheLog;

    // Dropping the failed entry is what lets the next Load go back to the file.
    cache.Clear(false);
    EXPECT_EQ(cache.GetCount(), 0u);
    lua_State* L = cache.Load("effects/sparkle.lua");
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(ReadGlobal(L, "Effect", "Name"), "sparkle");
    cache.Release(L);

    // A broken script fails the same way.
    WriteData("effects/broken.lua", "Effect = {");
    // Here the file exists but does not parse; the caller gets null, and the entry is marked as
    // not loaded.
    EXPECT_EQ(cache.Load("effects/broken.lua"), nullptr);
    EXPECT_FALSE(cache.FindEntry("effects/broken.lua")->loaded);
}

TEST_F(StateCacheTest, DisabledCacheHandsOutPrivateStatesAndKeepsNothing)
{
    StateCache& cache = StateCache::GetInstance();
    ASSERT_FALSE(cache.IsEnabled());
    lua_State* a = cache.Load("fonts/fonts.lua");
    lua_State* b = cache.Load("fonts/fonts.lua");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each caller owns its own state while the cache is off, so each must be released separately.
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.GetCount(), 0u);
    // The leak checker sees any state that Release fails to destroy.
    cache.Release(a);
    cache.Release(b);
    // Releasing null is accepted, so a caller may pass on the result of a failed Load unchecked.
    cache.Release(nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.Load("missing.lua"), nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);
    // An unknown state is normal while the cache is off, so Release is silent here; the next test
    // shows the message it gives when the cache is on.
    EXPECT_FALSE(Logged("Could not find the state")) << g_stateCacheLog;
}

TEST_F(StateCacheTest, ReleaseOfAStateTheCacheNeverMadeDestroysIt)
{
    StateCache& cache = Enabled();
    // Made directly through ScriptHelper, so no cache entry holds it. Release takes ownership all
    // the same, and the pointer must not be used afterwards.
    lua_State* stranger = ScriptHelper::NewState(false);
    cache.Release(stranger);
    EXPECT_TRUE(Logged("Could not find the state to release!!!")) << g_stateCacheLog;
}

TEST_F(StateCacheTest, CompiledScriptsAreTriedWhileEnabledAndTheSwitchIsRestored)
{
    // A ".luac" beside the source, in plain text: only the compiled-scripts switch reads it.
    WriteData("fx/soft.lua", "Body = { From = \"source\" }");
    WriteData("fx/soft.luac", "Body = { From = \"compiled\" }");

    StateCache& cache = StateCache::GetInstance();
    // With the cache off and the compiled switch off, the plain source is read although a ".luac"
    // lies beside it.
    lua_State* plain = cache.Load("fx/soft.lua");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ReadGlobal(plain, "Body", "From"), "source");
    cache.Release(plain);

    cache.SetEnabled(true);
    lua_State* cached = cache.Load("fx/soft.lua");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(ReadGlobal(cached, "Body", "From"), "compiled");
    // Load turned the switch on for its own read and put it back to off; otherwise later scripts
    // read elsewhere would silently come from compiled files.
    EXPECT_FALSE(ScriptHelper::GetCompiledScripts());
    // The failing path has to restore the switch as well.
    EXPECT_EQ(cache.Load("fx/missing.lua"), nullptr);
    EXPECT_FALSE(ScriptHelper::GetCompiledScripts());

    // A switch that was on stays on.
    ScriptHelper::SetCompiledScripts(true);
    cache.SetEnabled(false);
    lua_State* other = cache.Load("fx/soft.lua");
    EXPECT_TRUE(ScriptHelper::GetCompiledScripts());
    // Given back while the cache is still off, the mode it was loaded in; the cached state waits
    // until the cache is on again.
    cache.Release(other);
    cache.SetEnabled(true);
    cache.Release(cached);
}

TEST_F(StateCacheTest, LoadFolderPreloadsEveryScriptWithTheExtension)
{
    WriteData("softbodies/jelly.lua", "Body = { Name = \"jelly\" }");
    WriteData("softbodies/towel.lua", "Body = { Name = \"towel\" }");
    WriteData("softbodies/readme.txt", "not a script");

    StateCache& cache = StateCache::GetInstance();
    int calls = 0;
    cache.LoadFolder("softbodies", "lua", [&] { ++calls; });
    EXPECT_EQ(calls, 0) << "disabled cache preloads nothing";
    EXPECT_EQ(cache.GetCount(), 0u);

    cache.SetEnabled(true);
    // An empty folder name preloads nothing, even with the cache on.
    cache.LoadFolder("", "lua", [&] { ++calls; });
    EXPECT_EQ(calls, 0);

    cache.LoadFolder("softbodies", "lua", [&] { ++calls; });
    // One call per script: two ".lua" files, while the ".txt" file is passed over.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cache.GetCount(), 2u);
    for (const char* name : {"softbodies/jelly.lua", "softbodies/towel.lua"}) {
        const StateCache::LuaStateCache* entry = cache.FindEntry(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->loaded);
        EXPECT_EQ(entry->refCount, 0);
    }
    // No callback is fine too.
    cache.LoadFolder("softbodies", "lua");
    // The second pass finds both entries in place and adds none.
    EXPECT_EQ(cache.GetCount(), 2u);
}

// A quit asked for half-way through a folder stops the preload at the next script.
TEST_F(StateCacheTest, LoadFolderStopsAtAQuitRequest)
{
    for (int i = 0; i < 10; ++i) WriteData("scripts/s" + std::to_string(i) + ".lua", "X = 1");
    // The request is shared by the process; one left over from elsewhere would stop the preload
    // before it began.
    util::ClearQuitRequest();
    int calls = 0;
    Enabled().LoadFolder("scripts", "lua", [&] {
        // The second call asks to quit, so the third of ten scripts is not loaded and both counts
        // end at 2.
        if (++calls == 2) util::RequestQuit();
    });
    // Taken back so that later tests in the same process can still preload.
    util::ClearQuitRequest();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(StateCache::GetInstance().GetCount(), 2u);
}

TEST_F(StateCacheTest, LoadFolderListsNothingOutsideTheDataTree)
{
    // Scripts beside the data tree, and a folder of the same name inside it with nothing in it.
    testsupport::TempDir outside;
    std::filesystem::create_directories(outside.File("softbodies"));
    testsupport::WriteText(outside.File("softbodies/jelly.lua"), "Body = { Name = \"outside\" }");
    std::filesystem::create_directories(dir.File("softbodies"));

    StateCache& cache = Enabled();
    int calls = 0;
    // An absolute path, a plain name whose folder is empty, and a path that climbs out with "..".
    // The last reaches the other folder when both temporary folders share a parent.
    for (const std::string& folder : {outside.File("softbodies"), std::string("softbodies"),
                                      std::string("../") + std::filesystem::path(outside.Path()).filename().string() +
                                          "/softbodies"}) {
        SCOPED_TRACE(folder);
        g_stateCacheLog.clear();
        cache.LoadFolder(folder, "lua", [&] { ++calls; });
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(cache.GetCount(), 0u);
        // No message means that no load was even tried, so no failed entry was left behind.
        EXPECT_FALSE(Logged("Unable to load script"));
    }
    // Once the data tree holds the script, the same name loads: no failed entry stands in its way.
    WriteData("softbodies/jelly.lua", "Body = { Name = \"inside\" }");
    cache.LoadFolder("softbodies", "lua", [&] { ++calls; });
    // The counter was still 0 after the three folders above, so this one call comes from the
    // script inside.
    EXPECT_EQ(calls, 1);
    lua_State* L = cache.Load("softbodies/jelly.lua");
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(ReadGlobal(L, "Body", "Name"), "inside");
    cache.Release(L);
}

} // namespace
