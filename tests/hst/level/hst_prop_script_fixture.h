// Props running scripts in the script world: prop-action kinds that write what happens to them
// into the shared action trace, prefixed "prop", and a level whose statements are recorded.
#pragma once

#include "../world/hst_script_fixture.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"

#include <map>
#include <string>
#include <vector>

namespace hsttest {

// "t_step[name]" ends in its first update; "t_hold[name]" runs until done is set from outside;
// "t_refuse[name]" answers false from its start and ends in its first update.
class TracePropAction : public hst::HSTPropAction {
public:
    enum Kind { kStep, kHold, kRefuse };
    TracePropAction(hst::HSTProp* prop, Kind kind) : HSTPropAction(prop), kind_(kind) {}
    ~TracePropAction() override { ActionTrace().push_back("prop delete " + params_); }
    bool OnStart() override
    {
        ActionTrace().push_back("prop start " + params_);
        return kind_ != kRefuse;
    }
    void Update(float) override
    {
        ActionTrace().push_back("prop update " + params_);
        if (kind_ != kHold) done_ = true;
    }
    void OnEnd() override { ActionTrace().push_back("prop end " + params_); }

private:
    Kind kind_;
};

inline hst::HSTPropAction* MakeTraceStep(hst::HSTProp* prop) { return new TracePropAction(prop, TracePropAction::kStep); }
inline hst::HSTPropAction* MakeTraceHold(hst::HSTProp* prop) { return new TracePropAction(prop, TracePropAction::kHold); }
inline hst::HSTPropAction* MakeTraceRefuse(hst::HSTProp* prop)
{
    return new TracePropAction(prop, TracePropAction::kRefuse);
}

// A level that answers the statements it is asked from a table of names and records them.
class StatementLevel : public hst::HSTLevel {
public:
    bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant) override
    {
        asked.push_back(variable + op + constant);
        const auto truth = truths.find(asked.back());
        return truth != truths.end() && truth->second;
    }
    std::map<std::string, bool> truths;
    std::vector<std::string> asked;
};

class HSTPropScriptTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        hst::HSTPropAction::Register("t_step", &MakeTraceStep);
        hst::HSTPropAction::Register("t_hold", &MakeTraceHold);
        hst::HSTPropAction::Register("t_refuse", &MakeTraceRefuse);
        HSTScriptTest::SetUp();
    }

    // The prop actions' lines of the trace, in order; the trace is emptied.
    static std::vector<std::string> TakePropTrace()
    {
        std::vector<std::string> lines;
        for (const std::string& line : ActionTrace()) {
            if (line.rfind("prop ", 0) == 0) lines.push_back(line.substr(5));
        }
        ActionTrace().clear();
        return lines;
    }

    // The keywords' parameters of the actions queued on the actor, in queue order.
    static std::vector<std::string> QueuedParams(const hst::HSTActor* actor)
    {
        std::vector<std::string> params;
        for (const hst::HSTAction* action : actor->GetQueue()) params.push_back(action->GetParams());
        return params;
    }

    // Parameters of the prop's pending actions, in queue order.
    static std::vector<std::string> PendingParams(const hst::HSTProp* prop)
    {
        std::vector<std::string> params;
        for (const auto& action : prop->GetPendingActions()) params.push_back(action->GetParams());
        return params;
    }
};

} // namespace hsttest
