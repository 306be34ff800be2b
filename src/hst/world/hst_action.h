// One step of an actor's script: a keyword with its bracketed parameter text. The actor starts,
// ticks and ends its actions one at a time; an action never deletes itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/world/hst_action_factory.h"

namespace hst {

class HSTActor;
class HSTLevel;
class HSTObj;

class HSTAction {
public:
    // One parameter as a tool shows it; the default is a text, an integer or a float, as the
    // class wrote it.
    struct ParamInfo {
        const char* label = nullptr;
        const char* type = nullptr;  // "string", "time", "integer", "item", "prop", ...
        uint8_t optional = 0;
        union {
            char text[256];
            int32_t integer;
            float number;
        } defaultValue{};
        uint8_t closing = 0;

        // Cut to 255 characters.
        void SetDefaultText(std::string_view text);
    };

    explicit HSTAction(HSTActor* actor) : actor_(actor) {}
    HSTAction(const HSTAction&) = delete;
    HSTAction& operator=(const HSTAction&) = delete;

    // Empties the descriptors and appends one per parameter; the base has none.
    virtual void DescribeParams() { params_info_.clear(); }
    // Waits, synchronisations, dialogs and looping work hold the actor until something
    // happens; the rest are single steps.
    virtual bool IsWaitingAction() const { return false; }
    // False for the control-flow and bookkeeping steps that do nothing visible themselves.
    virtual bool IsSimpleAction() const { return true; }
    virtual ~HSTAction() = default;
    // Clears the flags and keeps the parameters and the object; false makes the factory delete
    // the action.
    virtual bool Init(const std::string& params, HSTObj* object);
    // Init again with the stored parameters and object, after the object changed from outside.
    // An Init that refuses leaves the action finished, so that the actor moves on.
    virtual void Restart();
    // Once, when the action becomes current. In a queue false cancels the rest of its set; as a
    // condition term it is the term's value. The base never finishes by itself.
    virtual bool OnStart() { return true; }
    // Done, whether finished or interrupted.
    virtual void OnFinish() {}
    // True when the action chose the actor's next animation itself.
    virtual bool OnAnimationEnd() { return false; }
    virtual void Tick(float frameTime) {}
    virtual void Render(const math::Vec2& position, float zoom) {}
    virtual void DebugDraw(const math::Vec2& position, float zoom) {}
    // Walking actions: the actor handles seats and tells its logics of the arrival.
    virtual bool MovesActor() const { return false; }
    // Keeps a customer waiting on the player.
    virtual bool IsWaitingForService() const { return false; }
    virtual void Pause() { paused_ = true; }
    virtual void Resume() { paused_ = false; }
    // name(params) - Prop: instance from source, for the queue dump.
    virtual std::string GetDescription() const;

    // A ready action of the keyword for the actor, owned by the caller; null for a null actor
    // (silently), an unknown keyword (logged) or an Init that refuses.
    static HSTAction* CreateFromName(std::string_view keyword, HSTActor* actor, const std::string& params,
                                     HSTObj* object);
    static void Register(std::string_view keyword, HSTActionFactory::Creator creator);
    static bool IsActionName(std::string_view keyword);
    static HSTActionFactory::Registry& GetFactory();

    num::HashedName GetName() const { return name_; }
    void SetName(std::string_view keyword) { name_.Assign(std::string(keyword)); }
    HSTLevel* GetLevel() const;
    HSTActor* GetActor() const { return actor_; }
    HSTObj* GetObject() const { return object_; }
    void SetObject(HSTObj* object) { object_ = object; }
    const std::string& GetParams() const { return params_; }
    const std::vector<ParamInfo>& GetParamInfo() const { return params_info_; }

    float GetStartTime() const { return startTime_; }
    void SetStartTime(float seconds) { startTime_ = seconds; }
    const char* GetSource() const { return source_; }
    void SetSource(const char* source) { source_ = source; }
    // The next action of the same set; not owned.
    HSTAction* GetNext() const { return next_; }
    void SetNext(HSTAction* next) { next_ = next; }

    bool IsFinished() const { return finished_; }
    void SetFinished(bool on) { finished_ = on; }
    bool IsInterrupted() const { return interrupted_; }
    void SetInterrupted(bool on) { interrupted_ = on; }
    // Ended early from outside: finished and interrupted together.
    void MarkInterrupted() { finished_ = interrupted_ = true; }
    bool IsInterruptible() const { return interruptible_; }
    void SetInterruptible(bool on) { interruptible_ = on; }
    bool IsPaused() const { return paused_; }

protected:
    std::vector<ParamInfo> params_info_;
    float startTime_ = 0.0f;
    num::HashedName name_;
    std::string params_;
    HSTActor* actor_;
    HSTObj* object_ = nullptr;
    bool finished_ = false;
    bool interruptible_ = false;
    bool interrupted_ = false;
    bool paused_ = false;
    const char* source_ = nullptr;
    HSTAction* next_ = nullptr;
};

// Code, not a script, puts a call into an actor's queue: the callback runs when the actor
// reaches it, unless it was cancelled.
class HSTActionCallback : public HSTAction {
public:
    using Callback = void (*)(void* receiver, HSTActor* actor, HSTObj* object, int32_t value);

    static constexpr const char* kName = "internalcallback";

    HSTActionCallback(void* receiver, Callback callback, int32_t value, HSTActor* actor, HSTObj* object);

    bool OnStart() override;
    // One-way: a later start only finishes.
    void Cancel() { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_; }

private:
    void* receiver_;
    Callback callback_;
    int32_t value_;
    bool cancelled_ = false;
};

} // namespace hst
