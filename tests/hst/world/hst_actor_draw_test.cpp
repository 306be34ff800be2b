// The actor's drawing through a recording renderer: the body with glow and highlight, the
// shadow, the overlay order, hit tests, the debug overlay, its effects, and what it leaves
// behind when it goes (effects, the cutscene line it was part of).
#include "app/game_application.h"
#include "core/log.h"
#include "graphics/debug_draw.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_draw_layers.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/interface/hst_debug.h"
#include "hst_actor_fixture.h"
#include "hst_pose_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/vanim_pack.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "text/font_manager.h"
#include "ui/sprite_fixture.h"
#include "../interface/hst_text_fixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using namespace hst;
using hsttest::ActionTrace;

// Four significant digits let positions be compared as text: rounding noise disappears and
// trailing zeros drop, so 0.1f reads "0.1". Zooms go through std::to_string instead and keep six
// decimals, as in "x2.000000".
std::string DrawForm(const math::Vec2& v)
{
    std::ostringstream out;
    out.precision(4);
    out << v.x << "," << v.y;
    return out.str();
}

// Traces the draws the actor hands on, with the number of body draws made before them.
RecordingGraphics* g_drawGraphics = nullptr;

// Counts the indexed draws the body's parts make. The shadow goes out through DrawVertex2D and is
// not in this number. Without a device the count reads 0.
std::string DrawCount()
{
    return std::to_string(g_drawGraphics ? g_drawGraphics->CountCalls("DrawIndexVertex2D") : 0);
}

// Stands for the running action. Its render line carries the body draw count, which is how a test
// tells "before the body" (0) from "after it" (2 for the two-part pose).
class DrawTraceAction : public hsttest::RecordAction {
public:
    using RecordAction::RecordAction;
    void Render(const math::Vec2& offset, float zoom) override
    {
        ActionTrace().push_back("action render after " + DrawCount() + " at " + DrawForm(offset) + " x" +
                                std::to_string(zoom));
    }
    void DebugDraw(const math::Vec2&, float) override { ActionTrace().push_back("action debug"); }
};

// The render line leaves out offset and zoom because only its place in the order is checked; the
// overlay line keeps both, since the overlay test checks which camera and zoom arrive there.
class DrawTraceLogic : public HSTActorLogic {
public:
    using HSTActorLogic::HSTActorLogic;
    void Render(const math::Vec2&, float) override { ActionTrace().push_back("logic render after " + DrawCount()); }
    void RenderOverlay(const math::Vec2& offset, float zoom) override
    {
        ActionTrace().push_back("logic overlay " + DrawForm(offset) + " x" + std::to_string(zoom));
    }
};

// Replaces drawing and hit testing with trace lines, so a test sees where a bubble would be drawn
// and whether it was asked about a point.
class DrawTraceBubble : public HSTBubble {
public:
    using HSTBubble::HSTBubble;
    void Render(const math::Vec2& offset, float factor) override
    {
        ActionTrace().push_back("bubble " + DrawForm(offset) + " x" + std::to_string(factor));
    }
    // The question is traced before the answer is given, so a bubble that says no still shows up
    // as asked.
    bool HitTest(const math::Vec2& screenPoint) override
    {
        ActionTrace().push_back("bubble asked " + DrawForm(screenPoint));
        return answer;
    }
    // What HitTest returns; the hit test cases set it for each new bubble.
    bool answer = false;
};

// Traces its own position apart from the offset and zoom it is handed, which shows whether camera
// and zoom were already worked into the position.
class DrawTraceFloater : public HSTFloater {
public:
    void Render(const math::Vec2& offset, float zoom) override
    {
        ActionTrace().push_back("floater at " + DrawForm(position) + " with " + DrawForm(offset) + " x" +
                                std::to_string(zoom));
    }
};

// An effect part that is done when stopped and traces where it is drawn.
class DrawTraceEffect : public vfx::SFXType {
public:
    using SFXType::SFXType;
    // The effect's record name and the body draw count together show on which side of the body its
    // layer is drawn.
    void Render(const math::Vec2& offset, float zoom) override
    {
        ActionTrace().push_back("fx " + info_->name.GetName() + " after " + DrawCount() + " at " + DrawForm(offset) +
                                " x" + std::to_string(zoom));
    }
};

// Opens the inherited effect list to the tests and notes the calls of the highlight hook.
class DrawActor : public hsttest::TestActor {
public:
    using TestActor::TestActor;
    // This is the live list, not a copy: a test that compares handles across StopEffect or
    // StopAllFX has to copy it first.
    const std::vector<vfx::SFXHandle>& GetEffects() const { return effects_; }
    // Each call of the highlight pass's hook: whether it opens the pass, and how many draws the
    // device had seen by then.
    std::vector<std::pair<bool, size_t>> highlightPasses;

protected:
    void OnHighlightPass(bool drawing) override;
};

// The factory that puts the tracing types into the level. SpawnAt and Make cast to DrawActor
// without a check, which holds only while this config is the installed instance.
class DrawConfig : public hst::HSTConfig {
public:
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override { return new DrawActor(level); }
    hst::HSTFloater* CreateFloater() override { return new DrawTraceFloater; }
};

// Reports a running cutscene on demand and collects the actors whose line was ended.
class DrawCutsceneManager : public HSTCutsceneManager {
public:
    // Sets the state directly, so no cutscene has to be loaded or played.
    void SetBusy(bool busy) { inCutscene_ = busy; }
    // The stored pointers serve as identities only: the actor may be gone by the time the list is
    // compared, so they must not be dereferenced.
    void OnEndCSLine(HSTActor* actor) override { ended.push_back(actor); }
    std::vector<HSTActor*> ended;
};

