// The stylist's hands and the player's clicks in the chapter's salons, as a player who only clicks
// meets them: a shelf clicked with a free hand hands its item over, a shrug at full hands keeps
// the clicks made after it, the mouse takes what it asked for at any window size, a taken item
// flies from the shelf's picture and every item's picture fits inside its hand slot.
#include <gtest/gtest.h>

#include "graphics/draw2d.h"
#include "graphics/image_decoders.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/zel_prop_logic.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/world/hst_action.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

const num::HashedName kSelf("self");
const num::HashedName kShowing("mouse_showing");

class ZELHandsTest : public ZELStagePlayerTest {
protected:
    // The day's salon in play, in a new profile, on a window of the given size.
    void EnterDay(const char* stage, const std::string& window = "w[960],h[540]")
    {
        // A desktop wide enough that the asked size is used as it is.
        if (plainDisplay) Launch(window);
        else Launch(window, std::make_unique<WideDisplay>(3840, 2160));
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        hst::HSTStageData::Instance().Load();
        ASSERT_NO_FATAL_FAILURE(ReadGameTables());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Hands", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(stage));
        ASSERT_TRUE(RunUntilInPlay(kStageFrames));
        self = level->GetActor(kSelf, false);
        ASSERT_NE(self, nullptr);
    }

    // The day in play with the stylist standing still and her hands empty.
    void EnterDayWithEmptyHands(const char* stage)
    {
        ASSERT_NO_FATAL_FAILURE(EnterDay(stage));
        ASSERT_TRUE(RunUntilIdle()) << "the stylist never stood still";
        controller->ClearInventory();
    }

    bool TipOpen() const { return level->GetTipPopup() && level->GetTipPopup()->IsOpen(); }
    bool StylistIdle() const { return !self->GetCurrentAction() && self->GetQueue().empty(); }

    // Frames until the stylist has done all she was asked; tips are closed as they open and
    // every shrug on the way is counted.
    bool RunUntilIdle(int maxFrames = 30 * 30)
    {
        return RunUntil(
            [&] {
                if (TipOpen()) level->CloseTipPopup();
                if (self->GetCurrentAnimation().GetName().find("shrug") != std::string::npos && !shrugging) ++shrugs;
                shrugging = self->GetCurrentAnimation().GetName().find("shrug") != std::string::npos;
                return StylistIdle();
            },
            maxFrames);
    }

    hst::HSTProp* Prop(const char* name) const
    {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found.empty() ? nullptr : found.front();
    }

    std::string Held() const
    {
        std::string out;
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot)
            out += "[" + controller->GetInventorySlotName(slot) + "]";
        return out + " of " + std::to_string(controller->GetInventoryCapacity());
    }
    int32_t HeldCount(const char* item) const
    {
        int32_t count = 0;
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot)
            count += controller->GetInventorySlotName(slot) == item ? 1 : 0;
        return count;
    }

    hst::HSTActor* self = nullptr;
    bool plainDisplay = false;
    int shrugs = 0;
    bool shrugging = false;
};

// With her hands free the stylist takes what the shelf hands out, once per click, and shrugs only
// once every hand is taken; the clicks made after the shrug are still done.
struct ShelfCase {
    const char* name;
    const char* stage;
    const char* shelf;
    const char* item;
};

void PrintTo(const ShelfCase& c, std::ostream* os) { *os << c.name; }

class ZELHandsShelfTest : public ZELHandsTest, public testing::WithParamInterface<ShelfCase> {};

TEST_P(ZELHandsShelfTest, FreeHandsTakeTheItemAndAShrugKeepsTheClicksAfterIt)
{
    const ShelfCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDayWithEmptyHands(c.stage));
    hst::HSTProp* shelf = Prop(c.shelf);
    ASSERT_NE(shelf, nullptr);
    const int32_t capacity = controller->GetInventoryCapacity();
    ASSERT_GE(capacity, 2);

    // One click, one item.
    shrugs = 0;
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(HeldCount(c.item), 1) << Held();
    EXPECT_EQ(shrugs, 0) << "she shrugged with " << Held();

    // Clicks queued up to one past the hands: the hands fill, the last one shrugs.
    for (int32_t i = 1; i <= capacity; ++i) ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntilIdle(60 * 30));
    EXPECT_EQ(HeldCount(c.item), capacity) << Held();
    EXPECT_EQ(shrugs, 1) << Held();

    // A hand freed, a shrug, and two clicks made while she shrugs: both are done after it. A
    // supply that runs out is stocked up first, as its cart does, so that it has two more to give.
    if (auto* supply = dynamic_cast<ZELPropLogicRefillable*>(shelf->GetLogic())) supply->Refill();
    ASSERT_TRUE(controller->RemoveInventoryItem(0, nullptr)) << Held();
    ASSERT_TRUE(controller->AddInventoryItem(hst::HSTItemData::Instance().Find(num::HashedName(c.item)), nullptr));
    shrugs = 0;
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntil([&] {
        if (TipOpen()) level->CloseTipPopup();
        return self->GetCurrentAnimation().GetName().find("shrug") != std::string::npos;
    }, 30 * 30)) << "no shrug at full hands " << Held();
    ASSERT_TRUE(controller->RemoveInventoryItem(0, nullptr));
    ASSERT_TRUE(controller->RemoveInventoryItem(0, nullptr));
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntilIdle(60 * 30));
    EXPECT_EQ(HeldCount(c.item), capacity) << "the clicks after the shrug were lost: " << Held();
}

