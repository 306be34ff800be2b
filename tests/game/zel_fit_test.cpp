// The salon fits the window: day 1 on the GL device at every size of the resolution table and
// at 4:3, 16:10, 16:9 and 21:9 windows of other sizes. The first clients come, sit and order
// while the scripted player serves, and every frame each prop's and each order bubble's drawn
// box must lie inside the window, right of the HUD's side panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "game/zel_game_state.h"
#include "graphics/draw2d.h"
#include "hst/hst_actor.h"
#include "hst/hst_bubble.h"
#include "hst/hst_dialog_bubble.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_prop.h"
#include "ui/ui_manager.h"
#include "zel_stage_player.h"

namespace {

struct WindowCase {
    const char* name;
    const char* commandLine;
};

// A tenth of a second of play per frame: the first clients come, sit and order within about
// twenty seconds of play; a few seconds of their bubbles after that are enough to see.
constexpr uint64_t kFitFrameMicros = 1000000 / 10;
constexpr int kPlayFrames = 30 * 10;
constexpr int kFramesAfterFirstBubble = 3 * 10;
// A drawn edge may round a pixel past its box.
constexpr float kPixelSlack = 1.5f;

class ZELFitTest : public zeltest::ZELStagePlayerTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override
    {
        zeltest::ZELStagePlayerTest::SetUp();
        // The drawn pictures are the point.
        recordOnly = false;
        // Boxes are read, not pixels: at these window sizes the software rasteriser's scene was
        // half of a case's time, so it draws the scene only every thirtieth frame.
        rasterEvery = 30;
    }

    // Where the box lies outside the window or under the side panel; empty when inside.
    static std::string Outside(const std::string& what, const math::Vec2& low, const math::Vec2& high, float left)
    {
        const float sx = kPixelSlack * gfx::GetInvScreenWidth();
        const float sy = kPixelSlack * gfx::GetInvScreenHeight();
        if (low.x >= left - sx && low.y >= -sy && high.x <= 1.0f + sx && high.y <= 1.0f + sy) return {};
        std::ostringstream text;
        text << what << " drawn from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y
             << "), the play area starting at x " << left << "\n";
        return text.str();
    }
    // A box the last frame drew (an animation that drew nothing keeps its empty marker).
    static bool Drawn(const bones::VAnimInstance* anim, math::Vec2& low, math::Vec2& high)
    {
        if (!anim || !anim->HasAnimation()) return false;
        anim->GetDrawnBounds(low, high);
        return low.x <= high.x && low.y <= high.y;
    }

    // Every prop and open bubble of the salon as the last frame drew them.
    std::string CheckFrame(float left, int& bubbles)
    {
        std::string problems;
        math::Vec2 low;
        math::Vec2 high;
        hst::HSTObjList& objects = level->GetObjects();
        for (size_t i = 0; i < objects.Size(); ++i) {
            hst::HSTObj* obj = objects.At(i);
            if (!obj->IsVisible()) continue;
            hst::HSTBubble* bubble = nullptr;
            if (obj->IsProp()) {
                auto* prop = static_cast<hst::HSTProp*>(obj);
                if (Drawn(prop->GetAnimation(), low, high)) problems += Outside(prop->GetData(), low, high, left);
                bubble = prop->GetBubble();
            } else if (auto* actor = dynamic_cast<hst::HSTActor*>(obj)) {
                bubble = actor->GetOrderBubble();
            }
            if (bubble && bubble->GetState() != hst::HSTBubble::kStateNone && Drawn(&bubble->GetAnimation(), low, high)) {
                ++bubbles;
                problems += Outside("the bubble of " + obj->GetData(), low, high, left);
            }
        }
        problems += GreetingCoversCard();
        return problems;
    }

    // The stylist's greeting and the event's card open together as the day starts: the one must
    // not cover the other.
    std::string GreetingCoversCard()
    {
        const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
        const hst::HSTDialogBubble* greeting = stylist ? stylist->GetDialogBubble() : nullptr;
        ui::UIWidget* events = ui::UIManager::Instance().FindPanel("eventpanel");
        const ui::UIWidget* card = events ? events->FindChild("bg") : nullptr;
        if (!greeting || greeting->GetWindowHeight() <= 0.0f || !card || !card->IsVisibleInTree()) return {};
        ++greetingFrames;
        const math::Vec2& low = greeting->GetWindow().GetTopLeft();
        const math::Vec2& high = greeting->GetWindow().GetBottomRight();
        const math::Vec2 cardLow = card->GetScreenPosition();
        const math::Vec2 cardHigh = cardLow + card->GetSize();
        if (low.x >= cardHigh.x || high.x <= cardLow.x || low.y >= cardHigh.y || high.y <= cardLow.y) return {};
        std::ostringstream text;
        text << "the greeting from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y
             << ") covers the event card from (" << cardLow.x << ", " << cardLow.y << ") to (" << cardHigh.x << ", "
             << cardHigh.y << ")\n";
        return text.str();
    }

