// The action keywords: the framework's table, lookup without regard to case, creation by
// keyword, and the game's hook adding and replacing keywords.
#include "hst/data/hst_config.h"
#include "hst/world/hst_action_factory.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace hst;
using testsupport::LogCapture;

// A function-local static gives the creators below a place to record into, since they are plain
// function pointers and can't carry state of their own. SetUp empties it, so each test sees just
// its own calls.
std::vector<std::string>& Created()
{
    static std::vector<std::string> created;
    return created;
}

// Actions and actors are never touched here: handles over these markers stand for them.
char g_actionMarker;
// The address of this marker is a non-null pointer that is merely passed along. It must not be
// dereferenced, because there is no HSTActor behind it.
char g_actorMarker;
HSTActor* const kActor = reinterpret_cast<HSTActor*>(&g_actorMarker);

HSTAction* CreateGameWait(HSTActor*)
{
    Created().push_back("game wait");
    return reinterpret_cast<HSTAction*>(&g_actionMarker);
}

HSTAction* CreateMinigame(HSTActor*)
{
    Created().push_back("minigame");
    return reinterpret_cast<HSTAction*>(&g_actionMarker);
}

// The hook looks up "wait" before registering anything itself, so sawFrameworkKeywords records
// whether the framework's table was already filled when the hook ran. Registering "WAIT" in
// capitals then tests that replacement ignores case too.
class GameConfig : public HSTConfig {
public:
    void RegisterActions() override
    {
        ++hookRuns;
        sawFrameworkKeywords = IsActionName("wait");
        RegisterAction("do_minigame", &CreateMinigame);
        RegisterAction("WAIT", &CreateGameWait);
    }
    int hookRuns = 0;
    bool sawFrameworkKeywords = false;
};

class HSTActionFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Created().clear();
        HSTConfig::SetInstance(nullptr);
        ResetActionFactoryForTests();
    }
    // By now the GameConfig local to a test has been destroyed, so the instance pointer is cleared
    // before the factory is reset and nothing can call a hook on a dead object.
    void TearDown() override
    {
        HSTConfig::SetInstance(nullptr);
        ResetActionFactoryForTests();
    }
    testsupport::ScopedLogCapture capture;
};

TEST_F(HSTActionFactoryTest, FrameworkTableHoldsEveryKeywordOnceInItsOrder)
{
    ASSERT_EQ(kFrameworkActionKeywords.size(), 117u);
    EXPECT_EQ(kFrameworkActionKeywords[0], "~~endcsline");
    EXPECT_EQ(kFrameworkActionKeywords[2], "if_then");
    EXPECT_EQ(kFrameworkActionKeywords[65], "wait");
    EXPECT_EQ(kFrameworkActionKeywords[116], "prop_exists");
    // The set drops equal hashes, so a size of 117 shows both that no keyword is listed twice and
    // that no two keywords collide.
    std::set<uint32_t> hashes;
    for (std::string_view keyword : kFrameworkActionKeywords) hashes.insert(num::HashName(keyword));
    EXPECT_EQ(hashes.size(), 117u);
    EXPECT_EQ(GetActionFactory().GetCount(), 117u);

    // Every framework keyword has its class.
    for (std::string_view keyword : kFrameworkActionKeywords) {
        EXPECT_TRUE(GetActionFactory().Contains(keyword)) << keyword;
        EXPECT_TRUE(IsActionName(keyword)) << keyword;
    }
    EXPECT_TRUE(IsActionName("~~endcsline"));
    EXPECT_TRUE(IsActionName("prop_exists"));
}

TEST_F(HSTActionFactoryTest, KeywordsAreFoundWithoutRegardToCase)
{
    EXPECT_TRUE(IsActionName("wait"));
    EXPECT_TRUE(IsActionName("WAIT"));
    EXPECT_TRUE(IsActionName("If_Then_Else"));
    EXPECT_FALSE(IsActionName("xyz"));
    EXPECT_FALSE(IsActionName(""));
    // Only case is ignored: the trailing space makes this a different keyword.
    EXPECT_FALSE(IsActionName("wait "));
    EXPECT_EQ(GetActionFactory().Find("SET_FLAG")->name, "set_flag");
}

TEST_F(HSTActionFactoryTest, CreationNamesWhatItCannotCreate)
{
    // Without an actor the result is null and the log stays empty, even for an unknown keyword.
    // The message is checked only with an actor given.
    EXPECT_EQ(CreateActionByKeyword("xyz", nullptr), nullptr);
    EXPECT_EQ(LogCapture::Text(), "");

    EXPECT_EQ(CreateActionByKeyword("xyz", kActor), nullptr);
    EXPECT_TRUE(LogCapture::Contains("Unable to create object xyz"));
    // A keyword registered without a creator gives nothing, logged the same way.
    RegisterAction("t_classless", nullptr);
    EXPECT_FALSE(IsActionName("t_classless"));
    EXPECT_EQ(CreateActionByKeyword("T_Classless", kActor), nullptr);
    // The message quotes the keyword as the caller spelled it, not as it was registered.
    EXPECT_TRUE(LogCapture::Contains("Unable to create object T_Classless"));
    EXPECT_TRUE(Created().empty());
}

TEST_F(HSTActionFactoryTest, GameHookRunsOnceAfterTheFrameworkKeywordsAndMayReplaceThem)
{
    GameConfig game;
    HSTConfig::SetInstance(&game);

    EXPECT_EQ(CreateActionByKeyword("do_minigame", kActor), reinterpret_cast<HSTAction*>(&g_actionMarker));
    EXPECT_EQ(CreateActionByKeyword("wait", kActor), reinterpret_cast<HSTAction*>(&g_actionMarker));
    EXPECT_TRUE(IsActionName("DO_MINIGAME"));
    EXPECT_EQ(game.hookRuns, 1);
    EXPECT_TRUE(game.sawFrameworkKeywords);
    EXPECT_EQ(Created(), (std::vector<std::string>{"minigame", "game wait"}));
    // 117 framework keywords plus do_minigame make 118; "WAIT" took over the entry of "wait" and
    // added none.
    EXPECT_EQ(GetActionFactory().GetCount(), 118u);
    // The replaced keyword keeps the text it was first registered with.
    EXPECT_EQ(GetActionFactory().Find("wait")->name, "wait");

    // Later registrations take effect at once.
    RegisterAction("wait", &CreateMinigame);
    // The call matters for what it records in Created(), so the returned marker is ignored.
    CreateActionByKeyword("wait", kActor);
    EXPECT_EQ(Created().back(), "minigame");
    EXPECT_EQ(game.hookRuns, 1);
}

} // namespace
