// What a customer group does when it is served, when its work is done, when it has paid and
// when its table is clicked; its order bubble; and the drawing of a seated party with its table.
#include "hst/world/hst_customer.h"
#include "hst/world/hst_seated_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/global_constants.h"
#include "core/random.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_bubble.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/vfx_system.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr uint32_t kServiceSelfHash = num::HashName("self");
constexpr const char* kServiceClickOrigin = "hst::HSTCustomerGroup::OnClick";
// Where the centre box of the members starts, so that every member widens it.
constexpr float kServiceCenterStart = 500.0f;
// The multi-member anchor starts no higher than this and sits this far above the highest head.
constexpr float kServiceAnchorTop = 5.0f;
constexpr float kServiceAnchorGap = 0.05f;
// Colour-write masks: alpha only while the body parts mark the stencil, then every channel.
constexpr int32_t kServiceWriteAlpha = 8;
constexpr int32_t kServiceWriteAll = 0xF;

bool ServiceIsSeated(const HSTActor& actor)
{
    return actor.GetPoseSuffix().find("sitting") != std::string::npos;
}

SeatedDraw g_seatedDraw = SeatedDraw::kLevel;

// Sets the drawing under way for one re-draw, and the level's again after it.
class SeatedDrawScope {
public:
    explicit SeatedDrawScope(SeatedDraw draw) { g_seatedDraw = draw; }
    ~SeatedDrawScope() { g_seatedDraw = SeatedDraw::kLevel; }
    SeatedDrawScope(const SeatedDrawScope&) = delete;
    SeatedDrawScope& operator=(const SeatedDrawScope&) = delete;
};

void ServiceShowFinalSprite(void* receiver, HSTActor* actor, HSTObj* object, int32_t value)
{
    static_cast<HSTCustomerGroup*>(receiver)->ShowFinalSprite(actor, object, value);
}

void ServicePaidCompleted(void* receiver, HSTActor* actor, HSTObj* object, int32_t value)
{
    static_cast<HSTCustomerGroup*>(receiver)->OnPaidCompleted(actor, object, value);
}

void ServiceQueuedUseDone(void* receiver, HSTActor* actor, HSTObj* object, int32_t value)
{
    static_cast<HSTProp*>(receiver)->OnQueuedUseDone(actor, object, value);
}

// An action of the player's walk to the table that a click on the group queued (its collect and
// serve lists). The use-done callback of the click has no object: it is not one.
bool ServiceIsVisit(const HSTAction* action, const HSTProp* table)
{
    return action && table && action->GetObject() == table && action->GetSource() &&
           std::strcmp(action->GetSource(), kServiceClickOrigin) == 0;
}

// The callback as an action set of its own on the actor; value is handed to the callback.
void ServiceQueueCallback(HSTActor* actor, void* receiver, HSTActionCallback::Callback callback, const char* origin,
                          int32_t value = 0)
{
    if (!actor) return;
    auto* action = new HSTActionCallback(receiver, callback, value, actor, nullptr);
    if (!actor->QueueActionSet(action, true, origin)) delete action;
}

} // namespace

// ---- Service -----------------------------------------------------------------------------------

