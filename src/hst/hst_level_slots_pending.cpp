// Empty bodies of level operations whose own files come later; each goes when its real body
// arrives.
#include "hst/hst_level.h"

namespace hst {

bool HSTLevel::Clear() { return ClearImpl(false); }
void HSTLevel::RenderOverlay(const math::Vec2&, float) {}
void HSTLevel::BuildModes() {}
bool HSTLevel::ClearImpl(bool) { return true; }
void HSTLevel::ResetActors(bool) {}
void HSTLevel::OnSuspend() {}
void HSTLevel::OnResume() {}
void HSTLevel::StopSpawning() {}
void HSTLevel::RequestRestart() {}
void HSTLevel::ReloadEventGoals() {}
void HSTLevel::ApplyStageLogic() {}
void HSTLevel::GoToMapWithFade() {}
void HSTLevel::NextLevelMode() {}
void HSTLevel::OpenEditor() {}
void HSTLevel::PrepareLevelObjects() {}

} // namespace hst
