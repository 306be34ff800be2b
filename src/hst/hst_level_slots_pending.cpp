// Empty bodies of level operations whose own files come later; each goes when its real body
// arrives.
#include "hst/hst_level.h"

namespace hst {

bool HSTLevel::Clear() { return ClearImpl(false); }
void HSTLevel::DebugDumpActionQueue() {}
void HSTLevel::RenderOverlay(const math::Vec2&, float) {}
void HSTLevel::BuildModes() {}
bool HSTLevel::ClearImpl(bool) { return true; }
void HSTLevel::ResetActors(bool) {}
void HSTLevel::CloseOpenTipPopup() {}
void HSTLevel::CloseTipPopup() {}
void HSTLevel::OnSuspend() {}
void HSTLevel::OnResume() {}
bool HSTLevel::OnMouseAltPress(const math::Vec2&) { return false; }
bool HSTLevel::OnMousePress(const math::Vec2&) { return false; }
bool HSTLevel::OnMouseRelease(const math::Vec2&) { return false; }
bool HSTLevel::OnMouseMove(const math::Vec2&) { return false; }
bool HSTLevel::OnMouseWheel(int32_t) { return false; }
bool HSTLevel::OnKeyDown(int32_t) { return false; }
bool HSTLevel::OnKeyUp(int32_t) { return false; }
void HSTLevel::SaveLevelFlags() {}
void HSTLevel::StopSpawning() {}
void HSTLevel::RequestRestart() {}
void HSTLevel::AddClickWatch(void*, const num::HashedName&) {}
void HSTLevel::AddClickCallback(void*, ClickListenerFn, const num::HashedName&) {}
bool HSTLevel::StartSequenceHint(const std::string&) { return false; }
bool HSTLevel::ShowObjectHint(HSTObj*) { return false; }
void HSTLevel::ReloadEventGoals() {}
void HSTLevel::ApplyStageLogic() {}
void HSTLevel::CheatFinishLevel() {}
void HSTLevel::SetPickupPropsVisible(bool) {}
bool HSTLevel::RevealHiddenObject(const std::string&) { return false; }
void HSTLevel::GoToMapWithFade() {}
void HSTLevel::NextLevelMode() {}
void HSTLevel::OnHowToPlay() {}
bool HSTLevel::CanPlayerInteract() const { return true; }
bool HSTLevel::GetRandomExitTile(int32_t&, int32_t&) const { return false; }
void HSTLevel::SetTipArrowTarget(HSTObj*) {}
void HSTLevel::ApplyUpgradeReplacements() {}
bool HSTLevel::ReplaceObject(const std::string&, const std::string&) { return false; }
void HSTLevel::OpenEditor() {}
void HSTLevel::OnHoverBegin(HSTObj*) {}
void HSTLevel::OnHoverEnd(HSTObj*) {}
void HSTLevel::FindPropsHiddenInCutscenes(std::vector<HSTProp*>&) const {}
void HSTLevel::PrepareLevelObjects() {}

} // namespace hst
