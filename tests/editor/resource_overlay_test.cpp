// The resource-usage overlay: its key, its refresh period, the figures it gathers from the
// engine's own bookkeeping, the lines it prints and how it keeps them on the screen.
#include "editor_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "editor/resource_overlay.h"
#include "gameflow/resource_usage_overlay.h"
#include "gameflow/ui_state.h"
#include "graphics/alpha_mask.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "text/font_manager.h"

namespace {

using editor::ResourceOverlay;
using editortest::EditorTest;
using editortest::Key;
using editortest::Letter;

// A device that reports how much texture memory is left, and lends recording render targets.
class MemoryGraphics : public RecordingGraphics {
public:
    // Render targets are switched on at construction, so that the image cache can hand out targets
    // in these tests.
    MemoryGraphics() { EnableRenderTargets(); }
    bool GetTextureMemory(uint64_t& amount, bool megabytes) override
    {
        // The shift gives whole megabytes, rounded down: 3,145,728 bytes become 3.
        amount = megabytes ? available >> 20 : available;
        return true;
    }
    // Tests change this between updates to tell a refreshed figure from a kept one.
    uint64_t available = 0;
};

class ResourceOverlayTest : public EditorTest {
protected:
    // The old device has to go before the new one is created. Create takes ownership, and graphics
    // is only a borrowed pointer for changing the reported memory. Deleting the overlay and
    // flushing queued text keeps leftovers of other tests out of the checks.
    void SetUp() override
    {
        EditorTest::SetUp();
        Graphics::Destroy();
        graphics = static_cast<MemoryGraphics*>(Graphics::Create(std::make_unique<MemoryGraphics>()));
        gameflow::ResourceUsageOverlay::Delete();
        FontManager::GetInstance().RenderCache();
    }
    void TearDown() override
    {
        gameflow::ResourceUsageOverlay::Delete();
        FontManager::GetInstance().RenderCache();
        AlphaMaskCache::ResetForTests();
        EditorTest::TearDown();
    }
    // Null both when no overlay exists and when the installed one is of another type.
    static ResourceOverlay* Shown() { return dynamic_cast<ResourceOverlay*>(gameflow::ResourceUsageOverlay::Get()); }
    static std::vector<FontManager::QueuedText> Printed()
    {
        // Copies the queue before RenderCache empties it. Without that flush the next frame's
        // lines would be added to these and the line counts would be wrong.
        std::vector<FontManager::QueuedText> texts = FontManager::GetInstance().GetQueue();
        FontManager::GetInstance().RenderCache();
        return texts;
    }
    // SDL keeps the modifier state for the whole process, so it holds until the next call.
    static void Modifiers(SDL_Keymod mods) { SDL_SetModState(mods); }

    MemoryGraphics* graphics = nullptr;
};

TEST_F(ResourceOverlayTest, CtrlAltMSwitchesItOnlyWithCheatsOn)
{
    struct Case {
        SDL_Keymod mods;
        int32_t key;
        bool cheats;
        bool taken;
    };
    // Left and right modifier keys count alike. The refused rows take away cheats, Alt, Ctrl, both
    // modifiers or the letter M in turn, which shows that each condition is needed.
    const Case cases[] = {
        {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT), 'M', true, true},
        {static_cast<SDL_Keymod>(KMOD_RCTRL | KMOD_RALT), 'M', true, true},
        {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT), 'M', false, false},
        {KMOD_LCTRL, 'M', true, false},
        {KMOD_LALT, 'M', true, false},
        {KMOD_NONE, 'M', true, false},
        {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT), 'N', true, false},
    };
    for (const Case& c : cases) {
        // The key toggles, so each case must start hidden; otherwise the second accepted row would
        // switch off what the first switched on.
        gameflow::ResourceUsageOverlay::Delete();
        Modifiers(c.mods);
        EXPECT_EQ(ResourceOverlay::HandleKey(Key(c.key), c.cheats), c.taken) << c.key << " " << c.mods;
        EXPECT_EQ(ResourceOverlay::IsShown(), c.taken) << c.key << " " << c.mods;
    }
    // A second press takes it away again.
    gameflow::ResourceUsageOverlay::Delete();
    Modifiers(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT));
    ASSERT_TRUE(ResourceOverlay::HandleKey(Key('M'), true));
    ASSERT_NE(Shown(), nullptr);
    // The press that hides the overlay is reported as taken too, just like the one that shows it.
    ASSERT_TRUE(ResourceOverlay::HandleKey(Key('M'), true));
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(ResourceOverlayTest, AnEditorNeverActsOnTheOverlayKey)
{
    auto document = Document();
    editortest::TestEditor editor(document.get(), &log_);
    // Binds a brush to M, so that the editor has something to do with the letter and ignoring it
    // is a real result.
    editor.AddBrushType("marker", Letter('M'), [this](editor::EditorMain& owner) {
        return std::make_unique<editortest::RecordingBrush>(&owner, &log_);
    });
    // Drops whatever was logged during setup, so that an empty log later means the key press
    // reached nothing.
    log_.clear();
    Modifiers(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT));
    editor.OnKeyDown(Key(Letter('M')));
    EXPECT_EQ(editor.GetBrush(), nullptr);
    EXPECT_TRUE(log_.empty()) << ::testing::PrintToString(log_);
    // Without the modifiers the letter is the editor's again.
    Modifiers(KMOD_NONE);
    editor.OnKeyDown(Key(Letter('M')));
    EXPECT_NE(editor.GetBrush(), nullptr);
}

