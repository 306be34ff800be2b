// The salon fits the window: day 1 on the GL device at every size of the resolution table and
// at 4:3, 16:10, 16:9 and 21:9 windows of other sizes. The day opens on the salon as it plays:
// its cutscene and fades keep the day's camera. The first clients come, sit and order while the
// scripted player serves, and every frame each prop's and each order bubble's drawn box must lie
// inside the window, right of the HUD's side panel, which stands at the window's left edge on
// every day of the chapter. After a day its progress and end cards stand centred right of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/screens/zel_game_state.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_progress.h"
#include "app/game_application.h"
#include "core/string_utils.h"
#include "game/rules/zel_upgrade_select.h"
#include "graphics/draw2d.h"
#include "graphics/theora_stream.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_deco.h"
#include "hst/interface/hst_dialog_bubble.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_tile.h"
#include "ui/ui_manager.h"
#include "../rules/zel_stage_player.h"

namespace {

struct WindowCase {
    const char* name;
    const char* commandLine;
};

// The camera of one frame of a day's opening, and the tile the stylist stands on (-1 without her).
struct OpeningFrame {
    math::Vec2 offset;
    float zoom = 0.0f;
    int32_t stylistX = -1;
    int32_t stylistY = -1;
};

// A tenth of a second of play per frame: the first clients come, sit and order within about
// twenty seconds of play; a few seconds of their bubbles after that are enough to see.
constexpr uint64_t kFitFrameMicros = 1000000 / 10;
constexpr int kPlayFrames = 30 * 10;
constexpr int kFramesAfterFirstBubble = 3 * 10;
// A day ended early still waits for its clients to walk out, which takes up to two minutes.
constexpr int kDayEndFrames = 180 * 10;
// A drawn edge may round a pixel past its box.
constexpr float kPixelSlack = 1.5f;
// How far, in pixels, the greeting's tip may stand from the stylist's drawn body.
constexpr float kGreetingReach = 24.0f;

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

