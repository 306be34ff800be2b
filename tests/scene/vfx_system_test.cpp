// The effect system over a small effect table: definitions, play and delay, handles, the
// per-tick finishing of parts, the render passes, clearing, the sprite pool and sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/quit_request.h"
#include "core/random.h"
#include "scene/bones/vanim_data.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/sfx_score.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "support/test_support.h"
#include "ui/widget_env.h"

namespace {

// What the test parts did, in order: "start:<name>", "update:<name>", "render:<name>",
// "finish:<name>".
std::vector<std::string>& VFXSystemTestEvents()
{
    // The list is built on the first call and shared by every test part in the process, so events
    // of one test would still be there in the next; the fixture's SetUp() empties it.
    static std::vector<std::string> events;
    return events;
}

// A part kind that is done after "P2DCount" updates and reports everything it is asked.
class VFXSystemTestPart : public vfx::SFXType {
public:
    VFXSystemTestPart(vfx::VFXSystemInfo* info, float scale) : SFXType(info, scale) {}
    // The base Start() runs before the entry is logged, so the log reads "start" only once the
    // base class has done its own work.
    void Start() override
    {
        SFXType::Start();
        Log("start");
    }
    void Update(float) override
    {
        Log("update");
        // Updates are counted, not time, so the length of a tick does not matter. A count of 3
        // sets done_ during the third update; a count of 0 or less sets it during the first,
        // because the increment comes before the comparison. The part only marks itself here, and
        // the system takes it out in a later tick.
        if (++updates_ >= info_->particleCount) done_ = true;
    }
    void Render(const math::Vec2&, float) override { Log("render"); }
    void OnFinish() override { Log("finish"); }

private:
    // The name comes from the table row, not from the caller, so a part played as "THREE" is
    // logged as "three".
    void Log(const char* what) { VFXSystemTestEvents().push_back(std::string(what) + ":" + info_->name.GetName()); }
    int32_t updates_ = 0;
};

// Has the signature the factory registers. The part comes from a plain new, so whoever calls this
// becomes its owner.
vfx::SFXType* VFXSystemMakeTestPart(vfx::VFXSystemInfo* info, float scale)
{
    return new VFXSystemTestPart(info, scale);
}

// A back end that counts as initialised and records the sounds the manager sends it.
class VFXSystemTestAudio : public audio::SilentAudio {
public:
    // Only sets the flag and opens no device, so the manager has a back end it can send sounds to
    // on a machine without audio.
    void Init(const std::string&, bool) override { initialised_ = true; }
    // Keeps just the name, in the order of the calls, and drops level and the other arguments. The
    // return value is always 0, so tests have to look at the list instead.
    uint32_t PlaySoundAtLevel(const std::string& name, float, int32_t, float) override
    {
        played.push_back(name);
        return 0;
    }
    std::vector<std::string> played;
};

class VFXSystemTestSoundMap : public audio::AudioData {
public:
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    int32_t GetSoundCount() override { return 2; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    // Index 0 is "sparkle" and any other index is "pop", which fits the count of 2 above. Raising
    // the count without a further name here would list "pop" twice.
    std::string GetSoundName(int32_t i) override { return i == 0 ? "sparkle" : "pop"; }
    std::string GetLoopName(int32_t) override { return {}; }
};

// Rows with a P2DCount of 100 stay alive for a whole test, while "one", "two" and "three" end
// after that many updates. The nameless row, the second "full" and the wrongly typed values are
// there on purpose: the count of rows and the default values checked below depend on them.
constexpr const char* kVFXSystemTestTable = R"(
SpecialFX = {
    { Name = "Full", Type = "TESTPART", File = "particles/x.p2d", Sound = "pop", P2DCount = 7, Delay = 0.25,
      SpriteScale = 2.5, TextTime = 3, TextFloating = false, SpriteAdditive = true, Target = "BONE[a, b|c]",
      Layer = "ui", IgnoreScale = true },
    { Name = "Defaults" },
    { Type = "TESTPART" },
    { Name = "full", Type = "SOUND" },
    { Name = "WrongTypes", P2DCount = "many", SpriteScale = {}, IgnoreScale = "yes", File = 12 },
    { Name = "one", Type = "TESTPART", P2DCount = 1 },
    { Name = "two", Type = "TESTPART", P2DCount = 2 },
    { Name = "three", Type = "testpart", P2DCount = 3 },
    { Name = "bg", Type = "TESTPART", P2DCount = 100, Layer = "BG" },
    { Name = "back", Type = "TESTPART", P2DCount = 100, Layer = "BACK" },
    { Name = "ui", Type = "TESTPART", P2DCount = 100, Layer = "UI" },
    { Name = "main", Type = "TESTPART", P2DCount = 100 },
    { Name = "other", Type = "TESTPART", P2DCount = 100, Layer = "SOMEWHERE" },
    { Name = "custom", Type = "TESTPART", P2DCount = 100, Layer = "CUSTOM" },
    { Name = "above", Type = "TESTPART", P2DCount = 100, Layer = "Custom_Above" },
    { Name = "below", Type = "TESTPART", P2DCount = 100, Layer = "CUSTOM_BELOW" },
    { Name = "noscale", Type = "TESTPART", P2DCount = 100, IgnoreScale = true },
    { Name = "unknownkind", Type = "FIREWORK" },
    { Name = "chime", Type = "SOUND", Sound = "sparkle" },
    { Name = "flash", Type = "SPRITE", File = "fx/flash.png", SpriteScale = 2, SpriteAdditive = true },
    { Name = "spin", Type = "SPRITE", File = "fx/spin.png" },
    { Name = "outside", Type = "SPRITE", File = "../flash.png" },
    { Name = "onbones", Type = "TESTPART", P2DCount = 100, Target = "Bone[hand| hat, tail]" },
    { Name = "onbonesflat", Type = "TESTPART", P2DCount = 100, Target = "BONE[hand]", IgnoreScale = true },
    { Name = "nobones", Type = "TESTPART", P2DCount = 100, Target = "BONE[ , ]" },
    { Name = "elsewhere", Type = "TESTPART", P2DCount = 100, Target = "HEAD[hand]" },
}
)";

class VFXSystemTest : public widgetenv::WidgetEnv {
protected:
    // The order matters: the base class sets up the data folder that Write() uses, the table must
    // be on disk before LoadData(), and the system is built over the loaded table. Registering the
    // test kind again for each test is needed only to be sure it is there, as the factory is one
    // shared instance. Resetting the ids lets each test number its parts from the same start.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        vfx::VFXSystemFactory::Instance().Register("TESTPART", &VFXSystemMakeTestPart);
        VFXSystemTestEvents().clear();
        vfx::SFXType::ResetIdsForTests();
        Write(vfx::VFXSystemData::kFileName, kVFXSystemTestTable);
        ASSERT_TRUE(data.LoadData());
        system = std::make_unique<vfx::VFXSystem>(&data);
    }
    // The system goes first, while the audio manager and the widget environment its parts may use
    // still exist; the environment goes last.
    void TearDown() override
    {
        system.reset();
        audio::AudioManager::ResetForTests();
        WidgetEnv::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // Names such as "fx/sprites.lua" lie in a subfolder that does not exist yet, and writing
        // the file would fail without it. For a folder that is already there the call does
        // nothing.
        std::filesystem::create_directories(std::filesystem::path(data_.File(name)).parent_path());
        testsupport::WriteText(data_.File(name), text);
    }
    static std::vector<std::string>& Events() { return VFXSystemTestEvents(); }

