// Action lists from the data tables: the splitter, the reading of each item (and of the lists
// nested in its parameters), and the list parser's walk in queue and nested mode.
#include "fuzz_setup.h"
#include "hst/world/hst_action_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every keyword makes an action; "ann" is the one other actor. Handles are never followed.
class FuzzHost : public hst::HSTActionListHost {
public:
    hst::HSTActor* GetSelf() override { return reinterpret_cast<hst::HSTActor*>(&actors_[0]); }
    hst::HSTActor* FindContextActor(const std::string& name) override
    {
        return name == "ann" ? reinterpret_cast<hst::HSTActor*>(&actors_[1]) : nullptr;
    }
    hst::HSTAction* CreateAction(const std::string& keyword, hst::HSTActor*, const std::string&) override
    {
        return keyword.empty() ? nullptr : reinterpret_cast<hst::HSTAction*>(&actions_[keyword.size() % 8]);
    }
    void ClearActionQueue(hst::HSTActor*) override {}
    bool QueueActionSet(hst::HSTActor*, hst::HSTAction*, bool) override { return true; }
    void AppendToActionSet(hst::HSTActor*, hst::HSTAction*, hst::HSTAction*) override {}
    void ChainAction(hst::HSTAction*, hst::HSTAction*) override {}

private:
    char actors_[2] = {};
    char actions_[8] = {};
};

void SplitNested(const std::string& text, int depth)
{
    std::vector<std::string> items;
    hst::SplitParamList(text, items);
    for (const std::string& item : items) {
        const hst::HSTActionItem parsed = hst::ParseActionItem(item);
        if (depth < 4 && !parsed.params.empty()) SplitNested(parsed.params, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    SplitNested(text, 0);
    FuzzHost host;
    hst::AddActions(host, text, false);
    hst::AddActions(host, text, true);
    return 0;
}