    // The application on its menu in this case's window on a 4K desktop, the demo's tables read.
    void StartOnWideDesktop()
    {
        Launch(GetParam().commandLine, std::make_unique<zeltest::WideDisplay>(3840, 2160));
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        hst::HSTStageData::Instance().Load();
        ReadGameTables();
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

    // Where a decoration's picture or film stands on the screen, as its drawing places it.
    bool DecoDrawn(const hst::HSTDeco& deco, math::Vec2& low, math::Vec2& high) const
    {
        const ui::UISprite& sprite = deco.GetSprite();
        if (sprite.HasImage()) {
            low = sprite.position;
            high = sprite.position + sprite.size;
            return true;
        }
        TheoraStream* stream = deco.GetStream();
        if (!stream || !deco.GetInfo()) return false;
        math::Vec2 frame;
        stream->GetScreenSize(frame);
        const float zoom = level->GetZoom();
        const math::Vec2 size = frame * zoom * deco.GetInfo()->Scale;
        const math::Vec2 anchor(level->GetTileWidth() * 0.5f, level->GetTileHeight());
        low = (deco.GetPosition() + anchor - level->GetCameraOffset()) * zoom - math::Vec2(size.x * 0.5f, size.y);
        high = low + size;
        return size.x > 0.0f && size.y > 0.0f;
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
        problems += GreetingMissesStylist();
        return problems;
    }

    // The greeting opens beside the stylist: its tip lies beside her head, no further than a
    // few pixels from her drawn body (it once pointed at the air a head above her), and the
    // window stays on its side of her. A dialog node keeps its pixels at any zoom: on screens
    // lower than 720 pixels, where she is drawn at half size, the tip stands higher.
    std::string GreetingMissesStylist()
    {
        if (gfx::GetScreenHeight() < 720) return {};
        const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
        const hst::HSTDialogBubble* greeting = stylist ? stylist->GetDialogBubble() : nullptr;
        if (!greeting || greeting->GetWindowHeight() <= 0.0f) return {};
        math::Vec2 low;
        math::Vec2 high;
        if (!Drawn(&stylist->GetBody(), low, high)) return {};
        const float px = gfx::GetInvScreenWidth();
        const float py = gfx::GetInvScreenHeight();
        const hst::HSTAutosizeWindow& window = greeting->GetWindow();
        const math::Vec2 tip = window.GetTipPoint();
        const bool left = greeting->GetSide() == hst::HSTDialogBubble::kSideLeft;
        const bool right = greeting->GetSide() == hst::HSTDialogBubble::kSideRight;
        const bool beside = tip.x >= low.x - kGreetingReach * px && tip.x <= high.x + kGreetingReach * px &&
                            tip.y >= low.y - kGreetingReach * py && tip.y <= (low.y + high.y) * 0.5f;
        const bool sideKept = (!left || window.GetBottomRight().x <= low.x + kPixelSlack * px) &&
                              (!right || window.GetTopLeft().x >= high.x - kPixelSlack * px);
        if (beside && sideKept) return {};
        std::ostringstream text;
        text << "the greeting from (" << window.GetTopLeft().x << ", " << window.GetTopLeft().y << ") to ("
             << window.GetBottomRight().x << ", " << window.GetBottomRight().y << "), its tip at (" << tip.x << ", "
             << tip.y << "), does not point at the stylist drawn from (" << low.x << ", " << low.y << ") to ("
             << high.x << ", " << high.y << ")\n";
        return text.str();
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
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("fit", "", ""));
    application->GetGameRMS()->SetHints(false);
    num::SeedRand15(zeltest::kDemoSeed);
    num::ResetRandomForTests(zeltest::kDemoSeed);
    frameMicros = kFitFrameMicros;
    // The opening's frames from the first one drawn: the camera of each while its cutscene or
    // its fades hold it.
    std::vector<OpeningFrame> opening;
    game->SetPendingStage(zeltest::kDemoStage);
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil(
        [&] {
            hst::HSTLevel* shown = game->GetLevel();
            if (!shown || shown->GetWidth() <= 0) return false;
            if (shown->IsInPlayMode()) return Settled(ZELGameState::kStateName);
            if (!shown->GetCameraOverride().on) return false;
            OpeningFrame f{shown->GetCameraOffset(), shown->GetZoom()};
            if (const hst::HSTActor* stylist = shown->GetActor(num::HashedName("self"), false)) {
                f.stylistX = stylist->GetTileX();
                f.stylistY = stylist->GetTileY();
            }
            opening.push_back(f);
            return false;
        },
        120));
    level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);

    ui::UIWidget* hud = level->GetGameUI() ? level->GetGameUI()->GetPanel() : nullptr;
    const ui::UIWidget* gradient = hud ? hud->FindChild(ZELApp::kPlayGradient) : nullptr;
    ASSERT_NE(gradient, nullptr);
    // The side panel stands at the window's left edge; the gradient marks its width.
    const float left = gradient->GetSize().x;
    const ui::UIWidget* side = hud->FindChild(ZELCutsceneFadeMode::kHudPanel);
    ASSERT_NE(side, nullptr);
    EXPECT_NEAR(side->GetScreenPosition().x, 0.0f, 1e-4f) << GetParam().name << ": the side panel is not at the edge";
    EXPECT_NEAR(side->GetSize().x, left, 1e-4f);

    // The opening frames the salon as the day does: the camera of every frame of its cutscene and
    // fades is the day's (a cutscene's camera once showed a wider canvas from its left end, the
    // salon small in the top-left corner).
    ASSERT_TRUE(Frame());
    const math::Vec2 dayOffset = level->GetCameraOffset();
    const float dayZoom = level->GetZoom();
    EXPECT_FALSE(opening.empty()) << "the day opened without its cutscene";
    for (size_t i = 0; i < opening.size(); ++i) {
        const OpeningFrame& f = opening[i];
        EXPECT_NEAR(f.zoom, dayZoom, 1e-4f) << GetParam().name << ": opening frame " << i << " of " << opening.size();
        EXPECT_NEAR(f.offset.x, dayOffset.x, 1e-4f) << GetParam().name << ": opening frame " << i;
        EXPECT_NEAR(f.offset.y, dayOffset.y, 1e-4f) << GetParam().name << ": opening frame " << i;
        // The stylist stands on the salon's floor where the day starts her, not on a wall (the
        // opening once made her on the first tile, at the top-left corner of the wall).
        if (f.stylistX >= 0) {
            const hst::HSTTile* tile = level->GetTile(f.stylistX, f.stylistY);
            EXPECT_TRUE(tile && tile->IsWalkable())
                << GetParam().name << ": opening frame " << i << " shows the stylist on tile (" << f.stylistX << ", "
                << f.stylistY << ")" << (tile ? ", a " + tile->GetTypeName() + " tile" : std::string());
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(std::any_of(opening.begin(), opening.end(), [](const OpeningFrame& f) { return f.stylistX >= 0; }))
        << "the opening never showed the stylist";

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

// Days 1 to 5 in one profile with money to spend: each shop buys what it offers first and is
// left with Play, and in each day's play the HUD's side panel stands at the window's left edge,
// on the same rectangle every day. On days without a cutscene no fade slides the panel, and it
// once stayed where the 4:3 layout had been centred, over the salon.
class ZELHudDaysTest : public ZELFitTest {};

TEST_P(ZELHudDaysTest, TheSidePanelStandsInOnePlaceOnEveryDay)
{
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    // The item screen buys at once.
    InstallHeldUpgradeHud();
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("days", "", ""));
    application->GetGameRMS()->SetHints(false);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetMoney(100000);
    frameMicros = kFitFrameMicros;

    struct Place {
        math::Vec2 position;
        math::Vec2 size;
    };
    std::vector<Place> places;
    int32_t purchases = 0;
    for (int day = 1; day <= 5; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_" + std::to_string(day)));
        int shopFrames = 0;
        bool played = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (level->IsInPlayMode()) return true;
                auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                if (!shop || shop->IsDone()) return false;
                while (shop->IsBusy()) shop->OnTipClosed();
                // The shop has stood a moment, as for a player.
                if (++shopFrames < 10) return false;
                const int32_t money = profile->GetMoney();
                for (const ZELUpgradeSelectMode::Offer& offer : shop->GetOffers()) {
                    if (offer.cost > money || !offer.object) continue;
                    shop->OnObjectClick(offer.object, {});
                    if (profile->GetMoney() < money) ++purchases;
                    break;
                }
                if (!played) shop->OnPlayButton();
                played = true;
                return false;
            },
            300));
        // A while into play, past every fade.
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
        ASSERT_TRUE(level->IsInPlayMode());
        const hst::HSTGameUI* hud = level->GetGameUI();
        ui::UIWidget* panel = hud ? hud->GetPanel() : nullptr;
        const ui::UIWidget* side = panel ? panel->FindChild(ZELCutsceneFadeMode::kHudPanel) : nullptr;
        ASSERT_NE(side, nullptr);
        EXPECT_TRUE(side->IsVisibleInTree());
        places.push_back({side->GetScreenPosition(), side->GetSize()});
        Flow().GoToState(ZELGameState::kTransition, "map");
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }
    EXPECT_GE(purchases, 3) << "the shops of days 2 to 4 sold nothing";
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("day " + std::to_string(i + 1));
        const float px = gfx::GetInvScreenWidth();
        EXPECT_NEAR(places[i].position.x, 0.0f, px);
        EXPECT_NEAR(places[i].position.y, places[0].position.y, px);
        EXPECT_NEAR(places[i].size.x, places[0].size.x, px);
        EXPECT_NEAR(places[i].size.y, places[0].size.y, px);
    }
}

