/*
 * Carries a mini-game from its table record to its paid result. Create builds the concrete game
 * for a record's type and loads its panel hidden; Start then clears the run state, applies the
 * record's parameters, wires the buttons and shows the popup. From there Tick moves the run
 * through its phases: popup and tip, start delay, play, award, closing. The phases share the flags
 * tipShown_, playing_, finished_, skipped_ and awarded_, and the result is read from hearts_. Tick
 * does nothing until Start has succeeded, and Finish hides the popup and stamps the last service.
 */
#include "game/minigames/zel_minigame.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/base_audio.h"
#include "core/constants.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/minigames/zel_minigame_arrange.h"
#include "game/minigames/zel_minigame_face_mask.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/minigames/zel_minigame_hair_cut.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "game/minigames/zel_minigame_make_mud.h"
#include "game/minigames/zel_minigame_manicure.h"
#include "game/minigames/zel_minigame_makeup.h"
#include "game/minigames/zel_minigame_vials.h"
#include "game/minigames/zel_minigame_popup.h"
#include "graphics/draw2d.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_tip_popup.h"
#include "scene/part2d/part2d.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// The constant is looked up on the first call only and kept for the rest of the process, so a
// later change to it is not seen here.
float StartDelaySeconds()
{
    static const float delay = script::ScriptConstants::Get("MINIGAME_START_DELAY", 0.1f);
    return delay;
}

// Stands in timer_ until a record gives a positive timeout. An untimed game keeps it as the
// timer's duration, but its clock is not ticked.
constexpr float kDefaultTimeout = 10.0f;
// An upper bound: Tick closes sooner when the hearts effect reports that it is done.
constexpr float kCloseWithEffect = 3.0f;
// The longest the tutorial tip waits for a sliding popup.
constexpr float kTipSettleLimit = 1.0f;
constexpr float kCloseWithoutEffect = 0.8f;
// As long as the face the customer shows when her order comes in.
constexpr int32_t kResultFaceSeconds = 1;
const math::Vec2 kEmitSize{0.04f, 0.035f};

// Rearms a counter so that it starts full. The code here takes a counter as run out only once
// remaining is below zero, so one standing at exactly zero still has a tick to go.
void SetCounter(math::Counter& counter, float seconds)
{
    counter.duration = seconds;
    counter.remaining = seconds;
}

// The factory stores plain creator functions without arguments, so a game type needs a default
// constructor; Create fills in the name, type, panels and level afterwards.
template <class T>
ZELMinigame* Make()
{
    return new T;
}

// Games are registered as they are built; the rest of the eleven stay unknown to the factory.
void RegisterAllTypes(ZELMinigame::Factory::Registry& registry)
{
    const auto add = [&registry](const char* type, ZELMinigame::Factory::Creator creator) {
        ZELMinigame::Factory::Register(registry, type, creator, true);
    };
    // These keys are matched against the type in the mini-game table. Renaming one here makes
    // Create reject the records that still use the old key.
    add("fill_mask", &Make<ZELMinigameFillMask>);
    add("hair_wash", &Make<ZELMinigameHairWash>);
    add("toe_nails", &Make<ZELMinigameToeNails>);
    add("arrange", &Make<ZELMinigameArrange>);
    add("back_arrange", &Make<ZELMinigameBackArrange>);
    add("face_mask", &Make<ZELMinigameFaceMask>);
    add("make_mud", &Make<ZELMinigameMakeMud>);
    add("manicure", &Make<ZELMinigameManicure>);
    add("vials", &Make<ZELMinigameVials>);
    add("hair_cut", &Make<ZELMinigameHairCut>);
    add("makeup", &Make<ZELMinigameMakeup>);
}

} // namespace

// ---- Factory ---------------------------------------------------------------------------------

ZELMinigame::Factory::Registry& ZELMinigame::GetFactory()
{
    static Factory::Registry registry;
    static bool registered = false;
    if (!registered) {
        // The registry is filled before any caller gets it, so a type added through RegisterType
        // comes after the built games and can replace one of them.
        registered = true;
        RegisterAllTypes(registry);
    }
    return registry;
}