    // Declared before the system, which is given its address, so that the table is destroyed after
    // it even if TearDown() did not reset the system.
    vfx::VFXSystemData data;
    std::unique_ptr<vfx::VFXSystem> system;
};

TEST_F(VFXSystemTest, TableRowsReadEveryKeyWithItsDefault)
{
    // The row is written "Full"; finding it as "FULL" shows that the lookup ignores case.
    const vfx::VFXSystemInfo* full = data.Find("FULL");
    ASSERT_NE(full, nullptr);
    // The first of two rows named alike stays; a row without a name is dropped.
    EXPECT_EQ(full->type.GetName(), "TESTPART");
    EXPECT_EQ(full->file, "particles/x.p2d");
    EXPECT_EQ(full->sound, "pop");
    EXPECT_EQ(full->particleCount, 7);
    EXPECT_FLOAT_EQ(full->delay, 0.25f);
    EXPECT_FLOAT_EQ(full->spriteScale, 2.5f);
    EXPECT_FLOAT_EQ(full->textTime, 3.0f);
    EXPECT_FALSE(full->textFloating);
    EXPECT_TRUE(full->spriteAdditive);
    // "BONE[a, b|c]" is split at the brackets into a name and a value. The value stays one raw
    // string here; it is cut into bone names only when something is played on bones.
    EXPECT_EQ(full->target.name, num::HashedName("bone"));
    EXPECT_EQ(full->target.value, "a, b|c");
    EXPECT_EQ(full->layer, num::HashedName("UI"));
    EXPECT_TRUE(full->ignoreScale);
    // The table has 26 rows; the nameless one and the second "full" do not count, which leaves 24.
    // Adding a row to the table means changing this number.
    EXPECT_EQ(data.GetCount(), 24u);

    // A value of the wrong type must read exactly like a missing key. So File = 12 gives an empty
    // string and not "12", and IgnoreScale = "yes" gives false although Lua itself treats a string
    // as true.
    for (const char* name : {"Defaults", "WrongTypes"}) {
        SCOPED_TRACE(name);
        const vfx::VFXSystemInfo* row = data.Find(name);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->type.IsEmpty());
        EXPECT_EQ(row->file, "");
        EXPECT_EQ(row->sound, "");
        EXPECT_EQ(row->particleCount, 1);
        EXPECT_FLOAT_EQ(row->delay, 0.0f);
        EXPECT_FLOAT_EQ(row->spriteScale, 1.0f);
        EXPECT_FLOAT_EQ(row->textTime, 1.0f);
        EXPECT_TRUE(row->textFloating);
        EXPECT_FALSE(row->spriteAdditive);
        // A missing target leaves an empty name, and the hash of an empty name is -1.
        EXPECT_EQ(row->target.name.GetHash(), -1);
        EXPECT_TRUE(row->layer.IsEmpty());
        EXPECT_FALSE(row->ignoreScale);
    }
}

TEST_F(VFXSystemTest, AMissingOrBrokenTableLeavesNothingToPlay)
{
    // The four texts are an empty file, a table cut off in the middle, a SpecialFX that is a
    // number, and a table under another name. Each overwrites the file SetUp() wrote, and each
    // must make LoadData() return false with no rows kept.
    for (const char* text : {"", "SpecialFX = { { Name = ", "SpecialFX = 5", "Other = { { Name = 'one' } }"}) {
        SCOPED_TRACE(text);
        Write(vfx::VFXSystemData::kFileName, text);
        vfx::VFXSystemData broken;
        EXPECT_FALSE(broken.LoadData());
        EXPECT_EQ(broken.GetCount(), 0u);
        // A system over an empty table can still be built and asked to play; the answer is an
        // empty handle and no part is left behind.
        vfx::VFXSystem empty(&broken);
        EXPECT_FALSE(empty.PlayScale1("one", {0.5f, 0.5f}, 0.0f, false));
        EXPECT_EQ(empty.GetActiveCount(), 0u);
    }
    // The last case is no file at all, which must end the same way as a broken one.
    std::filesystem::remove(data_.File(vfx::VFXSystemData::kFileName));
    vfx::VFXSystemData missing;
    EXPECT_FALSE(missing.LoadData());
    EXPECT_EQ(missing.GetCount(), 0u);
}