// Enough of an application to tell whether it is shutting down.
class DrawShutdownApp : public GameApp {
public:
    explicit DrawShutdownApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    // Raises the flag alone; no shutdown steps are run.
    void MarkShuttingDown() { shuttingDown_ = true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "actor_draw_test.rms"; }
    void MountArchives() override {}
};

// Storing the draw count at each call lets a test place the pass: the draws between the true entry
// and the false entry are the ones made inside it.
void DrawActor::OnHighlightPass(bool drawing)
{
    highlightPasses.emplace_back(drawing, g_drawGraphics ? static_cast<size_t>(g_drawGraphics->CountCalls("DrawIndexVertex2D")) : 0u);
}

// Sets up everything an actor needs to draw without a real device: records, tracing factories, a
// two-part pose, a shadow sprite and one effect for each layer. Much of this is global state, so
// TearDown has to undo it for the next test.
class HSTActorDrawTest : public hsttest::HSTActorTest {
protected:
    void SetUp() override
    {
        HSTActorTest::SetUp();
        // Bob is the scaled actor (2), Cust and Cara can form a customer group, and Plain has no
        // bone rig and so no animation. Some tests write a table of their own over this one before
        // they spawn.
        WriteData(HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2, Scale = 2 },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Cara", Groups = "customer", BoneRig = "rig1" },
            { Name = "Plain", Groups = "staff" } })");
        HSTActorData::Instance().Load();
        // Has to be in place before the first actor is created, or the casts in SpawnAt and Make
        // would be wrong.
        HSTConfig::SetInstance(&drawConfig);

        // Round numbers keep the conversions simple: one pixel is 0.001 of the width and 0.002 of
        // the height.
        gfx::SetScreenSize(1000, 500);
        // The device belongs to Graphics from here on. The raw pointers kept below are good only
        // until Graphics::Destroy in TearDown.
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        g_drawGraphics = graphics;
        graphics->Add("arm.png", 32, 64);
        graphics->Add("leg.png", 32, 64);
        graphics->Add("shadow.png", 64, 32);
        ui::SpriteSet& sprites = ui::SpriteSet::Instance();
        sprites.Clear();
        sprites.SetLazy(false);
        sprites.CreateInstance("shadow", "shadow.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0,
                               false);
        // Two quads whose x positions differ by 20 pixels: each body render gives two indexed
        // draws, and their distance shows the scale applied.
        bones::VAnimFile* file = vanimtest::PackInMemory({hsttest::MakeQuadPose("base1_frontface_idle1", {{"arm", 0.0f}, {"leg", 20.0f}})});
        ASSERT_NE(file, nullptr);
        cache.AddFile(file);
        // Installs a pointer to a fixture member, so TearDown must take it out again before the
        // fixture is destroyed.
        bones::VAnimCache::Install(&cache);

        vfx::VFXSystemFactory::Instance().Register("T_DRAWFX", [](vfx::VFXSystemInfo* info, float scale) {
            return static_cast<vfx::SFXType*>(new DrawTraceEffect(info, scale));
        });
        // One record for each custom layer, one for the UI, and "plain" without a layer, so a
        // render shows which of them the actor draws itself.
        WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = {
            { Name = "below", Type = "T_DRAWFX", Layer = "CUSTOM_BELOW" },
            { Name = "custom", Type = "T_DRAWFX", Layer = "CUSTOM" },
            { Name = "above", Type = "T_DRAWFX", Layer = "CUSTOM_ABOVE" },
            { Name = "hud", Type = "T_DRAWFX", Layer = "UI" },
            { Name = "plain", Type = "T_DRAWFX" } })");
        vfx::VFXSystemData::Instance().LoadData();
        vfx::VFXSystem::Instance().Reset();
        FontManager::GetInstance().ResetForTests();
        // The debug flags are global, so they are cleared here as well as in TearDown; a flag left
        // over from another test would add debug output.
        for (int32_t flag : {DRAW_ACTOR_DEBUG, DRAW_CUSTOMER_DEBUG}) GetDebugFlags()[flag] = 0;
        // Makes the name used in "t_draw[a]" resolve to the tracing action; "t_drawlogic" below
        // does the same for the Logic field of a record.
        HSTAction::Register("t_draw", [](HSTActor* a) -> HSTAction* { return new DrawTraceAction(a); });
        HSTActorLogic::Register("t_drawlogic", [](HSTActor* a) -> HSTActorLogic* { return new DrawTraceLogic(a); },
                                true);
    }
    void TearDown() override
    {
        // The level goes first because its actors stop their effects when they are destroyed,
        // which needs the effect system and the other services still running.
        level.reset();
        for (int32_t flag : {DRAW_ACTOR_DEBUG, DRAW_CUSTOMER_DEBUG}) GetDebugFlags()[flag] = 0;
        vfx::VFXSystem::Instance().Reset();
        FontManager::GetInstance().ResetForTests();
        bones::VAnimCache::Install(nullptr);
        ui::SpriteSet::Instance().Clear();
        // Cleared before the device is destroyed, so DrawCount and OnHighlightPass fall back to 0
        // instead of reading a dead pointer.
        g_drawGraphics = nullptr;
        Graphics::Destroy();
        HSTActorTest::TearDown();
    }

    // Creates the actor in the level and puts it on a tile. Returns null if the record could not
    // be spawned.
    DrawActor* SpawnAt(const std::string& record, int32_t x, int32_t y)
    {
        auto* actor = static_cast<DrawActor*>(Spawn(record));
        if (actor) actor->SetTile(x, y);
        return actor;
    }

    // Owned by the caller, not by the level: it goes when the test lets it go.
    std::unique_ptr<DrawActor> Make(const std::string& record, int32_t x, int32_t y)
    {
        // The actor is built against the fixture's level, so it has to be released before that
        // level is. A test may also hand it over with AddObject.
        std::unique_ptr<DrawActor> actor(static_cast<DrawActor*>(HSTObj::CreateFromName("actor", level.get(), record)));
        if (actor) actor->SetTile(x, y);
        return actor;
    }

    // The body's part draws as a plain instance would make them at that place and scale.
    std::vector<Vertex2D> ReferenceDraw(const math::Vec2& position, float scale, const math::Vec2& camera, float zoom)
    {
        // Renders a bare animation instance with the same pose as the actor and keeps the first
        // vertex of each part. The recorded calls are cleared before and after, so call this
        // before the render under test: it would wipe that render's calls.
        bones::VAnimInstance body;
        EXPECT_TRUE(body.SetAnimation("base1_frontface_idle1"));
        body.position = position;
        body.scale = {scale, scale};
        graphics->ClearCalls();
        body.Render(camera, zoom);
        std::vector<Vertex2D> first;
        for (const auto* draw : graphics->FindAll("DrawIndexVertex2D")) first.push_back(draw->vertices[0]);
        graphics->ClearCalls();
        return first;
    }

    // The call names, without texture binds.
    std::vector<std::string> Sequence() const
    {
        // Dropping the binds keeps the expected order independent of the textures used by the
        // parts; draws and stage changes remain.
        std::vector<std::string> names;
        for (const std::string& name : graphics->GetCallNames()) {
            if (name != "SetTexture" && name != "SetTextureWrap") names.push_back(name);
        }
        return names;
    }

    // Half a tile to the right of the actor's position and a full tile below it: the middle of the
    // tile's bottom edge, where body and shadow are expected.
    math::Vec2 Feet(const HSTActor& actor) const
    {
        return actor.GetPosition() + math::Vec2(level->GetTileWidth() * 0.5f, level->GetTileHeight());
    }

    DrawConfig drawConfig;
    SpriteTestGraphics* graphics = nullptr;
    // Starts without a pack, so the only pose file it holds is the one SetUp adds.
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
};