void ZELMinigame::RegisterType(std::string_view type, Factory::Creator creator)
{
    if (type.empty() || !creator) return;
    Factory::Register(GetFactory(), type, creator, true);
}

void ZELMinigame::ResetTypesForTests()
{
    Factory::Registry& registry = GetFactory();
    registry.Clear();
    // GetFactory fills the registry only once and its flag stays set, so after Clear the built
    // games have to be put back by hand.
    RegisterAllTypes(registry);
}

ZELMinigame* ZELMinigame::Create(const std::string& name, hst::HSTLevel* level)
{
    if (name.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame: name not specified";
        return nullptr;
    }
    const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": minigame not found";
        return nullptr;
    }
    if (record->type.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": type not specified";
        return nullptr;
    }
    ZELMinigame* game = Factory::Create(GetFactory(), record->type);
    if (!game) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": type \"" << record->type
                             << "\" not found";
        return nullptr;
    }
    // These fields have to be set before ShowPanel, which loads the panel named by gamePanel_ and
    // hands this game to the popup.
    game->name_ = name;
    game->type_ = record->type;
    game->basePanel_ = record->baseUIPanel.empty() ? std::string("minigame") : record->baseUIPanel;
    game->gamePanel_ = record->uiPanel;
    game->level_ = level;
    // The panel is loaded now and stays hidden until Start.
    game->ShowPanel();
    return game;
}

// ---- Life ------------------------------------------------------------------------------------

ZELMinigame::ZELMinigame()
{
    // The popup is not created here: CreatePopup is virtual, and called from this constructor it
    // would run the base version instead of the concrete game's.
    SetCounter(timer_, kDefaultTimeout);
    SetCounter(startDelay_, StartDelaySeconds());
    SetCounter(effectEmit_, 1.0f);
}

ZELMinigame::~ZELMinigame()
{
    ReleaseEffect();
    StopSound();
    // The hearts effect lives in the effect system, not in this object, so it has to be stopped by
    // its handle.
    if (heartsEffect_) vfx::VFXSystem::Instance().Stop(heartsEffect_);
    // Done by hand while the other members still exist: popup_ is declared above cursor_,
    // overlayEffects_ and the counters, so left to itself it would be destroyed after them. The
    // derived part is already gone here, so a virtual call coming back from the popup reaches the
    // base version.
    popup_.reset();
}

// The popup is created on the first call and reused afterwards; only the play area is loaded
// again. The result is false when the play area could not be set up.
bool ZELMinigame::ShowPanel()
{
    if (!popup_) popup_.reset(CreatePopup());
    return popup_ && popup_->InitPlayArea(gamePanel_);
}

// ShowPanel takes ownership through popup_, so an override must return an object made with new.
ZELMinigamePopup* ZELMinigame::CreatePopup() { return new ZELMinigamePopup(this); }

// Clears what belongs to one run. The names, the level, the customer and the popup stay, so a
// customer set before Start is still there afterwards.
void ZELMinigame::Reset()
{
    heartsEffect_ = {};
    overlayEffects_.clear();
    SetCounter(timer_, kDefaultTimeout);
    cursorName_.clear();
    cursor_.Release();
    cursorOffset_ = {0.0f, 0.0f};
    ReleaseEffect();
    effectPosition_ = {0.0f, 0.0f};
    SetCounter(effectEmit_, 1.0f);
    SetCounter(startDelay_, StartDelaySeconds());
    sound_ = 0;
    hearts_ = 0;
    rewardScore_ = 0;
    tipWait_ = 0.0f;
    timed_ = canSkip_ = autoClose_ = pauseLevel_ = playing_ = tipShown_ = false;
    timerRunning_ = started_ = skipped_ = awarded_ = finished_ = false;
}

