// Emitter entries: the emitter table and its type names, continuous, burst and negative
// intervals over long and short ticks, the E key, the developer's type line, the editor
// handing its system back, and the clone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/random.h"
#include "core/write_lua.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene_fixture.h"
#include "text/font_manager.h"

namespace {

using cutscene::VFXEntryCache;
using cutscene::VFXP2D;
using cutscenetest::LuaText;

constexpr const char* kP2DPicture = "cutscene_img/part_confetti.png";

// Two groups of ten that live long enough to be counted.
std::string P2DFile(const std::string& emitter)
{
    // Equal lifespan bounds make every particle live exactly half a second, and MaxC caps each
    // group at 10. The emitter text follows as a further global table; an empty string leaves the
    // file without one.
    return R"(Part2D = {
        { Image = "cutscene_img/part_confetti.png", MaxC = 10, Lifespan = { 0.5, 0.5 } },
        { Image = "cutscene_img/part_confetti.png", MaxC = 10, Lifespan = { 0.5, 0.5 }, IsSecondary = 1 },
    }
    System = { SrcWidth = 1366, SrcHeight = 768 }
    )" + emitter;
}

// Enough of an application to say that this is a developer build.
class P2DCheatsApp : public GameApp {
public:
    explicit P2DCheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    // The answer that makes an entry queue its type line. The empty overrides below only keep the
    // application from starting anything.
    bool AreCheatsEnabled() override { return true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "p2d_test.rms"; }
    void MountArchives() override {}
};

// An editor that, like the real one, works on the system it is handed with an emitter of its
// own, and can be told to have loaded another system.
class FakePartEditor : public part2d::PartEditorHooks {
public:
    // The system is only borrowed here: owned_ stays empty until LoadOther. The emitter is the
    // editor's own and needs its system pointer set by hand.
    explicit FakePartEditor(part2d::Part2D* system) : system_(system), emitter_(std::make_unique<part2d::Part2DEmitter>())
    {
        emitter_->system = system_;
    }
    void TickEditor(float dt) override
    {
        // The system moves on before the emitter runs, so new particles are not aged by the tick
        // that made them.
        system_->Tick(dt);
        emitter_->Tick(dt);
    }
    void RenderEditor(const math::Vec2&, float) override {}
    void EditorKeyDown(int32_t key) override { keys.push_back(key); }
    void EditorMouseButton(int32_t, const math::Vec2&) override {}
    void EditorMouseDown(int32_t, const math::Vec2&) override {}
    void EditorMouseUp(int32_t, const math::Vec2&) override {}
    void EditorMouseMove(const math::Vec2&, const math::Vec2&) override {}
    void EditorMouseWheel(int32_t, int32_t) override {}
    part2d::Part2D* GetSystem() const override { return system_; }
    part2d::Part2DEmitter* GetEmitter() const override { return emitter_.get(); }
    part2d::Part2D* ReleaseSystem() override
    {
        // Gives up ownership of a loaded system without deleting it. For a borrowed system owned_
        // is empty and this does nothing. Either way system_ is the pointer to return, and the
        // caller must keep it alive.
        owned_.release();
        return system_;
    }
    // Leaves emitter_ null, so the editor must not be ticked after this.
    part2d::Part2DEmitter* ReleaseEmitter() override { return emitter_.release(); }

    // As a load does: a new system of one group replaces the edited one.
    void LoadOther()
    {
        // Frees a system loaded earlier but never the borrowed one, which belongs to the entry.
        // Both raw pointers have to be moved to the new system below, or they would go on naming
        // the old one. Its single group tells it apart from the two groups of P2DFile.
        owned_ = std::make_unique<part2d::Part2D>();
        owned_->CreateGroup()->Reset(10, kP2DPicture);
        system_ = owned_.get();
        emitter_->system = system_;
    }

    std::vector<int32_t> keys;

private:
    part2d::Part2D* system_;
    // Declared before emitter_, so it is destroyed after it and the emitter never outlives a
    // system owned here.
    std::unique_ptr<part2d::Part2D> owned_;
    std::unique_ptr<part2d::Part2DEmitter> emitter_;
};

