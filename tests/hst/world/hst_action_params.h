// The parameter labels an action family's keywords describe for tools, checked as one table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hst/world/hst_action.h"

namespace hsttest {

struct KeywordLabels {
    const char* keyword;
    std::vector<std::string> labels;
};

// Each keyword creates an action for the actor whose descriptors carry those labels in order.
inline void ExpectParamLabels(hst::HSTActor* actor, const std::vector<KeywordLabels>& cases)
{
    for (const KeywordLabels& c : cases) {
        SCOPED_TRACE(c.keyword);
        hst::HSTAction* action = hst::HSTAction::CreateFromName(c.keyword, actor, "", nullptr);
        ASSERT_NE(action, nullptr);
        action->DescribeParams();
        std::vector<std::string> labels;
        for (const hst::HSTAction::ParamInfo& info : action->GetParamInfo()) labels.push_back(info.label);
        EXPECT_EQ(labels, c.labels);
        delete action;
    }
}

} // namespace hsttest