// Reset has to come first: OnInitGame only switches options on, so one missing from the record
// would otherwise keep its value from the run before.
bool ZELMinigame::LoadDifficultyParams()
{
    Reset();
    const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name_);
    if (!record) return false;
    cursorName_ = record->cursor;
    num::NamedValueList list;
    num::SplitNamedValues(record->parameters, list);
    // The columns come last, so they win over the same keys in the list.
    for (const std::string& entry : {"Timeout[" + std::to_string(record->timeout) + "]",
                                     "RewardScore[" + std::to_string(record->rewardScore) + "]"}) {
        // The columns are written as Name[value] text and parsed like the parameter list, so
        // OnInitGame has a single way of reading both.
        num::NamedValue value;
        num::ParseNamedValue(entry, value);
        list.push_back(value);
    }
    return OnInitGame(list);
}

// Entries are applied in order and the last of a name wins. Names not known here are passed over,
// which leaves room for parameters that only a concrete game reads.
bool ZELMinigame::OnInitGame(const num::NamedValueList& params)
{
    static const num::HashedName kCanSkip("CanSkip"), kAutoClose("AutoClose"), kPauseLevel("PauseLevel"),
        kReward("RewardScore"), kTimeout("Timeout");
    for (const num::NamedValue& entry : params) {
        // For CanSkip, AutoClose and PauseLevel the presence of the name is what counts; the value
        // beside it is not read.
        if (entry.name == kCanSkip) {
            canSkip_ = true;
        } else if (entry.name == kAutoClose) {
            autoClose_ = true;
        } else if (entry.name == kPauseLevel) {
            pauseLevel_ = true;
        } else if (entry.name == kReward) {
            rewardScore_ = ParamInt(entry, INT32_MIN, INT32_MAX);
        } else if (entry.name == kTimeout) {
            // Text that is no number reads as 0, and a timeout of 0 or less makes the game
            // untimed: the clock then does not end it.
            const float t = std::strtof(entry.value.c_str(), nullptr);
            timed_ = t > 0.0f;
            if (timed_) SetCounter(timer_, t);
        }
    }
    SetCounter(startDelay_, StartDelaySeconds());
    return true;
}

// Must run after the parameters are read, since canSkip_ decides whether the skip button shows.
// The buttons and the goal text are optional: a panel without one of them is still accepted.
bool ZELMinigame::SetupUI()
{
    if (!popup_) return false;
    if (ui::UIWidget* skip = FindWidget("btn_skip")) {
        skip->SetVisible(canSkip_);
        if (canSkip_) {
            // The lambda captures nothing; the game travels as the untyped pointer given beside it
            // and comes back as the first argument. That pointer is a ZELMinigame, so the cast
            // must name the same class. OnSkip is virtual, so an override is reached.
            skip->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, [](void* game, int32_t, ui::UIWidget*) {
                static_cast<ZELMinigame*>(game)->OnSkip();
            });
        }
    }
    if (ui::UIWidget* close = FindWidget("btn_close")) {
        close->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, [](void* game, int32_t, ui::UIWidget*) {
            static_cast<ZELMinigame*>(game)->OnClose();
        });
    }
    popup_->UpdateTimer(0.0f, &hearts_);
    if (ui::UIWidget* goal = FindWidget("goal_text")) goal->SetText(GetGoalTextKey());
    return true;
}

// started_ is set last, so Tick leaves alone a game whose record or panel failed. The parameters
// come before SetupUI, which uses them.
bool ZELMinigame::Start()
{
    if (!popup_) return false;
    if (!LoadDifficultyParams()) return false;
    if (!SetupUI()) return false;
    popup_->Show();
    started_ = true;
    return true;
}

// Reached from the close button, from Tick's auto-close or from outside, possibly in the middle of
// play. A game that was not started is not marked finished, but its popup is still hidden and the
// service time still stamped.
void ZELMinigame::Finish()
{
    if (started_) finished_ = true;
    if (popup_ && popup_->IsOpen()) popup_->Hide();
    g_LastServiceTime = level_ ? level_->GetNow() : 0.0f;
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!customer_ || !controller) return;
    // The cast gives null when the customer has no group or one of another class; the record then
    // holds no group, and no delivery is settled.
    g_LastServedGroup.group = dynamic_cast<ZELCustomerGroup*>(controller->FindCustomerGroupOfActor(customer_));
    g_LastServedGroup.time = g_LastServiceTime;
    // A game closed from outside leaves the delivery counted, as it was before it held.
    if (g_LastServedGroup.group) g_LastServedGroup.group->SettleHeldDelivery(!skipped_);
}

