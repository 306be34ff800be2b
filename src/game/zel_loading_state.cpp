#include "game/zel_loading_state.h"

#include <string>

#include "app/game_application.h"
#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"

ZELLoadingState::ZELLoadingState(camera::FbCamera* camera) : gameflow::LoadingState(camera) {}

void ZELLoadingState::SetupSprites()
{
    gameflow::LoadingState::SetupSprites();
    auto listed = [this](const std::string& name, int32_t kind) {
        for (const AssetRecord& record : assets_) {
            if (record.kind == kind && num::EqualsNoCase(record.name, name)) return true;
        }
        return false;
    };
    // The cache first: the theme's pictures are found in it.
    if (!listed(kSpriteCache, AssetRecord::KIND_SPRITE_BIN)) {
        assets_.push_back(AssetRecord{kSpriteCache, AssetRecord::KIND_SPRITE_BIN});
    }
    if (!listed(kTheme, AssetRecord::KIND_SKINS)) assets_.push_back(AssetRecord{kTheme, AssetRecord::KIND_SKINS});
}

void ZELLoadingState::OnLoadingFinished()
{
    gameflow::LoadingState::OnLoadingFinished();
    if (GameApp* application = GameApp::GetInstance()) application->SetupMainMenu();
    gameflow::GameFlowManager::Instance().GoToState("", kNextState);
}
