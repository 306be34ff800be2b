// Score is paid in coins: every rule that awards points shows a floating text and queues a coin,
// and the coin's amount joins the score when the coin is released.
#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/constants.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "text/text_variables.h"

namespace hst {

namespace {

// How long a released coin stays at the head of the queue before it flies off and makes room for
// the next.
constexpr float kCoinHoldSeconds = 0.25f;
// A coin queued more than this long after the last release, with no others waiting, starts a new
// run of sounds.
constexpr float kCoinRunGapSeconds = 2.0f;
constexpr int32_t kCoinSoundCount = 9;
constexpr float kCoinFlightSeconds = 0.8f;
constexpr int kCoinPathPoints = 50;
constexpr float kCoinPathSpacing = 0.01f;
const char* const kCoinEffect = "fx_coinspin";
// Also serves as a mark: coins with this effect name add their amount to lastGain_ as well as to
// the score.
const char* const kSilverCoinEffect = "fx_silvercoinspin";

// Colour constants hold a 0xAARRGGBB value as a number.
num::ColorARGB ScoreColour(const char* name)
{
    // Read at full precision: as a float, 0xFFFFFFFF rounds up to 2^32 and white came out black.
    return HSTController::ReadColourConstant(name);
}

struct ScoreTextColours {
    num::ColorARGB text;
    num::ColorARGB outline;
};

ScoreTextColours ScoreColours(const char* name, const char* outline)
{
    return {ScoreColour(name), ScoreColour(outline)};
}

// The localised text of key with its "%name%" variables filled in.
std::string ScoreText(const char* key, std::initializer_list<std::pair<const char*, int32_t>> values)
{
    lang::TextVariables variables(u"%", u"%");
    // Values go in under their bare names, so an entry named score fills %score% in the text.
    for (const auto& [name, value] : values) variables.Set(num::ToWString(name), num::ToWString(num::FormatThousands(value, true)));
    const std::u16string source = lang::StrMan::GetInstance().Lookup(key, num::ToWString(key));
    std::u16string text;
    variables.Apply(source, text);
    return num::ToString(text);
}

math::Vec2 ScoreToScreen(const HSTLevel& level, const math::Vec2& world)
{
    // The camera offset is taken off before zooming: world (3, 2) with camera (1, 1) and zoom 2
    // gives (4, 2).
    return (world - level.GetCameraOffset()) * level.GetZoom();
}

// Over the middle of the actor's drawn box, on screen.
math::Vec2 ScoreAboveActor(const HSTLevel& level, const HSTActor& actor)
{
    // A box 0.4 high at scale 0.5 is drawn 0.2 high, so the point lies 0.1 above the actor's
    // position.
    const float height = (actor.GetBoxMax().y - actor.GetBoxMin().y) * actor.GetScale();
    return ScoreToScreen(level, actor.GetPosition() - math::Vec2(0.0f, height * 0.5f));
}

} // namespace

// Puts a group in line to pay and queues the coins that will pay for it. The group is queued
// before its coins, because a coin released for a group at the register moves the payment queue
// on.
void HSTController::OnGroupReachedRegister(HSTCustomerGroup& group)
{
    // A group already in line is ignored, so a repeated call neither counts nor rewards it twice.
    if (std::find(paymentQueue_.begin(), paymentQueue_.end(), &group) != paymentQueue_.end()) return;
    // Paid by its last coin already: a till click before the group's own state follows its paid
    // members must not serve it again.
    const auto& members = group.GetMembers();
    if (std::any_of(members.begin(), members.end(), [](const HSTCustomerGroup::Member& m) {
            return m.state == constants::kGroupPaid || m.state == constants::kGroupPaidComplete;
        })) {
        return;
    }
    HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr;
    if (events && level_ && level_->IsChallenge() &&
        level_->GetStageParameter().name == num::HashedName("reset_countdown_on_checkout")) {
        events->RestartCountdown();
    }
    if (events) events->OnGroupAtRegister(&group);
    paymentQueue_.push_back(&group);
    ++groupsServed_;
    const int32_t hearts = group.GetPatienceHearts();
    // Hearts are taken out of 5, and fractions are cut off twice: 3 hearts and an order value of
    // 55 give 33, and a factor of 1.5 then makes 49.
    const auto value = static_cast<int32_t>(static_cast<float>(hearts) / 5.0f * static_cast<float>(group.GetOrderValue()));
    AwardOrderScore(static_cast<int32_t>(GetOrderScoreFactor() * static_cast<float>(value)), group);
    // ProcessPaymentQueue uses this same condition to decide whether a second coin is due. The two
    // must stay alike, or a group would wait for a coin that was never queued.
    if (!group.IsPatienceLow() && group.GetPreferredCount() > 0)
        AwardPreferredItemBonus(group.GetPreferredCount(), group);
}

void HSTController::AwardOrderScore(int32_t points, HSTCustomerGroup& group)
{
    HSTActor* member = group.GetLeader();
    if (!member || !level_) return;
    // Static, so the constants are read on the first call that gets this far and kept from then
    // on.
    static const ScoreTextColours colours = ScoreColours("TEXT_COLOR_ORDER_SCORE", "TEXT_COLOR_ORDER_SCORE_OUTLINE");
    member->AddFloaterText(ScoreText("order_score_txt", {{"score", points}}), colours.text, points, true,
                           colours.outline);
    HandleCustomerEvent(points, ScoreAboveActor(*level_, *member), 3, member, kCoinEffect);
}

void HSTController::AwardPreferredItemBonus(int32_t count, HSTCustomerGroup& group)
{
    HSTActor* member = group.GetLeader();
    if (!member || !level_) return;
    static const float bonus = script::ScriptConstants::Get("PREFERRED_ITEM_BONUS", 12.0f);
    static const ScoreTextColours colours =
        ScoreColours("COMBO_TEXT_COLOR_PREFERRED_ITEM", "COMBO_TEXT_COLOR_PREFERRED_ITEM_OUTLINE");
    const float hearts = static_cast<float>(group.GetPatienceHearts()) / 5.0f;
    // The product is cut to a whole number once, at the end: 2 items at 12 points, with tip scale
    // and factor 1, give 24 at 5 hearts and 19 at 4.
    const auto points = static_cast<int32_t>(GetPreferredItemFactor() *
                                             (static_cast<float>(count) * bonus * group.GetInfo().TipScale * hearts));
    HandleCustomerEvent(points, ScoreAboveActor(*level_, *member), 25, member, kSilverCoinEffect);
    member->AddFloaterText(ScoreText("preferred_item_score_txt", {{"score", points}}), colours.text, points, true,
                           colours.outline);
}

void HSTController::AwardFullOrderBonus(HSTCustomerGroup& group)
{
    if (!level_) return;
    // The event manager is told even when no actor named self is found; the coin and the text need
    // that actor.
    if (HSTEventManager* events = level_->GetEventManager()) events->OnFullOrder();
    HSTActor* self = level_->GetActor(num::HashedName("self"), false);
    if (!self) return;
    static const float bonus = script::ScriptConstants::Get("FULL_ORDER_BONUS", 5.0f);
    static const ScoreTextColours colours =
        ScoreColours("COMBO_TEXT_COLOR_FULL_ORDER", "COMBO_TEXT_COLOR_FULL_ORDER_OUTLINE");
    const auto points = static_cast<int32_t>(bonus);
    HandleCustomerEvent(points, ScoreAboveActor(*level_, *self), 26, self, kCoinEffect);
    // The coin starts at the self actor but the text floats over the group's leader. Without a
    // leader the coin is still queued and only the text is missing.
    if (HSTActor* member = group.GetLeader()) {
        member->AddFloaterText(ScoreText("full_order_bonus_txt", {{"score", points}}), colours.text, points, false,
                               colours.outline);
    }
}

void HSTController::OnOrderDelivered(HSTCustomerGroup& group, float seconds)
{
    static const float inARowBonus = script::ScriptConstants::Get("ORDER_IN_A_ROW_BONUS", 10.0f);
    static const float quickBonus = script::ScriptConstants::Get("QUICK_DELIVERY_BONUS", 15.0f);
    static const float quickTime = script::ScriptConstants::Get("QUICK_DELIVERY_TIME", 8.0f);
    static const float preferredBonus = script::ScriptConstants::Get("PREFERRED_ITEM_BONUS", 12.0f);
    (void)preferredBonus;
    static const ScoreTextColours rowColours =
        ScoreColours("COMBO_TEXT_COLOR_IN_A_ROW", "COMBO_TEXT_COLOR_IN_A_ROW_OUTLINE");
    static const ScoreTextColours quickColours = ScoreColours("TEXT_COLOR_QUICK", "TEXT_COLOR_QUICK_OUTLINE");

    // Raised before the checks below, so a delivery whose group has no leader still continues the
    // row.
    const int32_t n = ++deliveriesInARow_;
    HSTActor* member = group.GetLeader();
    HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr;
    if (!member || !level_) return;
    if (n > 1) {
        // With the default of 10, the second delivery in a row pays 10, the third 20, and the
        // fourth and later ones 30.
        const int32_t bonus = std::min(n - 1, 3) * static_cast<int32_t>(inARowBonus);
        if (events) events->OnDeliveryCombo(n);
        member->AddFloaterText(ScoreText("in_a_row_bonus_txt", {{"count", n}, {"score", bonus}}), rowColours.text,
                               bonus, false, rowColours.outline);
        HandleCustomerEvent(bonus, ScoreAboveActor(*level_, *member), n + 4, member, kCoinEffect);
    }
    // A delivery at exactly the limit still counts as quick. With the default bonus of 15,
    // difficulty 2 pays 22, because 22.5 is cut to a whole number.
    if (seconds <= quickTime) {
        // The text shows the plain bonus, whatever hard pays.
        const float scale = level_->GetDifficulty() == 2 ? 1.5f : 1.0f;
        member->AddFloaterText(ScoreText("quick_txt", {{"score", static_cast<int32_t>(quickBonus)}}),
                               quickColours.text, static_cast<int32_t>(scale * quickBonus), false,
                               quickColours.outline);
        HandleCustomerEvent(static_cast<int32_t>(scale * quickBonus), ScoreAboveActor(*level_, *member), 24, member,
                            kCoinEffect);
        if (events) events->OnQuickDelivery();
    }
}

void HSTController::AwardCashierCombo(int32_t count, HSTObj* object)
{
    if (count < 2 || !level_) return;
    static const float comboBonus = script::ScriptConstants::Get("CASHIER_COMBO_BONUS", 10.0f);
    static const ScoreTextColours colours =
        ScoreColours("COMBO_TEXT_COLOR_MULTIPLE_PAY", "COMBO_TEXT_COLOR_MULTIPLE_PAY_OUTLINE");
    // The first payment earns nothing extra: with the default of 10, a count of 2 gives 10 and a
    // count of 3 gives 20.
    const int32_t bonus = (count - 1) * static_cast<int32_t>(comboBonus);
    if (HSTActor* self = level_->GetActor(num::HashedName("self"), false)) {
        self->AddFloaterText(ScoreText("cashier_combo_txt", {{"count", count}, {"score", bonus}}), colours.text, bonus,
                             false, colours.outline);
    }
    // Without an object the coin starts from a default position, and HandleCustomerEvent does not
    // treat it as a register coin.
    const math::Vec2 at = object ? ScoreToScreen(*level_, object->GetPosition()) : math::Vec2();
    HandleCustomerEvent(bonus, at, 27, object, kCoinEffect);
    if (HSTEventManager* events = level_->GetEventManager()) events->OnCashierCombo(count);
}

void HSTController::HandleCustomerEvent(int32_t points, const math::Vec2& position, int32_t tag, HSTObj* object,
                                        const std::string& effect)
{
    bool atRegister = false;
    if (object && object->IsActor()) {
        const HSTCustomerGroup* group = FindCustomerGroupOfActor(static_cast<HSTActor*>(object));
        // Decided when the coin is queued, not when it is released. Only coins of a group that is
        // waiting to pay at this moment will move the payment queue on.
        atRegister = group && group->GetState() == constants::kGroupWaitingToPay;
    }
    QueueScoreCoin(effect, position, points, tag, atRegister);
}

void HSTController::QueueScoreCoin(const std::string& effect, const math::Vec2& position, int32_t points, int32_t tag,
                                   bool atRegister)
{
    // Both conditions are needed to restart at 1. A coin that joins others still waiting, or
    // follows soon after the last release, continues the run.
    if (coinQueue_.empty() && util::Timer::GetTime() - lastCoinTime_ > kCoinRunGapSeconds) {
        coinSequence_ = 1;
    } else {
        ++coinSequence_;
    }
    ScoreCoin coin;
    coin.amount = points;
    coin.sequence = coinSequence_;
    coin.position = position;
    coin.effectName = effect;
    coin.atRegister = atRegister;
    coin.tag = tag;
    coinQueue_.push_back(std::move(coin));
}

// Pays the coin at the head of the queue and starts its effect, but leaves it in place;
// TickCoinQueue removes it after the hold time.
void HSTController::ReleaseNextCoin()
{
    if (coinQueue_.empty()) return;
    ScoreCoin& coin = coinQueue_.front();
    score_ += coin.amount;
    if (coin.effectName == kSilverCoinEffect) lastGain_ += coin.amount;
    // The sound follows the place in the run: the fourth coin plays coin4, while the ninth and any
    // later one play coin9.
    coin.sound = PlayCoinSound("coin" + std::to_string(std::min(coin.sequence, kCoinSoundCount)));
    const float now = util::Timer::GetTime();
    coin.releaseTime = now;
    // Set before the payment queue is processed, so the coin no longer counts as unpaid while
    // groups change state.
    coin.released = true;
    // Paying may end groups, never the coin queue, so the reference stays good.
    if (coin.atRegister) ProcessPaymentQueue();
    ScoreCoin& released = coinQueue_.front();
    released.effect = vfx::VFXSystem::Instance().PlayScale1(released.effectName, released.position, -1.0f, false);
    lastCoinTime_ = now;
}

int32_t HSTController::PlayCoinSound(const std::string& name)
{
    audio::AudioManager::GetInstance().PlaySound(name, false);
    return 0;
}

// Takes one step per call: release the head coin, wait, or send it off and drop it. A coin
// released at 10.0 seconds holds the queue until 10.25, and the next is released on the call after
// its removal.
void HSTController::TickCoinQueue()
{
    if (coinQueue_.empty()) return;
    ScoreCoin& coin = coinQueue_.front();
    if (!coin.released) {
        ReleaseNextCoin();
        return;
    }
    if (util::Timer::GetTime() - coin.releaseTime < kCoinHoldSeconds) return;
    // A coin without a running effect has nothing to fly and is simply dropped; its amount was
    // added at release.
    if (coin.effect && !vfx::VFXSystem::Instance().IsDone(coin.effect)) {
        const HSTGameUI* ui = level_ ? level_->GetGameUI() : nullptr;
        FlyCoinToScore(coin.effect, ui ? ui->GetScoreBarTip() : math::Vec2());
    }
    // This ends the life of the coin reference above, so nothing may use it afterwards.
    coinQueue_.erase(coinQueue_.begin());
}

bool HSTController::HasUnpaidCoins() const
{
    // A coin already released stays in the queue while it is held, so an empty queue is not
    // required for a false result.
    return std::any_of(coinQueue_.begin(), coinQueue_.end(), [](const ScoreCoin& coin) { return !coin.released; });
}

// Settles the waiting coins at once, without sound or effect, so that AwardStarCash judges the
// complete score. The coins stay queued but marked as released, and TickCoinQueue clears them
// later.
void HSTController::PayQueuedCoins()
{
    // Paying ends groups, never the coin queue; a coin paid here is not released again.
    for (size_t i = 0; i < coinQueue_.size(); ++i) {
        if (coinQueue_[i].released) continue;
        coinQueue_[i].released = true;
        score_ += coinQueue_[i].amount;
        if (coinQueue_[i].effectName == kSilverCoinEffect) lastGain_ += coinQueue_[i].amount;
        if (coinQueue_[i].atRegister) ProcessPaymentQueue();
    }
}

// Called once for each register coin, and works only on the group at the head. A group without a
// preferred bonus due is finished by one coin. With one due, the first coin sets the order value
// to 0 and leaves the group in line, and the second finds that 0 and finishes it.
void HSTController::ProcessPaymentQueue()
{
    if (paymentQueue_.empty()) return;
    HSTCustomerGroup* group = paymentQueue_.front();
    HSTActor* member = group->GetLeader();
    if (group->GetOrderValue() > 0) {
        group->SetOrderValue(0);
        if (!group->IsPatienceLow() && group->GetPreferredCount() > 0) {
            // Paid on the preferred-item coin still to come.
            if (member) member->PopFloaterText();
            return;
        }
    }
    if (member) member->PopFloaterText();
    group->SetPreferredCount(0);
    // The group leaves the line before its members change state, so code that reacts to the change
    // does not find it still queued.
    paymentQueue_.erase(paymentQueue_.begin());
    group->ResetMemberStates(constants::kGroupPaid.GetName());
}

// The queue holds plain pointers to groups it does not own, so a group must be taken out before it
// is destroyed. A group that is not in line changes nothing.
void HSTController::ForgetPayingGroup(const HSTCustomerGroup* group)
{
    paymentQueue_.erase(std::remove(paymentQueue_.begin(), paymentQueue_.end(), group), paymentQueue_.end());
}

void HSTController::FlyCoinToScore(vfx::SFXHandle effect, const math::Vec2& target)
{
    vfx::SFXType* part = vfx::VFXSystem::Instance().Find(effect);
    FlyingCoin coin;
    coin.effect = effect;
    coin.target = target;
    coin.start = part ? part->GetPosition() : math::Vec2();
    coin.timer = math::Counter(kCoinFlightSeconds);
    coin.path = std::make_unique<math::SplineCache2D>(kCoinPathSpacing, kCoinPathPoints);
    coin.path->AddPoint(coin.start);
    // The middle point lies halfway across and 0.2 above the start: from (0.2, 0.8) to a target at
    // x 0.6 it is (0.4, 0.6), which bends the flight into an arc.
    coin.path->AddPoint(coin.start + math::Vec2((target.x - coin.start.x) * 0.5f, -0.2f));
    coin.path->AddPoint(target);
    flyingCoins_.push_back(std::move(coin));
}

// Moves each flying coin along its path and returns how many are left. Arrival does not remove a
// coin: it rests at the end of its path until its effect is done.
int32_t HSTController::TickFlyingCoins(float dt)
{
    if (flyingCoins_.empty()) return 0;
    vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    for (auto it = flyingCoins_.begin(); it != flyingCoins_.end();) {
        vfx::SFXType* part = effects.IsDone(it->effect) ? nullptr : effects.Find(it->effect);
        if (!part) {
            // Erasing already gives the next coin, so the iterator must not be advanced again.
            it = flyingCoins_.erase(it);
            continue;
        }
        it->timer.TickClamped(dt);
        const math::Vec2 at = it->path->GetPointAtDistance(std::clamp(it->timer.GetProgress(), 0.0f, 1.0f), 2);
        part->SetPositions(at, part->GetSecondPosition());
        ++it;
    }
    return static_cast<int32_t>(flyingCoins_.size());
}

void HSTController::QueueUnlockEffect(HSTObj* object)
{
    if (!object || !level_) return;
    // Converted to a screen position now, so later camera movement or zoom does not shift the
    // effect.
    unlockPositions_.push_back(ScoreToScreen(*level_, object->GetPosition() + math::Vec2(0.02f, 0.02f)));
}

void HSTController::PlayUnlockEffects()
{
    // A new play: its result is still to come.
    starCashEarned_ = 0;
    // AwardStarCash does nothing while this is set, so clearing it lets the coming result be
    // recorded.
    resultRecorded_ = false;
    for (const math::Vec2& at : unlockPositions_) vfx::VFXSystem::Instance().Play("fx_unlocked", 1.0f, at, -1.0f, false);
    unlockPositions_.clear();
}

// Compares the score of the last call with the present one to notice a goal being crossed. With
// goals of 100, 200 and 300, going from 90 to 120 reports star 1, and going on from 120 to 150
// reports nothing.
void HSTController::TickStarThresholds()
{
    if (!level_) return;
    const int32_t previous = starTrackedScore_;
    int32_t star = 0;
    for (int32_t n = 1; n <= 3; ++n) {
        const int32_t goal = level_->GetStarGoal(n);
        // Goals reached by the last call are passed over; only the first one still ahead is
        // tested.
        if (previous >= goal) continue;
        if (score_ >= goal) star = n;
        break;
    }
    if (star > 0) {
        if (HSTEventManager* events = level_->GetEventManager()) events->OnStarReached(star);
    }
    starTrackedScore_ = score_;
}

void HSTController::AwardStarCash(bool won)
{
    if (!level_ || resultRecorded_) return;
    // Must come before the score is read, or coins still waiting would be missing from the saved
    // result and the star check.
    PayQueuedCoins();
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) {
        LOG_MSG(MSG_WARNING) << "No profile is chosen: the result of " << level_->GetStageName() << " is not kept";
        return;
    }
    // Set only once a profile is there, so a call without one leaves the result open for a later
    // call.
    resultRecorded_ = true;
    const std::string& name = level_->GetStageName();
    // A lost level is recorded too; the cash below is for wins only.
    profile->CompleteLevel(name, score_, groupsServed_, GetGroupsLost(), level_->GetDifficulty(), won);
    if (!won) return;
    static const float cash[] = {script::ScriptConstants::Get("CASH_REWARD_1STAR", 100.0f),
                                 script::ScriptConstants::Get("CASH_REWARD_2STAR", 200.0f),
                                 script::ScriptConstants::Get("CASH_REWARD_3STAR", 300.0f)};
    const char* const keys[] = {"cash1", "cash2", "cash3"};
    const bool challenge = level_->IsChallenge();
    for (int32_t n = 1; n <= 3; ++n) {
        // A challenge pays for the third star alone.
        if (challenge && n < 3) continue;
        const std::string key = keys[n - 1];
        // Each star pays once per level, remembered in the profile. With the default rewards, a
        // first win with two stars gives 100 + 200 = 300, and a later win with three stars gives
        // only the 300 of the third.
        if (score_ < level_->GetStarGoal(n) || profile->GetLevelValue(name, key) >= 1) continue;
        const auto amount = static_cast<int32_t>(cash[n - 1]);
        profile->AddMoney(amount);
        profile->SetLevelValue(name, key, 1);
        if (!challenge) CountStarEarned();
        starCashEarned_ += amount;
    }
}

void HSTController::CountStarEarned()
{
    GameApp* application = GameApp::GetInstance();
    // Without an application, or with an achievements object of another type, the star is not
    // counted and nothing else changes.
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (achievements) achievements->IncCounter("stars_earned");
}

// The score itself, lastGain_ and both coin lists are left as they are.
void HSTController::ResetScoreState()
{
    starTrackedScore_ = 0;
    resultRecorded_ = false;
    deliveriesInARow_ = 0;
    groupsServed_ = 0;
    // With no coins waiting, the next one gets number 1 either way: by the restart after a gap or
    // by counting up from 0.
    coinSequence_ = 0;
    lastCoinTime_ = 0.0f;
    // The groups of the stage before are gone.
    paymentQueue_.clear();
    autoFormCandidates_.clear();
    autoFormSlot_ = -1;
    autoFormCombination_ = num::HashedNameList();
}

} // namespace hst