class FakePartEditorCreator : public part2d::PartEditorCreator {
public:
    std::unique_ptr<part2d::PartEditorHooks> CreateEditor(part2d::Part2D* system) override
    {
        ++made;
        return std::make_unique<FakePartEditor>(system);
    }
    int made = 0;
};

class VFXP2DTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it provides graphics_, which needs the picture
        // before a file naming it is loaded. The fixed seed makes the random numbers repeatable.
        CutsceneTest::SetUp();
        num::ResetRandomForTests(11);
        graphics_->Add(kP2DPicture, 16, 16);
        FontManager::GetInstance().ResetForTests();
        part2d::PartEditorCreator::Install(&creator_);
    }
    void TearDown() override
    {
        // The installed creator is a member of this fixture, so the pointer must be withdrawn
        // before the fixture is destroyed.
        part2d::PartEditorCreator::Install(nullptr);
        FontManager::GetInstance().ResetForTests();
        CutsceneTest::TearDown();
    }

    // Each call overwrites the same file. An entry still held is not handed out again, so the new
    // text is read; an idle one would come back with its old settings. The result is null when the
    // load fails or the entry is of another kind, so callers assert on it first.
    VFXP2D* Take(const std::string& emitter)
    {
        data_.Write("cutscenes/emitter.lua", P2DFile(emitter));
        return dynamic_cast<VFXP2D*>(VFXEntryCache::Instance().GetEntry("P2DVFX", "emitter"));
    }
    static int32_t Live(const VFXP2D& entry, int32_t group) { return entry.GetSystem()->GetGroup(group)->GetLiveCount(); }
    static std::string Saved(VFXP2D& entry)
    {
        script::WriteLua writer;
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(writer.OpenMemory());
        EXPECT_TRUE(entry.Save(writer));
        return cutscenetest::WrittenText(writer);
    }
    // The static cast relies on the fixture's creator, which makes editors of this one type. Call
    // it only while the editor is open.
    static FakePartEditor* Editor(VFXP2D& entry) { return static_cast<FakePartEditor*>(entry.GetEditor()); }

    FakePartEditorCreator creator_;
};

TEST_F(VFXP2DTest, WithoutAnEmitterTableOneParticleAGroupEveryHundredthOfASecond)
{
    VFXP2D* entry = Take("");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTypeName(), "P2DVFX");
    const part2d::Part2DEmitter& emitter = *entry->GetEmitter();
    EXPECT_FLOAT_EQ(emitter.interval, 0.01f);
    EXPECT_EQ(emitter.mode, VFXP2D::kContinuous);
    EXPECT_TRUE(log_.Contains("Created emitter (clear)"));

    entry->SetPaused(true);
    // 0.035 s holds three whole intervals of 0.01 s, and the 0.005 s left over is too short for a
    // fourth. The entry is paused first to show that pausing does not stop the emitter.
    entry->Tick(0.035f, false);
    EXPECT_EQ(Live(*entry, 0), 3);
    EXPECT_EQ(Live(*entry, 1), 3) << "every group, secondary ones too";
    // The array covers the whole capacity, dead slots included, so only live particles are
    // checked.
    for (int32_t i = 0; i < entry->GetSystem()->GetGroup(0)->GetCapacity(); ++i) {
        const part2d::Particle& p = entry->GetSystem()->GetGroup(0)->GetParticles()[i];
        if (p.alive) {
            EXPECT_NEAR(p.position.x, 0.0f, 1e-6f) << "at the system's position";
        }
    }
}

