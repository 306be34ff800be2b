// The prop's scripts: the action-list parser, the action queue, the click and use protocol,
// the use count and the condition test.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

namespace hst {

namespace {

constexpr const char* kPropAddActionsLabel = "hst::HSTProp::AddActions";
constexpr const char* kPropOnClickLabel = "hst::HSTProp::OnClick";
constexpr const char* kPropDoUseLabel = "hst::HSTProp::DoUse";
// Length of the pulse timer that starts when a prop's use count reaches 1.
constexpr float kPropQueuePulse = 0.5f;
// The actor deletes this kind itself instead of queuing it.
constexpr int32_t kPropInterruptPropHash = static_cast<int32_t>(num::HashName("interrupt_prop"));

void PropDoUseCallback(void* receiver, HSTActor* actor, HSTObj*, int32_t)
{
    // The receiver has to be the HSTProp pointer that OnClick passed in; a void pointer carries no
    // type that could be checked here.
    static_cast<HSTProp*>(receiver)->DoUse(actor);
}

void PropUseCompletedCallback(void* receiver, HSTActor*, HSTObj*, int32_t epoch)
{
    auto* prop = static_cast<HSTProp*>(receiver);
    // The epoch is the one the prop had when the click was queued. If it has changed since, the
    // events still hear of the use but the count is left alone.
    if (epoch == prop->GetUseEpoch()) {
        prop->OnUseCompleted();
        return;
    }
    prop->EndQueuedUse(epoch, true);
}

// The four words a prop's logic answers from its count.
bool PropLogicCondition(const std::string& text, const HSTPropLogic& logic, bool& result)
{
    const bool negated = !text.empty() && text[0] == '!';
    const std::string word = negated ? text.substr(1) : text;
    // False means that the word isn't one of these, not that the condition failed; result is then
    // untouched and the caller goes on with the general parser.
    if (word != "refill_hasitems" && word != "psc_has_progress") return false;
    // With a value of 0, "refill_hasitems" gives false and "!refill_hasitems" gives true, as the
    // negation flips the comparison.
    result = (logic.GetValue() >= 1) != negated;
    return true;
}

} // namespace

// ---- The action-list parser ----------------------------------------------------------------

HSTPropAction* HSTProp::AddActions(const std::string& list, HSTObj* context, bool buildOnly, const std::string&)
{
    // An item is a *halt*, a context swap led by @ or %, or an action for the current context,
    // which is the prop until a swap names an actor. Actions of one set are chained, so that they
    // can be cancelled together. The result is the first prop action made, or null if there was
    // none.
    std::vector<std::string> items;
    SplitParamList(list, items);
    // Stays true until an action has really been made, so an item that fails to build doesn't use
    // up the start of the set.
    bool newSet = true;
    HSTActor* actor = nullptr;
    bool append = false;
    HSTAction* anchor = nullptr;
    HSTPropAction* first = nullptr;
    for (const std::string& item : items) {
        std::string keyword;
        std::string params;
        SplitActionItem(item, keyword, params);
        if (num::EqualsNoCase(keyword, "*halt*")) {
            // A swap sets newSet again, so *halt* may also come first after a swap and then clears
            // that actor's queue instead of the prop's.
            if (!newSet) {
                LOG_MSG(MSG_BADDATA)
                    << "*halt* special instruction must be the first item in the series of actions. Ignoring.";
                continue;
            }
            if (actor) {
                actor->ClearActionQueue();
            } else {
                // The running action is only marked done here. RunActionQueue sees the flag and
                // ends it through OnActionFinished, so its OnEnd still runs.
                if (running_) running_->SetDone(true);
                ClearPendingActions();
            }
            continue;
        }
        if (item[0] == '@' || item[0] == '%') {
            // With % the following actions join the anchor's set through AppendToActionSet; with @
            // they are queued through QueueActionSet.
            append = item[0] == '%';
            newSet = true;
            anchor = nullptr;
            const std::string name = item.substr(1);
            // A null actor stands for the prop itself, so "@this" leads back to the prop after
            // items for an actor.
            actor = nullptr;
            if (name != "this" && level_) {
                const num::HashedName hashed(name);
                actor = level_->FindActor(hashed, false);
                if (!actor) actor = level_->GetActor(hashed, true);
                if (!actor) {
                    LOG_MSG(MSG_BADDATA) << "Actor context swap to " << name
                                         << " failed because the actor could not be found.";
                }
            }
            continue;
        }
        if (actor) {
            // A build returns prop actions only, so items for an actor are skipped before anything
            // is created for them.
            if (buildOnly) continue;
            HSTAction* action = HSTAction::CreateFromName(keyword, actor, params, context ? context : this);
            if (!action) continue;
            if (append) {
                // The name has to be read before the append: the actor may delete the action
                // there, and neither its name nor its address may be used as an anchor afterwards.
                const bool kept = action->GetName().GetHash() != kPropInterruptPropHash;
                actor->AppendToActionSet(anchor, action, kPropAddActionsLabel);
                if (!anchor && kept) anchor = action;
            } else if (!actor->QueueActionSet(action, newSet, kPropAddActionsLabel)) {
                // A refused action ends the whole list, so the items behind it are dropped too,
                // whatever their context.
                return first;
            }
            newSet = false;
            continue;
        }
        HSTPropAction* action = HSTPropAction::CreateFromName(keyword, this, params, context);
        if (!action) continue;
        if (!first) first = action;
        if (!buildOnly) {
            PushAction(action, newSet, "");
        } else if (!newSet) {
            // A built chain is in no queue. The next pointers alone hold it together, so a new
            // action has to be hung on the tail.
            HSTPropAction* last = first;
            while (last->GetNext()) last = last->GetNext();
            if (last != action) last->SetNext(action);
        } else if (action != first) {
            // Only the result starts the chain a build returns; a later set has no owner.
            delete action;
        }
        newSet = false;
    }
    return first;
}

// ---- The action queue ----------------------------------------------------------------------

bool HSTProp::PushAction(HSTPropAction* action, bool startsNewSet, const std::string&)
{
    // The queue owns the action from here on. Vector order decides what runs next, while the next
    // pointers only tell which entries form a set that is cancelled or removed together.
    if (!action) return false;
    // With an empty queue there is nothing to link to, so the action begins a chain of its own
    // even when it was meant to continue a set.
    if (!startsNewSet && !pending_.empty()) pending_.back()->SetNext(action);
    pending_.emplace_back(action);
    return true;
}

void HSTProp::InsertActions(const std::vector<HSTPropAction*>& actions, HSTPropAction* after, const std::string&)
{
    // The batch becomes one set. The last action's own link is left as it was.
    for (size_t i = 0; i + 1 < actions.size(); ++i) actions[i]->SetNext(actions[i + 1]);
    size_t at = pending_.size();
    if (after) {
        const auto found = std::find_if(pending_.begin(), pending_.end(), [after](const auto& a) { return a.get() == after; });
        // An action that isn't in the queue, such as the running one, counts as standing before
        // its front. The loop below then steps over the rest of its set: with a, b, c pending and
        // a linked to b, inserting after a gives 1 + 1 = 2, between b and c.
        at = found == pending_.end() ? 0 : static_cast<size_t>(found - pending_.begin()) + 1;
        for (HSTPropAction* next = after->GetNext(); next; next = next->GetNext()) ++at;
        // Linked actions need not all be pending, so the count could run past the end.
        at = std::min(at, pending_.size());
    }
    for (HSTPropAction* action : actions) {
        pending_.emplace(pending_.begin() + static_cast<std::ptrdiff_t>(at), action);
        // Moving the position along keeps the batch in its given order.
        ++at;
    }
}

void HSTProp::RemoveActionSet(HSTPropAction* first)
{
    auto at = std::find_if(pending_.begin(), pending_.end(), [first](const auto& a) { return a.get() == first; });
    if (!first || at == pending_.end()) {
        LOG_MSG(MSG_ERROR) << "Couldn't delete action set from queue; first action was not found. Execution sequence "
                              "will be wonky.";
        return;
    }
    // The set is about to be deleted, so the running action must not go on pointing at its first
    // member.
    if (running_ && running_->GetNext() == first) running_->SetNext(nullptr);
    for (HSTPropAction* action = first; action;) {
        at = std::find_if(pending_.begin(), pending_.end(), [action](const auto& a) { return a.get() == action; });
        if (at == pending_.end()) break;
        // The link is read before the erase, which deletes the action that holds it.
        action = action->GetNext();
        pending_.erase(at);
    }
}

void HSTProp::OnActionFinished(HSTPropAction* action)
{
    if (!action) return;
    action->OnEnd();
    // The action is kept in finished_ instead of being deleted at once, so a pointer to it
    // outlives this call until RunActionQueue trims the list. An action that isn't the running one
    // only gets its OnEnd.
    if (running_.get() == action) finished_.push_back(std::move(running_));
}

void HSTProp::ClearPendingActions()
{
    // The running action's set went with the queue.
    if (running_) running_->SetNext(nullptr);
    pending_.clear();
}

void HSTProp::RunActionQueue(float dt)
{
    // One step of the queue: update, retire, start. If the running action ends here, the next one
    // starts in the same call, but it gets its first Update only in the call after. At most one
    // action starts per call.
    if (running_) {
        running_->Update(dt);
        if (running_->IsDone()) OnActionFinished(running_.get());
    }
    if (finished_.size() > kMaxFinishedActions) {
        // The oldest entries go first, so the latest kMaxFinishedActions stay.
        finished_.erase(finished_.begin(), finished_.end() - static_cast<std::ptrdiff_t>(kMaxFinishedActions));
    }
    if (running_ || pending_.empty()) return;
    running_ = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (running_->OnStart()) return;
    // The rest of the set is cancelled; the action itself ends through its done flag.
    for (HSTPropAction* next = running_->GetNext(); next;) {
        const auto at = std::find_if(pending_.begin(), pending_.end(), [next](const auto& a) { return a.get() == next; });
        if (at == pending_.end()) break;
        next = next->GetNext();
        pending_.erase(at);
    }
    // The followers found in the queue are deleted by now, so the link to them has to go as well.
    running_->SetNext(nullptr);
}

bool HSTProp::InterruptRunningAction()
{
    return running_ ? running_->OnInteract() : false;
}

// ---- Clicks and use ------------------------------------------------------------------------

void HSTProp::OnClick(const math::Vec2&, bool queueNext)
{
    if (!info_) return;
    // Logic that handles the click itself returns true, and then neither the click script nor a
    // use is queued.
    if (HSTPropLogic* logic = GetLogic(); logic && logic->OnClick()) return;
    // A prop its scripts may delete takes one use at a time.
    const bool deletes = GetStateActions(kOnUse).find("delete") != std::string::npos ||
                         GetStateActions(kOnActivateComplete).find("delete") != std::string::npos ||
                         GetStateActions(kOnActivate).find("delete") != std::string::npos;
    // The search is for plain text, so "delete" inside a longer word counts too.
    if (deletes && usageCount_ > 0) return;
    AddActions(GetStateActions(kOnClick), this, false, "");
    Tick(0.0f);

    // The target and the use script are read after the tick above, so a state changed during it
    // already decides who comes and what is done.
    HSTActor* target = level_ ? level_->GetActor(state_.Target, false) : nullptr;
    if (!target || GetStateActions(kOnUse).empty()) return;
    auto* use = new HSTActionCallback(this, &PropDoUseCallback, 0, target, this);
    // This second callback closes the use. It carries the epoch of the click, by which a later
    // reset of the count can be told.
    auto* done = new HSTActionCallback(this, &PropUseCompletedCallback, useEpoch_, target, this);
    if (queueNext) {
        // Both callbacks go in directly after what the actor is doing now, as one list. The other
        // branch queues them as two sets of their own behind the work already waiting.
        target->RunActionList({use, done}, target->GetCurrentAction(), kPropOnClickLabel);
    } else {
        target->QueueActionSet(use, true, kPropOnClickLabel);
        target->QueueActionSet(done, true, kPropOnClickLabel);
    }
    // The count goes up at the click, not when the actor arrives; the closing callback takes it
    // down again through EndQueuedUse.
    SetIsQueuedForUse(true);
}

void HSTProp::DoUse(HSTActor* actor)
{
    if (!actor) return;
    HSTAction* first = actor->AddActions(GetStateActions(kOnUse), this, true, kPropDoUseLabel);
    // Without any work to insert, the closing callback simply follows and ends the use.
    if (!first) return;
    std::vector<HSTAction*> chain;
    for (HSTAction* action = first; action; action = action->GetNext()) chain.push_back(action);
    // The work goes right after the use, before the rest of the use's set: a click queued right
    // after her current action chains the use with its end, which would otherwise count the use
    // done before she has walked there.
    HSTAction* use = actor->GetCurrentAction();
    HSTAction* rest = use ? use->GetNext() : nullptr;
    // Cutting the link for the length of the insertion makes the use a set of one. The order
    // becomes use, work, end rather than use, end, work.
    if (rest) use->SetNext(nullptr);
    actor->RunActionList(chain, use, kPropDoUseLabel);
    if (rest) use->SetNext(rest);
}

void HSTProp::OnUseCompleted()
{
    EndQueuedUse(useEpoch_, true);
}

void HSTProp::EndQueuedUse(int32_t epoch, bool notifyEvents)
{
    if (notifyEvents) {
        // The events are told before the epoch is checked, because the prop was used even if its
        // count has been cleared in the meantime.
        if (HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr) events->OnPropUsed(this);
    }
    // The count was cleared (a cutscene at the day's end) after this use was queued: it holds
    // no count any more.
    if (epoch != useEpoch_) return;
    SetIsQueuedForUse(false);
}

void HSTProp::ChangeUsageCount(HSTProp* prop, bool queued)
{
    if (!prop) return;
    // Every prop of a group clamps at 0, as this one does.
    prop->usageCount_ = std::max(0, prop->usageCount_ + (queued ? 1 : -1));
    // Only the step from 0 to 1 starts the pulse. A second queued use doesn't restart it, nor does
    // a count that falls from 2 to 1.
    if (prop->usageCount_ == 1 && queued) prop->usePulseTimer_ = math::Counter(kPropQueuePulse);
}

void HSTProp::SetIsQueuedForUse(bool queued)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    // A table and its seats count uses together, so a click on one marks the whole group. This
    // prop is left out of the loop because its own count changes below, where the pickup and the
    // warning hang on it.
    if (const HSTTableGroup* group = controller ? controller->FindTableGroupOfProp(this) : nullptr) {
        for (HSTProp* seat : group->seats) {
            if (seat != this) ChangeUsageCount(seat, queued);
        }
        if (group->table != this) ChangeUsageCount(group->table, queued);
    }
    if (queued) {
        if (++usageCount_ == 1) usePulseTimer_ = math::Counter(kPropQueuePulse);
        HSTGameUI* ui = level_ ? level_->GetGameUI() : nullptr;
        // The pickup is queued for the first waiting use only, and only while a customer group is
        // using the prop; further clicks don't queue the item again.
        if (attachedItem_ && ui && usageCount_ == 1 && controller && controller->FindCustomerGroupUsingProp(this)) {
            ui->QueuePickup(attachedItem_);
        }
        return;
    }
    // Each queued use must be ended once. A surplus end is logged and the count set back to 0, so
    // that the next click starts from 1 again.
    if (--usageCount_ < 0) {
        LOG_MSG(MSG_WARNING) << "Usage queue count for prop " << (info_ ? info_->Name.GetName() : data_)
                             << " is below 0";
        usageCount_ = 0;
    }
}

