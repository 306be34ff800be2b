/*
 * Ends loading in a fixed order: the base class finishes first, then the application sets up the
 * main menu, then the flow manager goes there.
 */
#include "game/zel_loading_state.h"

#include "app/game_application.h"
#include "gameflow/game_flow_manager.h"

ZELLoadingState::ZELLoadingState(camera::FbCamera* camera) : gameflow::LoadingState(camera) {}

void ZELLoadingState::OnLoadingFinished()
{
    gameflow::LoadingState::OnLoadingFinished();
    if (GameApp* application = GameApp::GetInstance()) application->SetupMainMenu();
    gameflow::GameFlowManager::Instance().GoToState("", kNextState);
}
