/*
 * Gives props their special behaviour by turning a keyword and a parameter string into a logic
 * object attached to the prop. Creation looks the keyword up in a registry, names the object and
 * runs its Init, which reads the parameters and finds partner props. Logics then work on each
 * other: a refiller tops up supplies, a provider hands its item to a completor, and a defer passes
 * clicks on. Partners are kept as serial numbers and looked up in the level on use, so one that is
 * gone yields null. Seats and tables instead share their state through the controller's table
 * groups.
 */
#include "hst/level/hst_prop_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr int32_t kLogicDirUp = static_cast<int32_t>(num::HashName("UP"));
constexpr int32_t kLogicDirDown = static_cast<int32_t>(num::HashName("DOWN"));
constexpr int32_t kLogicDirLeft = static_cast<int32_t>(num::HashName("LEFT"));
constexpr int32_t kLogicDirRight = static_cast<int32_t>(num::HashName("RIGHT"));
constexpr uint32_t kLogicRefillableHash = num::HashName("refillable_pickup");
constexpr uint32_t kLogicActivateObjHash = num::HashName("activate_obj");
// The corner of the drawn picture the counts sit at, pulled in by this much.
constexpr float kLogicTextInset = 0.05f;
// A larger capacity is not cut down to this limit but replaced by the controller's default: 20 is
// kept, 21 is not.
constexpr int32_t kLogicMaxRefillCapacity = 20;

// Packs two signed tile offsets into one integer, a byte each, so both must lie between -128 and
// 127. (0, -1) becomes 0x00FF and (-1, 0) becomes 0xFF00. GetUseTile does the reverse.
int32_t PackLogicOffset(int32_t dx, int32_t dy) { return ((dx & 0xFF) << 8) | (dy & 0xFF); }

HSTController* LogicController(const HSTProp* prop)
{
    HSTLevel* level = prop ? prop->GetLevel() : nullptr;
    return level ? level->GetController() : nullptr;
}

HSTCustomerGroup* LogicGroupAt(const HSTProp* prop)
{
    HSTController* controller = LogicController(prop);
    return controller ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
}

// Walks the level's whole object list on each call, which is the price of holding serials instead
// of pointers. Serial 0 stands for no object. The owner must not be null.
HSTObj* LogicObjectBySerial(const HSTProp* owner, uint32_t serial)
{
    const HSTLevel* level = owner->GetLevel();
    if (!level || serial == 0) return nullptr;
    for (HSTObj* obj : level->GetObjects()) {
        if (obj && obj->GetSerial() == serial) return obj;
    }
    return nullptr;
}

// The IsProp test has to come before the static_cast, since a serial may belong to an object of
// another kind.
HSTProp* LogicPropBySerial(const HSTProp* owner, uint32_t serial)
{
    HSTObj* obj = LogicObjectBySerial(owner, serial);
    return obj && obj->IsProp() ? static_cast<HSTProp*>(obj) : nullptr;
}

bool LogicInCutscene(const HSTProp* prop) { return prop->GetLevel() && prop->GetLevel()->IsInCutscene(); }

// Whether a customer group other than the actor's own holds the table group. A client who leaves
// after her group let the table go (paid, or gave up) finds the next client's group there.
bool LogicTablesHeldByOther(const HSTController& controller, const HSTTableGroup* tables, const HSTActor* actor)
{
    // This is null for an actor in no group, and then any group that holds the tables counts as
    // another's.
    const HSTCustomerGroup* own = controller.FindCustomerGroupOfActor(actor);
    for (const auto& group : controller.GetCustomerGroups()) {
        if (group.get() != own && group->GetTableGroup() == tables) return true;
    }
    return false;
}

// "BigFont", or null; a missing font is told once for the whole process.
Font* LogicBigFont()
{
    // The font is asked for again on each call, so one that becomes available later is used even
    // after the message was written.
    Font* font = FontManager::GetInstance().GetFont("BigFont");
    static bool told = false;
    if (!font && !told) {
        told = true;
        LOG_MSG(MSG_ERROR) << "Font BigFont is missing: prop counts are not drawn";
    }
    return font;
}

void DrawLogicText(const math::Vec2& at, const std::string& text)
{
    // The text goes through "%s" because it may itself hold a percent sign, as the machine's
    // progress text does, and would otherwise be read as a format.
    if (Font* font = LogicBigFont()) FontManager::GetInstance().PrintfCenteredFont(font, at, "%s", text.c_str());
}

