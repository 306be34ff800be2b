// A prop's scripts from the data tables: the action-list parser in queue and build-only mode,
// the prop's action queue run for a few frames (with kinds that insert nested lists, refuse
// their start or never end), and the condition test against a level that answers by length.
#include "fuzz_setup.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class FuzzStatementLevel : public hst::HSTLevel {
public:
    bool EvaluateVariable(const std::string& variable, const std::string&, const std::string&) override
    {
        return variable.size() % 2 == 1;
    }
};

// "step" ends in its first update, "hold" never, "refuse" refuses its start; "insert" queues
// the list in its parameters right after itself, as the conditional kinds do.
class FuzzPropAction : public hst::HSTPropAction {
public:
    enum Kind { kStep, kHold, kRefuse, kInsert };
    FuzzPropAction(hst::HSTProp* prop, Kind kind) : HSTPropAction(prop), kind_(kind) {}
    bool OnStart() override
    {
        if (kind_ == kInsert && depth_ < 3) {
            ++depth_;
            std::vector<hst::HSTPropAction*> chain;
            for (auto* a = prop_->AddActions(params_, context_, true, ""); a; a = a->GetNext()) chain.push_back(a);
            prop_->InsertActions(chain, this, "");
            --depth_;
        }
        return kind_ != kRefuse;
    }
    void Update(float) override { done_ = kind_ != kHold; }

private:
    Kind kind_;
    static inline int depth_ = 0;
};

void RegisterFuzzPropActionsOnce()
{
    static const bool done = [] {
        hst::HSTPropAction::Register("step", [](hst::HSTProp* p) -> hst::HSTPropAction* {
            return new FuzzPropAction(p, FuzzPropAction::kStep);
        });
        hst::HSTPropAction::Register("hold", [](hst::HSTProp* p) -> hst::HSTPropAction* {
            return new FuzzPropAction(p, FuzzPropAction::kHold);
        });
        hst::HSTPropAction::Register("refuse", [](hst::HSTProp* p) -> hst::HSTPropAction* {
            return new FuzzPropAction(p, FuzzPropAction::kRefuse);
        });
        hst::HSTPropAction::Register("insert", [](hst::HSTProp* p) -> hst::HSTPropAction* {
            return new FuzzPropAction(p, FuzzPropAction::kInsert);
        });
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    RegisterFuzzPropActionsOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzStatementLevel level;
    hst::HSTProp prop(&level);
    for (auto* a = prop.AddActions(text, &prop, true, ""); a;) {
        // A build hands its chain to the caller.
        hst::HSTPropAction* next = a->GetNext();
        delete a;
        a = next;
    }
    prop.AddActions(text, &prop, false, "");
    for (int frame = 0; frame < 8; ++frame) prop.Tick(1.0f / 60.0f);
    prop.EvaluateCondition(text);
    return 0;
}