INSTANTIATE_TEST_SUITE_P(Shelves, ZELHandsShelfTest,
                         testing::Values(ShelfCase{"PolishRack", "STAGE_3", "env1_polish_rack", "env1_nail_polish"},
                                         ShelfCase{"ShampooShelf", "STAGE_4", "env1_shampoo_shelf", "env1_shampoo"}),
                         [](const testing::TestParamInfo<ShelfCase>& info) { return std::string(info.param.name); });

// A supply that has run out hands nothing over, however often it is clicked: the stylist shrugs
// at it. Stocked up again, it hands its item over once more.
class ZELHandsEmptySupplyTest : public ZELHandsTest, public testing::WithParamInterface<ShelfCase> {};

TEST_P(ZELHandsEmptySupplyTest, AnEmptySupplyGivesNothingUntilItIsStockedUp)
{
    const ShelfCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterDayWithEmptyHands(c.stage));
    hst::HSTProp* shelf = Prop(c.shelf);
    ASSERT_NE(shelf, nullptr);
    auto* supply = dynamic_cast<ZELPropLogicRefillable*>(shelf->GetLogic());
    ASSERT_NE(supply, nullptr) << c.shelf << " runs out of nothing";
    while (supply->GetStock() > 0) ASSERT_FALSE(supply->OnActivate(nullptr));

    shrugs = 0;
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntilIdle(60 * 30));
    EXPECT_EQ(HeldCount(c.item), 0) << "the empty " << c.shelf << " gave " << Held();
    EXPECT_EQ(supply->GetStock(), 0);
    EXPECT_EQ(shrugs, 2) << Held();

    supply->Refill();
    shrugs = 0;
    ASSERT_TRUE(ClickProp(shelf));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(HeldCount(c.item), 1) << Held();
    EXPECT_EQ(supply->GetStock(), supply->GetCapacity() - 1);
    EXPECT_EQ(shrugs, 0);
}

INSTANTIATE_TEST_SUITE_P(Supplies, ZELHandsEmptySupplyTest,
                         testing::Values(ShelfCase{"ShampooShelf", "STAGE_4", "env1_shampoo_shelf", "env1_shampoo"},
                                         ShelfCase{"TowelShelf", "STAGE_4", "env1_towel_shelf", "env1_towel"}),
                         [](const testing::TestParamInfo<ShelfCase>& info) { return std::string(info.param.name); });

// The mouse takes what it asked for once the stylist reaches its hole with the items, whatever
// the window's size, and goes back into its hole.
class ZELHandsMouseTest : public ZELHandsTest, public testing::WithParamInterface<const char*> {
protected:
    // The recording renderer keeps a screen of its own: the window's size needs the real one,
    // which draws a frame now and then.
    void SetUp() override
    {
        ZELHandsTest::SetUp();
        recordOnly = false;
        rasterEvery = 30;
    }

    // The mouse out of its hole with its wish, and the stylist idle.
    void WaitForMouse()
    {
        hole = Prop("env1_mouse_hole");
        ASSERT_NE(hole, nullptr);
        mouse = dynamic_cast<ZELPropLogicBrannocTheMouse*>(hole->GetLogic());
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(RunUntil([&] {
            if (TipOpen()) level->CloseTipPopup();
            return hole->GetState() == kShowing && !mouse->GetRequest().empty() && StylistIdle();
        }, 60 * 30));
    }

    hst::HSTProp* hole = nullptr;
    ZELPropLogicBrannocTheMouse* mouse = nullptr;
};