TEST_F(ResourceOverlayTest, FiguresRefreshOnlyWhenThePeriodHasRunOut)
{
    graphics->available = 1000;
    ResourceOverlay overlay;
    // Construction already gathers the figures once, before any Update.
    EXPECT_EQ(overlay.GetRefreshCount(), 1);
    EXPECT_EQ(overlay.GetFigures().availableEstimate, 1000);
    graphics->available = 2000;
    // Two steps of 0.25 add up to 0.5 without rounding in binary floating point, so the countdown
    // lands exactly on its end and not slightly beside it.
    overlay.Update(0.25f);
    overlay.Update(0.25f);
    // Exactly the period is not yet past it.
    EXPECT_EQ(overlay.GetRefreshCount(), 1);
    EXPECT_EQ(overlay.GetFigures().availableEstimate, 1000);
    overlay.Update(0.01f);
    EXPECT_EQ(overlay.GetRefreshCount(), 2);
    EXPECT_EQ(overlay.GetFigures().availableEstimate, 2000);
    // The countdown restarts at the full period; the 0.01 by which it was overrun is not carried
    // over.
    EXPECT_FLOAT_EQ(overlay.remaining, ResourceOverlay::kRefreshSeconds);
    // A long frame refreshes once, not once per period it spans.
    overlay.Update(2.0f);
    EXPECT_EQ(overlay.GetRefreshCount(), 3);
    EXPECT_FLOAT_EQ(overlay.remaining, ResourceOverlay::kRefreshSeconds);
}

TEST_F(ResourceOverlayTest, AStateTicksTheOverlayAndItsDestructorDeletesIt)
{
    auto state = std::make_unique<gameflow::UIState>(nullptr);
    ResourceOverlay::Toggle();
    ASSERT_NE(Shown(), nullptr);
    // Together the two updates make 0.6 seconds, past the 0.5 second period, so there is one
    // refresh on top of the one at construction.
    state->Update(0.3f);
    state->Update(0.3f);
    EXPECT_EQ(Shown()->GetRefreshCount(), 2);
    state.reset();
    EXPECT_EQ(gameflow::ResourceUsageOverlay::Get(), nullptr);
}

TEST_F(ResourceOverlayTest, FiguresComeFromTheEnginesBookkeeping)
{
    graphics->available = 3u << 20;
    // One target stays in use and one is given back. The returned one is kept in the cache and
    // counted as free, not dropped. The two masks below are set up the same way.
    ImageCache* kept = gfx::GetImageCache(64, 32, 32, __FILE__, __func__, __LINE__);
    ImageCache* returned = gfx::GetImageCache(16, 16, 32, __FILE__, __func__, __LINE__);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(returned, nullptr);
    gfx::ReleaseImageCache(returned);
    AlphaMask* mask = AlphaMaskCache::GetInstance().Acquire(8, 4);
    AlphaMask* spare = AlphaMaskCache::GetInstance().Acquire(4, 4);
    AlphaMaskCache::ReleaseMask(&spare);

    // Created only after the caches are filled, because the constructor takes the figures that are
    // checked here.
    ResourceOverlay overlay;
    const ResourceOverlay::Figures& f = overlay.GetFigures();
    EXPECT_EQ(f.availableEstimate, 3 << 20);
    EXPECT_EQ(f.targetsUsed, 1);
    EXPECT_EQ(f.targetsFree, 1);
    EXPECT_EQ(f.targetMemoryUsed, static_cast<int32_t>(kept->GetMemorySize()));
    EXPECT_EQ(f.masksUsed, 1);
    EXPECT_EQ(f.masksFree, 1);
    // The GL device keeps no compressed or palette textures.
    EXPECT_EQ(f.compressedMemory, 0);
    EXPECT_EQ(f.paletteMemory, 0);
    EXPECT_EQ(f.effectsUsed, 0);

    const std::vector<std::string> lines = ResourceOverlay::FormatLines(f);
    // Lines are picked by position: 0, 7 and 12 are section headings, so adding or moving a line
    // in FormatLines shifts these indexes.
    EXPECT_EQ(lines[1], "    * Available Est. : 3,145,728");
    EXPECT_EQ(lines[8], "    * Used / Free    : 1 / 1");
    EXPECT_EQ(lines[9], "    * Total          : 2");
    EXPECT_EQ(lines[13], "    * Used / Free    : 1 / 1");
    AlphaMaskCache::ReleaseMask(&mask);
    gfx::ReleaseImageCache(kept);
}