// Days 3 to 5, past their shops: every prop stands inside the window right of the side panel, none
// stands over the television on the wall, and the fireplace on the wall is clear of every prop.
// The lotion shelf once hid the television, and the fireplace stood behind the scissors box.
TEST_P(ZELHudDaysTest, TheLaterDaysPropsStandClearOfThePanelTheTelevisionAndTheFireplace)
{
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("days", "", ""));
    application->GetGameRMS()->SetHints(false);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    frameMicros = kFitFrameMicros;
    for (int day = 3; day <= 5; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_" + std::to_string(day)));
        // Past the shop's tips, straight to play.
        ASSERT_TRUE(RunUntil(
            [&] {
                if (level->IsInPlayMode()) return true;
                auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                if (!shop || shop->IsDone()) return false;
                while (shop->IsBusy()) shop->OnTipClosed();
                shop->OnPlayButton();
                return false;
            },
            600));
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
        const hst::HSTGameUI* hud = level->GetGameUI();
        ui::UIWidget* panel = hud ? hud->GetPanel() : nullptr;
        const ui::UIWidget* side = panel ? panel->FindChild(ZELCutsceneFadeMode::kHudPanel) : nullptr;
        ASSERT_NE(side, nullptr);
        const float left = side->GetScreenPosition().x + side->GetSize().x;
        struct Box {
            std::string name;
            math::Vec2 low;
            math::Vec2 high;
        };
        std::vector<Box> props;
        std::vector<Box> pictures;
        hst::HSTObjList& objects = level->GetObjects();
        for (size_t i = 0; i < objects.Size(); ++i) {
            hst::HSTObj* obj = objects.At(i);
            if (!obj->IsVisible()) continue;
            Box box;
            box.name = obj->GetData();
            if (obj->IsProp()) {
                auto* prop = static_cast<hst::HSTProp*>(obj);
                if (!Drawn(prop->GetAnimation(), box.low, box.high)) continue;
                props.push_back(box);
            } else if (auto* deco = dynamic_cast<hst::HSTDeco*>(obj)) {
                // The television's film on the wall; the posters' sprites carry margins of
                // their own and are left to the eye.
                if (deco->GetTileY() != 0 || !deco->GetStream()) continue;
                if (!DecoDrawn(*deco, box.low, box.high)) continue;
                pictures.push_back(box);
            }
        }
        EXPECT_GE(props.size(), 20u);
        const bool fireplace = std::any_of(props.begin(), props.end(), [](const Box& b) { return b.name == "env1_fireplace"; });
        EXPECT_EQ(fireplace, day == 5);
        const float px = gfx::GetInvScreenWidth();
        const auto overlap = [px](const Box& a, const Box& b) {
            return a.low.x < b.high.x - px && b.low.x < a.high.x - px && a.low.y < b.high.y - px &&
                   b.low.y < a.high.y - px;
        };
        for (const Box& prop : props) {
            EXPECT_EQ(Outside(prop.name, prop.low, prop.high, left), "");
            for (const Box& picture : pictures) {
                EXPECT_FALSE(overlap(prop, picture)) << prop.name << " over " << picture.name;
            }
            // The fireplace hangs on the wall over the row of shelves: it must find a free stretch.
            if (prop.name != "env1_fireplace") continue;
            for (const Box& other : props) {
                if (&other != &prop) {
                    EXPECT_FALSE(overlap(prop, other)) << prop.name << " and " << other.name;
                }
            }
        }
        Flow().GoToState(ZELGameState::kTransition, "map");
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }
}

