/*
 * Runs the playing phase of a level, from its opening effects until time is up and the last
 * customers are gone. Enter wakes the objects, the event and the props, and Tick then drives the
 * controller and decides when the mode is done. Clicks pass two stages that share the rules on
 * groups and tables: FilterClickable narrows the candidates, and OnObjectClick acts on the chosen
 * object. In a challenge with a drop tray, Enter sets a countdown that Tick runs and RenderUI
 * prints. Exit records a challenge won for the first time.
 */
#include "hst/level/hst_play_mode.h"

#include <algorithm>
#include <cstdlib>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_help_mode.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_customer.h"
#include "scene/vfx/vfx_system.h"
#include "text/font_manager.h"

namespace hst {

namespace {

const math::Vec2 kPlayScreenCentre{0.5f, 0.5f};
const math::Vec2 kPlayDropTextPosition{0.05f, 0.36f};
constexpr uint32_t kPlayDropTextColour = 0xFFFFFFFFu;

const num::HashedName& PlayStateWaitingToPay()
{
    // Built on first use, so it does not depend on the order in which globals of different source
    // files are initialised.
    static const num::HashedName state("WAITING_TO_PAY");
    return state;
}

const num::HashedName& PlayStateWaiting()
{
    static const num::HashedName state("WAITING");
    return state;
}

// The group's leader while the group waits to pay is the cashier's business, not a click's.
bool PlayIsPayingLeader(const HSTCustomerGroup& group, const HSTActor* actor)
{
    // Emptiness is tested first because front() on an empty list is undefined.
    return !group.GetMembers().empty() && group.GetMembers().front().actor == actor &&
           group.GetState() == PlayStateWaitingToPay();
}

bool PlayActorHasClickHandler(const HSTActor& actor)
{
    const auto& logics = actor.GetLogics();
    return std::any_of(logics.begin(), logics.end(), [](const auto& logic) { return logic && logic->IsClickable(); });
}

// A prop without a logic takes clicks only through its state's OnUse or OnClick list.
bool PlayPropHasClickLists(const HSTProp& prop)
{
    return !prop.GetStateActions(HSTProp::kOnUse).empty() || !prop.GetStateActions(HSTProp::kOnClick).empty();
}

void PlayShowCutsceneHiddenProps(HSTLevel& level)
{
    std::vector<HSTProp*> props;
    // The same query leaves out the props that a persisting event placed, so those keep the
    // visibility the event gave them.
    level.FindPropsHiddenInCutscenes(props);
    for (HSTProp* prop : props) prop->SetVisible(true);
}

} // namespace

float HSTPlayMode::ParseDropPeriod(const std::string& text)
{
    // strtod reads the leading number and ignores the rest, so "12.5s" counts as 12.5. Text
    // without a number gives 0, which ends at the minimum.
    const float seconds = static_cast<float>(std::strtod(text.c_str(), nullptr));
    // NaN fails both tests below; it counts as no number.
    if (!(seconds >= kMinDropPeriod)) return kMinDropPeriod;
    return std::min(seconds, kMaxDropPeriod);
}

void HSTPlayMode::Enter()
{
    timeUp_ = false;
    level_->ResumeObjects();
    if (HSTEventManager* events = level_->GetEventManager()) {
        events->InitLogic();
        events->OnEnterLevel();
    }
    HSTController* controller = level_->GetController();
    if (controller) controller->PlayUnlockEffects();
    vfx::VFXSystem::Instance().Play("popup_levelstart", 1.0f, kPlayScreenCentre, -1.0f, false);
    if (!level_->GetRegionMusicTheme().empty()) {
        audio::AudioManager::GetInstance().SetMusicByName(level_->GetRegionMusicTheme(), true);
    }
    dropTray_ = false;
    static const num::HashedName dropTrayName("drop_tray");
    const num::NamedValue& parameter = level_->GetStageParameter();
    if (level_->IsChallenge() && parameter.name == dropTrayName) {
        dropTray_ = true;
        // Both values start at the full period, so the first drop comes one period after the start
        // and not at once.
        dropTimer_.duration = dropTimer_.remaining = ParseDropPeriod(parameter.value);
    }
    HSTObjList& objects = level_->GetObjects();
    // Re-entering a state may run actions that add or remove objects. Between BeginWalk and
    // FlushPending an object taken out is only marked, which keeps the indexes of this loop valid.
    objects.BeginWalk();
    for (size_t i = 0; i < objects.Size(); ++i) {
        auto* prop = objects.At(i)->IsProp() ? dynamic_cast<HSTProp*>(objects.At(i)) : nullptr;
        if (!prop || prop->IsMarkedForRemoval()) continue;
        prop->ReenterState();
        prop->CreateLogic(true);
    }
    objects.FlushPending();
    PlayShowCutsceneHiddenProps(*level_);
    // The bought upgrades take hold on the actors. The props took theirs on re-entering their
    // states above: a second pass would apply "scale" and "add" effects twice.
    HSTUpgradeSystem& upgrades = HSTUpgradeSystem::Instance();
    for (size_t i = 0; i < objects.Size(); ++i) {
        HSTObj* obj = objects.At(i);
        if (obj->IsActor()) upgrades.ApplyActorEffect(dynamic_cast<HSTActor*>(obj));
    }
}

// True while one of the staff has a current action aimed at a prop whose state name contains
// "cleaning". Tick holds back the end of play for it. The look-up passes false, so staff missing
// from the level are not created.
bool HSTPlayMode::IsStaffCleaning() const
{
    static const num::HashedName staff[] = {num::HashedName("self"), num::HashedName("cleaner"),
                                            num::HashedName("server")};
    for (const num::HashedName& name : staff) {
        const HSTActor* actor = level_->FindActor(name, false);
        const HSTAction* action = actor ? actor->GetCurrentAction() : nullptr;
        const auto* prop = action && action->GetObject() && action->GetObject()->IsProp()
                               ? dynamic_cast<const HSTProp*>(action->GetObject())
                               : nullptr;
        if (prop && prop->GetState().GetName().find("cleaning") != std::string::npos) return true;
    }
    return false;
}

int32_t HSTPlayMode::CountWaitingGroups() const
{
    static const num::HashedName waitForService("wait_service_prop");
    int32_t count = 0;
    // Uses the controller without a null test, so it may be called only once there is one; Tick
    // returns earlier otherwise. A group counts once, however many of the conditions below it
    // meets, and only its first member's action is looked at.
    for (const auto& group : level_->GetController()->GetCustomerGroups()) {
        if (group->GetMembers().empty()) continue;
        const HSTActor* first = group->GetMembers().front().actor;
        const HSTAction* action = first ? first->GetCurrentAction() : nullptr;
        if (group->GetState() == PlayStateWaitingToPay() || group->GetState() == PlayStateWaiting() ||
            (action && action->GetName() == waitForService)) {
            ++count;
        }
    }
    return count;
}

void HSTPlayMode::Tick(float& dt)
{
    // dt is the caller's variable, so the pause reaches the rest of the level's tick. The
    // controller is still ticked, with 0, and the drop countdown stands still.
    if (level_->IsPaused()) dt = 0.0f;
    HSTController* controller = level_->GetController();
    if (!controller) return;
    controller->Tick(dt);
    // The time-up call, once per level; a stage that never spawns has stopped spawning from the
    // start, so the flag of this mode decides, not the controller's.
    if (!timeUp_ && controller->GetLevelTimer().GetProgress() >= 1.0f) {
        vfx::VFXSystem::Instance().Play("popup_levelend", 1.0f, kPlayScreenCentre, -1.0f, false);
        if (!controller->IsSpawningStopped()) level_->StopSpawning();
        // Set in the same tick in which the timer runs out, so the check below already applies
        // now.
        timeUp_ = true;
    }
    // After time-up there are three cases: with no groups left the mode ends once cleaning and
    // coins are finished; with groups of which none is waiting, the event makes its check; while
    // at least one waits, play simply goes on.
    if (timeUp_) {
        if (controller->GetCustomerGroups().empty()) {
            // The last client's coins are let out one by one as all day: play waits for them.
            if (!IsStaffCleaning() && !controller->HasUnpaidCoins()) SetDone(true);
        } else if (CountWaitingGroups() == 0) {
            // Nobody waits for the player any more: the event's end-of-level check (it acts once).
            if (HSTEventManager* events = level_->GetEventManager()) events->OnLevelEnd();
        }
    }
    if (!dropTray_) return;
    dropTimer_.Tick(dt);
    if (dropTimer_.remaining >= 0.0f) return;
    // Slot by slot from the front, as far as the controller lets each one go.
    for (int32_t i = 0; i < controller->GetInventoryCapacity(); ++i) controller->RemoveInventoryItem(0, nullptr);
    // A full period starts again; time that ran past zero is not taken off the next one.
    dropTimer_.remaining = dropTimer_.duration;
}

void HSTPlayMode::Exit()
{
    const HSTStageInfo* stage = level_->GetStage();
    // Only a challenge without an event counts, and only with the first star goal reached.
    if (!stage || !level_->IsChallenge() || !stage->Event.IsEmpty() || !level_->HasReachedFirstStarGoal()) return;
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return;
    // The suffix keeps the challenge apart from the stage's own completion. As the key is tested
    // before it is set, winning the same challenge again does not raise the counter a second time.
    const std::string key = level_->GetStageName() + "_challenge";
    if (profile->IsLevelComplete(key)) return;
    // Recorded before the achievements are looked up, so the win is kept even when there are none
    // to count it.
    profile->SetLevelComplete(key);
    GameApp* application = GameApp::GetInstance();
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (achievements) achievements->IncCounter("metagame_diamonds");
}

void HSTPlayMode::RenderUI(const math::Vec2&, float)
{
    if (IsDone() || !dropTray_ || level_->IsPaused()) return;
    FontManager& fonts = FontManager::GetInstance();
    Font* font = fonts.GetFont("FloatingNumber");
    if (!font) return;
    fonts.PrintfFont(font, kPlayDropTextPosition, "%.01f", static_cast<double>(dropTimer_.remaining));
}

bool HSTPlayMode::IsSeatedAtTable(const HSTCustomerGroup& group, const HSTActor& actor) const
{
    // Dereferenced without a test: the group must already have a table group, which the callers in
    // this file check first.
    const HSTTableGroup* table = group.GetTableGroup();
    // At a takeout table customers need not sit.
    HSTPropLogic* tableLogic = table->table ? table->table->GetLogic() : nullptr;
    if (tableLogic && tableLogic->IsTakeout()) return true;
    return std::any_of(table->seats.begin(), table->seats.end(), [&actor](HSTProp* seat) {
        if (!seat) return false;
        // The seat's own tile is the starting value, and the logic may replace it with the tile
        // the seat is used from. Any seat of the table group will do, not one certain seat for
        // this customer.
        int32_t x = seat->GetTileX();
        int32_t y = seat->GetTileY();
        if (const HSTPropLogic* logic = seat->GetLogic()) logic->GetUseTile(x, y);
        return actor.GetTileX() == x && actor.GetTileY() == y;
    });
}

// Gives the table a click on this customer stands for, or null when the customer is not seated,
// the group has no table or it cannot be served now.
HSTProp* HSTPlayMode::FindClickTable(const HSTCustomerGroup& group, const HSTActor& actor) const
{
    const HSTTableGroup* table = group.GetTableGroup();
    if (!IsSeatedAtTable(group, actor) || !table->table || !group.CanBeServed()) return nullptr;
    return table->table;
}

bool HSTPlayMode::OnObjectClick(HSTObj* obj, const math::Vec2& point)
{
    if (!obj) return false;
    // Below 0 the object swallows the click.
    if (obj->GetClickPriority() < 0.0f) return true;
    HSTController* controller = level_->GetController();
    if (obj->IsActor()) {
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (!actor) return false;
        HSTCustomerGroup* group = controller ? controller->FindCustomerGroupOfActor(actor) : nullptr;
        if (group && PlayIsPayingLeader(*group, actor)) return false;
        if (group && group->GetTableGroup()) {
            // Customers still on their way to a table do not take clicks.
            if (!IsSeatedAtTable(*group, *actor)) return false;
            if (group->GetTableGroup()->table) {
                if (!group->CanBeServed()) return false;
                // A customer stands for the table the group sits at.
                group->GetTableGroup()->table->OnClick(point, false);
                return true;
            }
        }
        // Reached by actors outside a group, by groups without a table group and by seated ones
        // whose table group has no table. Each logic gets the click, and the caller is still told
        // that it was not handled.
        for (const auto& logic : actor->GetLogics()) {
            if (logic) logic->OnClick(0);
        }
        return false;
    }
    if (!obj->IsProp()) return false;
    auto* prop = dynamic_cast<HSTProp*>(obj);
    if (!prop) return false;
    // A prop in use by a group takes the click even if it has neither a logic nor click lists of
    // its own.
    const bool usedByGroup = controller && controller->FindCustomerGroupUsingProp(prop);
    if (!prop->GetLogic() && !usedByGroup && !PlayPropHasClickLists(*prop)) return false;
    prop->OnClick(point, false);
    return true;
}

void HSTPlayMode::FilterClickable(std::vector<HSTObj*>& candidates)
{
    HSTController* controller = level_->GetController();
    // The predicate returns true for what is to be removed, so the conditions read the other way
    // round from those in OnObjectClick.
    std::erase_if(candidates, [this, controller](HSTObj* obj) {
        if (!obj) return true;
        if (obj->IsProp()) {
            auto* prop = dynamic_cast<HSTProp*>(obj);
            if (!prop) return true;
            const HSTCustomerGroup* user = controller ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
            if (user && !user->CanBeServed()) return true;
            // Where a logic exists its answer is final; the state's click lists count only for
            // props without one.
            if (HSTPropLogic* logic = prop->GetLogic()) return !logic->IsClickable();
            return !PlayPropHasClickLists(*prop);
        }
        // What is neither prop nor actor, such as a deco, cannot be clicked during play.
        if (!obj->IsActor()) return true;
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (!actor) return true;
        const HSTCustomerGroup* group = controller ? controller->FindCustomerGroupOfActor(actor) : nullptr;
        if (group && PlayIsPayingLeader(*group, actor)) return true;
        if (group && group->GetTableGroup()) {
            // With a table, the customer is clickable just when the table could be served through
            // them; the actor's own logics are not asked.
            if (group->GetTableGroup()->table) return FindClickTable(*group, *actor) == nullptr;
            if (!IsSeatedAtTable(*group, *actor)) return true;
        }
        return !PlayActorHasClickHandler(*actor);
    });
}

HSTLevelMode* HSTPlayMode::CreateHelpMode() { return new HSTHelpMode(level_, this); }

} // namespace hst
