// Snow entries: the file's values and their limits (speed, wind, layer slots and depths, the
// pre-filled start), a table without layers changing nothing, snowing while paused, and the
// saved text read back.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "core/write_lua.h"
#include "cutscene/vfx_snow_layer.h"
#include "cutscene_fixture.h"
#include "scene/vfx/vfx_snow.h"

namespace {

using cutscene::VFXEntryCache;
using cutscene::VFXSnowLayer;
using cutscenetest::LuaText;

// Feeds Lua text to a snow entry and compares the effect behind GetSnow() with the values expected
// after clamping and defaulting. The cases before the last build the entry directly and fill it
// through LoadText, while Saved turns its state back into text that can be searched or loaded into
// a second entry. The last case gets the entry from VFXEntryCache by file name, then ticks,
// renders and edits it. The flake texture is registered and the random seed fixed before any text
// is loaded, so flake counts repeat from run to run.
constexpr const char* kSnowFlake = "cutscene_img/part_petal.png";

class VFXSnowLayerTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        // graphics_ is inherited, so the base is set up before anything is added to it.
        CutsceneTest::SetUp();
        num::ResetRandomForTests(5);
        graphics_->Add(kSnowFlake, 32, 32);
    }

    // Clears the entry first, so a load starts from an empty state. The ASSERT leaves only this
    // helper: after a text that does not parse, the calling test still runs on, with the entry as
    // it was.
    static void LoadText(VFXSnowLayer& snow, const std::string& text)
    {
        LuaText lua(text);
        ASSERT_TRUE(lua.Ok()) << text;
        snow.Clear();
        EXPECT_TRUE(snow.LoadState(lua.State()));
    }
    // Uses EXPECT throughout because gtest's fatal assertions can only stand in functions
    // returning void, and this one returns the text.
    static std::string Saved(VFXSnowLayer& snow)
    {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        EXPECT_TRUE(snow.Save(writer));
        return cutscenetest::WrittenText(writer);
    }
};

TEST_F(VFXSnowLayerTest, SpeedIsClampedAndTheWindSavesItsHalfLength)
{
    const struct {
        const char* speed;
        float loaded;
    } cases[] = {{"2.5", 1.0f}, {"-1", 0.0f}, {"0.4", 0.4f}};
    // Speed is held to 0 to 1: 2.5 comes down to 1, -1 goes up to 0 and 0.4 passes unchanged.
    for (const auto& c : cases) {
        VFXSnowLayer snow;
        // The layer has to be in the table, since a table without layers is not applied at all.
        // The force of 7 is there to be ignored.
        LoadText(snow, std::string("SnowVFX = { Speed = ") + c.speed + R"(, WindDir = { 0.3, 0.4 }, WindRand = 0.5,
            WindBaseForce = 7, Layers = { { Texture = "cutscene_img/part_petal.png" } } })");
        EXPECT_FLOAT_EQ(snow.GetSnow()->GetSpeed(), c.loaded) << c.speed;
        EXPECT_FLOAT_EQ(snow.GetSnow()->GetLayer(0)->GetSpeed(), c.loaded) << "every layer falls at it";
        const std::string text = Saved(snow);
        EXPECT_NE(text.find("WindDir = { 0.300000, 0.400000 },"), std::string::npos) << text;
        // The wind (0.3, 0.4) has length sqrt(0.09 + 0.16) = 0.5, and half of that is the saved
        // 0.25.
        EXPECT_NE(text.find("WindBaseForce = 0.250000,"), std::string::npos) << "follows from WindDir, not the file";
        EXPECT_NE(text.find("WindRand = 0.500000,"), std::string::npos);
    }
}

TEST_F(VFXSnowLayerTest, LayersTakeTheirDefaultsAndTexturelessOnesAreLeftOut)
{
    VFXSnowLayer snow;
    // Five elements give three layers: the one without a texture and the string take no slot, so
    // the later layers move up. Max = 0 becomes 10 and a missing Max becomes 100. Distance { 2,
    // 0.1 } is brought into limits and ascending order, 0.3 to 1.0, while a missing one gives 0.5
    // to 1.0.
    LoadText(snow, R"(SnowVFX = { Layers = {
        { Texture = "cutscene_img/part_petal.png", Max = 0 },
        { Max = 30 },
        "not a layer",
        { Texture = "cutscene_img/part_petal.png", Max = 40, Distance = { 2, 0.1 } },
        { Texture = "cutscene_img/part_petal.png" },
    } })");
    const vfx::VFXSnow* effect = snow.GetSnow();
    // Fatal, because the loop below dereferences layers 0 to 2.
    ASSERT_EQ(effect->GetLayerCount(), 3);
    const struct {
        int32_t count;
        float near;
        float far;
    } layers[] = {{10, 0.5f, 1.0f}, {40, 0.3f, 1.0f}, {100, 0.5f, 1.0f}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(effect->GetLayer(i)->GetCount(), layers[i].count) << i;
        EXPECT_FLOAT_EQ(effect->GetLayer(i)->GetDepthMin(), layers[i].near) << i;
        EXPECT_FLOAT_EQ(effect->GetLayer(i)->GetDepthMax(), layers[i].far) << i;
    }
    EXPECT_FLOAT_EQ(effect->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(effect->wind.baseStrength, 0.0f) << "no WindDir: the wind at rest";

    // Read back from its own text, the snow is the same.
    const std::string text = Saved(snow);
    // A second entry is used so that nothing left in the first can make the comparison pass.
    // Values already limited, such as the count of 10 and the depth of 0.3, must load back
    // unchanged.
    VFXSnowLayer again;
    LoadText(again, text);
    ASSERT_EQ(again.GetSnow()->GetLayerCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.GetSnow()->GetLayer(i)->GetCount(), layers[i].count);
        EXPECT_FLOAT_EQ(again.GetSnow()->GetLayer(i)->GetDepthMin(), layers[i].near);
        EXPECT_EQ(again.GetSnow()->GetLayer(i)->GetTextureName(), kSnowFlake);
    }
}