bool HSTCustomerGroup::OnService(HSTActor*)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    const int32_t slots = controller->CountInventoryItems();
    std::vector<bool> used(static_cast<size_t>(std::max(slots, 0)), false);
    std::vector<std::string> delivered;
    for (size_t i = needs_.size(); i-- > 0;) {
        const num::HashedName need(needs_[i]);
        for (int32_t slot = 0; slot < slots; ++slot) {
            const HSTItemInfo* item = used[static_cast<size_t>(slot)] ? nullptr : controller->GetInventoryItemInfo(slot);
            if (!item || item->Name.GetHash() != need.GetHash()) continue;
            if (HSTEventManager* events = level_->GetEventManager()) events->OnService(item, this);
            served_.push_back(needs_[i]);
            delivered.push_back(needs_[i]);
            needs_.erase(needs_.begin() + static_cast<std::ptrdiff_t>(i));
            used[static_cast<size_t>(slot)] = true;
            break;
        }
    }
    if (delivered.empty()) return false;

    SetLastServed(this, level_->GetNow());
    HSTProp* table = GetTableProp();
    for (const std::string& name : delivered) controller->RemoveInventoryItemByName(name, table);
    UpdateOrderBubble();
    if (!needs_.empty()) {
        controller->ResetDeliveriesInARow();
        return true;
    }

    int32_t sum = 0;
    int32_t liked = 0;
    for (const std::string& name : served_) {
        const HSTItemInfo* item = HSTItemData::Instance().Find(name);
        if (!item) continue;
        sum += item->ScoreValue;
        if (info_.Likes.ContainsHash(item->Name.GetHash())) ++liked;
    }
    orderValue_ += sum;
    if (delivered.size() == served_.size() && served_.size() > 1) controller->AwardFullOrderBonus(*this);
    if (liked > 0) preferredCount_ += liked;
    controller->OnOrderDelivered(*this, level_->GetNow() - orderStartTime_);
    SetCustomerActions(logic_ ? logic_->OnFullOrderDelivered : std::string());
    if (takeout_) {
        OnWorkComplete(GetLeader(), nullptr, 0);
        return true;
    }
    for (Member& member : members_) {
        if (!member.actor) continue;
        QueueOnMember(member.actor, logic_ ? logic_->OnWorking : std::string(), "hst::HSTCustomerGroup::OnService");
        ServiceQueueCallback(member.actor, this, &ServiceShowFinalSprite, "hst::HSTCustomerGroup::OnService");
    }
    return true;
}

void HSTCustomerGroup::OnWorkComplete(HSTActor* actor, HSTObj*, int32_t)
{
    if (!actor || actor != GetLeader() || !tableGroup_ || workCompleted_) return;
    ++worksCompleted_;
    if (!takeout_) {
        std::vector<const std::string*> sprites;
        for (const std::string& name : served_) {
            const HSTItemInfo* item = HSTItemData::Instance().Find(name);
            if (item && !item->FinalSprite.empty()) sprites.push_back(&item->FinalSprite);
        }
        if (!sprites.empty()) {
            const std::string& chosen = *sprites[static_cast<size_t>(num::Rand15()) % sprites.size()];
            if (GetTableProp()) finalSprite_ = chosen;
        }
    }
    for (Member& member : members_) {
        QueueOnMember(member.actor, logic_ ? logic_->OnWorkDone : std::string(), "hst::HSTCustomerGroup::OnWorkComplete");
    }
    workCompleted_ = true;
    for (size_t i = 0; i < members_.size(); ++i) {
        HSTActor* member = members_[i].actor;
        if (i > 0) {
            QueueOnMember(member, "wait", "hst::HSTCustomerGroup::OnWorkComplete");
            continue;
        }
        QueueOnMember(member, logic_ ? logic_->OnPay : std::string(), "hst::HSTCustomerGroup::OnWorkComplete");
        ServiceQueueCallback(member, this, &ServicePaidCompleted, "hst::HSTCustomerGroup::OnWorkComplete");
    }
    served_.clear();
}

void HSTCustomerGroup::ShowFinalSprite(HSTActor* actor, HSTObj*, int32_t)
{
    HSTProp* table = GetTableProp();
    if (!table || !actor || actor != GetLeader()) return;
    if (bones::VAnimInstance* anim = table->GetAnimation()) {
        if (bones::VAnimInstance::PartData* part = anim->FindPart(HSTConfig::Instance().GetItemPlacementName())) {
            part->imageOverride = finalSprite_;
            // The placed item went with the start of the work and hid the part; the finished
            // look shows in its place.
            if (!finalSprite_.empty()) part->visible = true;
        }
    }
    vfx::VFXSystem::Instance().PlayScale1("fx_shine", table->GetPosition(), -1.0f, false);
}