TEST_F(HSTActorDrawTest, RenderDrawsGlowBodyAndHighlightInOrder)
{
    // Each row holds the integer arguments of one SetTexStage call, in call order. These five open
    // the highlight pass.
    const std::vector<std::vector<int64_t>> highlightStages = {{0, 4, 1}, {0, 0, 9}, {0, 1, 7}, {0, 5, 3}, {0, 2, 9}};
    // The six calls that close the highlight pass, compared as a block so that a missing or
    // reordered one fails.
    const std::vector<std::vector<int64_t>> standardStages = {{0, 4, 0}, {0, 0, 9}, {0, 1, 8},
                                                              {0, 5, 0}, {0, 2, 9}, {0, 3, 8}};
    // The pose has two parts, so 16 glow draws come to eight copies of the body and 2 highlight
    // draws to one.
    struct Case {
        const char* what;
        bool glow;
        bool highlightSelf;
        bool highlightOther;  // the other member of the group
        int glowDraws, highlightDraws;
    };
    const Case cases[] = {
        {"plain", false, false, false, 0, 0},
        {"glow", true, false, false, 16, 0},
        {"highlighted", false, true, false, 0, 2},
        {"group member highlighted", false, false, true, 0, 2},
        {"glow and highlight", true, true, false, 16, 2},
    };
    const math::Vec2 camera{0.1f, 0.05f};
    const float zoom = 1.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new level for each case drops the actors, the group and the flags of the case before.
        level = std::make_unique<HSTLevel>();
        level->SetController(new HSTController);
        DrawActor* cust = SpawnAt("Cust", 4, 3);
        DrawActor* cara = SpawnAt("Cara", 5, 3);
        ASSERT_NE(cust, nullptr);
        auto* group = new HSTCustomerGroup(level.get());
        group->AddMember(cust);
        group->AddMember(cara);
        level->GetController()->AddCustomerGroup(group);
        cust->SetGlow(c.glow, 0.0f);
        cust->SetHighlighted(c.highlightSelf);
        // Only cust is rendered, so when this flag alone is set, the highlight draws must have
        // come through the group.
        cara->SetHighlighted(c.highlightOther);

        // Taken before the render because it clears the recorded calls. The scale is 1 since the
        // record for Cust names none.
        const std::vector<Vertex2D> reference = ReferenceDraw(Feet(*cust), 1.0f, camera, zoom);
        ASSERT_EQ(reference.size(), 2u);
        cust->Render(camera, zoom);
        EXPECT_TRUE(cust->WasRendered());

        std::vector<std::string> expected;
        // The glow comes first between two sets of four stage calls, then the body, then the
        // highlight between five and six. With both on, that is 4 + 16 + 4 + 2 + 5 + 2 + 6 = 39
        // calls; a plain actor makes 2.
        if (c.glow) expected.insert(expected.end(), 4, "SetTexStage");
        expected.insert(expected.end(), static_cast<size_t>(c.glowDraws), "DrawIndexVertex2D");
        if (c.glow) expected.insert(expected.end(), 4, "SetTexStage");
        expected.insert(expected.end(), 2, "DrawIndexVertex2D");
        if (c.highlightDraws) {
            expected.insert(expected.end(), 5, "SetTexStage");
            expected.insert(expected.end(), 2, "DrawIndexVertex2D");
            expected.insert(expected.end(), 6, "SetTexStage");
        }
        EXPECT_EQ(Sequence(), expected);

        // The body (and the highlight over it) at the feet; the glow copies around them.
        const auto draws = graphics->FindAll("DrawIndexVertex2D");
        ASSERT_EQ(draws.size(), static_cast<size_t>(c.glowDraws + 2 + c.highlightDraws));
        // The body's draws follow the glow's: indices 16 and 17 with glow, 0 and 1 without.
        for (size_t i = 0; i < 2; ++i) {
            const Vertex2D& body = draws[static_cast<size_t>(c.glowDraws) + i]->vertices[0];
            EXPECT_NEAR(body.x, reference[i].x, 1e-3f);
            EXPECT_NEAR(body.y, reference[i].y, 1e-3f);
            EXPECT_EQ(body.color, 0xFFFFFFFFu);
        }
        for (int i = 0; i < c.glowDraws; ++i) EXPECT_EQ(draws[static_cast<size_t>(i)]->vertices[0].color, 0xFFFFD7B9u);
        std::vector<std::vector<int64_t>> stages;
        for (const auto* call : graphics->FindAll("SetTexStage")) stages.push_back(call->ints);
        if (c.highlightDraws) {
            // The highlight is the last two draws. The unsigned index wraps on purpose and comes
            // back: with 20 draws, 18 - 20 + 2 is 0 and 19 - 20 + 2 is 1.
            for (size_t i = draws.size() - 2; i < draws.size(); ++i) {
                EXPECT_EQ(draws[i]->vertices[0].color, 0xFF333333u);
                EXPECT_NEAR(draws[i]->vertices[0].x, reference[i - draws.size() + 2].x, 1e-3f);
            }
            // 5 opening and 6 closing calls. Counting back from the end skips the eight calls a
            // glow makes earlier.
            ASSERT_GE(stages.size(), 11u);
            EXPECT_EQ(std::vector<std::vector<int64_t>>(stages.end() - 11, stages.end() - 6), highlightStages);
            EXPECT_EQ(std::vector<std::vector<int64_t>>(stages.end() - 6, stages.end()), standardStages);
        }
        // The glow and highlight colours must not stay on the parts: after the render each is
        // white again.
        for (const auto& part : cust->GetBody().parts) EXPECT_EQ(part->colour, 0xFFFFFFFFu);
        // The hook brackets the highlight's draws alone, so a part with a shader of its own can
        // brighten as the others do.
        std::vector<std::pair<bool, size_t>> passes;
        if (c.highlightDraws) {
            // Without glow the pass opens after 2 draws and closes after 4; with glow it opens
            // after 18 and closes after 20.
            const size_t before = static_cast<size_t>(c.glowDraws + 2);
            passes = {{true, before}, {false, before + static_cast<size_t>(c.highlightDraws)}};
        }
        EXPECT_EQ(cust->highlightPasses, passes);
        graphics->ClearCalls();
    }
}