TEST_P(ZELHandsMouseTest, TheStylistHandsTheMouseItsWish)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_2", GetParam()));
    const uint32_t width = std::string(GetParam()) == "1920x1080" ? 1920u : 1366u;
    ASSERT_EQ(gfx::GetScreenWidth(), width);
    ASSERT_NO_FATAL_FAILURE(WaitForMouse());
    controller->ClearInventory();
    const std::vector<std::string> wish = mouse->GetRequest();
    for (const std::string& item : wish) {
        ASSERT_TRUE(controller->AddInventoryItem(hst::HSTItemData::Instance().Find(num::HashedName(item)), nullptr));
    }
    const int32_t before = controller->GetScore();
    ASSERT_TRUE(ClickProp(hole)) << "no point on the " << GetParam() << " window picks the mouse";
    ASSERT_TRUE(RunUntilIdle()) << "the stylist never finished at the mouse";
    EXPECT_EQ(controller->CountInventoryItems(), 0) << Held();
    EXPECT_NE(hole->GetState(), kShowing);
    EXPECT_GT(controller->GetScore(), before);
    EXPECT_TRUE(level->HasFlag(num::HashedName("mouse_found")));
}

INSTANTIATE_TEST_SUITE_P(Windows, ZELHandsMouseTest, testing::Values("1366x768", "1920x1080"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Small") : std::string("FullHd");
                         });

// An item taken from a shelf starts its flight to the hands on the shelf's picture, at every
// window size: the picture leaves from where the stylist took it.
class ZELHandsFlightTest : public ZELHandsMouseTest {};

TEST_P(ZELHandsFlightTest, TheTakenItemFliesFromTheShelfsPicture)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_5", GetParam()));
    // No tip stops a walk to a shelf on its first click.
    application->GetGameRMS()->SetHints(false);
    ASSERT_TRUE(RunUntilIdle()) << "the stylist never stood still";
    controller->ClearInventory();
    hst::HSTGameUI* hud = level->GetGameUI();
    ASSERT_NE(hud, nullptr);
    for (const char* name : {"env1_clip_box", "env1_stone_basket", "env1_makeup_case", "env1_towel_shelf"}) {
        SCOPED_TRACE(std::string(name) + " on the " + GetParam() + " window");
        hst::HSTProp* shelf = Prop(name);
        ASSERT_NE(shelf, nullptr);
        if (auto* supply = dynamic_cast<ZELPropLogicRefillable*>(shelf->GetLogic())) supply->Refill();
        const std::string item = shelf->GetGrantItem().GetName();
        ASSERT_TRUE(ClickProp(shelf));
        // The flight starts as the item reaches the hands.
        ASSERT_TRUE(RunUntil([&] {
            if (TipOpen()) level->CloseTipPopup();
            return HeldCount(item.c_str()) > 0;
        }, 30 * 30)) << "the shelf gave nothing: " << Held();
        ASSERT_GT(hud->CountFlyingItems(), 0u) << "nothing flew from the shelf";
        math::Vec2 corner;
        math::Vec2 size;
        ASSERT_TRUE(hud->GetFlightPicture(hud->CountFlyingItems() - 1, 0.0f, corner, size));
        const math::Vec2 centre = corner + size * 0.5f;
        math::Vec2 lo;
        math::Vec2 hi;
        shelf->GetBubbleAnchorBounds(lo, hi);
        EXPECT_TRUE(centre.x >= lo.x && centre.x <= hi.x && centre.y >= lo.y && centre.y <= hi.y)
            << "the picture starts centred on (" << centre.x << ", " << centre.y << "), the shelf is drawn over ("
            << lo.x << ", " << lo.y << ")-(" << hi.x << ", " << hi.y << ")";
        ASSERT_TRUE(RunUntilIdle());
        controller->ClearInventory();
    }
}