void HSTCustomerGroup::OnPaidCompleted(HSTActor* actor, HSTObj*, int32_t)
{
    for (Member& member : members_) {
        QueueOnMember(member.actor, logic_ ? logic_->OnComplete : std::string(), "hst::HSTCustomerGroup::OnPaidCompleted");
    }
    ReleaseTable();
    tableGroup_ = nullptr;
    SetMemberState(actor, "PAID_COMPLETE");
}

// ---- Clicks and visits ---------------------------------------------------------------------------

bool HSTCustomerGroup::OnClick(HSTProp* prop)
{
    if (!tableGroup_) return false;
    if (state_ == constants::kGroupWaiting) {
        HSTActor* player = level_->GetActor(num::HashedName("self"), false);
        if (!player) return true;
        HSTProp* table = GetTableProp();
        if (table && table->GetAttachedItem())
            player->AddActions(logic_ ? logic_->OnCollect : std::string(), table, false, kServiceClickOrigin);
        player->AddActions(logic_ ? logic_->OnServe : std::string(), table, false, kServiceClickOrigin);
        if (prop) {
            prop->SetIsQueuedForUse(true);
            ServiceQueueCallback(player, prop, &ServiceQueuedUseDone, kServiceClickOrigin,
                                 prop->GetUseEpoch());
        }
        return true;
    }
    // A busy group swallows the click.
    return state_ == constants::kGroupWorking || state_ == constants::kGroupWaitingToPay ||
           state_ == constants::kGroupWaitingInQueue || state_ == constants::kGroupPaid;
}

void HSTCustomerGroup::DropPlayerVisits()
{
    HSTProp* table = GetTableProp();
    HSTActor* player = table && level_ ? level_->GetActor(num::HashedName("self"), false) : nullptr;
    if (!player) return;
    // A walk under way ends on the tile she is stepping onto; what was to follow it goes below.
    if (HSTAction* current = player->GetCurrentAction(); ServiceIsVisit(current, table) && !current->IsFinished()) {
        if (auto* walk = dynamic_cast<HSTGoto*>(current)) walk->EndOnNextTile();
        else current->MarkInterrupted();
    }
    std::vector<HSTAction*> dropped;
    for (HSTAction* action : player->GetQueue()) {
        if (ServiceIsVisit(action, table)) dropped.push_back(action);
    }
    if (dropped.empty()) return;
    const auto isDropped = [&dropped](const HSTAction* action) {
        return action && std::find(dropped.begin(), dropped.end(), action) != dropped.end();
    };
    // Every link into or out of a dropped action is cut first, so that removing one takes only
    // itself and nothing the player queued after it is lost.
    HSTAction* current = player->GetCurrentAction();
    if (current && isDropped(current->GetNext())) current->SetNext(nullptr);
    for (HSTAction* action : player->GetQueue()) {
        if (isDropped(action->GetNext())) action->SetNext(nullptr);
    }
    for (HSTAction* action : dropped) {
        action->SetNext(nullptr);
        player->RemoveActionSet(action);
    }
}

bool HSTCustomerGroup::RefusesActor(HSTActor* actor)
{
    if (!actor) return false;
    if (actor->IsInGroup(kServiceSelfHash) && state_ == constants::kGroupWaiting) {
        HSTProp* table = GetTableProp();
        if (table && table->GetAttachedItem()) return !CollectPlacedItem(actor);
        return !OnService(actor);
    }
    return state_ == constants::kGroupWorking || state_ == constants::kGroupWaiting ||
           state_ == constants::kGroupWaitingToPay || state_ == constants::kGroupWaitingInQueue ||
           state_ == constants::kGroupPaid || state_ == constants::kGroupFailure;
}

bool HSTCustomerGroup::CollectPlacedItem(HSTActor*)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    HSTProp* table = GetTableProp();
    if (!controller || !table || !table->GetAttachedItem()) return false;
    if (controller->AddInventoryItem(table->GetAttachedItem(), table)) {
        table->AttachItem(nullptr);
    } else if (HSTGameUI* ui = level_->GetGameUI()) {
        ui->PopPickup(false);
    }
    return true;
}

// ---- The order bubble ------------------------------------------------------------------------------