// The group is looked up from the customer at each call instead of being kept. Without a customer,
// a controller or a matching group nothing happens.
void ZELMinigame::SettleDelivery(bool won) const
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!customer_ || !controller) return;
    if (auto* group = dynamic_cast<ZELCustomerGroup*>(controller->FindCustomerGroupOfActor(customer_))) {
        group->SettleHeldDelivery(won);
    }
}

const char* ZELMinigame::ResultFace(int32_t hearts)
{
    if (hearts >= 2) return "happy";
    return hearts == 1 ? "agitated" : "angry";
}

// Replaces the group's bubble with one showing the result for a second. OnSkip passes 0, so a
// skipped customer looks angry.
void ZELMinigame::ShowResultFace(int32_t hearts) const
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    hst::HSTCustomerGroup* group = customer_ && controller ? controller->FindCustomerGroupOfActor(customer_) : nullptr;
    if (!group) return;
    hst::HSTBubble* bubble = hst::HSTConfig::Instance().CreateBubble(level_);
    if (!bubble) return;
    bubble->ShowEmote(ResultFace(hearts), kResultFaceSeconds, false, true);
    // The bubble is new, so the group's patience is copied into it. Tick calls this after
    // AwardScore, so patience won by the game is already in these values.
    bubble->SetHearts(group->GetPatienceHearts(), group->GetHeartTimeLeft());
    group->SetBubble(bubble);
}

// Despite its name it starts nothing again: hearts, timers and flags keep their values.
void ZELMinigame::Restart()
{
    StopEffect();
    StopSound();
}

// Built from the base name, so the difficulties of a game share one text: a name ending in _hard
// gives the same key as the one ending in _easy.
std::string ZELMinigame::GetGoalTextKey() const { return GetBaseName() + "_GOAL_TXT"; }

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigame::CentreTipOnPopup()
{
    hst::HSTTipPopup* tip = level_ ? level_->GetTipPopup() : nullptr;
    ui::UIWidget* root = popup_ ? popup_->GetRoot() : nullptr;
    // A tip that has a target is left where it is. The position is the popup's top-left corner, so
    // half its size is added to reach the middle.
    if (!tip || !tip->IsOpen() || tip->GetTarget() || !root) return;
    tip->CentreWindowOn(root->GetScreenPosition() + root->GetSize() * 0.5f);
}

