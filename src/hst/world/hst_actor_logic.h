// Small behaviours attached to an actor that react to its events (ticks, clicks, ended actions,
// cutscenes) beside the action lists queued on it. The actor creates them by name from its
// record's "Logic" list and deletes them. The framework's kinds are "scripted_actor"
// (hst_actor_logic_script.h) and "defer", registered in that order when the table is built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

class HSTAction;
class HSTActor;
class HSTObj;
class HSTProp;

class HSTActorLogic {
public:
    using Factory = num::MetaFactory1<HSTActorLogic, HSTActor*>;

    explicit HSTActorLogic(HSTActor* actor) : actor_(actor) {}
    virtual ~HSTActorLogic() = default;
    HSTActorLogic(const HSTActorLogic&) = delete;
    HSTActorLogic& operator=(const HSTActorLogic&) = delete;

    // Keeps the parameter text; false makes the factory delete the logic.
    virtual bool Init(const std::string& params)
    {
        params_ = params;
        return true;
    }
    virtual void Tick(float frameTime) {}
    virtual void Render(const math::Vec2& cameraOffset, float zoom) {}
    virtual void RenderOverlay(const math::Vec2& cameraOffset, float zoom) {}
    virtual void Pause() {}
    virtual void Resume() {}
    // True keeps the actor from choosing its next animation.
    virtual bool OnAnimationEnd() { return false; }
    // A moving action ended.
    virtual void OnArrived() {}
    virtual void OnPropUsed(HSTProp* prop) {}
    virtual void OnActionFinished(HSTAction* action) {}
    // A click on the actor (its Notify).
    virtual void OnClick(int32_t argument) {}
    // The actor's Reset and Halt.
    virtual void OnStartCutscene() {}
    virtual void OnEndCutscene() {}
    // May move the target tile; true stops the offer to later logics.
    virtual bool AdjustTarget(HSTObj* object, int32_t& targetX, int32_t& targetY) { return false; }
    // Runs the logic's named action set ("do"); the scripted logic has them, others ignore it.
    virtual void DoAction(const std::string& name) {}
    // Whether a click on the actor reaches this logic.
    virtual bool IsClickable() const { return false; }

    // A new logic of the kind for the actor, owned by the caller; null for a null actor
    // (silently), an unknown kind or an Init that refuses (both logged).
    static HSTActorLogic* CreateFromName(std::string_view keyword, HSTActor* actor, const std::string& params);
    // The kinds, case-insensitive; built on first use, then the configuration's hook runs once.
    static Factory::Registry& GetFactory();
    static void Register(std::string_view keyword, Factory::Creator creator, bool replace);
    // Tests only: forgets every kind, so the next use builds the table and runs the hook again.
    static void ResetFactoryForTests();

    const num::HashedName& GetName() const { return name_; }
    const std::string& GetTypeName() const { return name_.GetName(); }
    const std::string& GetParams() const { return params_; }
    HSTActor* GetActor() const { return actor_; }
    // A scripted logic queues its one-shot click set once; "reset_oneshot" re-arms it.
    bool IsOneShotUsed() const { return oneShotUsed_; }
    void SetOneShotUsed(bool used) { oneShotUsed_ = used; }

protected:
    num::HashedName name_;
    std::string params_;
    HSTActor* actor_;
    bool oneShotUsed_ = false;
};

// "defer": a click on the actor goes to the first prop of the level whose record Name is the
// parameter text, as if the player had clicked that prop, when the prop has a logic.
class HSTActorLogicDefer : public HSTActorLogic {
public:
    using HSTActorLogic::HSTActorLogic;

    bool Init(const std::string& params) override;
    void OnClick(int32_t argument) override;
    // What the prop's logic answers; false without the prop or its logic.
    bool IsClickable() const override;

    // The prop found by the first click, while it is still in the level; else null.
    HSTProp* GetTargetProp() const;

private:
    // The props of the name, in the level's order.
    std::vector<HSTProp*> FindProps() const;

    // The prop is kept by its serial, not its address: the level may delete it while the
    // actor lives on, and a click then finds the first prop of the name again.
    uint32_t targetSerial_ = 0;
};

} // namespace hst