// Every item's picture, as the HUD draws it in a hand slot, keeps inside the slot's well (the
// part inside its inner ring): none reaches over the slot's frame.
TEST_P(ZELHandsFlightTest, EveryItemPictureFitsInsideTheHandSlot)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_5", GetParam()));
    hst::HSTGameUI* hud = level->GetGameUI();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetPanel(), nullptr);
    const ui::UIWidget* frame = hud->GetPanel()->FindChild("slot1_bg");
    const ui::UIWidget* slot = hud->GetPanel()->FindChild("Slot1");
    ASSERT_TRUE(frame && slot);

    // The well: the rounded square inside the inner ring, the last rectangle of the drawing.
    const std::string drawing = testsupport::ReadText(testsupport::SourceDir() + "/tools/uiart/data/hst/hud_slot.svg");
    const size_t ring = drawing.rfind("<rect");
    ASSERT_NE(ring, std::string::npos);
    const auto number = [&drawing](const std::string& key, size_t from) {
        const size_t at = drawing.find(" " + key + "=\"", from);
        return at == std::string::npos ? -1.0f : std::stof(drawing.substr(at + key.size() + 3));
    };
    const float side = number("width", 0);
    const float half = number("stroke-width", ring) * 0.5f;
    const float lo = number("x", ring) + half;
    const float hi = number("x", ring) + number("width", ring) - half;
    const float radius = number("rx", ring) - half;
    ASSERT_GT(side, 0.0f);
    ASSERT_GT(hi - lo, 2.0f * radius);
    // How far a point of the slot picture (in its drawing's units) lies outside the well.
    const auto outside = [&](float u, float v) {
        const float cx = std::clamp(u, lo + radius, hi - radius);
        const float cy = std::clamp(v, lo + radius, hi - radius);
        return std::hypot(u - cx, v - cy) - radius;
    };

    const hst::HSTItemData& items = hst::HSTItemData::Instance();
    ASSERT_GT(items.GetCount(), 0u);
    for (size_t i = 0; i < items.GetCount(); ++i) {
        const hst::HSTItemInfo* item = items.GetByIndex(static_cast<int32_t>(i));
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->Name.GetName() + " (" + item->Sprite + ") on the " + GetParam() + " window");
        const ui::SpriteInstance* sprite = ui::SpriteSet::Instance().Find(item->Sprite);
        ASSERT_NE(sprite, nullptr);
        const std::string bytes = testsupport::ReadText(testsupport::SourceDir() + "/data/" + sprite->imageFile);
        gfx::DecodedImage picture;
        std::string error;
        ASSERT_TRUE(gfx::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture, error))
            << sprite->imageFile << ": " << error;
        const gfx::ImageLevel& pixels = picture.Level(0, 0);
        // Each pixel that shows (its fringe aside) must stay half a unit inside the well.
        float worst = -1e9f;
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x) {
                if (pixels.bytes[(static_cast<size_t>(y) * pixels.width + x) * 4 + 3] < 128) continue;
                const math::Vec2 at(
                    slot->GetScreenPosition().x + slot->GetSize().x * (static_cast<float>(x) + 0.5f) / static_cast<float>(pixels.width),
                    slot->GetScreenPosition().y + slot->GetSize().y * (static_cast<float>(y) + 0.5f) / static_cast<float>(pixels.height));
                const math::Vec2 inFrame((at.x - frame->GetScreenPosition().x) / frame->GetSize().x,
                                         (at.y - frame->GetScreenPosition().y) / frame->GetSize().y);
                worst = std::max(worst, outside(inFrame.x * side, inFrame.y * side));
            }
        }
        EXPECT_LE(worst, -0.5f) << "the picture reaches over the slot's ring";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ZELHandsFlightTest, testing::Values("1366x768", "1920x1080"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Small") : std::string("FullHd");
                         });

} // namespace

