/*
 * Runs a room where hidden items are bought with diamonds and bought ones are toggled. OnEnter
 * builds the item list and reads the diamond count from the achievements; OnEnterUI then needs the
 * room and panel made there to load the layers and hook up the buttons. Clicks go through ClickAt,
 * which sets selected_; OnBuy spends the diamonds and writes the result back to the achievements.
 * Update and TransitionUpdate read selected_ and diamonds_ each frame to slide the two frames and
 * roll the displayed number. selected_ points into items_, so the list must not change while
 * something is selected.
 */
#include "game/screens/zel_metagame_state.h"

#include <algorithm>
#include <cmath>

#include "app/app_services.h"
#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/string_utils.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_util.h"
#include "game/screens/zel_room.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievements.h"
#include "platform/key_codes.h"
#include "ui/ui_widget.h"

ZELMetagameState::ZELMetagameState(camera::FbCamera* camera) : gameflow::UIState(camera) {}

ZELMetagameState::~ZELMetagameState() = default;

gameflow::Achievements* ZELMetagameState::GetAchievementSystem()
{
    GameApp* application = GameApp::GetInstance();
    // The cast gives null when the application holds no achievements object or one of another
    // type, so callers check the result before using it.
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

bool ZELMetagameState::AreCheatsOn()
{
    GameApp* application = GameApp::GetInstance();
    return application && application->AreCheatsEnabled();
}

void ZELMetagameState::PlayMusic(const std::string& name)
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusicByName(name, true);
}

std::string ZELMetagameState::GetItemLayer(const Item& item)
{
    // Hidden wins over active, and an item without an active layer falls back to its revealed one.
    // RefreshItems makes the same choice when it shows layers; keep the two in step, or clicks
    // will look for a layer that is not on screen.
    if (!item.info) return {};
    if (!item.revealed) return item.info->layerHidden;
    if (item.active && !item.info->layerActive.empty()) return item.info->layerActive;
    return item.info->layerRevealed;
}

// ---- Entry and exit ------------------------------------------------------------------------------

bool ZELMetagameState::OnEnter()
{
    PlayMusic(kMusic);
    AddPanel(kPanelFile, true);
    rootPanel_ = GetPanels().empty() ? nullptr : GetPanels().front();
    if (!room_) room_ = std::make_unique<ZELRoom>();
    BuildItems();
    gameflow::Achievements* achievements = GetAchievementSystem();
    diamonds_ = achievements ? achievements->GetCounter(kDiamondCounter) : 0;
    // The displayed number starts at the real count, so entering the room does not roll it up from
    // zero.
    shownDiamonds_ = static_cast<float>(diamonds_);
    return gameflow::UIState::OnEnter();
}

bool ZELMetagameState::OnEnterUI()
{
    if (!room_ || !rootPanel_) return false;
    room_->Load(kRoomFile);
    priceTag_ = FindWidget(kPriceTag);
    if (priceTag_) priceTag_->Hide();
    diamondsText_ = FindWidget(kDiamondsText);
    descFrame_ = FindWidget(kDescFrame);
    buyFrame_ = FindWidget(kBuyFrame);
    // The buy frame starts at the hidden height with its x kept, so the first selection slides it
    // in from there.
    if (buyFrame_) buyFrame_->SetScreenPosition(math::Vec2(buyFrame_->GetScreenPosition().x, kHiddenFrameY));
    if (diamondsText_ && AreCheatsOn()) {
        diamondsText_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMetagameState::OnWidget);
    }
    for (const char* name : {kBackButton, kBuyButton}) {
        if (ui::UIWidget* button = FindWidget(name)) {
            button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMetagameState::OnWidget);
        }
    }
    // This has to follow Load, because it sets the visibility of layers that belong to the room.
    RefreshItems();
    // With a time step of zero the number does not move; the call just writes the text before the
    // first frame.
    StepDiamondCounter(0.0f);
    return true;
}

bool ZELMetagameState::OnExit()
{
    // A toggled item may have switched the track to kActiveMusic, so the main one is asked for
    // again on the way out.
    PlayMusic(kMusic);
    // The widget pointers are borrowed from the panel, so they are dropped before the panels are
    // closed below.
    rootPanel_ = priceTag_ = diamondsText_ = descFrame_ = buyFrame_ = nullptr;
    gameflow::UIState::OnExit();
    room_.reset();
    selected_ = nullptr;
    items_.clear();
    ZELUtil::ClosePanels(panels_, false);
    ZELUtil::ReleaseScreenResources(0xF1F);
    return true;
}

ui::UIWidget* ZELMetagameState::FindWidget(const char* name) const
{
    return rootPanel_ ? rootPanel_->FindChild(name) : nullptr;
}

void ZELMetagameState::OnWidget(void* object, int32_t, ui::UIWidget* widget)
{
    auto* state = static_cast<ZELMetagameState*>(object);
    const std::string& name = widget->GetName();
    if (name == kBackButton) state->GoBack();
    else if (name == kBuyButton) state->OnBuy();
    else if (name == kDiamondsText) state->OnCheatDiamonds();
}