TEST_F(ResourceOverlayTest, TheLinesNameEveryFigureWithCommasInBytes)
{
    // Fields that are not set here, such as the compressed and palette memory, must start at zero,
    // since their lines are expected to print 0.
    ResourceOverlay::Figures f;
    f.availableEstimate = 268435456;
    f.textureCount = 12;
    f.textureMemory = 1234567;
    f.fullColourMemory = 1024;
    f.targetsUsed = 3;
    f.targetsFree = 2;
    // Each value fits in a signed 32-bit integer, whose maximum is 2,147,483,647, but their sum of
    // 4,000,000,000 does not, so the total needs a wider type.
    f.targetMemoryUsed = 2000000000;
    f.targetMemoryFree = 2000000000;
    f.masksUsed = 4;
    f.masksFree = 5;
    f.maskMemoryUsed = 999;
    f.maskMemoryFree = 1;
    f.archiveEntries = 7;
    f.archiveBytes = 65536;
    f.effectsUsed = 6;
    f.effectsFree = 9;
    const std::vector<std::string> expected = {
        "TEXTURE MEMORY USAGE :",
        "    * Available Est. : 268,435,456",
        "    * TexC           : 12",
        "    * TexMem         : 1,234,567",
        "    * TexMemComp     : 0",
        "    * TexMemFullC    : 1,024",
        "    * TexMemPal      : 0",
        "RENDER TARGET USAGE  :",
        "    * Used / Free    : 3 / 2",
        "    * Total          : 5",
        "    * Used/Free MemC : 2,000,000,000 / 2,000,000,000",
        // The sum passes what 32 bits hold and is still right.
        "    * Total Mem      : 4,000,000,000",
        "ALPHA MASKUSAGE  :",
        "    * Used / Free    : 4 / 5",
        "    * Total          : 9",
        "    * Used/Free MemC : 999",
        "    * Total Mem      : 1,000",
        "ARCHIVE CACHE USAGE  :",
        "    * EntryC         : 7",
        "    * Total size     : 65536",
        "VFX CACHE USAGE  :",
        "    * Used / Free    : 6 / 9",
    };
    EXPECT_EQ(ResourceOverlay::FormatLines(f), expected);

    // Covers the edges of grouping: 999 gets no comma, 1000 gets its first, and 100000 must not
    // start with one. INT64_MIN has no positive counterpart in 64 bits, so simply negating it
    // would overflow.
    const std::pair<int64_t, const char*> bytes[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"}, {-1234, "-1,234"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : bytes) EXPECT_EQ(ResourceOverlay::FormatBytes(value), text) << value;
}

TEST_F(ResourceOverlayTest, TextRunningOffTheBottomMovesUpAndStaysThere)
{
    ResourceOverlay overlay;
    const float step = 0.04f;
    // 22 lines from 0.5 end at 1.38: the next frames start 0.38 higher, every frame alike.
    overlay.Render(math::Vec2(0.6f, 0.5f), step);
    std::vector<FontManager::QueuedText> first = Printed();
    ASSERT_EQ(first.size(), 22u);
    // The first frame is still drawn where asked; the shift it works out applies from the next
    // frame on.
    EXPECT_FLOAT_EQ(first.front().position.y, 0.5f);
    EXPECT_FLOAT_EQ(first.back().position.y, 0.5f + 21.0f * step);
    EXPECT_NEAR(overlay.GetDrawOffset().y, -0.38f, 1e-5f);
    for (int frame = 0; frame < 3; ++frame) {
        // The position asked for stays 0.5, and 0.5 - 0.38 gives 0.12. The overflow must be
        // measured from the asked position: measured from the shifted one, the text would seem to
        // fit and would jump back every other frame.
        overlay.Render(math::Vec2(0.6f, 0.5f), step);
        std::vector<FontManager::QueuedText> again = Printed();
        ASSERT_EQ(again.size(), 22u);
        EXPECT_NEAR(again.front().position.y, 0.12f, 1e-5f) << frame;
        EXPECT_FLOAT_EQ(again.front().position.x, 0.6f);
        EXPECT_EQ(again.front().text, "TEXTURE MEMORY USAGE :");
    }
    // Text that fits draws where asked again.
    overlay.Render(math::Vec2(0.1f, 0.1f), step);
    Printed();
    EXPECT_FLOAT_EQ(overlay.GetDrawOffset().y, 0.0f);
    overlay.Render(math::Vec2(0.1f, 0.1f), step);
    EXPECT_FLOAT_EQ(Printed().front().position.y, 0.1f);
    // Taller than the screen: the top line stays on it.
    overlay.Render(math::Vec2(0.0f, 0.0f), 0.1f);
    Printed();
    overlay.Render(math::Vec2(0.0f, 0.0f), 0.1f);
    EXPECT_FLOAT_EQ(Printed().front().position.y, 0.0f);
}

} // namespace