TEST_F(VFXSystemTest, PlayFindsNamesAndKindsInAnyCaseAndRefusesUnknownOnes)
{
    // Three ways to be refused: no row of that name, a row whose kind has no registered maker, and
    // a row with no kind at all. None of them may leave a part in the active list.
    EXPECT_FALSE(system->PlayScale1("nosuch", {0.0f, 0.0f}, 0.0f, false));
    EXPECT_FALSE(system->PlayScale1("unknownkind", {0.0f, 0.0f}, 0.0f, false));
    EXPECT_FALSE(system->PlayScale1("Defaults", {0.0f, 0.0f}, 0.0f, false));
    EXPECT_EQ(system->GetActiveCount(), 0u);

    // With a delay of 0 and none in the row, the part is started inside Play() itself, so its
    // position, scale and flip can be read without a tick.
    const vfx::SFXHandle handle = system->Play("THREE", 2.0f, {0.25f, 0.75f}, 0.0f, true);
    ASSERT_TRUE(handle);
    const vfx::SFXType* part = system->Find(handle);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsStarted());
    EXPECT_TRUE(part->GetFlip());
    EXPECT_FLOAT_EQ(part->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(part->GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(part->GetPosition().y, 0.75f);
    EXPECT_EQ(Events(), std::vector<std::string>{"start:three"});
    EXPECT_TRUE(system->IsPlaying(num::HashedName("Three")));
    // An empty name must not match anything, even while a part is playing.
    EXPECT_FALSE(system->IsPlaying(num::HashedName("")));

    // "IgnoreScale" plays at scale 1 whatever the caller asks.
    const vfx::SFXHandle flat = system->Play("noscale", 3.0f, {0.0f, 0.0f}, -1.0f, false);
    EXPECT_FLOAT_EQ(system->Find(flat)->GetScale(), 1.0f);
}

TEST_F(VFXSystemTest, ADelayedPartWaitsOutsideEveryPassAndStartsWhenItsDelayIsOver)
{
    const vfx::SFXHandle handle = system->PlayScale1("main", {0.5f, 0.5f}, 0.25f, false);
    ASSERT_TRUE(handle);
    EXPECT_EQ(system->GetDelayedCount(), 1u);
    // A waiting part is not done, although IsPlaying() does not count it yet. Code that waits for
    // an effect to end must therefore ask IsDone().
    EXPECT_FALSE(system->IsDone(handle));
    EXPECT_FALSE(system->IsPlaying(num::HashedName("main")));
    // 0.125 and 0.25 are exact in binary, so two ticks reach the delay with no rounding, and the
    // test really meets the boundary: a part starts only when more than its delay has passed.
    system->Tick(0.125f);
    system->Tick(0.125f);  // exactly the delay: not over yet
    system->Render({0.0f, 0.0f}, 1.0f);
    system->RenderUILayer({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(Events().empty());

    // The total is now 0.251, just past the delay of 0.25, and the part moves from the delayed
    // list to the active one in this same tick.
    system->Tick(0.001f);
    EXPECT_EQ(Events(), std::vector<std::string>{"start:main"});
    EXPECT_EQ(system->GetDelayedCount(), 0u);
    EXPECT_TRUE(system->IsPlaying(num::HashedName("main")));
    // Its first update comes with the next tick.
    system->Tick(0.1f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"start:main", "update:main"}));
}

TEST_F(VFXSystemTest, AtMostOneFinishedPartLeavesPerTickAndThePartsBehindItWait)
{
    system->PlayScale1("one", {0.0f, 0.0f}, 0.0f, false);
    system->PlayScale1("one", {0.0f, 0.0f}, 0.0f, false);
    system->PlayScale1("three", {0.0f, 0.0f}, 0.0f, false);
    // Drops the three "start" entries so that the lists below hold only what the ticks did.
    Events().clear();

    // "one" is done after a single update, so the first two parts are marked here, while "three"
    // has had 1 of its 3 updates. Nothing leaves yet, since a part is finished in a tick after the
    // one that marked it.
    system->Tick(0.1f);  // both "one" parts are done after their update
    EXPECT_EQ(Events(), (std::vector<std::string>{"update:one", "update:one", "update:three"}));
    Events().clear();
    system->Tick(0.1f);  // the first leaves; nothing behind it is updated
    EXPECT_EQ(Events(), std::vector<std::string>{"finish:one"});
    EXPECT_EQ(system->GetActiveCount(), 2u);
    Events().clear();
    system->Tick(0.1f);
    EXPECT_EQ(Events(), std::vector<std::string>{"finish:one"});
    Events().clear();
    // "three" was held up for two ticks behind the finished parts and still needs updates 2 and 3.
    // The third tick of this loop then finishes it, which makes it six ticks in all for a part of
    // three updates.
    for (int i = 0; i < 3; ++i) system->Tick(0.1f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"update:three", "update:three", "finish:three"}));
    EXPECT_EQ(system->GetActiveCount(), 0u);
}