void ZELMetagameState::GoBack()
{
    gameflow::GameFlowManager::Instance().GoToState(kTransition, kBackState);
}

// ---- Items -----------------------------------------------------------------------------------

bool ZELMetagameState::HasItemsForSale(gameflow::Achievements* achievements)
{
    // One missing keyword is enough for true. Without achievements a non-empty table counts as
    // unsold, while an empty table gives false.
    for (const ZELMetagameInfo* info : ZELMetagameData::Get().GetList()) {
        if (!achievements || !achievements->HasKeyword(info->name + kRevealedSuffix)) return true;
    }
    return false;
}

void ZELMetagameState::BuildItems()
{
    // Cleared first because it points into items_, and push_back may also move the elements.
    selected_ = nullptr;
    items_.clear();
    gameflow::Achievements* achievements = GetAchievementSystem();
    for (const ZELMetagameInfo* info : ZELMetagameData::Get().GetList()) {
        Item item;
        item.info = info;
        // For the item meta_01 the keyword is "meta_01_item_revealed", the same string OnBuy sets.
        // The active flag is not stored, so a rebuilt list starts with every item switched off.
        item.revealed = achievements && achievements->HasKeyword(info->name + kRevealedSuffix);
        items_.push_back(item);
    }
}

void ZELMetagameState::RefreshItems()
{
    if (!room_) return;
    for (const Item& item : items_) {
        const ZELMetagameInfo& info = *item.info;
        const bool hasActive = !info.layerActive.empty();
        const bool on = item.active && hasActive;
        room_->SetItemVisible(info.layerHidden, !item.revealed);
        room_->SetItemVisible(info.layerRevealed, item.revealed && !on);
        if (hasActive) room_->SetItemVisible(info.layerActive, item.revealed && on);
    }
}

ZELMetagameState::Item* ZELMetagameState::FindItemByLayer(const std::string& layer)
{
    // Without this check an empty name would match an item whose current layer name is empty.
    if (layer.empty()) return nullptr;
    for (Item& item : items_) {
        // The comparison uses the layer the item shows now, so a bought item is no longer found by
        // its hidden layer. The returned pointer holds until items_ is rebuilt or cleared.
        if (num::EqualsNoCase(GetItemLayer(item), layer)) return &item;
    }
    return nullptr;
}

void ZELMetagameState::Select(Item* item)
{
    selected_ = item;
    // The layer name is taken at the moment of selection; with no item an empty name goes to the
    // room.
    if (room_) room_->SetPulsing(item ? GetItemLayer(*item) : std::string());
}

const char* ZELMetagameState::NeedDiamondsText(int32_t price)
{
    // One diamond reads in the singular in every language.
    return price == 1 ? "METAGAME_NEED_DIAMOND_TXT" : "METAGAME_NEED_DIAMONDS_TXT";
}

// ---- Input -----------------------------------------------------------------------------------

void ZELMetagameState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
    PointAt(newPosition);
}

void ZELMetagameState::PointAt(const math::Vec2& point)
{
    if (!room_) return;
    std::string name = room_->HitTest(point);
    const Item* item = FindItemByLayer(name);
    // Only hidden items light up: they are the ones for sale.
    if (!item || item->revealed) name.clear();
    room_->SetSelected(name, false);
}

void ZELMetagameState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseRelease(button, state);
    ClickAt(state.position);
}

void ZELMetagameState::ClickAt(const math::Vec2& point)
{
    if (!room_) return;
    // The buy button is off while the diamonds fall short; a click on it says what is missing
    // instead of nothing at all.
    ui::UIWidget* buy = selected_ ? FindWidget(kBuyButton) : nullptr;
    // Tested before the room, so a click on the disabled button is answered with the prompt and
    // goes no further.
    if (buy && !buy->IsActive() && !selected_->revealed && buy->HitTest(point)) {
        const int32_t price = selected_->info->price;
        app::GetGameFlow().StartPrompt("METAGAME_DIAMONDS_TXT", NeedDiamondsText(price), "OK_TXT",
                                       std::to_string(price));
        return;
    }
    Item* item = FindItemByLayer(room_->HitTest(point));
    if (item && item->revealed) {
        // The flag flips even for an item with no active layer; its look then stays the same.
        item->active = !item->active;
        RefreshItems();
        if (num::EqualsNoCase(item->info->name, kMusicItem)) PlayMusic(item->active ? kActiveMusic : kMusic);
        return;
    }
    if (item) {
        if (!buyFrame_) return;
        Select(item);
        if (ui::UIWidget* price = FindWidget(kPriceText)) price->SetText(std::to_string(item->info->price));
        // An exact match is enough: 5 diamonds enable the button for a price of 5, 4 do not.
        if (ui::UIWidget* buy = FindWidget(kBuyButton)) buy->SetActive(diamonds_ >= item->info->price);
        return;
    }
    // A click inside the buy frame that hits no item keeps the selection, since OnBuy needs it;
    // elsewhere it clears it and Update slides the frame away.
    if (buyFrame_ && !buyFrame_->HitTest(point)) Select(nullptr);
}

