// One step of an actor's script: a keyword with its bracketed parameter text.
#pragma once

#include <string>

#include "core/hashed_name.h"

namespace hst {

class HSTActor;
class HSTObj;

class HSTAction {
public:
    explicit HSTAction(HSTActor* actor) : actor_(actor) {}
    virtual ~HSTAction() = default;
    HSTAction(const HSTAction&) = delete;
    HSTAction& operator=(const HSTAction&) = delete;

    bool IsFinished() const { return finished_; }
    void SetFinished(bool on) { finished_ = on; }
    bool IsInterrupted() const { return interrupted_; }
    void SetInterrupted(bool on) { interrupted_ = on; }
    // Ended early from outside: finished and interrupted together.
    void MarkInterrupted() { finished_ = interrupted_ = true; }

    HSTActor* GetActor() const { return actor_; }
    HSTObj* GetObject() const { return object_; }
    const num::HashedName& GetName() const { return name_; }

protected:
    num::HashedName name_;
    std::string params_;
    HSTActor* actor_;
    HSTObj* object_ = nullptr;
    bool finished_ = false;
    bool interrupted_ = false;
};

} // namespace hst
