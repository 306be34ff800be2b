// One scripted step a prop runs: a glow, a wait, a change of state. The prop's action-list
// parser creates them by keyword and runs one set after another in the prop's own queue.
#pragma once

#include <string>
#include <string_view>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

class HSTObj;
class HSTProp;

class HSTPropAction {
public:
    using Factory = num::MetaFactory1<HSTPropAction, HSTProp*>;

    explicit HSTPropAction(HSTProp* prop) : prop_(prop) {}
    virtual ~HSTPropAction() = default;
    HSTPropAction(const HSTPropAction&) = delete;
    HSTPropAction& operator=(const HSTPropAction&) = delete;

    // Stores the parameters and the context; false makes the creation fail.
    virtual bool Init(const std::string& params, HSTObj* context);
    // The action becomes its prop's running action; false cancels the rest of its set.
    virtual bool OnStart() { return true; }
    // The prop finished the action once it was done.
    virtual void OnEnd() {}
    // Once per prop update while the action runs.
    virtual void Update(float dt) {}
    // With the prop's own draw arguments, while the prop draws itself.
    virtual void Render(const math::Vec2& cameraOffset, float zoom) {}
    // Screen-space overlays under the level's view.
    virtual void RenderOverlay(const math::Vec2& viewOffset, float viewScale) {}
    // An actor interrupts the prop's running action; the answer is the actor action's start.
    virtual bool OnInteract() { return true; }
    // Shown by the prop's debug output for its running action.
    virtual std::string ToString() const { return keyword_.GetName(); }

    // The keyword table: built on first use; the configuration's hook then runs once.
    static Factory::Registry& GetFactory();
    // Adds a keyword, or replaces its creator: the last registration wins.
    static void Register(std::string_view keyword, Factory::Creator creator);
    // A new, initialised action owned by the caller; null for a null prop (silently), an
    // unknown keyword, a creator that gives nothing or an Init that refuses (logged).
    static HSTPropAction* CreateFromName(std::string_view keyword, HSTProp* prop, const std::string& params,
                                         HSTObj* context);

    const num::HashedName& GetKeyword() const { return keyword_; }
    const std::string& GetParams() const { return params_; }
    HSTProp* GetProp() const { return prop_; }
    HSTObj* GetContext() const { return context_; }
    bool IsDone() const { return done_; }
    void SetDone(bool done) { done_ = done; }
    HSTPropAction* GetNext() const { return next_; }
    void SetNext(HSTPropAction* next) { next_ = next; }

protected:
    num::HashedName keyword_;
    std::string params_;
    HSTProp* prop_;
    HSTObj* context_ = nullptr;
    bool done_ = false;
    HSTPropAction* next_ = nullptr;
};

// Tests only: forgets every keyword, so the next use builds the table and runs the hook again.
void ResetPropActionFactoryForTests();

} // namespace hst