void ZELMetagameState::OnKeyDown(const input::KeyState& key)
{
    gameflow::UIState::OnKeyDown(key);
    if (key.code == input::vk::Escape) {
        GoBack();
    } else if (key.code == kCheatKey && AreCheatsOn()) {
        OnCheatDiamonds();
    }
}

void ZELMetagameState::OnBuy()
{
    Item* item = selected_;
    // The button is only active when the diamonds suffice; a click that gets through anyway
    // (a key, a stale button state) must not buy on credit.
    if (!item || item->revealed || diamonds_ < item->info->price) return;
    // Set before the calls below: RefreshItems and GetItemLayer then pick the revealed layer,
    // which is the one that flashes.
    item->revealed = true;
    item->active = false;
    diamonds_ -= item->info->price;
    RefreshItems();
    if (room_) room_->FlashItem(GetItemLayer(*item), true, kFlashSeconds);
    if (gameflow::Achievements* achievements = GetAchievementSystem()) {
        achievements->SetKeyword(item->info->name + kRevealedSuffix);
        // The whole remaining balance is written, not the difference: 7 diamonds less a price of 5
        // stores 2. Without achievements the purchase lasts only until the list is rebuilt.
        achievements->SetCounter(kDiamondCounter, diamonds_);
        achievements->IncCounter(kBoughtCounter);
    }
    Select(nullptr);
}

void ZELMetagameState::OnCheatDiamonds()
{
    // Kept in the state only: the counter learns of them with the next purchase.
    diamonds_ += kCheatDiamonds;
    RefreshItems();
}

// ---- Per frame -------------------------------------------------------------------------------

bool ZELMetagameState::Update(float dt)
{
    if (room_) room_->Tick(dt);
    // The two conditions are opposites, so one frame heads for its resting place while the other
    // heads out of sight.
    SlideFrame(descFrame_, selected_ == nullptr, dt);
    SlideFrame(buyFrame_, selected_ != nullptr, dt);
    StepDiamondCounter(dt);
    return gameflow::UIState::Update(dt);
}

bool ZELMetagameState::TransitionUpdate(float dt)
{
    if (room_) room_->Tick(dt);
    SlideFrame(descFrame_, selected_ == nullptr, dt);
    SlideFrame(buyFrame_, selected_ != nullptr, dt);
    StepDiamondCounter(dt);
    return gameflow::UIState::TransitionUpdate(dt);
}

float ZELMetagameState::RestingY(const ui::UIWidget& frame)
{
    // Read from GetPosition rather than GetScreenPosition, the value SlideFrame itself keeps
    // changing.
    return frame.GetPosition(true, false).y;
}

void ZELMetagameState::SlideFrame(ui::UIWidget* frame, bool show, float dt)
{
    if (!frame) return;
    const math::Vec2 at = frame->GetScreenPosition();
    const float target = show ? RestingY(*frame) : kHiddenFrameY;
    // Exact comparison of floats works here because the clamp below returns the target itself on
    // arrival.
    if (at.y == target) return;
    const float step = kSlideSpeed * dt;
    // The clamp stops the frame from overshooting in either direction. With a resting y of 0.8 and
    // dt 0.1 the step is 0.12, so the frame goes from 1.01 to 0.89 and then to 0.8, not 0.77.
    const float y = at.y > target ? std::max(target, at.y - step) : std::min(target, at.y + step);
    frame->SetScreenPosition(math::Vec2(at.x, y));
}

void ZELMetagameState::StepDiamondCounter(float dt)
{
    const float goal = static_cast<float>(diamonds_);
    const float gap = std::fabs(shownDiamonds_ - goal);
    // The speed is four times the gap per second, but at least 12, so the last few diamonds do not
    // crawl. Going from 50 to 30 with dt 0.05, the gap is 20 and the step 4, which shows 46; below
    // a gap of 3 the minimum takes over.
    const float step = std::max(12.0f, 4.0f * gap) * dt;
    // It comes to rest on the count: stepping past it, a slow frame rate made the last digit
    // swing between two values for as long as the room was shown.
    if (shownDiamonds_ < goal) shownDiamonds_ = std::min(goal, shownDiamonds_ + step);
    else if (shownDiamonds_ > goal) shownDiamonds_ = std::max(goal, shownDiamonds_ - step);
    // Adding one half before the cast rounds a non-negative value to the nearest whole number, so
    // 45.6 reads as 46.
    if (diamondsText_) diamondsText_->SetText(std::to_string(static_cast<int32_t>(shownDiamonds_ + 0.5f)));
}

bool ZELMetagameState::RenderBelowUI()
{
    if (room_) room_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    return true;
}