TEST_F(HSTActorDrawTest, RenderScalesTheBodyByTheRecord)
{
    DrawActor* bob = SpawnAt("Bob", 6, 4);
    // Bob's record has Scale 2, so the reference is drawn at 2 as well.
    const std::vector<Vertex2D> reference = ReferenceDraw(Feet(*bob), 2.0f, {0.0f, 0.0f}, 1.0f);
    bob->Render({0.0f, 0.0f}, 1.0f);
    const auto draws = graphics->FindAll("DrawIndexVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    // The parts stand 20 pixels apart: 40 at scale 2.
    EXPECT_NEAR(std::fabs(draws[1]->vertices[0].x - draws[0]->vertices[0].x), 40.0f, 1e-3f);
    EXPECT_NEAR(draws[1]->vertices[0].x, reference[1].x, 1e-3f);
    EXPECT_NEAR(bob->GetBody().scale.x, 2.0f, 1e-6f);
    EXPECT_NEAR(bob->GetBody().position.y, Feet(*bob).y, 1e-6f);

    // Without an animation nothing is drawn, but the actor counts as rendered.
    DrawActor* plain = SpawnAt("Plain", 2, 2);
    graphics->ClearCalls();
    plain->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics->CountCalls("DrawIndexVertex2D"), 0u);
    EXPECT_TRUE(plain->WasRendered());
}

TEST_F(HSTActorDrawTest, RenderPutsEffectsActionAndLogicsAroundTheBody)
{
    // This Bob has the tracing logic and no Scale. The table has to be loaded before he is
    // spawned.
    WriteData(HSTActorData::kFile, R"(Actors = { { Name = "Bob", BoneRig = "rig1", Logic = "t_drawlogic" } })");
    HSTActorData::Instance().Load();
    DrawActor* bob = SpawnAt("Bob", 3, 3);
    ASSERT_NE(bob, nullptr);
    bob->AddActions("t_draw[a]", nullptr, false, "test");
    // A tick of no length starts the queued action without moving time on; Render would otherwise
    // have no action to draw.
    bob->Tick(0.0f);
    // Started in another order than they are drawn: "below" comes third here and first in the
    // trace. "hud" and "plain" must not appear in it.
    for (const char* name : {"above", "custom", "below", "hud", "plain"}) bob->PlayEffect(name, {0.0f, 0.0f});
    ActionTrace().clear();
    bob->Render({0.1f, 0.2f}, 2.0f);
    // Effects off the custom layers are the effect system's to draw.
    const std::vector<std::string> expected = {
        "fx below after 0 at 0.1,0.2 x2.000000",
        "action render after 2 at 0.1,0.2 x2.000000",
        "logic render after 2",
        "fx above after 2 at 0.1,0.2 x2.000000",
        "fx custom after 2 at 0.1,0.2 x2.000000",
    };
    EXPECT_EQ(ActionTrace(), expected);
}