namespace {

// Clicks on props are done one after another in the order they were made, also those made
// while she takes the payments at the register.
class ZELClickOrderTest : public ZELHandsTest {
protected:
    // Each prop the stylist works at, in order, once per activation.
    bool RunRecordingUses(std::vector<std::string>& uses, int maxFrames = 60 * 30)
    {
        // The action under way when the watch begins is not counted.
        const hst::HSTAction* last = self->GetCurrentAction();
        return RunUntil(
            [&] {
                if (TipOpen()) level->CloseTipPopup();
                const hst::HSTAction* current = self->GetCurrentAction();
                if (current && current != last && current->GetName() == num::HashedName("activate_obj")) {
                    const auto* prop = dynamic_cast<const hst::HSTProp*>(current->GetObject());
                    uses.push_back(prop ? prop->GetData() : std::string("?"));
                }
                last = current;
                return StylistIdle();
            },
            maxFrames);
    }
    bool GroupWaitsToPay() const
    {
        for (const auto& group : controller->GetCustomerGroups()) {
            const hst::HSTActor* leader = group->GetLeader();
            if (group->GetState() == num::HashedName("WAITING_TO_PAY") && leader && leader->GetCurrentAction() &&
                leader->GetCurrentAction()->GetName() == num::HashedName("paying"))
                return true;
        }
        return false;
    }
};

TEST_F(ZELClickOrderTest, ClicksMadeInARowAreDoneInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_3"));
    ASSERT_TRUE(RunUntilIdle());
    controller->ClearInventory();
    for (const char* name : {"env1_scissors_tray", "env1_cashier", "env1_polish_rack", "env1_scissors_tray"})
        ASSERT_TRUE(ClickProp(Prop(name))) << name;
    std::vector<std::string> uses;
    ASSERT_TRUE(RunRecordingUses(uses));
    EXPECT_EQ(uses, (std::vector<std::string>{"env1_scissors_tray", "env1_cashier", "env1_polish_rack",
                                              "env1_scissors_tray"}));
    EXPECT_EQ(HeldCount("env1_scissors"), 2) << Held();
    EXPECT_EQ(HeldCount("env1_nail_polish"), 1) << Held();
}

TEST_F(ZELClickOrderTest, ClicksMadeWhileSheTakesPaymentsWaitTheirTurn)
{
    ASSERT_NO_FATAL_FAILURE(EnterDay("STAGE_3"));
    ASSERT_TRUE(RunUntil([&] {
        if (FinishOpenMinigame()) return false;
        if (GroupWaitsToPay() && StylistIdle() && !TipOpen()) return true;
        const std::string step = PlayerStep();
        EXPECT_EQ(step, "");
        return !step.empty();
    }, kStageFrames)) << "nobody came to pay";
    ASSERT_TRUE(GroupWaitsToPay());
    controller->ClearInventory();
    ASSERT_TRUE(ClickProp(Prop("env1_cashier")));
    ASSERT_TRUE(RunUntil([&] {
        if (TipOpen()) level->CloseTipPopup();
        const hst::HSTAction* current = self->GetCurrentAction();
        return current && current->GetName() == num::HashedName("activate_obj");
    }, 30 * 30));
    ASSERT_TRUE(ClickProp(Prop("env1_polish_rack")));
    ASSERT_TRUE(ClickProp(Prop("env1_scissors_tray")));
    std::vector<std::string> uses;
    ASSERT_TRUE(RunRecordingUses(uses));
    EXPECT_EQ(uses, (std::vector<std::string>{"env1_polish_rack", "env1_scissors_tray"}));
    EXPECT_EQ(Held(), "[env1_nail_polish][env1_scissors][][][][] of 4");
    EXPECT_FALSE(GroupWaitsToPay());
}

// The player's clicks as the window delivers them: a quick second press near the first is a
// double press, and it counts where the pointer is when it is pressed.
class ZELQuickClicksTest : public ZELHandsTest {
protected:
    // Pushed events need the real device: the recording one takes no input.
    void SetUp() override
    {
        ZELHandsTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
        plainDisplay = true;
    }
    void ClickScreen(const math::Vec2& point) override { ZELRoadTest::ClickAt(point); }

    // The two points, one on each prop, that lie nearest to each other.
    std::pair<math::Vec2, math::Vec2> NearestPoints(hst::HSTProp* a, hst::HSTProp* b) const
    {
        const auto pointsOn = [&](hst::HSTProp* prop) {
            std::vector<math::Vec2> points;
            math::Vec2 lo;
            math::Vec2 hi;
            prop->GetBubbleAnchorBounds(lo, hi);
            constexpr int kSteps = 16;
            for (int iy = 1; iy < kSteps; ++iy) {
                for (int ix = 1; ix < kSteps; ++ix) {
                    const math::Vec2 point(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / kSteps,
                                           lo.y + (hi.y - lo.y) * static_cast<float>(iy) / kSteps);
                    if (level->GetObjectAt(point) == prop && !ui::UIManager::Instance().IsMouseOverUI(point))
                        points.push_back(point);
                }
            }
            return points;
        };
        std::pair<math::Vec2, math::Vec2> best;
        float bestDistance = 1e9f;
        for (const math::Vec2& p : pointsOn(a)) {
            for (const math::Vec2& q : pointsOn(b)) {
                const float d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = {p, q};
                }
            }
        }
        return best;
    }
};

TEST_F(ZELQuickClicksTest, ASecondQuickClickOnTheNextShelfTakesThatShelfsItem)
{
    ASSERT_NO_FATAL_FAILURE(EnterDayWithEmptyHands("STAGE_5"));
    hst::HSTProp* polish = Prop("env1_polish_rack");
    hst::HSTProp* makeup = Prop("env1_makeup_case");
    ASSERT_NE(polish, nullptr);
    ASSERT_NE(makeup, nullptr);
    const auto [onPolish, onMakeup] = NearestPoints(polish, makeup);
    // Near enough for the window to count the second press as the double of the first.
    ASSERT_LT(std::hypot(onPolish.x - onMakeup.x, onPolish.y - onMakeup.y), 0.05f);

    ClickScreen(onPolish);
    ClickScreen(onMakeup);
    ASSERT_TRUE(RunUntilIdle(60 * 30));
    EXPECT_EQ(HeldCount("env1_nail_polish"), 1) << Held();
    EXPECT_EQ(HeldCount("env1_makeup_kit"), 1) << Held();
}

} // namespace