TEST_F(VFXP2DTest, TypesAreReadWithoutRegardToCaseAndSavedByName)
{
    // A word that is no type becomes kUnknown and is saved as "unknown", which reads back as
    // kUnknown. An empty table gives continuous with an interval of 2 s, unlike a file with no
    // table at all, which gets 0.01 s.
    const struct {
        const char* table;
        int32_t mode;
        float interval;
        const char* saved;
    } cases[] = {
        {R"(VFXP2DEmitter = { Type = "BURST", GenTimeLim = 2 })", VFXP2D::kBurst, 2.0f, "burst"},
        {R"(VFXP2DEmitter = { Type = "spray", GenTimeLim = 0.5 })", VFXP2D::kUnknown, 0.5f, "unknown"},
        {R"(VFXP2DEmitter = { Type = "Follow", GenMin = { 0.1, 0.2 }, GenMax = { 0.3, 0.4 } })", VFXP2D::kFollow, 2.0f,
         "follow"},
        {R"(VFXP2DEmitter = { })", VFXP2D::kContinuous, 2.0f, "continuous"},
    };
    for (const auto& c : cases) {
        VFXP2D* entry = Take(c.table);
        ASSERT_NE(entry, nullptr) << c.table;
        EXPECT_EQ(entry->GetEmitter()->mode, c.mode) << c.table;
        EXPECT_FLOAT_EQ(entry->GetEmitter()->interval, c.interval) << c.table;
        const std::string text = Saved(*entry);
        EXPECT_NE(text.find(std::string("Type = \"") + c.saved + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("Part2D ="), std::string::npos);

        // The saved text reads back to the same emitter.
        LuaText lua(text);
        ASSERT_TRUE(lua.Ok()) << text;
        // This entry loads straight from the Lua state, past the cache, so it cannot be the saved
        // entry handed out again.
        VFXP2D again;
        EXPECT_TRUE(again.LoadState(lua.State()));
        EXPECT_EQ(again.GetEmitter()->mode, c.mode);
        EXPECT_FLOAT_EQ(again.GetEmitter()->interval, c.interval);
        // Only the follow row sets this offset, to 0.4. The exact comparison means the number must
        // survive being written as text.
        EXPECT_EQ(again.GetEmitter()->offsetMax.y, entry->GetEmitter()->offsetMax.y);
        EXPECT_EQ(again.GetSystem()->GetGroupCount(), 2);
        VFXEntryCache::Instance().ReleaseEntry(entry);
        // Without this the next Take would find the idle entry under the same path and never read
        // the next table.
        VFXEntryCache::ClearAll();
    }
}

TEST_F(VFXP2DTest, ABurstRefillsOncePerIntervalHoweverLongTheTick)
{
    VFXP2D* entry = Take(R"(VFXP2DEmitter = { Type = "burst", GenTimeLim = 2.0 })");
    ASSERT_NE(entry, nullptr);
    // Five seconds hold two intervals of 2 s with 1 s left over, yet the timer ends at 0, since a
    // burst drops the remainder. The particles live only 0.5 s but are all present, so they were
    // made after the tick had aged the system.
    entry->Tick(5.0f, false);
    EXPECT_EQ(Live(*entry, 0), 10);
    EXPECT_EQ(Live(*entry, 1), 10);
    EXPECT_FLOAT_EQ(entry->GetEmitter()->timer, 0.0f) << "one refill, and the clock starts over";

    // The particles die within the next 1.9 s, and nothing refills before 2 s have passed.
    entry->Tick(1.9f, false);
    EXPECT_EQ(Live(*entry, 0), 0);
    // The clock stood at 1.9 s, so this step takes it to 2.1 s, past the interval.
    entry->Tick(0.2f, false);
    EXPECT_EQ(Live(*entry, 0), 10);
}

TEST_F(VFXP2DTest, NegativeIntervalsNeverEmitAndLongBacklogsStopAtFullPools)
{
    VFXP2D* never = Take(R"(VFXP2DEmitter = { GenTimeLim = -1 })");
    ASSERT_NE(never, nullptr);
    for (int i = 0; i < 10; ++i) never->Tick(0.1f, false);
    EXPECT_EQ(Live(*never, 0), 0);

    // A tick of 100 s owes a hundred billion particles at this interval. Emission has to stop once
    // the pools hold 10, and the timer must end within about one interval, or the backlog would
    // pour out in later ticks.
    VFXP2D* tiny = Take(R"(VFXP2DEmitter = { GenTimeLim = 0.000000001 })");
    ASSERT_NE(tiny, nullptr);
    tiny->Tick(100.0f, false);
    EXPECT_EQ(Live(*tiny, 0), 10);
    EXPECT_LT(tiny->GetEmitter()->timer, 0.000000001f + 1e-12f);

    VFXP2D* zero = Take(R"(VFXP2DEmitter = { GenTimeLim = 0 })");
    ASSERT_NE(zero, nullptr);
    // Subtracting an interval of 0 never lowers the timer, so a plain catch-up loop would not end
    // here. Two ticks must give exactly two particles.
    zero->Tick(0.016f, false);
    zero->Tick(0.016f, false);
    EXPECT_EQ(Live(*zero, 0), 2) << "an interval of 0 emits once a tick";
}

TEST_F(VFXP2DTest, TheEKeyStepsThroughTheTypes)
{
    VFXP2D entry;
    // Starting from follow, three presses go once round the ring: burst, continuous, follow. The
    // interval changes with the type, to 2 s for a burst and back to 0.01 s for continuous, which
    // follow then keeps.
    entry.GetEmitter()->mode = VFXP2D::kFollow;
    const struct {
        int32_t mode;
        float interval;
    } steps[] = {{VFXP2D::kBurst, 2.0f}, {VFXP2D::kContinuous, 0.01f}, {VFXP2D::kFollow, 0.01f}};
    for (const auto& s : steps) {
        entry.OnKeyDown(69);
        EXPECT_EQ(entry.GetEmitter()->mode, s.mode);
        EXPECT_FLOAT_EQ(entry.GetEmitter()->interval, s.interval);
    }
    // The unknown type lies outside the ring, so the key leaves it alone and cannot lead out of
    // it.
    entry.GetEmitter()->mode = VFXP2D::kUnknown;
    entry.OnKeyDown(69);
    EXPECT_EQ(entry.GetEmitter()->mode, VFXP2D::kUnknown);
    entry.OnKeyDown(80);
    EXPECT_FALSE(entry.IsPaused()) << "P is not a key of this kind";
}

TEST_F(VFXP2DTest, TheTypeLineShowsOnlyInADeveloperBuildWithoutTheEditor)
{
    VFXP2D* entry = Take(R"(VFXP2DEmitter = { Type = "burst" })");
    ASSERT_NE(entry, nullptr);
    const auto& queue = FontManager::GetInstance().GetQueue();
    // No application exists yet, so the entry must cope with finding none and queue nothing.
    entry->Tick(0.01f, false);
    EXPECT_TRUE(queue.empty());

    // Constructing the application is enough; the entry finds it without being handed a pointer.
    auto app = std::make_unique<P2DCheatsApp>(data_.File("p2d.log"));
    entry->Tick(0.01f, false);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].text, "E: Emitter type burst");
    EXPECT_FLOAT_EQ(queue[0].position.x, 0.7f);
    EXPECT_FLOAT_EQ(queue[0].position.y, 0.05f);

    entry->ToggleEditor();
    entry->Tick(0.01f, false);
    // Nothing empties the queue between ticks, so a size still at 1 means that this tick added no
    // line.
    EXPECT_EQ(queue.size(), 1u);
    app.reset();
}