TEST_F(HSTActorDrawTest, ShadowIsCentredOnTheFeetScaledByZoom)
{
    struct Case {
        math::Vec2 camera;
        float zoom;
    };
    // Covers no camera shift, a shift with zoom in, and a shift partly negative with zoom out.
    const Case cases[] = {{{0.0f, 0.0f}, 1.0f}, {{0.1f, 0.05f}, 2.0f}, {{-0.2f, 0.3f}, 0.5f}};
    DrawActor* bob = SpawnAt("Bob", 6, 4);
    // 64 x 32 pixels on a 1000 x 500 screen.
    const math::Vec2 size{0.064f, 0.064f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        graphics->ClearCalls();
        bob->RenderShadow(c.camera, c.zoom);
        // The shadow is a sprite and is recorded as DrawVertex2D, unlike the body's indexed draws.
        const auto* draw = graphics->FindLast("DrawVertex2D");
        ASSERT_NE(draw, nullptr);
        // Start values beyond any vertex, so the first vertex sets all four bounds.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const Vertex2D& v : draw->vertices) {
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        // Centred on the feet.
        const math::Vec2 at = (Feet(*bob) - c.camera) * c.zoom;
        EXPECT_NEAR((minX + maxX) * 0.5f, at.x * 1000.0f, 0.01f);
        EXPECT_NEAR((minY + maxY) * 0.5f, at.y * 500.0f, 0.01f);
        // The size depends on the zoom alone: at zoom 2 it is 128 x 64 pixels, and Bob's own Scale
        // of 2 does not enlarge it.
        EXPECT_NEAR(maxX - minX, size.x * c.zoom * 1000.0f, 0.01f);
        EXPECT_NEAR(maxY - minY, size.y * c.zoom * 500.0f, 0.01f);
    }
    // A pose without a shadow draws nothing.
    bob->SetPoseSuffix("sitting");
    graphics->ClearCalls();
    bob->RenderShadow({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 0u);
}

// The actor's own bubble is sized by the level's zoom every frame, as a group's bubble is, so
// it keeps its size beside the body when the salon is zoomed.
TEST_F(HSTActorDrawTest, TheActorsOwnBubbleIsSizedByTheLevelsZoom)
{
    WriteData(HSTActorData::kFile, R"(Actors = { { Name = "Bob", BoneRig = "rig1" } })");
    HSTActorData::Instance().Load();
    DrawActor* bob = SpawnAt("Bob", 3, 3);
    ASSERT_NE(bob, nullptr);
    bob->ReplaceBubble(new DrawTraceBubble(level.get()));
    for (const float zoom : {0.5f, 1.0f, 1.75f}) {
        level->SetZoom(zoom);
        // The bubble's scale is set during the tick, so a changed zoom shows only after one.
        bob->Tick(0.0f);
        ASSERT_NE(bob->GetOrderBubble(), nullptr);
        EXPECT_FLOAT_EQ(bob->GetOrderBubble()->scale, zoom);
    }
    // An alert's smaller bubble stays smaller by its own factor.
    bob->GetOrderBubble()->sizeFactor = 0.7f;
    // The level's zoom and the bubble's own factor multiply: 2.0 x 0.7 = 1.4.
    level->SetZoom(2.0f);
    bob->Tick(0.0f);
    EXPECT_FLOAT_EQ(bob->GetOrderBubble()->scale, 1.4f);
}

TEST_F(HSTActorDrawTest, OverlayDrawsLogicsThenOneBubbleAndTheLevelDrawsTheFloaterUnderIt)
{
    WriteData(HSTActorData::kFile, R"(Actors = { { Name = "Bob", BoneRig = "rig1", Logic = "t_drawlogic" } })");
    HSTActorData::Instance().Load();
    WriteData(HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "dialog" } })");
    HSTDialogStyleData::Instance().Load();
    // The dialog's window draws from a render target.
    graphics->EnableRenderTargets();
    // Differs from what RenderOverlay is passed below, so the trace shows which of the two is
    // used.
    level->SetCameraOffset({0.1f, 0.05f});
    level->SetZoom(2.0f);
    struct Case {
        const char* what;
        bool bubble, dialog;
    };
    // Each bubble takes the other's place, so at most one shows.
    const Case cases[] = {{"nothing", false, false}, {"order bubble", true, false}, {"dialog", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh actor for each case, so no bubble or dialog is carried over.
        std::unique_ptr<DrawActor> bob = Make("Bob", 5, 5);
        ASSERT_NE(bob, nullptr);
        HSTTextUseFakeFonts();
        if (c.bubble) bob->ReplaceBubble(new DrawTraceBubble(level.get()));
        if (c.dialog) {
            bob->ShowDialog("HELLO_KEY", 2.0f, 0, "", "", false);
            // Gives the dialog its place beside the actor before it is drawn.
            bob->GetDialogBubble()->Place(bob->GetPosition(), false);
        }
        ActionTrace().clear();
        // The logic gets the level's camera and zoom, not these arguments, and the bubble gets
        // offset 0 and factor 1.
        bob->RenderOverlay({0.3f, 0.4f}, 0.5f);
        std::vector<std::string> expected = {"logic overlay 0.1,0.05 x2.000000"};
        if (c.bubble) expected.push_back("bubble 0,0 x1.000000");
        EXPECT_EQ(ActionTrace(), expected);
        // The floating texts go with the salon, under the bubbles and the interface.
        ActionTrace().clear();
        DrawActorFloater(*bob, level->GetCameraOffset(), level->GetZoom());
        math::Vec2 node;
        bob->GetAttachNodePosition(HSTActorAnim::ATTACH_FLOATER, HSTActorAnim::ATTACH_CENTER, node);
        // The node is in the body's pixels, the floater's place in screen units.
        const math::Vec2 nodeUnits(node.x * gfx::GetInvScreenWidth(), node.y * gfx::GetInvScreenHeight());
        // World to screen: add the actor's position, take off the camera, multiply by the zoom of
        // 2. The floater itself is then drawn with offset 0 and zoom 1, because its position
        // already holds both.
        const math::Vec2 floaterAt = (nodeUnits + bob->GetPosition() - math::Vec2(0.1f, 0.05f)) * 2.0f;
        EXPECT_EQ(ActionTrace(), std::vector<std::string>{"floater at " + DrawForm(floaterAt) + " with 0,0 x1.000000"});
        bool sawDialog = false;
        const auto* font = dynamic_cast<HSTTextRecordingFont*>(FontManager::GetInstance().GetDefaultFont());
        ASSERT_NE(font, nullptr);
        // The dialog leaves no trace line, so it is recognised by its text among those the
        // recording font has drawn.
        for (const auto& text : font->drawn) sawDialog |= text.text == u"HELLO_KEY";
        EXPECT_EQ(sawDialog, c.dialog);
    }
    FontManager::GetInstance().ResetForTests();
}

