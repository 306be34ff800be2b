// Conditions from the data tables, evaluated against a fixed actor: a customer in state
// "happy" at a seated table, with a queue and a prop; the level answers by the variable's
// length.
#include "fuzz_setup.h"
#include "hst/world/hst_condition.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class FuzzActor : public hst::HSTVariableSource {
public:
    bool TestAction(const std::string& keyword, const std::string& params, bool& value) override
    {
        value = params.size() % 2 == 0;
        return keyword.size() % 3 != 0;
    }
    std::string GetRecordName() override { return "fuzz"; }
    std::string GetStateName() override { return "happy"; }
    bool HasCustomerGroup() override { return true; }
    std::string GetCustomerGroupState() override { return "WAITING"; }
    bool IsSeated() override { return true; }
    bool IsPrimaryCustomer() override { return false; }
    bool IsQueueEmpty() override { return false; }
    bool IsQueueEmptyOfCallbacks() override { return true; }
    bool GetRefillItemCount(int32_t& count) override
    {
        count = 1;
        return true;
    }
    bool GetReferencedPropState(std::string& state) override
    {
        state = "open";
        return false;
    }
    bool EvaluateLevelVariable(const std::string& variable, const std::string&, const std::string&) override
    {
        return variable.size() % 2 == 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    FuzzActor actor;
    hst::EvaluateCondition(std::string(reinterpret_cast<const char*>(data), size), actor);
    return 0;
}