// The shop of day 2 comes in while its first tip opens: on every frame from the first one that
// shows it until it has stood still a second after its slide, its top bar (the money and the
// day) lies along the window's top edge. A slide from below once swept the bar through the
// middle of the salon.
class ZELShopSlideTest : public ZELFitTest {};

TEST_P(ZELShopSlideTest, TheShopsTopBarKeepsToTheTopEdgeWhileTheShopComesIn)
{
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("shop", "", ""));
    // A new player's shop, with its tips.
    application->GetGameRMS()->SetHints(true);
    // Sixty frames a second: the slide takes half of one.
    frameMicros = 1000000 / 60;
    const float px = gfx::GetInvScreenHeight();
    int shownFrames = 0;
    int movedFrames = 0;
    int stillFrames = 0;
    std::string problems;
    math::Vec2 last{-1.0f, -1.0f};
    game->SetPendingStage("STAGE_2");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil(
        [&] {
            ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(ZELUpgradeSelectMode::kShopPanel);
            const ui::UIWidget* bar = shop ? shop->FindChild("upgrade_screen_bg") : nullptr;
            if (!bar || !bar->IsVisibleInTree()) return shownFrames > 0;
            const math::Vec2 at = bar->GetScreenPosition();
            const bool moved = shownFrames > 0 && (std::abs(at.x - last.x) > px || std::abs(at.y - last.y) > px);
            ++shownFrames;
            last = at;
            movedFrames += moved ? 1 : 0;
            stillFrames = moved ? 0 : stillFrames + 1;
            if (std::abs(at.y) > px && problems.size() < 2000) {
                std::ostringstream text;
                text << "frame " << shownFrames << ": the bar at (" << at.x << ", " << at.y << ")\n";
                problems += text.str();
            }
            return movedFrames > 0 && stillFrames >= 60;
        },
        60 * 30));
    EXPECT_GT(movedFrames, 0) << "the shop did not slide in";
    EXPECT_GE(stillFrames, 60) << "the shop did not come to rest";
    EXPECT_TRUE(problems.empty()) << GetParam().name << ":\n" << problems;
}

