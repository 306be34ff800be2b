#include "gameflow/transition_manager.h"

#include "ui/ui_widget.h"

namespace gameflow {

TransitionManager::TransitionManager() = default;
TransitionManager::~TransitionManager() = default;

void TransitionManager::RegisterTransition(const std::string&, CreateFunction, bool, bool) {}
void TransitionManager::GetTransition(const std::string&, std::unique_ptr<GameTransition>&,
                                      std::unique_ptr<GameTransition>&)
{
}
void TransitionManager::StartTransition(const std::string&, const std::string& stateName, const std::string&,
                                        const TransitionCallback&)
{
    targetState_ = stateName;
}
void TransitionManager::Update(float) {}
void TransitionManager::Render() {}
void TransitionManager::SetupTransitionDg(ui::UIWidget*, const std::string&, const std::string&,
                                          const TransitionCallback&, const TransitionCallback&)
{
}
void TransitionManager::OnWidgetActivated(ui::UIWidget*, int32_t) {}
void TransitionManager::ClearRunning()
{
    outgoing_.reset();
    incoming_.reset();
}
TransitionManager::TransitionCreator* TransitionManager::PickCreator(const std::string&) { return nullptr; }
const TransitionManager::WidgetBinding* TransitionManager::FindBinding(const ui::UIWidget*) const { return nullptr; }
void TransitionManager::OnWidgetEvent(void*, int32_t, ui::UIWidget*) {}
void TransitionManager::OnWidgetDestroyed(ui::UIWidget*, void*, uint32_t) {}

} // namespace gameflow