TEST_F(VFXSystemTest, HandlesNeverReachAPartThatIsGone)
{
    const vfx::SFXHandle delayed = system->PlayScale1("main", {0.0f, 0.0f}, 1.0f, false);
    const vfx::SFXHandle active = system->PlayScale1("one", {0.0f, 0.0f}, 0.0f, false);
    // A default handle stands for no part and counts as done, so waiting on an effect that failed
    // to play ends at once.
    EXPECT_TRUE(system->IsDone(vfx::SFXHandle{}));
    EXPECT_FALSE(system->IsDone(delayed));
    EXPECT_FALSE(system->IsDone(active));

    // A delayed part is deleted at once, unfinished.
    system->Stop(delayed);
    EXPECT_EQ(system->GetDelayedCount(), 0u);
    EXPECT_TRUE(system->IsDone(delayed));
    // An active one is marked done; the next tick finishes it.
    system->Stop(active);
    EXPECT_TRUE(system->IsDone(active));
    system->Tick(0.1f);
    EXPECT_EQ(system->GetActiveCount(), 0u);
    // There is no entry for "main", as it never started, and no "update:one": a part stopped
    // before the tick goes straight to its finish.
    EXPECT_EQ(Events(), (std::vector<std::string>{"start:one", "finish:one"}));

    // A new part, perhaps at the address of the old one, is not the old handle's.
    const vfx::SFXHandle fresh = system->PlayScale1("main", {0.0f, 0.0f}, 0.0f, false);
    // Handles are told apart by the part's id, so an old handle stays done while a newer part
    // lives, and stopping it must not touch that newer part.
    EXPECT_NE(fresh, active);
    EXPECT_TRUE(system->IsDone(active));
    system->Stop(active);
    EXPECT_FALSE(system->IsDone(fresh));
    EXPECT_EQ(system->Find(active), nullptr);
    system->Stop(vfx::SFXHandle{});
    EXPECT_FALSE(system->IsDone(fresh));
}