void HSTProp::OnQueuedUseDone(HSTActor*, HSTObj*, int32_t value)
{
    // The value is the epoch the use was queued under. No event is raised on this path.
    EndQueuedUse(value, false);
}

void HSTProp::Activate(HSTObj* context)
{
    AddActions(GetStateActions(kOnActivate), context, false, "");
}

void HSTProp::OnActivateComplete()
{
    HSTPropLogic* logic = GetLogic();
    // As with a click, logic that returns true replaces the script.
    if (logic && logic->OnActivateComplete()) return;
    // There is no context here: actions for an actor fall back to this prop in AddActions, while
    // prop actions receive null.
    AddActions(GetStateActions(kOnActivateComplete), nullptr, false, "");
}

// ---- Conditions and the attached item --------------------------------------------------------

bool HSTProp::EvaluateCondition(const std::string& text)
{
    if (HSTPropLogic* logic = GetLogic()) {
        bool answer = false;
        if (PropLogicCondition(text, *logic, answer)) return answer;
    }
    // The text is a row of statements of three words each, joined by "and" or "or" and worked off
    // from left to right without precedence: A or B and C means (A or B) and C. An empty text
    // gives false.
    std::istringstream words(text);
    std::string word;
    std::string parts[3];
    int32_t count = 0;
    std::string connective;
    bool result = false;
    bool any = false;
    // The first value is taken as it is, later ones are combined by the connective before them.
    // Each value is computed before it gets here, so nothing is skipped by short circuit.
    const auto join = [&](bool value) {
        if (!any) result = value;
        else if (connective == "or") result = result || value;
        else result = result && value;
        any = true;
    };
    const auto evaluate = [&] { return level_ && level_->EvaluateVariable(parts[0], parts[1], parts[2]); };
    while (words >> word) {
        const bool isConnective = word == "or" || word == "and";
        if (count == 3) {
            if (isConnective) {
                // The finished statement is joined by the connective in front of it; only then may
                // the new word replace that connective for the statement to come.
                join(evaluate());
                count = 0;
                connective = word;
                continue;
            }
            LOG_MSG(MSG_BADDATA) << text << " statement is invalid. Returning current status of eval (last eval: "
                                 << connective << " " << parts[0] << " " << parts[1] << " " << parts[2] << ")";
            join(evaluate());
            // A fourth word that is no connective ends the reading, so the words after it have no
            // effect.
            return result;
        }
        if (count == 0 && isConnective) {
            if (!any) {
                LOG_MSG(MSG_BADDATA) << "or or and operator in condition " << text
                                     << " precedes any valid condition statement. Ignoring.";
                continue;
            }
            // Of two connectives in a row the later one holds.
            connective = word;
            continue;
        }
        // Within a statement "or" and "and" are stored like other words, so only the last
        // statement may be shorter than three words.
        parts[count++] = word;
    }
    // The last statement counts also when it is short: a lone word ("in_cutscene") is a
    // variable of the level without operator or constant.
    if (count > 0) {
        // Words of the statement before may still stand here and would otherwise pass for this
        // one's operator or constant.
        for (int32_t i = count; i < 3; ++i) parts[i].clear();
        join(evaluate());
    }
    return result;
}

void HSTProp::AttachItem(const HSTItemInfo* item)
{
    // Only the pointer is kept, so the item info has to outlive the attachment. Null takes the
    // item off: the part loses its image and is hidden. The item is remembered even if the
    // animation has no such part.
    attachedItem_ = item;
    if (bones::VAnimInstance::PartData* part = anim_.FindPart(HSTConfig::Instance().GetItemPlacementName())) {
        part->imageOverride = item ? item->Sprite : std::string();
        part->visible = item != nullptr;
    }
}

} // namespace hst