// The shop's bank, at rest in its top bar: "Bank:", the shop's coin and the profile's cash with
// its thousands grouped, side by side inside the bar and the window, and the coin's gold on the
// screen where its widget stands. The cash once stood there as a bare number.
TEST_P(ZELShopSlideTest, TheShopsBankShowsTheCashBesideItsCoinInsideTheTopBar)
{
    // The coin is read back as pixels.
    rasterEvery = 1;
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("bank", "", ""));
    application->GetGameRMS()->SetHints(false);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetHighestStageUnlocked(2);
    profile->SetMoney(1234);
    game->SetPendingStage("STAGE_2");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ui::UIWidget* shop = nullptr;
    const ui::UIWidget* bar = nullptr;
    int stillFrames = 0;
    math::Vec2 last{-1.0f, -1.0f};
    ASSERT_TRUE(RunUntil(
        [&] {
            shop = ui::UIManager::Instance().FindPanel(ZELUpgradeSelectMode::kShopPanel);
            bar = shop ? shop->FindChild("upgrade_screen_bg") : nullptr;
            if (!bar || !bar->IsVisibleInTree()) return false;
            const math::Vec2 at = bar->GetScreenPosition();
            stillFrames = at.x == last.x && at.y == last.y ? stillFrames + 1 : 0;
            last = at;
            return stillFrames >= 30;
        },
        60 * 30));

    const ui::UIWidget* label = shop->FindChild("shopping_money_label");
    const ui::UIWidget* coin = shop->FindChild("shopping_money_icon");
    const ui::UIWidget* cash = shop->FindChild("shopping_money_txt");
    ASSERT_TRUE(label && coin && cash) << "the bank lacks its label, its coin or its cash";
    EXPECT_EQ(cash->GetText(), lang::FormatNumber(1234));
    EXPECT_FALSE(label->GetText().empty());

    const math::Vec2 barLow = bar->GetScreenPosition();
    const math::Vec2 barHigh = barLow + bar->GetSize();
    const float sx = kPixelSlack * gfx::GetInvScreenWidth();
    const float sy = kPixelSlack * gfx::GetInvScreenHeight();
    for (const ui::UIWidget* part : {label, coin, cash}) {
        SCOPED_TRACE(part->GetName());
        EXPECT_TRUE(part->IsVisibleInTree());
        const math::Vec2 low = part->GetScreenPosition();
        const math::Vec2 high = low + part->GetSize();
        EXPECT_GE(low.x, std::max(barLow.x, 0.0f) - sx);
        EXPECT_GE(low.y, std::max(barLow.y, 0.0f) - sy);
        EXPECT_LE(high.x, std::min(barHigh.x, 1.0f) + sx);
        EXPECT_LE(high.y, std::min(barHigh.y, 1.0f) + sy);
    }
    // In reading order, none over the next.
    EXPECT_LE(label->GetScreenPosition().x + label->GetSize().x, coin->GetScreenPosition().x + sx);
    EXPECT_LE(coin->GetScreenPosition().x + coin->GetSize().x, cash->GetScreenPosition().x + sx);

    const ui::UISprite& picture = coin->GetSprite(ui::UIWidget::kStateOff);
    ASSERT_TRUE(picture.HasImage()) << "the coin has no picture";
    EXPECT_NE(picture.GetImage()->GetSurface(), nullptr) << picture.GetImageName() << " did not load";

    auto* device = dynamic_cast<GLGraphics*>(Graphics::GetInstance());
    ASSERT_NE(device, nullptr);
    // Full screen on the 4K desktop, a smaller window's picture stands centred in the back
    // buffer: its pixel offsets pad each edge, and the padded frame is stretched over the buffer.
    int32_t offsetX = 0, offsetY = 0;
    app::GetPixelOffsets(offsetX, offsetY);
    const float screenW = 1.0f / gfx::GetInvScreenWidth();
    const float screenH = 1.0f / gfx::GetInvScreenHeight();
    const float kx = static_cast<float>(device->GetBackBufferWidth()) / (screenW + 2.0f * static_cast<float>(offsetX));
    const float ky = static_cast<float>(device->GetBackBufferHeight()) / (screenH + 2.0f * static_cast<float>(offsetY));
    // The middle half of the coin's box: its face.
    const math::Vec2 low = coin->GetScreenPosition() + coin->GetSize() * 0.25f;
    const auto x = static_cast<int32_t>(std::lround((static_cast<float>(offsetX) + low.x * screenW) * kx));
    const auto y = static_cast<int32_t>(std::lround((static_cast<float>(offsetY) + low.y * screenH) * ky));
    const auto cw = std::max(1, static_cast<int32_t>(std::lround(coin->GetSize().x * 0.5f * screenW * kx)));
    const auto ch = std::max(1, static_cast<int32_t>(std::lround(coin->GetSize().y * 0.5f * screenH * ky)));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(device->ReadBackBuffer(x, y, cw, ch, rgba));
    size_t gold = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] >= 160 && rgba[i + 1] >= 100 && rgba[i] > rgba[i + 2] + 90) ++gold;
    }
    EXPECT_GT(gold * 2, rgba.size() / 4) << "the coin's face is not gold on the screen: " << gold << " of "
                                         << rgba.size() / 4 << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Shop, ZELShopSlideTest,
                         ::testing::Values(WindowCase{"table_1366x768", "1366x768"},
                                           WindowCase{"table_1920x1080", "1920x1080"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A pair at day 3's double basin: the bounds of each seated member's body, which place the pair's
// order bubble over their heads, are the bounds of the seated pose as it is drawn (a standing
// frame among them would lift the bubble over the wall).
class ZELSeatedBoundsTest : public ZELFitTest {};

TEST_P(ZELSeatedBoundsTest, ASeatedMembersBoundsAreThoseOfItsDrawnPose)
{
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("pair", "", ""));
    application->GetGameRMS()->SetHints(false);
    num::SeedRand15(zeltest::kDemoSeed);
    num::ResetRandomForTests(zeltest::kDemoSeed);
    // A fifth of a second of play per frame: the first pair sits down about a minute into the day.
    frameMicros = 1000000 / 5;
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_3"));
    const float onePixel = gfx::GetInvScreenHeight();
    const float slack = 3.0f * onePixel;
    int checked = 0;
    for (int frame = 0; frame < 1500 && checked < 10; ++frame) {
        ASSERT_TRUE(Frame());
        if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode())) {
            while (shop->IsBusy()) shop->OnTipClosed();
            if (!shop->IsDone()) shop->OnPlayButton();
            continue;
        }
        if (!level->IsInPlayMode()) continue;
        (void)PlayerStep();
        hst::HSTObjList& objects = level->GetObjects();
        for (size_t i = 0; i < objects.Size(); ++i) {
            auto* actor = dynamic_cast<hst::HSTActor*>(objects.At(i));
            const hst::HSTCustomerGroup* group = actor ? actor->GetCustomerGroup() : nullptr;
            if (!group || group->GetMembers().size() < 2 || !actor->IsVisible()) continue;
            bones::VAnimInstance& body = actor->GetBody();
            if (body.animationName.find("sitting") == std::string::npos) continue;
            math::Vec2 low;
            math::Vec2 high;
            math::Vec2 drawnLow;
            math::Vec2 drawnHigh;
            body.GetBounds(low, high);
            body.GetDrawnBounds(drawnLow, drawnHigh);
            if (drawnLow.y > drawnHigh.y) continue;
            const float zoom = level->GetZoom();
            const float offset = level->GetCameraOffset().y;
            // The bounds hold every frame of the pose: the drawn frame lies inside them, and the
            // seated breath moves the head by a pixel or two, where a standing frame would stand
            // some fifteen pixels higher.
            const float top = (body.position.y + low.y - offset) * zoom;
            const float bottom = (body.position.y + high.y - offset) * zoom;
            EXPECT_LE(top, drawnLow.y + onePixel) << body.animationName;
            EXPECT_LE(drawnLow.y - top, slack) << body.animationName << ": the bounds reach above the drawn head";
            EXPECT_NEAR(bottom, drawnHigh.y, slack) << body.animationName;
            ++checked;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(checked, 10) << "no pair sat at the double basin";
}

// After a day, the progress card (what the day's uses unlocked) and the end card (stars and
// cash) each stand centred in the play area, the window right of the HUD's side panel, as the
// salon does. The end card once stood some thirty pixels right of it at 1366 x 768, and the
// progress card was centred on the whole window, partly under the side panel's edge.
class ZELEndCardsTest : public ZELFitTest {
protected:
    // How far, in pixels, the card's middle stands from the play area's middle.
    static float OffCentrePixels(const ui::UIWidget& card, float left)
    {
        const float middle = card.GetScreenPosition().x + card.GetSize().x * 0.5f;
        return (middle - (left + 1.0f) * 0.5f) * static_cast<float>(gfx::GetScreenWidth());
    }

    // Where a shown button stands outside the card; empty when inside.
    static std::string OutsideCard(const ui::UIWidget& button, const ui::UIWidget& card)
    {
        const math::Vec2 low = button.GetScreenPosition();
        const math::Vec2 high = low + button.GetSize();
        const math::Vec2 cardLow = card.GetScreenPosition();
        const math::Vec2 cardHigh = cardLow + card.GetSize();
        if (low.x >= cardLow.x && low.y >= cardLow.y && high.x <= cardHigh.x && high.y <= cardHigh.y) return {};
        std::ostringstream text;
        text << button.GetName() << " from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y
             << ") leaves the card from (" << cardLow.x << ", " << cardLow.y << ") to (" << cardHigh.x << ", "
             << cardHigh.y << ")";
        return text.str();
    }

    // Whether the two buttons' rectangles share any area.
    static bool Overlap(const ui::UIWidget& a, const ui::UIWidget& b)
    {
        const math::Vec2 aLow = a.GetScreenPosition();
        const math::Vec2 aHigh = aLow + a.GetSize();
        const math::Vec2 bLow = b.GetScreenPosition();
        const math::Vec2 bHigh = bLow + b.GetSize();
        return aLow.x < bHigh.x && bLow.x < aHigh.x && aLow.y < bHigh.y && bLow.y < aHigh.y;
    }

    // Opens the end card over the day as the framework's HUD opens it and waits until its count-up
    // is over and its buttons show.
    hst::HSTEndLevelUI* OpenEndCard()
    {
        hst::HSTGameUI* gameUI = level->GetGameUI();
        if (!gameUI) return nullptr;
        gameUI->hst::HSTGameUI::ShowEndLevelUI({}, {});
        hst::HSTEndLevelUI* end = gameUI->GetEndLevelUI();
        if (!end) return nullptr;
        const bool shown = RunUntil(
            [&] {
                const ui::UIWidget* exitButton = end->IsOpen() ? end->FindWidget("exit_btn") : nullptr;
                return exitButton && exitButton->IsVisible();
            },
            600);
        return shown ? end : nullptr;
    }
};

TEST_P(ZELEndCardsTest, TheProgressAndEndCardsStandCentredInThePlayArea)
{
    ASSERT_NO_FATAL_FAILURE(StartOnWideDesktop());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("cards", "", ""));
    application->GetGameRMS()->SetHints(false);
    frameMicros = kFitFrameMicros;
    ASSERT_NO_FATAL_FAILURE(EnterStage(zeltest::kDemoStage));
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 300));
    const float left = level->GetPlayAreaLeft();
    ui::UIWidget* hud = level->GetGameUI() ? level->GetGameUI()->GetPanel() : nullptr;
    const ui::UIWidget* gradient = hud ? hud->FindChild(ZELApp::kPlayGradient) : nullptr;
    ASSERT_NE(gradient, nullptr);
    EXPECT_NEAR(left, gradient->GetSize().x, 1e-6f);
    EXPECT_GT(left * static_cast<float>(gfx::GetScreenWidth()), 64.0f) << "the side panel takes no room";

    // The shampoo shelf's uses open its first level; the day ends at its first star.
    auto* salon = dynamic_cast<ZELLevel*>(level);
    ASSERT_NE(salon, nullptr);
    hst::HSTProp* shelf = OneProp("env1_shampoo_shelf");
    ASSERT_NE(shelf, nullptr);
    for (int i = 0; i < 3; ++i) salon->AddPropUse(shelf);
    controller->AddScore(level->GetStarGoal(1) - controller->GetScore());
    controller->ExpireLevelClock(true);

    ui::UIWidget* progress = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            progress = ui::UIManager::Instance().FindPanel(ZELUpgradeProgressMode::kPanel);
            return progress && progress->IsVisible();
        },
        kDayEndFrames));
    // A moment into the card, its first item shown.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    progress = ui::UIManager::Instance().FindPanel(ZELUpgradeProgressMode::kPanel);
    ASSERT_NE(progress, nullptr);
    EXPECT_NEAR(OffCentrePixels(*progress, left), 0.0f, kPixelSlack) << GetParam().name << ": the progress card";
    EXPECT_GE(progress->GetScreenPosition().x, left) << "the progress card reaches under the side panel";

    // This fixture's HUD answers the end screen without opening it: the card is opened as the
    // framework's HUD opens it, over the same day.
    hst::HSTEndLevelUI* end = OpenEndCard();
    ASSERT_NE(end, nullptr);
    const ui::UIWidget* card = end->FindWidget("bg");
    ASSERT_NE(card, nullptr);
    EXPECT_NEAR(OffCentrePixels(*card, left), 0.0f, kPixelSlack) << GetParam().name << ": the end card";
    EXPECT_GE(card->GetScreenPosition().x, left) << "the end card reaches under the side panel";
    const ui::UIWidget* exitButton = end->FindWidget("exit_btn");
    const ui::UIWidget* mapButton = end->FindWidget("map_btn");
    ASSERT_NE(exitButton, nullptr);
    ASSERT_NE(mapButton, nullptr);
    EXPECT_FALSE(mapButton->IsVisible()) << "a won day offers the map beside Continue";
    EXPECT_EQ(OutsideCard(*exitButton, *card), "") << GetParam().name;

    // Closing time on a lost day, played again from the map: the new day's HUD makes its own
    // card over the same panel. Try again and Map stand side by side, apart and inside the card
    // (Try again once stood where the won day had centred Continue, over Map).
    end->Hide();
    Flow().GoToState(ZELGameState::kTransition, "map");
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    ASSERT_NO_FATAL_FAILURE(EnterStage(zeltest::kDemoStage));
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 300));
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);
    controller->AddScore(-controller->GetScore());
    end = OpenEndCard();
    ASSERT_NE(end, nullptr);
    card = end->FindWidget("bg");
    exitButton = end->FindWidget("exit_btn");
    mapButton = end->FindWidget("map_btn");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(exitButton, nullptr);
    ASSERT_NE(mapButton, nullptr);
    ASSERT_TRUE(mapButton->IsVisible()) << "a lost day offers no way to the map";
    EXPECT_FALSE(Overlap(*exitButton, *mapButton))
        << GetParam().name << ": Try again from " << exitButton->GetScreenPosition().x << " to "
        << exitButton->GetScreenPosition().x + exitButton->GetSize().x << ", Map from "
        << mapButton->GetScreenPosition().x << " to " << mapButton->GetScreenPosition().x + mapButton->GetSize().x;
    EXPECT_EQ(OutsideCard(*exitButton, *card), "") << GetParam().name;
    EXPECT_EQ(OutsideCard(*mapButton, *card), "") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cards, ZELEndCardsTest,
                         ::testing::Values(WindowCase{"table_1366x768", "1366x768"},
                                           WindowCase{"table_1920x1080", "1920x1080"},
                                           WindowCase{"window_2560x1080", "w[2560],h[1080]"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Pair, ZELSeatedBoundsTest, ::testing::Values(WindowCase{"table_1366x768", "1366x768"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Days, ZELHudDaysTest,
                         ::testing::Values(WindowCase{"table_1366x768", "1366x768"},
                                           WindowCase{"table_1920x1080", "1920x1080"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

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