// The counts sit inside the largest corner of the picture as drawn.
bool LogicCornerOf(const HSTProp* prop, math::Vec2& out)
{
    const bones::VAnimInstance* anim = prop->GetAnimation();
    // A prop without an animation has no drawn picture to measure; the caller then draws no text,
    // and out keeps its old value.
    if (!anim) return false;
    math::Vec2 low;
    math::Vec2 high;
    anim->GetDrawnBounds(low, high);
    out = high - math::Vec2(kLogicTextInset, kLogicTextInset);
    return true;
}

// Seats and tables are one class, told apart by the bool: true makes the table, false a seat.
HSTPropLogic* MakeSeatLogic(HSTProp* prop) { return new HSTPropLogicTableGroup(prop, false); }
HSTPropLogic* MakeTableLogic(HSTProp* prop) { return new HSTPropLogicTableGroup(prop, true); }
HSTPropLogic* MakeCashierLogic(HSTProp* prop) { return new HSTPropLogicCashier(prop); }
HSTPropLogic* MakeTakeoutLogic(HSTProp* prop) { return new HSTPropLogicTableTakeout(prop); }
HSTPropLogic* MakeRefillableLogic(HSTProp* prop) { return new HSTPropLogicRefillable(prop); }
HSTPropLogic* MakeRefillerLogic(HSTProp* prop) { return new HSTPropLogicRefiller(prop); }
HSTPropLogic* MakeCompletorLogic(HSTProp* prop) { return new HSTPropLogicAutoformCompletor(prop); }
HSTPropLogic* MakeProviderLogic(HSTProp* prop) { return new HSTPropLogicPropItemProvider(prop); }
HSTPropLogic* MakeStateChangerLogic(HSTProp* prop) { return new HSTProgressiveStateChanger(prop); }
HSTPropLogic* MakeDeferLogic(HSTProp* prop) { return new HSTPropLogicDefer(prop); }

} // namespace

// ---- Registry ------------------------------------------------------------------------------

HSTPropLogic::Factory::Registry& HSTPropLogic::GetRegistry()
{
    static Factory::Registry registry;
    static bool filled = false;
    if (!filled) {
        // Set before anything is added, because Register comes back through GetRegistry. A config
        // hook that registers its own keywords then gets the registry as it stands instead of
        // starting the filling over.
        filled = true;
        Factory::Register(registry, "seat", &MakeSeatLogic, true);
        Factory::Register(registry, "table", &MakeTableLogic, true);
        Factory::Register(registry, "cashier", &MakeCashierLogic, true);
        Factory::Register(registry, "table_takeout", &MakeTakeoutLogic, true);
        Factory::Register(registry, "refillable_pickup", &MakeRefillableLogic, true);
        Factory::Register(registry, "refiller", &MakeRefillerLogic, true);
        Factory::Register(registry, "autoform_combo_completor", &MakeCompletorLogic, true);
        Factory::Register(registry, "prop_item_provider", &MakeProviderLogic, true);
        Factory::Register(registry, "progressive_state_changer", &MakeStateChangerLogic, true);
        Factory::Register(registry, "defer", &MakeDeferLogic, true);
        HSTConfig::Instance().RegisterPropLogics();
    }
    return registry;
}

void HSTPropLogic::Register(std::string_view keyword, Factory::Creator creator)
{
    Factory::Register(GetRegistry(), keyword, creator, true);
}

HSTPropLogic::Factory::Creator HSTPropLogic::FindCreator(std::string_view keyword)
{
    const auto* data = GetRegistry().Find(keyword);
    return data ? data->creator : nullptr;
}

// Returns null for a null prop before anything is built, since the logics use prop_ without
// testing it. The helper is given three steps: build by keyword, store the keyword as the logic's
// name, and run Init. The stored name matters later, because other logics recognise their partners
// by it.
HSTPropLogic* HSTPropLogic::CreateFromName(std::string_view keyword, HSTProp* prop, const std::string& params)
{
    if (!prop) return nullptr;
    num::CreateFromNameLog log;
    log.level = util::Logger::MSG_ERROR;
    log.initFailed = "Unable to initialize object ";
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetRegistry(), keyword, prop); },
        [](HSTPropLogic& logic, std::string_view name) { logic.name_.Assign(std::string(name)); },
        [&](HSTPropLogic& logic) { return logic.Init(params); }, log);
}

bool HSTPropLogic::Init(const std::string& params)
{
    // Cleared first so that a second Init replaces the parameters instead of adding to them.
    // Derived logics call this version first and then split the string again where they need plain
    // text.
    parameters_.clear();
    num::SplitNames(params, parameters_);
    return true;
}