TEST_F(VFXP2DTest, TheEditorWorksOnTheEntrysSystemAndHandsBackItsEmitter)
{
    VFXP2D* entry = Take(R"(VFXP2DEmitter = { Type = "burst", GenTimeLim = 0.5 })");
    ASSERT_NE(entry, nullptr);
    part2d::Part2D* own = entry->GetSystem();
    part2d::Part2DEmitter* ownEmitter = entry->GetEmitter();
    entry->ToggleEditor();
    ASSERT_TRUE(entry->IsEditing());
    EXPECT_EQ(entry->GetEditor()->GetSystem(), own) << "the editor is handed the entry's system";
    entry->Tick(0.015f, false);
    // The entry's burst would have filled the group to 10, so a single particle can only come from
    // the editor's emitter.
    EXPECT_EQ(Live(*entry, 0), 1) << "only the editor's emitter feeds it while the editor is open";
    entry->OnKeyDown(69);
    EXPECT_EQ(Editor(*entry)->keys, std::vector<int32_t>{69});
    EXPECT_EQ(entry->GetEmitter()->mode, VFXP2D::kBurst) << "E went to the editor";

    // Taken before the toggle, because the editor is gone once it closes. The entry must then hold
    // this same emitter, with the edits made to it.
    part2d::Part2DEmitter* edited = entry->GetEditor()->GetEmitter();
    entry->ToggleEditor();
    EXPECT_FALSE(entry->IsEditing());
    EXPECT_EQ(entry->GetSystem(), own) << "the same system, not deleted";
    EXPECT_EQ(entry->GetEmitter(), edited);
    // The old emitter is compared by address only; the entry has replaced it, so it must not be
    // read through this pointer.
    EXPECT_NE(entry->GetEmitter(), ownEmitter);
    EXPECT_EQ(entry->GetEmitter()->system, own);
}

