/*
 * Supplies the shared behaviour of script actions: creation by keyword, resetting and restarting,
 * and a callback step. CreateFromName builds the object, names it and runs Init before handing it
 * over, so a caller never receives an action whose Init refused.
 */
#include "hst/world/hst_action.h"

#include <algorithm>
#include <cstring>

#include "hst/world/hst_actor.h"

namespace hst {

void HSTAction::ParamInfo::SetDefaultText(std::string_view text)
{
    // One byte is kept for the terminator, which must be added by hand because a string_view need
    // not end in one.
    const size_t length = std::min(text.size(), sizeof(defaultValue.text) - 1);
    std::memcpy(defaultValue.text, text.data(), length);
    defaultValue.text[length] = '\0';
}

bool HSTAction::Init(const std::string& params, HSTObj* object)
{
    finished_ = false;
    interrupted_ = false;
    paused_ = false;
    params_ = params;
    object_ = object;
    return true;
}

void HSTAction::Restart()
{
    finished_ = false;
    interrupted_ = false;
    paused_ = false;
    // Init receives its text by reference, so a copy keeps it intact if an override changes
    // params_ before it has finished reading.
    const std::string params = params_;
    if (!Init(params, object_)) finished_ = true;
}

std::string HSTAction::GetDescription() const
{
    std::string text = name_.GetName() + "(" + params_ + ") - Prop: ";
    text += object_ ? object_->GetData() : std::string("(none)");
    text += " from ";
    text += source_ ? source_ : " unknown location.";
    return text;
}

HSTAction* HSTAction::CreateFromName(std::string_view keyword, HSTActor* actor, const std::string& params,
                                     HSTObj* object)
{
    if (!actor) return nullptr;
    HSTAction* action = CreateActionByKeyword(keyword, actor);
    if (!action) return nullptr;
    action->SetName(keyword);
    if (!action->Init(params, object)) {
        // The action has not been handed to anyone yet, so it has to be deleted here.
        delete action;
        return nullptr;
    }
    return action;
}

void HSTAction::Register(std::string_view keyword, HSTActionFactory::Creator creator)
{
    RegisterAction(keyword, creator);
}

bool HSTAction::IsActionName(std::string_view keyword)
{
    return hst::IsActionName(keyword);
}

HSTActionFactory::Registry& HSTAction::GetFactory()
{
    return GetActionFactory();
}

HSTLevel* HSTAction::GetLevel() const
{
    return actor_ ? actor_->GetLevel() : nullptr;
}

HSTActionCallback::HSTActionCallback(void* receiver, Callback callback, int32_t value, HSTActor* actor,
                                     HSTObj* object)
    : HSTAction(actor), receiver_(receiver), callback_(callback), value_(value)
{
    SetName(kName);
    object_ = object;
}

bool HSTActionCallback::OnStart()
{
    // A cancelled callback still finishes and returns true, so the actor moves on and the rest of
    // the set is kept.
    if (!cancelled_ && callback_) callback_(receiver_, actor_, object_, value_);
    finished_ = true;
    return true;
}

} // namespace hst