// The floating texts go with the salon: the level draws them with its world, under the
// interface, and no more over it; a paused level's texts wait, as its actors' other overlays.
TEST_F(HSTActorDrawTest, TheLevelDrawsTheFloatingTextsWithTheSalonAndNotOverTheInterface)
{
    // The texts of a running level: one with its rules keeper.
    level->SetController(new HSTController);
    std::unique_ptr<DrawActor> bob = Make("Bob", 5, 5);
    ASSERT_NE(bob, nullptr);
    // The level takes the actor over here, which is why the unique_ptr releases it.
    level->AddObject(bob.release());
    // Counts the trace lines that begin with the floater's prefix; rfind with position 0 looks at
    // the start of the line only.
    const auto floaters = [] {
        return std::count_if(ActionTrace().begin(), ActionTrace().end(),
                             [](const std::string& line) { return line.rfind("floater at ", 0) == 0; });
    };
    struct Case {
        const char* what;
        bool paused;
        bool overlay;
        long drawn;
    };
    const Case cases[] = {
        {"the world", false, false, 1},
        {"over the interface", false, true, 0},
        {"the world of a paused level", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->SetPaused(c.paused);
        ActionTrace().clear();
        // The overlay case calls the level's overlay pass alone, so a floater drawn there would be
        // counted.
        if (c.overlay) {
            level->RenderOverlay({0.0f, 0.0f}, 1.0f);
        } else {
            level->Render(level->GetCameraOffset(), level->GetZoom());
        }
        EXPECT_EQ(floaters(), c.drawn);
    }
    level->SetPaused(false);
}

// A score rising from one client passes her own order bubble and her neighbour's: both lie
// under the texts.
TEST_F(HSTActorDrawTest, TheClientsOrderBubblesLieUnderTheFloatingTexts)
{
    level->SetController(new HSTController);
    DrawActor* first = SpawnAt("Cust", 4, 6);
    DrawActor* second = SpawnAt("Cust", 8, 6);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each client gets a group of her own, so there are two group bubbles and two floaters to put
    // in order.
    for (DrawActor* member : {first, second}) {
        auto* group = new HSTCustomerGroup(level.get());
        group->AddMember(member);
        group->SetBubble(new DrawTraceBubble(level.get()));
        level->GetController()->AddCustomerGroup(group);
    }
    ActionTrace().clear();
    level->Render(level->GetCameraOffset(), level->GetZoom());
    std::vector<std::string> order;
    // Reduces the trace to kinds and leaves out the positions. Both bubbles must come before the
    // first floater, so one client's text also passes over the other's bubble.
    for (const std::string& line : ActionTrace()) {
        if (line.rfind("bubble ", 0) == 0) order.push_back("bubble");
        if (line.rfind("floater at ", 0) == 0) order.push_back("floater");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"bubble", "bubble", "floater", "floater"}));
}