void HSTPropLogic::GetUseTile(int32_t& x, int32_t& y) const
{
    const int32_t packed = GetUseTileOffset();
    // The cast to int8_t brings back the sign that packing masked off: 0xFF becomes -1. A prop at
    // tile (4, 7) with the packed offset 0x00FF is used from tile (4, 6).
    x = prop_->GetTileX() + static_cast<int8_t>((packed >> 8) & 0xFF);
    y = prop_->GetTileY() + static_cast<int8_t>(packed & 0xFF);
}

// ---- Seats and tables ----------------------------------------------------------------------

HSTPropLogicTableGroup::~HSTPropLogicTableGroup()
{
    // A level being torn down takes its controller and groups with it.
    HSTLevel* level = prop_->GetLevel();
    if (level && !level->IsDestroying()) {
        if (HSTController* controller = level->GetController()) controller->RemovePropFromTableGroup(prop_);
    }
}

bool HSTPropLogicTableGroup::Init(const std::string& params)
{
    seated_.clear();
    HSTPropLogic::Init(params);
    // Remembered so that Reset can put the prop back into the state it had when the logic was set
    // up.
    initialState_ = prop_->GetState();
    idlePrefix_.clear();
    animPrefix_.clear();
    hasOffset_ = false;
    offsetX_ = offsetY_ = 0;
    if (!isTable_) {
        // A seat takes an idle prefix, an animation prefix, a column offset and a row offset, in
        // that order and each optional. With three values, the last being 1, the offset is (1, 0).
        // A table ignores its parameters here.
        const std::vector<std::string> items = num::SplitNamesToVector(params);
        if (items.size() > 0) idlePrefix_ = items[0];
        if (items.size() > 1) animPrefix_ = items[1];
        if (items.size() > 2) {
            hasOffset_ = true;
            offsetX_ = num::ParseIntC(items[2]);
        }
        // The row offset only comes with exactly four parameters.
        if (items.size() == 4) offsetY_ = num::ParseIntC(items[3]);
    }
    if (HSTController* controller = LogicController(prop_)) {
        // The prop's group name is the key that brings seats and their table together, so both
        // must carry the same one.
        const num::HashedName key(prop_->GetGroupName());
        if (!isTable_) {
            controller->AddSeatToTableGroup(key, prop_);
        } else {
            // The first table of a group stays its table, as when the controller gathers them.
            const HSTTableGroup* before = nullptr;
            for (const auto& group : controller->GetTableGroups()) {
                if (group->key.GetHash() == key.GetHash()) before = group.get();
            }
            // Read before AddTableGroup is called with this prop, so the earlier table is still
            // known afterwards and can be put back.
            HSTProp* first = before ? before->table : nullptr;
            HSTTableGroup* group = controller->AddTableGroup(key, prop_);
            if (first) group->table = first;
        }
    }
    return true;
}

HSTTableGroup* HSTPropLogicTableGroup::GetTableGroup() const
{
    HSTController* controller = LogicController(prop_);
    return controller ? controller->FindTableGroupOfProp(prop_) : nullptr;
}

HSTProp* HSTPropLogicTableGroup::GetTableProp() const
{
    const HSTTableGroup* group = GetTableGroup();
    return group ? group->table : nullptr;
}

// Settles the tile by rank: a table is used from its own tile, then an explicit offset counts, and
// only then the access direction from the prop's info. LEFT gives 0xFF00, one column to the left.
// An unknown direction or missing info gives 0, the prop's own tile.
int32_t HSTPropLogicTableGroup::GetUseTileOffset() const
{
    if (isTable_) return 0;
    if (hasOffset_) return GetValue();
    const HSTPropInfo* info = prop_->GetInfo();
    const int32_t dir = info ? info->AccessDir.GetHash() : -1;
    if (dir == kLogicDirUp) return PackLogicOffset(0, -1);
    if (dir == kLogicDirDown) return PackLogicOffset(0, 1);
    if (dir == kLogicDirLeft) return PackLogicOffset(-1, 0);
    if (dir == kLogicDirRight) return PackLogicOffset(1, 0);
    return 0;
}

// Each offset is cut to one byte here, so a column offset of 130 would be read back as -126.
int32_t HSTPropLogicTableGroup::GetValue() const { return PackLogicOffset(offsetX_, offsetY_); }

bool HSTPropLogicTableGroup::IsClickable() const
{
    HSTController* controller = LogicController(prop_);
    if (!controller) return false;
    // A group at the prop decides alone. If it cannot be served, the prop is not clickable, even
    // when its state has an OnUse script; the script counts only while no group is there.
    if (const HSTCustomerGroup* group = controller->FindCustomerGroupUsingProp(prop_)) return group->CanBeServed();
    const HSTPropStateInfo* state = prop_->GetStateInfo();
    return state && !state->OnUse.empty();
}