void HSTCustomerGroup::UpdateOrderBubble()
{
    if (needs_.empty()) return;
    std::vector<std::string> sprites;
    for (const std::string& need : needs_) {
        if (const HSTItemInfo* item = HSTItemData::Instance().Find(need)) sprites.push_back(item->Sprite);
    }
    CreateOrderBubble(sprites);
    if (bubble_) {
        orderShown_ = true;
        for (size_t i = 0; i < needs_.size(); ++i) {
            const bool liked = info_.Likes.ContainsHash(num::HashedName(needs_[i]).GetHash());
            bubble_->ShowPart("coin" + std::to_string(i + 1), liked);
        }
    }
    // The first time an item is ordered the level may point out where it comes from; an item
    // with both lists is offered twice, and the second offer finds the hint already seen.
    if (!level_) return;
    HSTProp* table = GetTableProp();
    for (const std::string& need : needs_) {
        const HSTItemInfo* item = HSTItemData::Instance().Find(need);
        if (!item) continue;
        if (!item->AutoForm.empty()) level_->ShowSequenceHint(item, table);
        if (!item->SequenceHelper.empty()) level_->ShowSequenceHint(item, table);
    }
}

void HSTCustomerGroup::CreateOrderBubble(const std::vector<std::string>& sprites)
{
    SetBubble(nullptr);
    bubble_ = HSTConfig::Instance().CreateBubble(level_);
    if (bubble_) bubble_->ShowOrder(sprites, true, std::string());
}

void HSTCustomerGroup::SetOrderBubble(HSTBubble* bubble, bool keepOld)
{
    if (bubble_ && keepOld) {
        // The call handed the bubble over; kept out, it would be lost.
        if (bubble != bubble_) delete bubble;
        return;
    }
    SetBubble(bubble);
}

void HSTCustomerGroup::RenderBubble(const math::Vec2& cameraOffset, float zoom)
{
    if (!bubble_) return;
    // The anchor is a level point; a level drawn scrolled or zoomed to fit the window would
    // otherwise show the bubble away from its party, as the actor's own bubble is placed.
    math::Vec2 anchor;
    GetBubbleAnchor(anchor, false);
    bubble_->anchor = (anchor - cameraOffset) * zoom;
    bubble_->scale = zoom;
    bubble_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void HSTCustomerGroup::GetBubbleAnchor(math::Vec2& out, bool keepOnMixedStates)
{
    const bool agree = std::all_of(members_.begin(), members_.end(),
                                   [this](const Member& m) { return m.state == members_.front().state; });
    const bool single = members_.size() == 1 || (!agree && !keepOnMixedStates) ||
                        state_ == constants::kGroupWaitingToPay || state_ == constants::kGroupPaid;
    if (single && !members_.empty() && members_.front().actor) {
        HSTActor* leader = members_.front().actor;
        math::Vec2 node;
        leader->GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_TOP, node);
        // Nodes are in the body's pixels.
        out = math::Vec2(node.x * gfx::GetInvScreenWidth(), node.y * gfx::GetInvScreenHeight()) + leader->GetPosition();
        return;
    }
    float top = kServiceAnchorTop;
    for (Member& member : members_) {
        if (!member.actor) continue;
        math::Vec2 low;
        math::Vec2 high;
        member.actor->GetBody().GetBounds(low, high);
        top = std::min(top, low.y);
    }
    GetMembersCenter(out);
    out += math::Vec2(0.0f, top - kServiceAnchorGap);
}

void HSTCustomerGroup::GetMembersCenter(math::Vec2& out) const
{
    math::Vec2 low(kServiceCenterStart, kServiceCenterStart);
    math::Vec2 high(0.0f, 0.0f);
    for (const Member& member : members_) {
        if (!member.actor) continue;
        const math::Vec2& at = member.actor->GetPosition();
        low = math::Vec2(std::min(low.x, at.x), std::min(low.y, at.y));
        high = math::Vec2(std::max(high.x, at.x), std::max(high.y, at.y));
    }
    out = (low + high) * 0.5f;
}

// ---- Drawing -------------------------------------------------------------------------------------