    int greetingFrames = 0;
};

TEST_P(ZELFitTest, DayOnesPropsAndBubblesLieInsideTheWindow)
{
    Launch(GetParam().commandLine, std::make_unique<zeltest::WideDisplay>(3840, 2160));
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    hst::HSTStageData::Instance().Load();
    hst::HSTUpgradeData::Instance().Load();
    ZELServiceData::Get().Load();
    ZELHairColorData::Get().Load();
    ZELUpgradeProgressData::Get().Load();
    game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("fit", "", ""));
    application->GetGameRMS()->SetHints(false);
    num::SeedRand15(zeltest::kDemoSeed);
    num::ResetRandomForTests(zeltest::kDemoSeed);
    ASSERT_NO_FATAL_FAILURE(EnterStage(zeltest::kDemoStage));
    frameMicros = kFitFrameMicros;
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 60));

    ui::UIWidget* hud = level->GetGameUI() ? level->GetGameUI()->GetPanel() : nullptr;
    const ui::UIWidget* gradient = hud ? hud->FindChild(ZELApp::kPlayGradient) : nullptr;
    ASSERT_NE(gradient, nullptr);
    // The side panel stands at the window's left edge; the gradient marks its width.
    const float left = gradient->GetSize().x;

    std::string problems;
    int bubbles = 0;
    int firstBubbleFrame = -1;
    for (int frame = 0; frame < kPlayFrames && problems.empty(); ++frame) {
        ASSERT_TRUE(Frame());
        if (!level->IsInPlayMode()) break;
        // The player only keeps the clients coming and going; where she clicks is not tested here.
        (void)PlayerStep();
        problems = CheckFrame(left, bubbles);
        if (bubbles > 0 && firstBubbleFrame < 0) firstBubbleFrame = frame;
        if (firstBubbleFrame >= 0 && frame - firstBubbleFrame >= kFramesAfterFirstBubble) break;
    }
    EXPECT_TRUE(problems.empty()) << GetParam().name << ":\n" << problems;
    EXPECT_GT(bubbles, 0) << "no order bubble was seen";
    EXPECT_GT(greetingFrames, 0) << "the greeting and the event card were never seen together";
    // Large enough to use the window: the salon's floor fills most of the play area's width or
    // height (the rest is room for the bubbles and the margins).
    const math::Vec2 floorLow = (level->GetOrigin() - level->GetCameraOffset()) * level->GetZoom();
    const math::Vec2 floorHigh =
        (level->GetTileCorner(level->GetWidth(), level->GetHeight()) - level->GetCameraOffset()) * level->GetZoom();
    const float usedWidth = (floorHigh.x - floorLow.x) / (1.0f - left);
    const float usedHeight = floorHigh.y - floorLow.y;
    EXPECT_GT(std::max(usedWidth, usedHeight), 0.75f)
        << GetParam().name << ": the floor spans " << usedWidth << " of the play area's width and " << usedHeight
        << " of its height";
    // Centred in the play area: no black band between the side panel and the salon wider than
    // the one on the other side (at 1366 x 768 it once was four times as wide).
    const float leftBand = floorLow.x - left;
    const float rightBand = 1.0f - floorHigh.x;
    EXPECT_NEAR(leftBand, rightBand, 0.02f) << GetParam().name << ": bands of " << leftBand << " and " << rightBand;
}

// Three instantiations, so that the runner gives each its own process and they run side by
// side: every case starts the whole game.
const auto kCaseName = [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(SmallTables, ZELFitTest,
                         ::testing::Values(WindowCase{"table_800x600", "800x600"}, WindowCase{"table_1024x768", "1024x768"},
                                           WindowCase{"table_1280x720", "1280x720"}),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(LargeTables, ZELFitTest,
                         ::testing::Values(WindowCase{"table_1280x800", "1280x800"}, WindowCase{"table_1366x768", "1366x768"},
                                           WindowCase{"table_1920x1080", "1920x1080"}),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(Windows, ZELFitTest,
                         ::testing::Values(WindowCase{"window_4_3", "w[1152],h[864]"}, WindowCase{"window_16_10", "w[1440],h[900]"},
                                           WindowCase{"window_16_9", "w[1632],h[918]"}, WindowCase{"window_21_9", "w[1680],h[720]"}),
                         kCaseName);

} // namespace