bool HSTPropLogicTableGroup::OnClick()
{
    HSTCustomerGroup* group = LogicGroupAt(prop_);
    return group && group->OnClick(prop_);
}

// Answers true when the group at this prop refuses the actor. Without a group there is nobody to
// refuse, so the answer is false.
bool HSTPropLogicTableGroup::OnActivate(HSTActor* actor)
{
    HSTCustomerGroup* group = LogicGroupAt(prop_);
    return group && group->RefusesActor(actor);
}

bool HSTPropLogicTableGroup::OnActorSeated(HSTActor* actor)
{
    if (isTable_ || !actor || !GetTableGroup()) return false;
    // Staff and other non-customers are taken as seated only during a cutscene; OnActorLeft
    // applies the same rule, so both sides of the list agree.
    if (!actor->IsCustomer() && !LogicInCutscene(prop_)) return false;
    actor->SetIdlePrefix(idlePrefix_);
    actor->SetAnimPrefix(animPrefix_);
    HSTProp* table = GetTableProp();
    if (!table || !table->GetLogic()) return false;
    // An actor reported twice is listed once, so the list shows who sits here and not how often it
    // was told.
    if (std::find(seated_.begin(), seated_.end(), actor) == seated_.end()) seated_.push_back(actor);
    if (!animPrefix_.empty() && !LogicInCutscene(prop_)) table->SetExtraFlag(true);
    // Moves the actor relative to where she stands: from tile (5, 3) with offset (1, 0) she goes
    // to (6, 3). The move is not tied to the list check above, so a repeated call shifts her
    // again.
    if (hasOffset_) actor->SetTile(actor->GetTileX() + offsetX_, actor->GetTileY() + offsetY_);
    return true;
}

bool HSTPropLogicTableGroup::OnActorLeft(HSTActor* actor)
{
    if (isTable_ || !actor) return false;
    HSTTableGroup* group = GetTableGroup();
    HSTProp* table = group ? group->table : nullptr;
    if (!table || !table->GetLogic()) return false;
    if (!actor->IsCustomer() && !LogicInCutscene(prop_)) return false;
    // Removing an actor who is not in the list changes nothing, and the emptiness test below still
    // runs.
    seated_.erase(std::remove(seated_.begin(), seated_.end(), actor), seated_.end());
    if (hasOffset_) actor->SetTile(actor->GetTileX(), actor->GetTileY());
    if (seated_.empty()) {
        if (!animPrefix_.empty()) table->SetExtraFlag(false);
        // Only the holder's own client vacates: the next client's station is not wiped from under her.
        HSTController* controller = LogicController(prop_);
        if (controller && !LogicTablesHeldByOther(*controller, group, actor)) controller->OnVacateSeatGroup(group);
    }
    return true;
}

void HSTPropLogicTableGroup::Reset()
{
    // Restores only this prop's state and its own list; the table's extra flag and the
    // controller's groups are not touched.
    prop_->SetState(initialState_.GetName(), false);
    seated_.clear();
}

// ---- Register --------------------------------------------------------------------------------

bool HSTPropLogicCashier::OnActivate(HSTActor*)
{
    HSTController* controller = LogicController(prop_);
    if (!controller) return false;
    // With nobody waiting to pay there is nothing to collect, and the answer is true, as it is for
    // an empty refillable supply. When payment is taken the answer is false.
    if (controller->CountCustomerGroupsInState("WAITING_TO_PAY") == 0) return true;
    // Must be read before OnPay, because the number of groups that paid is the difference between
    // the two counts. From 12 served to 15 makes 3, which earns a combo; a single paying group
    // does not.
    const int32_t servedBefore = controller->GetGroupsServed();
    controller->OnPay("paid");
    const int32_t paid = controller->GetGroupsServed() - servedBefore;
    if (paid > 1) controller->AwardCashierCombo(paid, prop_);
    return false;
}

// ---- Supplies ------------------------------------------------------------------------------

bool HSTPropLogicRefillable::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    // A capacity of 0 or above the limit takes the controller's default, or stays as it was parsed
    // when there is no controller. A negative one is logged and kept, so the first OnActivate
    // already finds the supply empty.
    capacity_ = num::ParseIntC(params);
    if (capacity_ == 0 || capacity_ > kLogicMaxRefillCapacity) {
        HSTController* controller = LogicController(prop_);
        capacity_ = controller ? controller->GetDefaultRefillCount() : capacity_;
    } else if (capacity_ < 0) {
        LOG_MSG(MSG_BADDATA) << "refillable_pickup with a negative capacity [" << params
                             << "]: the supply is never usable";
    }
    Refill();
    return true;
}