void HSTCustomerGroup::RenderSeated(HSTActor* actor, const math::Vec2& cameraOffset, float zoom)
{
    HSTProp* table = GetTableProp();
    if (!tableGroup_ || tableGroup_->seats.empty() || !table || !table->GetExtraFlag() || !actor) return;
    if (HSTPropLogic* logic = table->GetLogic(); logic && logic->IsTakeout()) return;
    if (!ServiceIsSeated(*actor)) return;
    for (const Member& member : members_) {
        if (member.actor && member.actor != actor && ServiceIsSeated(*member.actor) && !member.actor->WasRendered())
            return;
    }
    table->Render(cameraOffset, zoom);

    std::vector<HSTActor*> sorted;
    for (const Member& member : members_) {
        if (member.actor) sorted.push_back(member.actor);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HSTActor* a, const HSTActor* b) { return HSTObj::DrawOrderLess(*a, *b); });
    if (Graphics* graphics = Graphics::GetInstance()) {
        for (HSTActor* member : sorted) {
            if (!ServiceIsSeated(*member)) continue;
            // The body parts mark the stencil; only what they cover is drawn over the table.
            graphics->Clear(0, 1.0f, 0, false, false, true);
            graphics->EnableStencil(gfx::STENCIL_ALWAYS, 1, 0xFF, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE,
                                    gfx::STENCILOP_KEEP);
            graphics->SetRenderMode(gfx::RM_COLORWRITE, kServiceWriteAlpha);
            member->RenderBodyPartsOnly(cameraOffset, zoom);
            graphics->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE,
                                    gfx::STENCILOP_KEEP);
            graphics->SetRenderMode(gfx::RM_COLORWRITE, kServiceWriteAll);
            {
                SeatedDrawScope clipped(SeatedDraw::kOverTableClipped);
                member->Render(cameraOffset, zoom);
            }
            graphics->DisableStencil();
        }
    }
    table->RenderOverlay(cameraOffset, zoom);

    for (const Member& member : members_) {
        if (!member.actor || !ServiceIsSeated(*member.actor)) continue;
        if (tableGroup_->HasSeatAtTile(member.actor->GetTileX(), member.actor->GetTileY())) {
            // Drawn again without advancing its animation a second time this frame.
            bones::VAnimInstance& body = member.actor->GetBody();
            const float speed = body.speed;
            body.speed = 0.0f;
            {
                SeatedDrawScope whole(SeatedDraw::kOverTable);
                member.actor->Render(cameraOffset, zoom);
            }
            body.speed = speed;
        }
        break;
    }
}

SeatedDraw GetSeatedDraw()
{
    return g_seatedDraw;
}

bool RedrawsOverTable(const HSTCustomerGroup& group, const HSTActor& actor)
{
    // RenderSeated's own conditions, and the level's draw of every seated member it waits for.
    const HSTTableGroup* tables = group.GetTableGroup();
    HSTProp* table = group.GetTableProp();
    if (!tables || tables->seats.empty() || !table || !table->GetExtraFlag()) return false;
    if (HSTPropLogic* logic = table->GetLogic(); logic && logic->IsTakeout()) return false;
    const HSTActor* first = nullptr;
    for (const HSTCustomerGroup::Member& member : group.GetMembers()) {
        if (!member.actor || !ServiceIsSeated(*member.actor)) continue;
        if (!member.actor->IsVisible()) return false;
        if (!first) first = member.actor;
    }
    return first == &actor && tables->HasSeatAtTile(actor.GetTileX(), actor.GetTileY());
}

void HSTCustomerGroup::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    const int32_t stars = std::clamp(kMaxHearts - static_cast<int32_t>(patience_.GetProgress() * 5.0f), 0, kMaxHearts);
    const std::string text = state_.GetName() + "\nPatience:" + std::string(static_cast<size_t>(stars), '*');
    math::Vec2 center;
    GetMembersCenter(center);
    FontManager::GetInstance().PrintfCentered((center - cameraOffset) * zoom, "%s", text.c_str());
}

} // namespace hst