void ZELMinigame::Tick(float dt)
{
    if (!popup_ || !started_) return;
    // Moved first, so that the settling test below sees the popup as it stands in this frame.
    popup_->Update(dt);
    cursor_.Load(dt);

    // The tip, and after it the clock, wait for the popup to come to rest: while it comes in
    // its panel takes every press (the first click on the tip's OK would be lost) and the game
    // cannot be touched, so time counted then would be lost to the player.
    // A panel that never comes to rest holds them back for a moment only.
    tipWait_ += dt;
    if (!tipShown_ && (!popup_->IsSettling() || tipWait_ >= kTipSettleLimit)) {
        // Set even when the record has no tip, because the start delay below waits for this flag
        // and not for a tip.
        tipShown_ = true;
        const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name_);
        if (record && !record->tutorialTip.empty() && level_) {
            // Raised as the game's own, which the level lets through while the game runs.
            level_->TriggerTipPopup(num::HashedName(record->tutorialTip), true, nullptr, this, nullptr, nullptr);
            CentreTipOnPopup();
        }
    }

    // A timed game comes here once the start delay is over. An untimed one stays in the branch
    // below, where setting the two flags again changes nothing; it ends when something else sets
    // finished_.
    if (timed_ && playing_) {
        if (timerRunning_ && !finished_) {
            // A frame stalled by loading (the game's pictures load as it opens) counts no more
            // than the longest step the game's clock takes: seconds the player could not act in
            // are not taken off the clock.
            timer_.Tick(std::min(dt, util::Timer::GetInstance().GetMaxDelta()));
            if (timer_.remaining < 0.0f) finished_ = true;
        }
        // Once paid, the result stays what was paid while the bar shows on to the close.
        popup_->UpdateTimer(timer_.GetProgress(), awarded_ ? nullptr : &hearts_);
    } else if (!finished_) {
        // The popup stands and the player has read the tip, once it had its chance to open.
        if (tipShown_ && !IsTipOpen()) {
            startDelay_.Tick(dt);
            if (startDelay_.remaining < 0.0f) {
                // A timed game's clock is first ticked in the next frame, so the frame that ends
                // the delay costs the player no time.
                playing_ = true;
                timerRunning_ = true;
            }
        }
    }

    if (finished_) {
        // Runs once per game, as awarded_ is set before anything is paid. A skipped game stays
        // out: OnSkip has already settled its delivery and shown its face.
        if (!skipped_ && !awarded_) {
            awarded_ = true;
            // The delivery's own bonuses first; the game's award is the last coin. A game lost
            // with no heart left is no win: like a skip, it ends the run of deliveries in a row.
            SettleDelivery(hearts_ > 0);
            AwardScore(hearts_);
            ShowResultFace(hearts_);
            // The middle of the screen, used when there is no play area to centre on.
            math::Vec2 centre{0.5f, 0.5f};
            if (ui::UIWidget* area = GetPlayArea()) centre = area->GetScreenPosition() + area->GetSize() * 0.5f;
            char effect[32];
            // The clamp keeps the name between fx_0heart and fx_3heart: 5 hearts would still play
            // fx_3heart.
            std::snprintf(effect, sizeof(effect), "fx_%iheart", static_cast<int>(std::clamp(hearts_, 0, 3)));
            heartsEffect_ = vfx::VFXSystem::Instance().Play(effect, 1.0f, centre, 0.0f, false);
            KeepOverlayEffect(heartsEffect_);
            SetCounter(closeDelay_, heartsEffect_ ? kCloseWithEffect : kCloseWithoutEffect);
        }
        // Without auto-close the finished game stays up with its result until the close button or
        // the level calls Finish.
        if (autoClose_) {
            closeDelay_.Tick(dt);
            if (heartsEffect_ && vfx::VFXSystem::Instance().IsDone(heartsEffect_)) {
                // The handle is dropped because the effect is over, and the negative delay makes
                // the test below close the game in this same frame.
                heartsEffect_ = {};
                closeDelay_.remaining = -1.0f;
            }
            // A skipped game has had no closing delay set, so it is closed without looking at the
            // counter.
            if (skipped_ || closeDelay_.remaining < 0.0f) Finish();
        }
    }
    // Ticked in every phase, so particles already in the air die out even after the game has
    // finished.
    TickEffect(dt);
}

void ZELMinigame::AwardScore(int32_t hearts)
{
    if (!level_) return;
    // Pays a third of the reward per heart, rounded towards zero: with a reward of 100, two hearts
    // give 200 / 3 = 66 and three give 100. With the clamp the result is no larger than the reward
    // and fits 32 bits again.
    hearts = std::clamp(hearts, 0, 3);
    // Wide enough for any reward the data may hold.
    const auto score = static_cast<int32_t>(static_cast<int64_t>(hearts) * rewardScore_ / 3);
    hst::HSTController* controller = level_->GetController();
    // A result of zero, or a negative reward in the data, shows no number and reports no score.
    if (score > 0) {
        static const num::ColorARGB text = hst::HSTController::ReadColourConstant("TEXT_COLOR_ORDER_SCORE", 0);
        static const num::ColorARGB outline =
            hst::HSTController::ReadColourConstant("TEXT_COLOR_ORDER_SCORE_OUTLINE", 0);
        // Both the floating number and the score given to the controller depend on this actor; in
        // a level without one neither happens.
        if (hst::HSTActor* self = level_->GetActor(num::HashedName("self"), false)) {
            // The number alone: a text of the same number beside it read as one heap of digits.
            self->AddFloaterText(std::string(), text, score, false, outline);
            if (controller) {
                // Starts 0.2 from the actor in y and turns the level position into a view
                // position: the offset is taken off first, then the scale applied.
                const math::Vec2 at =
                    (self->GetPosition() - math::Vec2(0.0f, 0.2f) - level_->GetViewOffset()) * level_->GetViewScale();
                controller->HandleCustomerEvent(score, at, 28, nullptr, std::string());
            }
        }
    }
    const std::string base = GetBaseName();
    hst::HSTEventManager* events = level_->GetEventManager();
    // Three hearts add one to the group's patience and are reported as an event. Two call
    // AddPatience with 0, and fewer leave patience alone.
    if (customer_ && controller && hearts >= 2) {
        if (hst::HSTCustomerGroup* group = controller->FindCustomerGroupOfActor(customer_)) {
            if (hearts == 3) {
                group->AddPatience(1);
                if (events) events->OnMinigameHearts(1, base);
            } else {
                group->AddPatience(0);
            }
        }
    }
    // Reported for every awarded result, a lost one included, under the base name, so the
    // difficulties count together.
    if (events) events->OnMinigameTime(base, timer_.duration * timer_.GetProgress());
}