TEST_F(HSTActorDrawTest, ContainsPointTriesBodyBubblesAndBox)
{
    level->SetController(new HSTController);
    level->SetCameraOffset({0.1f, 0.05f});
    level->SetZoom(2.0f);
    DrawActor* cust = SpawnAt("Cust", 8, 6);
    auto* group = new HSTCustomerGroup(level.get());
    group->AddMember(cust);
    level->GetController()->AddCustomerGroup(group);
    // The drawn bounds read below come from this render, so it has to use the same camera and zoom
    // as the hit tests.
    cust->Render(level->GetCameraOffset(), level->GetZoom());
    // Undoes (world - camera) * zoom: a screen x of 0.5 becomes 0.5 / 2 + 0.1 = 0.35 in the world.
    const auto toWorld = [&](const math::Vec2& screen) { return screen / 2.0f + math::Vec2(0.1f, 0.05f); };
    math::Vec2 partMin, partMax;
    cust->GetBody().GetDrawnBounds(partMin, partMax);
    const math::Vec2 onBody = toWorld((partMin + partMax) * 0.5f);
    // Just past the lower right corner of the drawn parts, so the body cannot be what answers.
    const math::Vec2 offBody = toWorld(partMax + math::Vec2(0.01f, 0.01f));
    // The box is relative to the actor's position and lies well away from the body, so a hit at
    // its middle can only be the box.
    cust->SetBox({-0.5f, -0.5f}, {-0.4f, -0.4f});
    const math::Vec2 inBox = cust->GetPosition() + math::Vec2(-0.45f, -0.45f);

    struct Case {
        const char* what;
        math::Vec2 point;
        bool orderBubble, groupBubble;
        bool hit;
        const char* asked;  // the screen point the bubbles were asked about
    };
    // The trace is checked in the "order" and "group" rows only; the other rows check the result
    // alone.
    const Case cases[] = {
        {"on the body", onBody, true, true, true, ""},
        {"off the body, nothing else", offBody, false, false, false, ""},
        {"order bubble", offBody, true, false, true, "order"},
        {"group bubble", offBody, false, true, true, "group"},
        {"box", inBox, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New bubbles for each case, so the answers set for the one before do not remain.
        auto* order = new DrawTraceBubble(level.get());
        order->answer = c.orderBubble;
        cust->ReplaceBubble(order);
        auto* groupBubble = new DrawTraceBubble(level.get());
        groupBubble->answer = c.groupBubble;
        group->SetBubble(groupBubble);
        ActionTrace().clear();
        EXPECT_EQ(cust->ContainsPoint(c.point), c.hit);
        if (c.asked == std::string("order")) {
            // ContainsPoint takes a world point, but the bubble is asked in screen units, so the
            // expected line converts it with the camera and zoom.
            const std::string screen = DrawForm((c.point - math::Vec2(0.1f, 0.05f)) * 2.0f);
            EXPECT_EQ(ActionTrace(), std::vector<std::string>{"bubble asked " + screen});
        }
        if (c.asked == std::string("group")) {
            // Two lines: the order bubble was asked as well and said no, so the search went on to
            // the group's bubble.
            EXPECT_EQ(ActionTrace().size(), 2u);
        }
    }
}

TEST_F(HSTActorDrawTest, DebugDrawFollowsTheFlags)
{
    // The actor flag brings the text and the boxes, the customer flag lets the running action
    // draw, and busy says whether there is such an action.
    struct Case {
        bool actorFlag, customerFlag, busy;
        const char* text;  // queued, or null
        uint32_t boxes;
        bool actionDrawn;
    };
    // The object overlay queues two boxes; each of the two parts adds its outline.
    const Case cases[] = {
        {false, false, true, nullptr, 0, false},
        {true, false, false, "Bob\n4,3 idle", 4, false},
        {true, false, true, "Bob\n4,3 t_draw", 4, false},
        {false, true, true, nullptr, 0, true},
        {false, true, false, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.actorFlag) + std::to_string(c.customerFlag) + std::to_string(c.busy));
        std::unique_ptr<DrawActor> bob = Make("Bob", 4, 3);
        if (c.busy) {
            bob->AddActions("t_draw[a]", nullptr, false, "test");
            bob->Tick(0.0f);
        }
        // The part outlines follow the rectangles of the last render, so the actor is drawn once
        // before its debug overlay.
        bob->Render({0.0f, 0.0f}, 1.0f);
        GetDebugFlags()[DRAW_ACTOR_DEBUG] = c.actorFlag ? 1 : 0;
        GetDebugFlags()[DRAW_CUSTOMER_DEBUG] = c.customerFlag ? 1 : 0;
        FontManager::GetInstance().ResetForTests();
        dd::Manager& dd = dd::Manager::GetInstance();
        // Empties the box queue, so that GetBoxCount below sees this case's boxes only.
        dd.InitRenderData();
        ActionTrace().clear();
        bob->DebugDraw({0.05f, 0.0f}, 2.0f);
        const auto& queue = FontManager::GetInstance().GetQueue();
        if (c.text) {
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(queue[0].text, c.text);
            // The text is placed like the world: the camera's 0.05 is taken off and the result
            // doubled by the zoom.
            EXPECT_NEAR(queue[0].position.x, (bob->GetPosition().x - 0.05f) * 2.0f, 1e-6f);
        } else {
            EXPECT_TRUE(queue.empty());
        }
        EXPECT_EQ(dd.GetBoxCount(), c.boxes);
        // Compares two truth values: the trace must be exactly the action's line when it is
        // expected, and something else when it is not.
        EXPECT_EQ(ActionTrace() == std::vector<std::string>{"action debug"}, c.actionDrawn);
        if (c.boxes) {
            // The part outlines are red, over the parts' drawn rectangles.
            graphics->ClearCalls();
            // This call also sends the queued boxes to the device, so their vertices can be read
            // from the calls recorded after the clear.
            dd.InitRenderData();
            size_t red = 0;
            for (const auto& call : graphics->GetCalls()) {
                for (const Vertex2D& v : call.vertices) red += v.color == 0xFFFF0000u;
            }
            EXPECT_GT(red, 0u);
        }
        dd.InitRenderData();
    }
}