void HSTPropLogicRefillable::Refill()
{
    // The count and its text must change together, because Render draws the stored text and does
    // not look at the number.
    itemsLeft_ = capacity_;
    countText_ = std::to_string(itemsLeft_);
}

bool HSTPropLogicRefillable::OnActivate(HSTActor*)
{
    // True means the supply is empty, and nothing is taken. With a capacity of 3, three uses
    // answer false and the fourth answers true until a refill.
    if (itemsLeft_ < 1) return true;
    --itemsLeft_;
    countText_ = std::to_string(itemsLeft_);
    return false;
}

HSTProp* HSTPropLogicRefillable::GetLinkedProp() const { return LogicPropBySerial(prop_, linkedSerial_); }

// Keeps the serial instead of the pointer, so GetLinkedProp returns null once the prop is gone
// from the level. Passing null clears the link.
void HSTPropLogicRefillable::SetLinkedProp(HSTProp* prop) { linkedSerial_ = prop ? prop->GetSerial() : 0; }

void HSTPropLogicRefillable::Render(const math::Vec2& camera, float zoom)
{
    math::Vec2 at;
    if (LogicCornerOf(prop_, at)) DrawLogicText(at, countText_);
}

bool HSTPropLogicRefiller::Init(const std::string& params)
{
    refillables_.clear();
    HSTPropLogic::Init(params);
    HSTController* controller = LogicController(prop_);
    HSTLevel* level = prop_->GetLevel();
    for (const std::string& name : num::SplitNamesToVector(params)) {
        if (!level) break;
        const std::string resolved = controller ? controller->ResolvePropChoice(name) : name;
        std::vector<HSTProp*> found;
        level->FindProps(num::HashedName(resolved), found, true);
        for (HSTProp* prop : found) {
            HSTPropLogic* logic = prop->GetLogic();
            // Only props that already carry a refillable_pickup logic are taken. The supplies must
            // therefore have their logic before this Init runs, or they are passed over.
            if (!logic || static_cast<uint32_t>(logic->GetName().GetHash()) != kLogicRefillableHash) continue;
            // A supply reached through two of the names is listed only once.
            if (std::find(refillables_.begin(), refillables_.end(), prop->GetSerial()) == refillables_.end())
                refillables_.push_back(prop->GetSerial());
        }
    }
    if (refillables_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Zero sum set of refillable items specified for refiller prop logic? Params: ["
                             << params << "]";
        return false;
    }
    // Links are made only after the list has proved usable. A supply keeps a single link, so when
    // two refillers name it the later one is linked, though both still refill it.
    for (HSTProp* prop : GetRefillables()) prop->GetLogic()->SetLinkedProp(prop_);
    return true;
}

std::vector<HSTProp*> HSTPropLogicRefiller::GetRefillables() const
{
    std::vector<HSTProp*> props;
    for (const uint32_t serial : refillables_) {
        // A supply that has left the level is skipped, while its serial stays in the list.
        if (HSTProp* prop = LogicPropBySerial(prop_, serial)) props.push_back(prop);
    }
    return props;
}

bool HSTPropLogicRefiller::OnActivateComplete()
{
    for (HSTProp* prop : GetRefillables()) {
        // The cast is checked again because a prop's logic may differ from the one found at Init.
        // A refill sets the full capacity whatever is left: 1 of 3 becomes 3, not 4.
        if (auto* supply = dynamic_cast<HSTPropLogicRefillable*>(prop->GetLogic())) supply->Refill();
    }
    return false;
}

// ---- The machine -----------------------------------------------------------------------------

bool HSTProgressiveStateChanger::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    // Six values are required: two states while in use, two while idle, the finished state and the
    // seconds of work. Within each pair the first is for progress up to half.
    if (items.size() < 6) {
        LOG_MSG(MSG_BADDATA) << "Couldnt create progressive state changer, needs at least 6 params (state while "
                                "activating < 50%, while activating > 50%, while idle < 50%, while idle > 50%, "
                                "when complete, time to complete, progress texture (optional))";
        return false;
    }
    activatingLow_ = items[0];
    activatingHigh_ = items[1];
    idleLow_ = items[2];
    idleHigh_ = items[3];
    complete_ = items[4];
    // Below a second the machine would finish within one use.
    const float time = std::max(1.0f, num::ParseFloatC(items[5]));
    work_ = math::Counter(time);
    activating_ = false;
    actorSerial_ = 0;
    bar_.reset();
    // The bar comes only with exactly seven parameters; with an eighth there is none, and the
    // percentage is drawn at the picture's corner.
    if (items.size() == 7 && !items[6].empty()) {
        // The bar is given the address of work_, so this logic must stay in place for as long as
        // the bar exists.
        bar_ = std::make_unique<HSTProgressBar>(nullptr, "psc_progress", &work_, math::Vec2(0.0f, 0.0f), false,
                                                items[6], 1.0f);
        const HSTLevel* level = prop_->GetLevel();
        // The level's zoom is applied once, here; a later change of zoom does not resize the bar
        // through this code.
        const math::Vec2 size = bar_->GetSize() * (level ? level->GetZoom() : 1.0f);
        bar_->SetSize(size);
        bar_->SetPosition(prop_->GetWidgetAttachPosition(size));
    }
    return true;
}