void ZELMinigame::OnSkip()
{
    // The finished_ test keeps a second press, or one made while the result is showing, from
    // settling the delivery again.
    if (!popup_ || !popup_->IsOpen() || !started_ || finished_ || !canSkip_) return;
    skipped_ = true;
    // The popup is not hidden here; with auto-close on, the next Tick sees skipped_ and calls
    // Finish.
    finished_ = true;
    SettleDelivery(false);
    ShowResultFace(0);
}

// Closing in the middle of play pays no score, since AwardScore is called from Tick alone.
void ZELMinigame::OnClose() { Finish(); }

// ---- Queries ---------------------------------------------------------------------------------

bool ZELMinigame::IsActive() const
{
    if (!popup_) return false;
    // The open popup keeps a finished game active while its result shows; the second half covers a
    // running game whose popup is not open.
    return popup_->IsOpen() || (started_ && !finished_);
}

bool ZELMinigame::IsComingIn() const
{
    // Bounded as the tip's wait is: a panel that never comes to rest is the game's all the same.
    return started_ && !finished_ && !tipShown_ && popup_ && popup_->IsSettling();
}

// The tip popup belongs to the level, so a tip raised by something else counts too: it holds back
// the start delay and hides the cursor.
bool ZELMinigame::IsTipOpen() const
{
    const hst::HSTTipPopup* tip = level_ ? level_->GetTipPopup() : nullptr;
    return tip && tip->IsOpen();
}

ui::UIWidget* ZELMinigame::GetPanel() const { return popup_ ? popup_->GetRoot() : nullptr; }

ui::UIWidget* ZELMinigame::GetPlayArea() const { return popup_ ? popup_->GetPlayAreaFrame() : nullptr; }

ui::UIWidget* ZELMinigame::FindWidget(const std::string& name) const
{
    ui::UIWidget* root = GetPanel();
    return root ? root->FindChild(name) : nullptr;
}

math::Vec2 ZELMinigame::GetPlayAreaOrigin() const
{
    const ui::UIWidget* frame = GetPlayArea();
    // Without a play area the origin is the screen's corner, so play-area positions then equal
    // screen positions.
    return frame ? frame->GetScreenPosition() : math::Vec2(0.0f, 0.0f);
}

ui::UIWidget* ZELMinigame::RequireWidget(const std::string& name) const
{
    ui::UIWidget* widget = FindWidget(name);
    if (!widget) LOG_MSG(MSG_BADDATA) << "Minigame type \"" << type_ << "\" requires \"" << name << "\" widget";
    return widget;
}