TEST_F(VFXSystemTest, EachPassDrawsItsLayers)
{
    // Eight parts are active, but "custom", "above" and "below" appear in none of the cases: these
    // passes leave the CUSTOM layers out.
    for (const char* name : {"bg", "back", "ui", "main", "other", "custom", "above", "below"}) {
        system->PlayScale1(name, {0.0f, 0.0f}, 0.0f, false);
    }
    struct Case {
        const char* pass;
        std::vector<std::string> drawn;
    };
    // Pass 2 is passes 0 and 1 together. Render() draws those and the main pass but not the UI
    // layer, which needs its own call. "other" has a layer name the system does not know and is
    // drawn in the main pass, like a part with no layer.
    const Case cases[] = {
        {"pass0", {"render:bg"}},
        {"pass1", {"render:back"}},
        {"pass2", {"render:bg", "render:back"}},
        {"main", {"render:main", "render:other"}},
        {"ui", {"render:ui"}},
        {"render", {"render:bg", "render:back", "render:main", "render:other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        // Clearing for each case also removes the "start" entries of the parts played above.
        Events().clear();
        const std::string pass = c.pass;
        if (pass == "pass0") system->RenderPass({0.0f, 0.0f}, 1.0f, 0);
        if (pass == "pass1") system->RenderPass({0.0f, 0.0f}, 1.0f, 1);
        if (pass == "pass2") system->RenderPass({0.0f, 0.0f}, 1.0f, 2);
        if (pass == "main") system->RenderMain({0.0f, 0.0f}, 1.0f);
        if (pass == "ui") system->RenderUILayer({0.0f, 0.0f}, 1.0f);
        if (pass == "render") system->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(Events(), c.drawn);
    }
    Events().clear();
    // A pass number outside 0 to 2 draws nothing, rather than falling back to one of the passes.
    system->RenderPass({0.0f, 0.0f}, 1.0f, 3);
    EXPECT_TRUE(Events().empty());
}

TEST_F(VFXSystemTest, PlayingListsAndWeightedChoices)
{
    num::HashedNameList list;
    // The unknown name in the middle is skipped without ending the list: two parts start, and the
    // handle returned belongs to the last one, "ui".
    num::SplitNames("main, nosuch, ui", list);
    const vfx::SFXHandle last = system->PlayListScale1(list, {0.5f, 0.5f}, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(system->Find(last)->GetInfo()->name.GetName(), "ui");
    EXPECT_EQ(system->GetActiveCount(), 2u);
    EXPECT_FALSE(system->PlayListScale1({}, {0.5f, 0.5f}, false));

    num::HashedNameList asked;
    // One playing name is enough, and an unknown name beside it does no harm. "back" alone is in
    // the table but not playing, and an empty list gives false.
    num::SplitNames("nosuch, UI", asked);
    EXPECT_TRUE(system->IsAnyPlaying(asked));
    asked.clear();
    num::SplitNames("back", asked);
    EXPECT_FALSE(system->IsAnyPlaying(asked));
    EXPECT_FALSE(system->IsAnyPlaying({}));

    num::IndexedNameList weighted;
    // The number in brackets is the weight. With weights 0 and 5 the whole range belongs to "bg",
    // so the result is certain although the choice is random; a weight of 0 must never be picked.
    num::SplitIndexedNames("back[0], bg[5]", weighted);
    for (int i = 0; i < 5; ++i) {
        const vfx::SFXHandle picked = system->PlayWeightedRandomScale1(weighted, {0.0f, 0.0f}, false);
        ASSERT_TRUE(picked);
        EXPECT_EQ(system->Find(picked)->GetInfo()->name.GetName(), "bg");
    }
    EXPECT_FALSE(system->PlayWeightedRandomScale1({}, {0.0f, 0.0f}, false));
}

TEST_F(VFXSystemTest, ClearDropsActivePartsUnfinishedButDelayedPartsStartLater)
{
    system->PlayScale1("main", {0.0f, 0.0f}, 0.0f, false);
    system->PlayScale1("three", {0.0f, 0.0f}, 0.5f, false);
    vfx::NumberFXSet* numbers = system->GetNumberSet();
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(system->GetParticleSet(), nullptr);
    EXPECT_EQ(system->GetSetCount(), 2u);
    Events().clear();

    // Reset() empties the active list but keeps the waiting part, and the sets are there again
    // afterwards. The set count stays at 2 even though the text sets exist too, so they are not
    // part of that number.
    system->Reset();
    EXPECT_EQ(system->GetActiveCount(), 0u);
    EXPECT_EQ(system->GetDelayedCount(), 1u);
    EXPECT_TRUE(Events().empty());  // no finish for cleared parts
    EXPECT_EQ(system->GetSetCount(), 2u);
    for (int32_t which = 0; which < vfx::VFXSystem::TEXT_SET_COUNT; ++which) {
        EXPECT_NE(system->GetTextSet(which), nullptr);
    }
    // 0.6 is past the delay of 0.5, so the part that was waiting before the reset starts as usual.
    system->Tick(0.6f);
    EXPECT_EQ(Events(), std::vector<std::string>{"start:three"});

    // Unlike Reset(), Clear() leaves no sets, and the getters return null from here on; callers
    // have to check for that.
    system->Clear();
    EXPECT_EQ(system->GetNumberSet(), nullptr);
    EXPECT_EQ(system->GetParticleSet(), nullptr);
    EXPECT_EQ(system->GetTextSet(vfx::VFXSystem::TEXT_GAMEFONT), nullptr);
    EXPECT_EQ(system->GetSetCount(), 0u);
    // Ticking and drawing without sets is harmless.
    system->Tick(0.1f);
    system->Render({0.0f, 0.0f}, 1.0f);
    system->RenderUILayer({0.0f, 0.0f}, 1.0f);
}

TEST_F(VFXSystemTest, TextSetsRiseAtTwiceTheBaseSpeedAndBigFont2AtTwiceThat)
{
    const struct {
        int32_t which;
        const char* font;
        float rise;
    } cases[] = {
        {vfx::VFXSystem::TEXT_GAMEFONT, "gamefont", 0.2f},
        {vfx::VFXSystem::TEXT_MEDIUMFONT, "MediumFont", 0.2f},
        {vfx::VFXSystem::TEXT_SMALLFONT, "smallfont", 0.2f},
        {vfx::VFXSystem::TEXT_BIGFONT2, "BigFont2", 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const vfx::SimpleTextSFX* set = system->GetTextSet(c.which);
        ASSERT_NE(set, nullptr);
        // The font name is compared as plain text, so its case has to be kept as written,
        // "MediumFont" beside "gamefont".
        EXPECT_EQ(set->GetFontName(), c.font);
        EXPECT_FLOAT_EQ(set->riseSpeed, c.rise);
        EXPECT_FLOAT_EQ(set->life, 2.0f);
        EXPECT_EQ(set->GetCapacity(), 50);
        EXPECT_TRUE(set->floating);
    }
    EXPECT_EQ(system->GetNumberSet()->GetCapacity(), 50);
    // TEXT_SET_COUNT is one past the last valid index and gives null instead of reading beyond the
    // sets.
    EXPECT_EQ(system->GetTextSet(vfx::VFXSystem::TEXT_SET_COUNT), nullptr);
}

TEST_F(VFXSystemTest, TheTickAdvancesTheNumberAndTextSets)
{
    vfx::NumberFXSet* numbers = system->GetNumberSet();
    ASSERT_TRUE(numbers->StartNumber(25, {0.5f, 0.5f}, {0.5f, 0.25f}));
    vfx::SimpleTextSFX* texts = system->GetTextSet(vfx::VFXSystem::TEXT_BIGFONT2);
    ASSERT_TRUE(texts->StartText(u"Bonus", {0.5f, 0.5f}, 0xFFFFFFFFu, false));
    system->Tick(0.5f);
    // One tick moves both kinds of set by the same time: a number lasting 1 second has 0.5 left, a
    // text lasting 2 seconds has 1.5 left.
    EXPECT_FLOAT_EQ(numbers->GetEntry(0)->timeLeft, 0.5f);
    EXPECT_FLOAT_EQ(texts->GetEntry(0)->timer.remaining, 1.5f);
    // This brings the number to exactly 0, which already ends it. The text has 1.0 left and is
    // ended by the 1.5 seconds of the next tick.
    system->Tick(0.5f);
    EXPECT_EQ(numbers->GetActiveCount(), 0);
    system->Tick(1.5f);
    EXPECT_EQ(texts->GetActiveCount(), 0);
}

TEST_F(VFXSystemTest, SoundsPlayWhenPartsStart)
{
    VFXSystemTestAudio backEnd;
    // The back end is a local object installed by address, so it has to be replaced before this
    // test returns; the last two lines do that.
    audio::Audio::Install(&backEnd);
    ASSERT_TRUE(audio::AudioManager::GetInstance().Load(new VFXSystemTestSoundMap, true, false));

    const vfx::SFXHandle chime = system->PlayScale1("chime", {0.0f, 0.0f}, 0.0f, false);
    ASSERT_TRUE(chime);
    // A sound part is done as soon as it starts; its sound plays on.
    EXPECT_TRUE(system->IsDone(chime));
    // This part waits, so its sound must not be heard with the chime: "pop" belongs to the start
    // of the part and not to the call to play it.
    system->PlayScale1("Full", {0.0f, 0.0f}, 0.5f, false);
    // Starting a part only queues its sound; the back end hears of it when the queue is played, so
    // each check needs this call first.
    audio::AudioManager::GetInstance().PlayQueuedSounds();
    EXPECT_EQ(backEnd.played, std::vector<std::string>{"sparkle"});
    // 0.6 is past the 0.5 asked for. The row has a Delay of 0.25 of its own that is not added to
    // it, or the part would still be waiting until 0.75.
    system->Tick(0.6f);
    audio::AudioManager::GetInstance().PlayQueuedSounds();
    EXPECT_EQ(backEnd.played, (std::vector<std::string>{"sparkle", "pop"}));
    system->Tick(0.1f);
    // The chime has been finished by now, and only "Full" is left, with most of its 7 updates
    // still to come.
    EXPECT_EQ(system->GetActiveCount(), 1u);

    // The manager is reset while the back end it was using still exists, and only then is the
    // fixture's own one put back.
    audio::AudioManager::ResetForTests();
    audio::Audio::Install(&sounds_);
}

TEST_F(VFXSystemTest, SpritePartsHandTheirPictureToThePoolWhichShowsItUntilItHasRunOnce)
{
    // Only pictures added here exist for the recording graphics. The row "spin" names
    // "fx/spin.png", which is not added: its picture has to come from the sprite called "spin" in
    // the list written below, cut from a grid of 2 by 2 frames.
    graphics_->Add("fx/flash.png", 64, 64);
    graphics_->Add("fx/spin_grid.png", 128, 64);
    Write("fx/sprites.lua", R"(Sprites = {
    { Name = "spin", ImageFile = "fx/spin_grid.png", SpriteC = 4, FrameTime = 10, GridU = 2, GridV = 2 } })");
    ui::SpriteSet::Instance().AddSet("fx/sprites.lua", true);

    const vfx::SFXHandle flash = system->Play("flash", 0.5f, {0.5f, 0.25f}, 0.0f, true);
    ASSERT_TRUE(flash);
    // The part is over at once, since the pool now holds the picture. The handle therefore says
    // nothing about how long the sprite is seen.
    EXPECT_TRUE(system->IsDone(flash));
    vfx::VFXSystem::SpritePool& pool = system->GetSpritePool();
    ASSERT_EQ(pool.GetActiveCount(), 1u);
    const vfx::VFXSystem::SpritePool::PoolSprite* sprite = pool.GetActive(0);
    EXPECT_FLOAT_EQ(sprite->scale, 1.0f);  // "SpriteScale" 2 x play scale 0.5
    EXPECT_TRUE(sprite->flip);
    EXPECT_TRUE(sprite->sprite.additive);

    // Drawn in the main pass, centred on its position: 64 x 64 pixels on the 1024 x 512 screen.
    graphics_->ClearCalls();
    system->RenderMain({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    // The position (0.5, 0.25) is pixel (512, 128), and at scale 1 the picture reaches 32 pixels
    // to each side, so the quad runs from 480 to 544 across and from 96 to 160 down.
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
    EXPECT_NEAR(box.x0, 512.0f - 32.0f, 0.01f);
    EXPECT_NEAR(box.x1, 512.0f + 32.0f, 0.01f);
    EXPECT_NEAR(box.y0, 128.0f - 32.0f, 0.01f);
    EXPECT_NEAR(box.y1, 128.0f + 32.0f, 0.01f);

    // A plain picture stays through the tick after it was taken, so that the frame's drawing
    // shows it (input, tick, drawing), and goes at the next; an animated sprite stays until its
    // animation has run through.
    system->PlayScale1("spin", {0.5f, 0.5f}, 0.0f, false);
    system->Tick(0.1f);
    EXPECT_EQ(pool.GetActiveCount(), 2u);
    graphics_->ClearCalls();
    system->RenderMain({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 2u);
    system->Tick(0.1f);
    EXPECT_EQ(pool.GetActiveCount(), 1u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    // Two ticks have already passed since "spin" was played. The bound of 20 keeps the loop from
    // running forever if the sprite were never released.
    int ticks = 2;
    while (pool.GetActiveCount() > 0 && ticks < 20) {
        system->Tick(0.1f);
        ++ticks;
    }
    // The sprite has four frames and goes with the fourth tick of 0.1 seconds, so each frame gets
    // one tick.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    // Free sprites are reused.
    system->PlayScale1("flash", {0.5f, 0.5f}, 0.0f, false);
    // Two sprites were free and one has been taken again; a pool that built a new one instead
    // would still show 2.
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    // Played from input, the plain picture is drawn by the frame's drawing after its tick.
    system->Tick(0.1f);
    graphics_->ClearCalls();
    system->RenderMain({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    system->Tick(0.1f);
    EXPECT_EQ(pool.GetActiveCount(), 0u);

    // A name that leaves the data folder shows nothing.
    system->GetSpritePool().ReleaseAll();
    system->PlayScale1("outside", {0.5f, 0.5f}, 0.0f, false);
    // The pool still takes an entry for the refused file, so code that draws or inspects pool
    // sprites must expect one without an image.
    ASSERT_EQ(pool.GetActiveCount(), 1u);
    EXPECT_FALSE(pool.GetActive(0)->sprite.HasImage());
}

// An instance of a made-up animation with the parts "hand" (drawn), "hat" (not drawn) and
// "body"; the data is the test's, never the cache's.
class VFXSystemBoneTest : public VFXSystemTest {
protected:
    void SetUp() override
    {
        VFXSystemTest::SetUp();
        for (const char* name : {"hand", "hat", "body"}) {
            bones::VAnimObject object;
            object.name.Assign(name);
            anim.objects.push_back(object);
        }
        instance.data = &anim;
        // The parts keep pointers into anim.objects, so this loop must come after all objects have
        // been added: a later push_back could move them and leave the pointers dangling.
        for (const bones::VAnimObject& object : anim.objects) {
            auto part = std::make_unique<bones::VAnimInstance::PartData>();
            part->object = &object;
            instance.parts.push_back(std::move(part));
        }
        instance.position = {0.5f, 0.5f};
        bones::VAnimInstance::PartData* hand = instance.parts[0].get();
        hand->drawn = true;
        // The order is left, top, right, bottom, which gives the centre as ((0.6 + 0.8) / 2, (0.3
        // + 0.5) / 2).
        const float bounds[4] = {0.6f, 0.3f, 0.8f, 0.5f};  // centre (0.7, 0.4)
        std::copy(std::begin(bounds), std::end(bounds), hand->drawnBounds);
    }
    void TearDown() override
    {
        // The parts point into anim, so they go first, and the instance is then cut off from data
        // it does not own before it is destroyed.
        instance.parts.clear();
        instance.data = nullptr;
        VFXSystemTest::TearDown();
    }
    math::Vec2 PositionOf(vfx::SFXHandle handle) const
    {
        const vfx::SFXType* part = system->Find(handle);
        // Positions in these tests lie between 0 and 1, so (-1, -1) makes a handle without a part
        // fail the comparison instead of crashing the test.
        return part ? part->GetPosition() : math::Vec2(-1.0f, -1.0f);
    }

    // Declared before the instance, so it is destroyed after it and the instance's pointer to it
    // stays valid until then.
    bones::VAnimData anim;
    bones::VAnimInstance instance;
};

TEST_F(VFXSystemBoneTest, BonePositionsGrowWithThePlayScaleAndFallBackToTheInstance)
{
    struct Case {
        const char* part;
        float scale;
        math::Vec2 expected;
    };
    // The result is the instance's position plus the offset to the part's centre times the scale.
    // For "hand" the offset is (0.2, -0.1), so scale 2 gives (0.5 + 0.4, 0.5 - 0.2) = (0.9, 0.3),
    // and scale 0 lands on the instance itself.
    const Case cases[] = {
        {"hand", 1.0f, {0.7f, 0.4f}}, {"HAND", 2.0f, {0.9f, 0.3f}}, {"hand", 0.0f, {0.5f, 0.5f}},
        {"hat", 1.0f, {0.5f, 0.5f}},  // not drawn
        {"tail", 1.0f, {0.5f, 0.5f}}, // no such part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " x " + std::to_string(c.scale));
        const math::Vec2 p = system->GetBonePosition(&instance, num::HashedName(c.part), c.scale);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f);
    }
    instance.data = nullptr;  // without animation data no part is found
    const math::Vec2 p = system->GetBonePosition(&instance, num::HashedName("hand"), 1.0f);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
}

TEST_F(VFXSystemBoneTest, PlayOnBoneStartsOnePartPerNamedBone)
{
    // Without an instance there is no place to play at, and the call returns an empty handle, just
    // as for an unknown name.
    EXPECT_FALSE(system->PlayOnBoneScale1("onbones", nullptr, 0.0f, false));
    EXPECT_FALSE(system->PlayOnBoneScale1("nosuch", &instance, 0.0f, false));

    // "Bone[hand| hat, tail]" is cut at both the bar and the comma, with blanks dropped, giving
    // three parts in the order written. Bones that are missing or not drawn still get a part,
    // placed at the instance.
    const vfx::SFXHandle last = system->PlayOnBone("onbones", 2.0f, &instance, 0.0f, false);
    ASSERT_EQ(system->GetActiveCount(), 3u);
    EXPECT_NEAR(system->GetActive(0)->GetPosition().x, 0.9f, 1e-6f);  // hand, offset doubled
    EXPECT_FLOAT_EQ(system->GetActive(1)->GetPosition().x, 0.5f);      // hat was not drawn
    EXPECT_FLOAT_EQ(PositionOf(last).x, 0.5f);                          // tail is missing
    EXPECT_EQ(last.id, system->GetActive(2)->GetId());

    // "IgnoreScale" plays at 1 but places with the caller's scale.
    const vfx::SFXHandle flat = system->PlayOnBone("onbonesflat", 2.0f, &instance, 0.0f, false);
    EXPECT_NEAR(PositionOf(flat).x, 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(system->Find(flat)->GetScale(), 1.0f);

    // An empty bone list starts nothing; any other target plays at the instance.
    EXPECT_FALSE(system->PlayOnBoneScale1("nobones", &instance, 0.0f, false));
    // "HEAD[hand]" is not a bone target, so the name in its brackets is ignored; "main" has no
    // target at all. Both end up at the instance's 0.5.
    EXPECT_FLOAT_EQ(PositionOf(system->PlayOnBoneScale1("elsewhere", &instance, 0.0f, false)).x, 0.5f);
    EXPECT_FLOAT_EQ(PositionOf(system->PlayOnBoneScale1("main", &instance, 0.0f, false)).x, 0.5f);

    // Lists play each name in turn, delays included.
    num::HashedNameList list;
    num::SplitNames("onbonesflat, main", list);
    const size_t before = system->GetActiveCount();
    system->PlayListOnBoneScale1(list, &instance, 0.5f, false);
    // With a delay of 0.5 both parts go to the waiting list, one for the single bone of
    // "onbonesflat" and one for "main", and the active list does not change.
    EXPECT_EQ(system->GetActiveCount(), before);
    EXPECT_EQ(system->GetDelayedCount(), 2u);
}

// The demo's effect table: the main menu's click effect as the game binds it, every kind and
// layer, files that exist, and the score digits.
TEST_F(VFXSystemTest, TheDemoEffectsLoadAndNameFilesThatExist)
{
    // Has to exist before anything is loaded, because the last check looks for errors logged at
    // any point of the test.
    testsupport::ScopedLogCapture log;
    const std::string root = testsupport::SourceDir() + "/data";
    vfs::VFS::GetInstance().SetDataRoot(root);
    vfx::VFXSystemData demo;
    ASSERT_TRUE(demo.LoadData());
    const vfx::VFXSystemInfo* click = demo.Find("sparkle_click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->type, num::HashedName("P2D"));
    EXPECT_EQ(click->file, "particles/sparkle.p2d");
    EXPECT_EQ(click->sound, "sparkle");
    const vfx::VFXSystemInfo* flash = demo.Find("sparkle_click_flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->type, num::HashedName("SPRITE"));

    num::HashedNameList kinds;
    num::HashedNameList layers;
    for (const auto& [key, info] : demo.GetRecords()) {
        SCOPED_TRACE(info->name.GetName());
        kinds.push_back(info->type);
        layers.push_back(info->layer);
        // Each row's kind must have a maker in the factory; otherwise the row would load well but
        // be refused when played.
        EXPECT_NE(vfx::VFXSystemFactory::Instance().GetRegistry().Find(info->type.GetName()), nullptr);
        if (info->type == num::HashedName("P2D")) {
            EXPECT_TRUE(std::filesystem::exists(root + "/" + info->file));
        }
        if (info->type == num::HashedName("SPRITE")) {
            // The picture is checked through the SVG it is drawn from, and the row's file name is
            // fixed to match. A demo row of kind SPRITE with another picture would fail here until
            // this check is widened.
            EXPECT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/uiart/data/effects/sparkle_flash.svg"));
            EXPECT_EQ(info->file, "effects/sparkle_flash.png");
        }
    }
    for (const char* kind : {"P2D", "VIDEO", "SPRITE", "SOUND"}) EXPECT_TRUE(kinds.Contains(kind)) << kind;
    for (const char* layer : {"", "BG", "BACK", "UI", "CUSTOM", "CUSTOM_ABOVE", "CUSTOM_BELOW"}) {
        // A row without a layer carries the empty name, so it is looked for by its hash of -1
        // instead of by text.
        EXPECT_TRUE(std::string(layer).empty() ? layers.ContainsHash(-1) : layers.Contains(layer)) << layer;
    }

    // The flash is a sprite of the sprite list, animated so that the pool shows it a while.
    const std::string sprites = testsupport::ReadText(root + "/effects/sprites.lua");
    // This is a plain text search, so even a change of spacing around the equals sign in the Lua
    // file breaks it.
    EXPECT_NE(sprites.find("Name = \"sparkle_flash\""), std::string::npos);
    EXPECT_NE(testsupport::ReadText(root + "/infos/spritelist.lua").find("\"effects/sprites.lua\""), std::string::npos);

    graphics_->Add("effects/score_digits.png", 512, 32);
    ui::UINumber style;
    ASSERT_TRUE(style.Load(vfx::VFXSystem::kNumberStyleFile));
    // 1250 has four digits, and with the flag set one more glyph is counted.
    EXPECT_EQ(style.CountDigits(1250, true), 5);
    // A digit's quad is one glyph size wide and shows its whole cell of the 512 x 32 strip:
    // cells wider than the quad's pixels squeeze the digits, narrower ones stretch them, and
    // cells much wider than the digits space a number apart.
    const math::Vec2 glyphPixels{style.GetGlyphSize().x * static_cast<float>(gfx::GetScreenWidth()),
                                 style.GetGlyphSize().y * static_cast<float>(gfx::GetScreenHeight())};
    EXPECT_NEAR(glyphPixels.y, 32.0f, 0.5f);
    for (int32_t digit = 0; digit <= 9; ++digit) {
        // Boundaries are fractions of the strip's width, so a difference times 512 is a cell's
        // width in pixels. Digit 9 reads boundary 10, so a style needs one boundary more than it
        // has digits.
        const float cell = (style.GetBoundary(digit + 1) - style.GetBoundary(digit)) * 512.0f;
        EXPECT_NEAR(cell, glyphPixels.x, 0.5f) << "digit " << digit;
        // With a glyph height of 32 pixels the limit is 24 pixels per cell.
        EXPECT_LE(cell, 0.75f * glyphPixels.y) << "digit " << digit;
    }
    EXPECT_FALSE(log.Contains("ERROR")) << log.Text();
}

// Sets that never end (drop splashes, emitters) do not hold up a quit: the frame's tick stops
// at the first set after the request.
class CountingSet : public vfx::SFXSet {
public:
    CountingSet(int& ticks, int quitAt) : ticks_(ticks), quitAt_(quitAt) {}
    void Render(const math::Vec2&, float) override {}
    void Tick(float) override
    {
        // The counter is shared by all sets, and the test is for equality, so the request is made
        // once, by whichever set makes the count reach quitAt.
        if (++ticks_ == quitAt_) util::RequestQuit();
    }

private:
    int& ticks_;
    int quitAt_;
};

TEST(EffectManQuitTest, TickStopsAtTheFirstSetAfterAQuitRequest)
{
    // The quit request is global to the process; one left over from another test would stop the
    // first tick too early.
    util::ClearQuitRequest();
    vfx::EffectMan effects;
    int ticks = 0;
    for (int i = 0; i < 1000; ++i) effects.AddSet(new CountingSet(ticks, 3));
    effects.Tick(0.1f);
    // The third set asks to quit, and the 997 sets behind it are not ticked.
    EXPECT_EQ(ticks, 3);
    util::ClearQuitRequest();
    effects.Tick(0.1f);
    // With the request cleared, the tick begins at the first set again and reaches all 1000, so
    // the count is 3 + 1000. It is already past 3, so no new request is made.
    EXPECT_EQ(ticks, 1003);
}

} // namespace