bool HSTProgressiveStateChanger::InState(const std::string& state) const
{
    return prop_->GetState() == num::HashedName(state);
}

bool HSTProgressiveStateChanger::OnActivate(HSTActor* actor)
{
    // Work starts only from one of the two idle states, so a finished machine or one already
    // running is left as it is.
    if (!actor || (!InState(idleLow_) && !InState(idleHigh_))) return false;
    activating_ = true;
    // Progress is kept between uses, so the state follows the work already done: at 60 percent the
    // machine resumes in the high state. Exactly half still counts as low.
    prop_->SetState(work_.GetProgress() > 0.5f ? activatingHigh_ : activatingLow_, false);
    actorSerial_ = actor->GetSerial();
    return false;
}

void HSTProgressiveStateChanger::Tick(float dt)
{
    if (!activating_) return;
    // If something else changed the prop's state, the work stops here and that new state is kept.
    if (!InState(activatingLow_) && !InState(activatingHigh_)) {
        activating_ = false;
        return;
    }
    work_.Tick(dt);
    if (work_.GetProgress() > 0.5f && !InState(activatingHigh_)) prop_->SetState(activatingHigh_, false);
    // The work ends when the remaining time drops below zero; at exactly zero it runs for one more
    // tick.
    if (work_.remaining >= 0.0f) return;
    // Cleared before the actor is interrupted and the state changes, so that an OnActivateComplete
    // arriving in between does not put the finished machine back to idle.
    activating_ = false;
    if (auto* actor = dynamic_cast<HSTActor*>(LogicObjectBySerial(prop_, actorSerial_))) {
        HSTAction* action = actor->GetCurrentAction();
        // Only an activate_obj action is cut short. An actor who has since gone on to something
        // else keeps her current action.
        if (action && static_cast<uint32_t>(action->GetName().GetHash()) == kLogicActivateObjHash)
            action->MarkInterrupted();
    }
    prop_->SetState(complete_, false);
}

bool HSTProgressiveStateChanger::OnActivateComplete()
{
    if (!InState(activatingLow_) && !InState(activatingHigh_)) return false;
    // The use ended before the work did, so the machine returns to the idle state that matches its
    // progress, which OnActivate needs in order to start again. At 30 percent that is the low one.
    // The work done is not lost.
    if (activating_) {
        activating_ = false;
        prop_->SetState(work_.GetProgress() > 0.5f ? idleHigh_ : idleLow_, false);
    }
    return false;
}

bool HSTProgressiveStateChanger::IsClickable() const { return !InState(complete_); }

int32_t HSTProgressiveStateChanger::GetValue() const { return static_cast<int32_t>(work_.GetProgress() * 100.0f); }

// Gives no text when the machine is finished or below one percent, and Render then draws nothing,
// not even the bar. Otherwise the fraction is cut off: 45.9 percent shows as 45%.
std::string HSTProgressiveStateChanger::GetProgressText() const
{
    if (InState(complete_)) return {};
    const auto percent = static_cast<int32_t>(std::floor(work_.GetProgress() * 100.0f));
    if (percent == 0) return {};
    // Sixteen characters hold any 32-bit integer, which takes up to eleven with its sign, plus the
    // percent sign and the closing zero.
    char text[16];
    std::snprintf(text, sizeof(text), "%i%%", percent);
    return text;
}