void ZELMinigame::DressHairWidget(ui::UIWidget* hair, const std::string& image, int32_t width, int32_t height) const
{
    if (!hair || image.empty()) return;
    for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
        hair->SetImage(state, image);
    }
    const math::Vec2 design = hair->GetSize();
    const float ratio = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // Keeps the designed area while taking the picture's proportions. A 0.2 by 0.2 area with a 400
    // by 100 picture has ratio 4: the width is sqrt(0.04 * 4) = 0.4 and the height 0.4 / 4 = 0.1,
    // still 0.04 in all. Area and centre both stay, so dressing the widget again with another
    // picture does not make it drift.
    const float side = std::sqrt(design.x * design.y * ratio);
    const math::Vec2 size(side, side / ratio);
    hair->SetScreenPosition(hair->GetScreenPosition() + (design - size) * 0.5f);
    hair->SetSize(size);
    // Null for a missing customer or another class of actor. That case and a hair colour of 0 both
    // give opaque white, which leaves the picture untinted.
    const auto* salon = dynamic_cast<const ZELActor*>(customer_);
    // The mini-games' hair pictures are near white with darker strands, drawn to be tinted by
    // the colour laid over them: the hue shader maps their light shades onto near white, and
    // every client's hair came out pale whatever her colour.
    hair->SetColorPacked(salon && salon->GetHairColor() != 0 ? salon->GetHairColor() : 0xFFFFFFFFu);
    hair->SetShader(nullptr, false);
}

bool ZELMinigame::FindAreaRect(math::Vec4& rect, const std::string& name) const
{
    ui::UIWidget* widget = RequireWidget(name);
    if (!widget) return false;
    const math::Vec2 at = widget->GetScreenPosition() - GetPlayAreaOrigin();
    const math::Vec2 size = widget->GetSize();
    // The last two values are width and height, not the far corner. On failure rect is left as the
    // caller had it.
    rect = math::Vec4(at.x, at.y, size.x, size.y);
    return true;
}

std::string ZELMinigame::GetBaseName() const { return BaseNameOf(name_); }

// Only the part after the last underscore is tested: "hair_cut_HARD" gives "hair_cut", while
// "hair_cut" is returned whole because "cut" is no difficulty.
std::string ZELMinigame::BaseNameOf(const std::string& name)
{
    const size_t cut = name.rfind('_');
    if (cut == std::string::npos) return name;
    std::string suffix = name.substr(cut + 1);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "easy" || suffix == "med" || suffix == "hard") return name.substr(0, cut);
    return name;
}

// Reads leading decimal digits: "12abc" gives 12, and text without digits gives 0, which is then
// raised to min when min is above it. Numbers too large for long come back from strtol as its
// limits and are clamped like the rest.
int32_t ZELMinigame::ParamInt(const num::NamedValue& value, int32_t min, int32_t max)
{
    const long parsed = std::strtol(value.value.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(parsed, min, max));
}

// The widget must not be null; it is used without a test.
void ZELMinigame::SetAllImages(ui::UIWidget* widget, const std::string& image)
{
    for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
        widget->SetImage(state, image);
    }
}

// Takes whole percents and returns a fraction: "75" gives 0.75, and "12.5" gives 0.12 because
// reading stops at the point. min and max are fractions too.
float ZELMinigame::ParamPercent(const num::NamedValue& value, float min, float max)
{
    const long parsed = std::strtol(value.value.c_str(), nullptr, 10);
    return std::clamp(static_cast<float>(parsed) * 0.01f, min, max);
}

// ---- Cursor ----------------------------------------------------------------------------------

