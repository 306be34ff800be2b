#include "gameflow/boot_loader.h"

#include "graphics/theora_stream.h"

namespace gameflow {

BootStateFactory& BootStateFactory::Instance()
{
    static BootStateFactory factory;
    return factory;
}

BootLoaderState::BootLoaderState(BootLoader* owner) : owner_(owner) {}
BootLoaderState::~BootLoaderState() = default;
void BootLoaderState::SetTimes(float, float, float) {}
bool BootLoaderState::Load(const std::string&) { return true; }
void BootLoaderState::SetSound(const std::string&, float) {}
void BootLoaderState::Update(float) {}
BootLoaderState* BootLoaderState::CreateFromName(const std::string&, BootLoader*) { return nullptr; }
void BootLoaderState::EndNow() {}
float BootLoaderState::GetVisibility() const { return 0.0f; }
void BootLoaderState::RenderFade() const {}

BootLoaderSprite::BootLoaderSprite(BootLoader* owner) : BootLoaderState(owner) {}
BootLoaderSprite::~BootLoaderSprite() = default;
bool BootLoaderSprite::Load(const std::string&) { return false; }
void BootLoaderSprite::Render() {}
void BootLoaderSprite::Update(float) {}
bool BootLoaderSprite::IsLoaded() { return false; }

BootLoaderVideo::BootLoaderVideo(BootLoader* owner) : BootLoaderState(owner) {}
BootLoaderVideo::~BootLoaderVideo() = default;
bool BootLoaderVideo::Load(const std::string&) { return false; }
void BootLoaderVideo::Render() {}
void BootLoaderVideo::Update(float) {}

BootLoaderTheora::BootLoaderTheora(BootLoader* owner) : BootLoaderState(owner) {}
BootLoaderTheora::~BootLoaderTheora() = default;
bool BootLoaderTheora::Load(const std::string&) { return false; }
void BootLoaderTheora::Render() {}
void BootLoaderTheora::Update(float) {}
void BootLoaderTheora::OnStart() {}
void BootLoaderTheora::OnEnd() {}
void BootLoaderTheora::OnSkipButton(void*, int32_t, ui::UIWidget*) {}
void BootLoaderTheora::UnbindSkip() {}

BootLoader::BootLoader(bool keysMaySkip, bool callerTicksClock)
    : callerTicksClock_(callerTicksClock), keysMaySkip_(keysMaySkip)
{
}
BootLoader::~BootLoader() = default;
bool BootLoader::Load(const std::string&) { return false; }
void BootLoader::SetDrawCallback(DrawCallback callback, void* user)
{
    drawCallback_ = callback;
    drawUser_ = user;
}
void BootLoader::Update() { finished_ = true; }
void BootLoader::Render() {}
void BootLoader::OnKeyUp(const input::KeyState&) {}
void BootLoader::OnMouseRelease(const input::GestureEvent&, const input::MouseState&) {}
void BootLoader::RequestSkip() {}
const BootPageInfo* BootLoader::GetPageInfo(size_t) const { return nullptr; }
void BootLoader::GoToPage(int32_t) {}
BootLoaderState* BootLoader::AddPage(const std::string&, const std::string&) { return nullptr; }
void BootLoader::ApplyPage(BootLoaderState&, const BootPageInfo&) {}
void BootLoader::SetInputEnabled(bool) {}

bool IsSafeSplashDataName(const std::string&) { return false; }

} // namespace gameflow