void HSTProgressiveStateChanger::Render(const math::Vec2&, float)
{
    const std::string text = GetProgressText();
    if (text.empty()) return;
    if (bar_) {
        bar_->Render(true);
        // Half the size added to the bar's position puts the text at the bar's middle; without a
        // bar it goes to the corner of the picture.
        DrawLogicText(bar_->GetScreenPosition() + bar_->GetSize() * 0.5f, text);
        return;
    }
    math::Vec2 at;
    if (LogicCornerOf(prop_, at)) DrawLogicText(at, text);
}

// ---- Deferred clicks ---------------------------------------------------------------------------

bool HSTPropLogicDefer::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    alwaysClickable_ = items.size() > 1 && num::ParseIntC(items[1]) == 1;
    targetSerial_ = 0;
    HSTLevel* level = prop_->GetLevel();
    if (!items.empty() && level) {
        HSTController* controller = level->GetController();
        const std::string name = controller ? controller->GetRefValue(items[0]) : items[0];
        std::vector<HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        // The first match is taken. Finding none is no failure: the serial stays 0 and FindTarget
        // searches again when the target is needed.
        if (!found.empty()) targetSerial_ = found.front()->GetSerial();
    }
    return true;
}

HSTProp* HSTPropLogicDefer::GetTarget() const { return LogicPropBySerial(prop_, targetSerial_); }

HSTProp* HSTPropLogicDefer::FindTarget() const
{
    // A target that still exists is used as it is. Otherwise the search is repeated on each call,
    // so a prop that appears later, or takes the place of one that is gone, is picked up.
    if (HSTProp* target = GetTarget()) return target;
    HSTLevel* level = prop_->GetLevel();
    if (parameters_.empty() || !level) return nullptr;
    std::vector<HSTProp*> found;
    level->FindProps(parameters_.front(), found);
    targetSerial_ = found.empty() ? 0 : found.front()->GetSerial();
    return found.empty() ? nullptr : found.front();
}

bool HSTPropLogicDefer::IsClickable() const
{
    // Looked up even when the prop is always clickable, which keeps the remembered serial up to
    // date for GetTarget.
    HSTProp* target = FindTarget();
    if (alwaysClickable_) return true;
    HSTPropLogic* logic = target ? target->GetLogic() : nullptr;
    return logic && logic->IsClickable();
}

bool HSTPropLogicDefer::OnClick()
{
    HSTProp* target = FindTarget();
    if (!target) return false;
    // Once there is a target the click counts as handled, whatever the target makes of it.
    target->OnClick({0.0f, 0.0f}, true);
    return true;
}

// ---- Combined items ----------------------------------------------------------------------------

bool HSTPropLogicPropItemProvider::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    targetSerial_ = 0;
    item_ = nullptr;
    HSTLevel* level = prop_->GetLevel();
    HSTController* controller = LogicController(prop_);
    std::vector<HSTProp*> found;
    if (level) level->FindProps(num::HashedName(controller ? controller->ResolvePropChoice(params) : params), found);
    if (found.empty()) {
        LOG_MSG(MSG_BADDATA) << "Unable to find target prop " << params << " for provider activelogic";
        return false;
    }
    for (HSTProp* prop : found) {
        HSTPropLogic* logic = prop->GetLogic();
        // The first prop with a logic that accepts items becomes the target, so the receiver's
        // logic must be in place before this Init runs.
        if (logic && logic->AcceptsItems()) {
            targetSerial_ = prop->GetSerial();
            break;
        }
    }
    if (targetSerial_ == 0) {
        LOG_MSG(MSG_BADDATA) << "Target prop " << params << " for provider can not receive items!";
        return false;
    }
    const HSTPropInfo* info = prop_->GetInfo();
    // The item is taken from the prop's info and fixed at Init, so a later SetGrantItem on the
    // prop does not change what is provided.
    const num::HashedName grant = info ? info->GrantItem : num::HashedName();
    item_ = HSTItemData::Instance().Find(grant.GetName());
    if (!item_) {
        LOG_MSG(MSG_BADDATA) << "Activator has grantitem " << grant.GetName() << " which isn't a valid item.";
        return false;
    }
    return true;
}

HSTProp* HSTPropLogicPropItemProvider::GetTarget() const { return LogicPropBySerial(prop_, targetSerial_); }

bool HSTPropLogicPropItemProvider::OnActivateComplete()
{
    HSTProp* target = GetTarget();
    HSTPropLogic* logic = target ? target->GetLogic() : nullptr;
    // The flight is shown only when the target took the item. A completor outside its accept state
    // answers false, and then nothing flies.
    if (logic && logic->ReceiveItem(item_)) {
        HSTGameUI* hud = prop_->GetLevel() ? prop_->GetLevel()->GetGameUI() : nullptr;
        if (hud) hud->FlyItemBetween(prop_, target, item_);
    }
    return true;
}