void ZELMinigame::SetCursor(int32_t frame)
{
    // Cleared first, so a sprite without an entry in the cursor table is drawn centred on the
    // pointer.
    cursorOffset_ = {0.0f, 0.0f};
    if (frame < 0 || cursorName_.empty()) {
        cursor_.Release();
        return;
    }
    // Frame 0 is the plain cursor name, and higher frames append their number. A negative frame
    // takes the cursor away.
    const std::string sprite = frame > 0 ? cursorName_ + std::to_string(frame) : cursorName_;
    cursor_.Setup(sprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    if (const ZELMinigameCursorInfo* info = ZELMinigameCursorData::Get().Find(sprite)) {
        // The table holds the offset in pixels; it is turned into screen fractions to match the
        // mouse position. The max avoids dividing by a height of zero.
        cursorOffset_ = {static_cast<float>(info->offsetX) * gfx::GetInvScreenWidth(),
                         static_cast<float>(info->offsetY) / static_cast<float>(std::max(1u, gfx::GetScreenHeight()))};
    }
}

void ZELMinigame::RenderCursor()
{
    if (!cursor_.GetImage() || IsTipOpen()) return;
    ui::UIWidget* area = GetPlayArea();
    const ui::UIManager* manager = ui::UIManager::Existing();
    if (!area || !manager) return;
    const math::Vec2 mouse = manager->GetMousePosition();
    if (!area->HitTest(mouse)) return;
    const math::Vec2 size = cursor_.GetRectSize();
    // The transform takes the top-left corner, so half the size is taken off to centre the sprite.
    cursor_.SetTransform(mouse + cursorOffset_ - size * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    // The tool is centred on the pointer: near the frame's edge it would reach over the salon.
    const math::Vec2 at = area->GetScreenPosition();
    cursor_.RenderClipped(at, at + area->GetSize());
}

// ---- Effect and sound ------------------------------------------------------------------------

void ZELMinigame::KeepOverlayEffect(vfx::SFXHandle handle)
{
    // An empty handle means that no effect is playing, so there is nothing to keep.
    if (handle) overlayEffects_.push_back(handle);
}

void ZELMinigame::RenderOverlayEffects(const math::Vec2& offset, float zoom)
{
    const vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    // Effects the system no longer knows are dropped here, so the list does not grow over a long
    // game.
    std::erase_if(overlayEffects_, [&effects](vfx::SFXHandle handle) { return effects.Find(handle) == nullptr; });
    for (vfx::SFXHandle handle : overlayEffects_) {
        vfx::SFXType* part = effects.Find(handle);
        if (part && part->IsUILayer()) part->Render(offset, zoom);
    }
}

// Can be called again while the effect runs: it moves the emitting point and rearms the time, and
// the effect already held goes on. A time of 0 or less removes it at once, particles included.
void ZELMinigame::StartEffect(const math::Vec2& position, float time)
{
    const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name_);
    if (!record || record->partFX.empty()) return;
    if (time <= 0.0f) {
        ReleaseEffect();
        return;
    }
    effectPosition_ = position;
    SetCounter(effectEmit_, time);
    if (effect_) return;
    const std::string file = "effects/" + record->partFX + ".p2d";
    // The name comes from the table, so the path is checked before loading. After a refusal
    // effect_ stays null, and a later call checks and logs again.
    if (!vfs::IsDataRelative(file)) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": refused effect path " << file;
        return;
    }
    // Borrowed from the cache: ReleaseEffect has to give it back.
    effect_ = part2d::Part2DCache::Instance().Acquire(file);
}

void ZELMinigame::TickEffect(float dt)
{
    if (!effect_) return;
    // Read before the counter ticks, so even a time shorter than a frame emits once: with 0.01 s
    // left and a step of 0.016 s the counter ends below zero, yet this frame still generates
    // particles.
    const bool emitting = effectEmit_.remaining >= 0.0f;
    effectEmit_.Tick(dt);
    effect_->Tick(dt);
    // effectPosition_ is the centre of the emitting box, while Generate gets its corner.
    if (emitting) effect_->Generate(dt, effectPosition_ - kEmitSize * 0.5f, kEmitSize, false);
    // Emitting has stopped, but the effect is kept until its last particle is gone.
    if (effectEmit_.remaining < 0.0f && !effect_->HasParticles()) ReleaseEffect();
}

void ZELMinigame::RenderEffect()
{
    if (effect_) effect_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void ZELMinigame::StopEffect() { ReleaseEffect(); }

void ZELMinigame::ReleaseEffect()
{
    if (!effect_) return;
    part2d::Part2DCache::Instance().Release(effect_);
    // Cleared so that the next call finds nothing to release; the destructor, Reset, StopEffect
    // and TickEffect all end up here.
    effect_ = nullptr;
}

void ZELMinigame::PlaySound()
{
    const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name_);
    if (!record || record->soundFX.empty() || false) return;
    sound_ = audio::Audio::Get().PlaySound(record->soundFX, 1.0f, 0.0f);
}

void ZELMinigame::StopSound()
{
    if (!sound_) return;
    audio::Audio::Get().StopSound(sound_);
    // Zero stands for no sound, so stopping twice does no harm.
    sound_ = 0;
}
