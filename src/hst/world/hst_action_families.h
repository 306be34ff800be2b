// The framework's action classes come in families, one source file each. Every family adds
// the creators of its keywords to the map; the factory then registers the keywords in table
// order, so the order never depends on which family is built first.
#pragma once

#include <string_view>
#include <unordered_map>

#include "hst/world/hst_action_factory.h"

namespace hst {

using HSTActionCreatorMap = std::unordered_map<std::string_view, HSTActionFactory::Creator>;

void AddFlowActionCreators(HSTActionCreatorMap& creators);     // hst_action_flow.cpp
void AddGoActionCreators(HSTActionCreatorMap& creators);       // hst_action_go.cpp
void AddRefActionCreators(HSTActionCreatorMap& creators);      // hst_action_ref.cpp
void AddObjectActionCreators(HSTActionCreatorMap& creators);   // hst_action_object.cpp
void AddDialogActionCreators(HSTActionCreatorMap& creators);   // hst_action_dialog.cpp
void AddPresentActionCreators(HSTActionCreatorMap& creators);  // hst_action_present.cpp
void AddScoreActionCreators(HSTActionCreatorMap& creators);    // hst_action_score.cpp
void AddWorkActionCreators(HSTActionCreatorMap& creators);     // hst_action_work.cpp

} // namespace hst