void HSTPropLogicPropItemProvider::OnPropActivated(HSTProp* other)
{
    const auto* provider = other ? dynamic_cast<const HSTPropLogicPropItemProvider*>(other->GetLogic()) : nullptr;
    HSTProp* target = GetTarget();
    // Another provider of the same kind with the same target is simply the next step of the
    // combination. Any other prop breaks the sequence, and the null item sent below makes a
    // completor drop what it has collected.
    if (provider && provider->GetName() == name_ && provider->GetTarget() == target) return;
    if (HSTPropLogic* logic = target ? target->GetLogic() : nullptr) logic->ReceiveItem(nullptr);
}

bool HSTPropLogicAutoformCompletor::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    if (items.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "autoform_combo_completor activelogic requires 2 parameters (acceptstate,targetstate)";
        return false;
    }
    acceptState_ = num::HashedName(items[0]);
    targetState_ = items[1];
    return true;
}

void HSTPropLogicAutoformCompletor::Fail()
{
    HSTGameUI* hud = prop_->GetLevel() ? prop_->GetLevel()->GetGameUI() : nullptr;
    // The interface gets the collected components before they are cleared, so the order of these
    // lines matters.
    if (hud) hud->FailAutoForm(prop_, components_);
    components_.clear();
    candidates_.clear();
}

// Builds a combined item from items arriving one at a time. components_ holds what has arrived,
// and while it is empty no combination is under way; candidates_ holds the recipes that still
// match that order. The first item must be a starter, each later one narrows the recipes, and the
// end is either a finished item or a failure. Returns whether the item was taken, which is also
// true for one that ruins the combination.
bool HSTPropLogicAutoformCompletor::ReceiveItem(const HSTItemInfo* item)
{
    if (prop_->GetState().GetHash() != acceptState_.GetHash()) return false;
    HSTGameUI* hud = prop_->GetLevel() ? prop_->GetLevel()->GetGameUI() : nullptr;
    // A null item is the signal to give up. With nothing collected there is nothing to fail, and
    // the answer is still true.
    if (!item) {
        if (!components_.empty()) Fail();
        return true;
    }
    if (components_.empty()) {
        candidates_.clear();
        prop_->SetGrantItem(num::HashedName());
        HSTController* controller = LogicController(prop_);
        if (!controller || !controller->IsAutoFormStarter(item)) return false;
        const HSTItemData& items = HSTItemData::Instance();
        for (size_t i = 0; i < items.GetCount(); ++i) {
            const HSTItemInfo* other = items.GetByIndex(static_cast<int32_t>(i));
            // Order counts from the first item on: a recipe becomes a candidate only if this item
            // is its first component.
            if (other && !other->AutoForm.empty() && other->AutoForm.front().GetHash() == item->Name.GetHash())
                candidates_.push_back(other->AutoForm);
        }
        components_.push_back(item->Name);
        if (hud) hud->ShowAutoForm(prop_, components_);
        return true;
    }
    components_.push_back(item->Name);
    const size_t n = components_.size();
    bool complete = false;
    for (auto it = candidates_.begin(); it != candidates_.end();) {
        // Compares only the newest position, since the earlier ones were checked when their items
        // came. With the recipes bread, ham and bread, egg, ham, a second item ham completes the
        // first recipe, while egg drops it and keeps the other.
        if (it->size() >= n && (*it)[n - 1].GetHash() == item->Name.GetHash()) {
            if (it->size() == n) {
                complete = true;
                break;
            }
            ++it;
        } else {
            it = candidates_.erase(it);
        }
    }
    if (complete) {
        HSTController* controller = LogicController(prop_);
        // Looked up before the result is appended, while components_ still holds just the
        // ingredients. Afterwards the list given to the interface ends with the finished item.
        const HSTItemInfo* result = controller ? controller->FindAutoFormItem(components_) : nullptr;
        if (result) {
            prop_->SetGrantItem(result->Name);
            components_.push_back(result->Name);
        }
        if (hud) hud->CompleteAutoForm(prop_, components_);
        candidates_.clear();
        // Both lists are emptied before the state changes, so anything that reacts to the new
        // state finds no combination under way.
        components_.clear();
        prop_->SetState(targetState_, false);
        return true;
    }
    // No recipe fits the sequence any more. The wrong item is already in components_, so the
    // interface is given it along with the rest.
    if (candidates_.empty()) {
        Fail();
    } else if (hud) {
        hud->MergeAutoForm(prop_, components_);
    }
    return true;
}

} // namespace hst