TEST_F(VFXP2DTest, ASystemTheEditorLoadedReplacesTheEntrysOwn)
{
    VFXP2D* entry = Take("");
    ASSERT_NE(entry, nullptr);
    entry->ToggleEditor();
    ASSERT_TRUE(entry->IsEditing());
    Editor(*entry)->LoadOther();
    // Fetched while the editor is open, so it can be compared with what the entry holds after
    // closing.
    part2d::Part2D* loaded = entry->GetEditor()->GetSystem();
    entry->ToggleEditor();
    EXPECT_EQ(entry->GetSystem(), loaded);
    EXPECT_EQ(entry->GetSystem()->GetGroupCount(), 1);
    // The emitter has to follow the system, or it would go on feeding the one that was replaced.
    EXPECT_EQ(entry->GetEmitter()->system, loaded);

    // Deleting the entry with its editor open frees what the editor loaded (checked by the
    // sanitiser builds).
    entry->ToggleEditor();
    Editor(*entry)->LoadOther();
    // The entry is cleared here without toggling first, so the editor still owns the second loaded
    // system.
    entry->Clear();
    EXPECT_FALSE(entry->IsEditing());
}

TEST_F(VFXP2DTest, WithoutAnInstalledCreatorTheToggleOpensNothing)
{
    part2d::PartEditorCreator::Install(nullptr);
    VFXP2D* entry = Take("");
    ASSERT_NE(entry, nullptr);
    entry->ToggleEditor();
    EXPECT_FALSE(entry->IsEditing());
    // With no editor to take it, the key reaches the entry and moves its default type, continuous,
    // on to follow.
    entry->OnKeyDown(69);
    EXPECT_EQ(entry->GetEmitter()->mode, VFXP2D::kFollow);
}

TEST_F(VFXP2DTest, ClonesCopyTheSystemAndTheEmitterButNotTheFlags)
{
    // These values differ from the defaults, so a clone that merely started afresh would fail the
    // checks below.
    VFXP2D* entry = Take(R"(VFXP2DEmitter = { Type = "follow", GenTimeLim = 0.25, GenMax = { 0.5, 0.5 } })");
    ASSERT_NE(entry, nullptr);
    entry->SetLooping(true);
    // Clone returns a raw pointer that the caller owns. The copy is not held by the cache, so it
    // is deleted here.
    std::unique_ptr<cutscene::VFXEntry> copy(entry->Clone());
    auto* clone = dynamic_cast<VFXP2D*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(log_.Contains("Cloned emitter"));
    EXPECT_FALSE(clone->IsLooping());
    EXPECT_EQ(clone->GetSystem()->GetGroupCount(), 2);
    EXPECT_NE(clone->GetSystem(), entry->GetSystem());
    // A plain member copy would leave the clone's emitter pointing at the original's system,
    // filling the wrong one and dangling once the original is deleted.
    EXPECT_EQ(clone->GetEmitter()->system, clone->GetSystem());
    EXPECT_EQ(clone->GetEmitter()->mode, VFXP2D::kFollow);
    EXPECT_FLOAT_EQ(clone->GetEmitter()->interval, 0.25f);
    EXPECT_FLOAT_EQ(clone->GetEmitter()->offsetMax.x, 0.5f);
}

} // namespace