TEST_F(VFXSnowLayerTest, WithoutLayersNothingOfTheTableIsApplied)
{
    VFXSnowLayer snow;
    // Each value here differs from the one expected below, so applying any of them would show. The
    // load still has to succeed, as LoadText expects true.
    LoadText(snow, "SnowVFX = { Speed = 0.2, WindDir = { 1, 0 }, PreInit = 0 }");
    EXPECT_EQ(snow.GetSnow()->GetLayerCount(), 0);
    EXPECT_FLOAT_EQ(snow.GetSnow()->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(snow.GetSnow()->wind.baseDirection.x, 0.0f) << "the wind stays at rest";
    EXPECT_TRUE(snow.GetSnow()->preScatter);

    // A state without the SnowVFX global is no failure either: LoadState returns true and no layer
    // appears.
    LuaText none("Other = {}");
    EXPECT_TRUE(snow.LoadState(none.State()));
    EXPECT_EQ(snow.GetSnow()->GetLayerCount(), 0);
}

TEST_F(VFXSnowLayerTest, PreInitDecidesWhetherNewLayersStartFull)
{
    // No tick runs between loading and counting, so the live flakes are those placed by the load
    // itself: all 20 with PreInit on, none with it off.
    for (int preInit : {0, 1}) {
        VFXSnowLayer snow;
        LoadText(snow, "SnowVFX = { PreInit = " + std::to_string(preInit) +
                           R"(, Layers = { { Texture = "cutscene_img/part_petal.png", Max = 20 } } })");
        const vfx::VFXSnowPart* layer = snow.GetSnow()->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        int alive = 0;
        // GetParticles also holds flakes that are not alive, so its size would not tell the two
        // cases apart.
        for (const auto& flake : layer->GetParticles()) alive += flake.IsAlive() ? 1 : 0;
        EXPECT_EQ(alive, preInit ? 20 : 0) << "PreInit " << preInit;
        EXPECT_EQ(snow.GetSnow()->preScatter, preInit != 0);
    }
}

TEST_F(VFXSnowLayerTest, SnowsWhilePausedAndHasNoTimeOrCopy)
{
    // The file must be in place before GetEntry asks for "snow". PreInit = 0 starts the layer
    // empty, so flakes found alive later must come from ticking.
    data_.Write("cutscenes/snow.lua", R"(SnowVFX = { PreInit = 0, Layers = { { Texture = "cutscene_img/part_petal.png", Max = 20 } } })");
    auto* snow = dynamic_cast<VFXSnowLayer*>(VFXEntryCache::Instance().GetEntry("SnowVFX", "snow"));
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->GetTypeName(), "SnowVFX");
    snow->SetPaused(true);
    snow->SetTime(3.0f);
    EXPECT_FLOAT_EQ(snow->GetTime(), 0.0f);
    // Sixty steps of 1/30 make two seconds of snowfall on a paused entry. Its time stays 0
    // throughout, after SetTime(3) as well as after the ticks.
    for (int i = 0; i < 60; ++i) snow->Tick(1.0f / 30.0f, false);
    EXPECT_FLOAT_EQ(snow->GetTime(), 0.0f);
    int alive = 0;
    for (const auto& flake : snow->GetSnow()->GetLayer(0)->GetParticles()) alive += flake.IsAlive() ? 1 : 0;
    EXPECT_GT(alive, 10);
    graphics_->ClearCalls();
    snow->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_GT(graphics_->CountCalls("DrawVertex2D"), 0);
    EXPECT_EQ(snow->Clone(), nullptr);

    // An open editor stays through a clear (its own load clears the entry) and hears of it.
    struct Editor : cutscene::SnowEntryEditor {
        void OnSnowReplaced() override { ++replaced; }
        int replaced = 0;
    };
    struct Creator : cutscene::SnowEditorCreator {
        std::unique_ptr<cutscene::SnowEntryEditor> Create(VFXSnowLayer&) override
        {
            auto editor = std::make_unique<Editor>();
            // The entry receives the editor itself and this keeps only a plain pointer, so the
            // pointer is read before the toggle that closes the editor.
            made = editor.get();
            return editor;
        }
        Editor* made = nullptr;
    } creator;
    cutscene::SnowEditorCreator::Install(&creator);
    snow->ToggleEditor();
    EXPECT_TRUE(snow->IsEditing());
    // Clear drops the layers but keeps the editor open and calls OnSnowReplaced exactly once.
    snow->Clear();
    EXPECT_TRUE(snow->IsEditing());
    ASSERT_NE(creator.made, nullptr);
    EXPECT_EQ(creator.made->replaced, 1);
    EXPECT_EQ(snow->GetSnow()->GetLayerCount(), 0);
    snow->ToggleEditor();
    EXPECT_FALSE(snow->IsEditing());
    // The creator is a local object, so it is taken out before the test returns. With none
    // installed, toggling leaves the entry unedited.
    cutscene::SnowEditorCreator::Install(nullptr);
    snow->ToggleEditor();
    EXPECT_FALSE(snow->IsEditing());
}

} // namespace