TEST_F(HSTActorDrawTest, EffectsAreKeptStoppedByNameAndDropped)
{
    level->SetCameraOffset({0.1f, 0.1f});
    level->SetZoom(2.0f);
    DrawActor* bob = SpawnAt("Bob", 4, 4);
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    bob->PlayEffect("custom", {0.0f, 0.0f});
    bob->PlayEffect("hud", {0.3f, 0.2f});
    bob->PlayEffect("custom", {0.5f, 0.5f});
    bob->PlayEffect("no_such_effect", {0.0f, 0.0f});
    // A copy, because the handles are still needed after the actor has dropped them from its own
    // list.
    const std::vector<vfx::SFXHandle> effects = bob->GetEffects();
    ASSERT_EQ(effects.size(), 3u) << "an effect that did not start is not kept";
    // A zero position is the actor's own; a "ui" effect is placed on the screen.
    EXPECT_EQ(DrawForm(vfx.Find(effects[0])->GetPosition()), DrawForm(bob->GetPosition()));
    // The place on the screen is (0.3 - 0.1) * 2 = 0.4 and (0.2 - 0.1) * 2 = 0.2. The custom
    // effect below keeps its world position unchanged.
    EXPECT_EQ(DrawForm(vfx.Find(effects[1])->GetPosition()), DrawForm(math::Vec2(0.4f, 0.2f)));
    EXPECT_EQ(DrawForm(vfx.Find(effects[2])->GetPosition()), "0.5,0.5");

    // Stopping by name marks both customs; done effects leave the list at the next stop.
    bob->StopEffect("CUSTOM");
    EXPECT_TRUE(vfx.IsDone(effects[0]));
    EXPECT_FALSE(vfx.IsDone(effects[1]));
    EXPECT_TRUE(vfx.IsDone(effects[2]));
    EXPECT_EQ(bob->GetEffects().size(), 3u);
    // No effect has this name; the call is made for its clearing of done handles, which leaves the
    // "hud" effect alone.
    bob->StopEffect("nothing");
    EXPECT_EQ(bob->GetEffects(), std::vector<vfx::SFXHandle>{effects[1]});

    bob->StopAllFX();
    EXPECT_TRUE(bob->GetEffects().empty());
    EXPECT_TRUE(vfx.IsDone(effects[1]));
}

TEST_F(HSTActorDrawTest, GoingAwayEndsTheCutsceneLineAndEffectsUnlessShuttingDown)
{
    // An actor that goes away normally stops its effects, and ends its line if a cutscene is
    // running. During shutdown it does neither.
    struct Case {
        const char* what;
        bool busy;
        bool shuttingDown;
        bool lineEnded;
        bool effectStopped;
    };
    const Case cases[] = {
        {"cutscene running", true, false, true, true},
        {"no cutscene", false, false, false, true},
        {"shutting down", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DrawShutdownApp> application;
        if (c.shuttingDown) {
            application = std::make_unique<DrawShutdownApp>(dir.File("app.log"));
            // The application is given a log file of its own, so the capture is started again
            // here, and once more after the application is gone.
            testsupport::LogCapture::Start(dir.Path());
            application->MarkShuttingDown();
        }
        auto* manager = new DrawCutsceneManager;
        manager->SetBusy(c.busy);
        level->SetCutsceneManager(manager);
        std::unique_ptr<DrawActor> bob = Make("Bob", 4, 4);
        bob->PlayEffect("custom", {0.0f, 0.0f});
        // The handle is kept apart from the actor, since the effect is looked up after the actor
        // and its list are gone.
        const vfx::SFXHandle effect = bob->GetEffects().at(0);
        // Kept for comparison only; it points to a destroyed object after the reset.
        HSTActor* gone = bob.get();
        bob.reset();
        EXPECT_EQ(manager->ended, c.lineEnded ? std::vector<HSTActor*>{gone} : std::vector<HSTActor*>{});
        EXPECT_EQ(vfx::VFXSystem::Instance().IsDone(effect), c.effectStopped);
        // In the shutdown case the effect is still running and would otherwise remain in the
        // shared effect system.
        vfx::VFXSystem::Instance().Stop(effect);
        level->SetCutsceneManager(nullptr);
        if (application) {
            application.reset();
            testsupport::LogCapture::Start(dir.Path());
        }
    }
}

TEST_F(HSTActorDrawTest, RestartedDialogClosesAfterItsFadeOut)
{
    struct Case {
        const char* what;
        float duration;
        bool hold;
        bool restart;
        float after;  // seconds ticked after the first five
        bool open;
    };
    // The restarted rows enclose the end of the fade: still open after 0.35 seconds, gone after
    // 0.45.
    const Case cases[] = {
        {"held past its time", 2.0f, true, false, 5.0f, true},
        {"restarted: fading out", 2.0f, true, true, 0.35f, true},
        {"restarted: gone after the fade", 2.0f, true, true, 0.45f, false},
        // Waiting for a click has no time to run: a restart lets it fade out.
        {"waiting for a click, restarted", 0.0f, false, true, 0.45f, false},
        {"no dialog: a restart does nothing", -2.0f, false, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DrawActor> bob = Make("Bob", 4, 4);
        // A negative duration is this table's mark for showing no dialog; it is never passed on.
        if (c.duration >= 0.0f) bob->ShowDialog("HELLO_KEY", c.duration, 0, "", "", c.hold);
        // 100 ticks of 0.05 are five seconds, well past the duration of 2, so a dialog still open
        // then is being held or waits for a click.
        for (int i = 0; i < 100; ++i) bob->Tick(0.05f);
        if (c.restart) bob->RestartDialogTimer();
        // Ticks the rest in steps of at most 0.05, seven for 0.35. The small limit keeps a
        // rounding remainder from adding another step.
        for (float left = c.after; left > 1e-6f; left -= 0.05f) bob->Tick(std::min(left, 0.05f));
        EXPECT_EQ(bob->GetDialogBubble() != nullptr, c.open);
    }
}

} // namespace
