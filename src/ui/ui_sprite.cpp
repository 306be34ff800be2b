#include "ui/ui_sprite.h"

#include "graphics/alpha_mask.h"
#include "graphics/image.h"
#include "ui/sprite_set.h"

namespace ui {

UISprite::UISprite() = default;
UISprite::~UISprite() = default;
UISprite::UISprite(const UISprite& other) = default;
UISprite& UISprite::operator=(const UISprite& other) = default;

void UISprite::SetDeferAllLoading(bool) {}
bool UISprite::GetDeferAllLoading() { return false; }
void UISprite::SetDeferSpriteSetLoading(bool) {}
bool UISprite::GetDeferSpriteSetLoading() { return false; }
void UISprite::SetDeviceUVInset(bool) {}
bool UISprite::GetDeviceUVInset() { return false; }

void UISprite::SetImage(const std::string&) {}
bool UISprite::Setup(const std::string&, const math::Vec2&, const math::Vec2&, bool) { return false; }
bool UISprite::SetImageFromPath(const std::string&, bool, bool) { return false; }
void UISprite::ReloadImage() {}
void UISprite::Release() {}
bool UISprite::Load(float) { return false; }
void UISprite::Reload() {}
void UISprite::PreloadTexture(bool) {}
void UISprite::SetTransform(const math::Vec2& pos, const math::Vec2& sz, float rot, float, num::ColorARGB col)
{
    position = pos;
    size = sz;
    rotation = rot;
    colour = col;
}
int32_t UISprite::GetFrame() const { return 0; }
float UISprite::GetFrameTime() const { return 1.0f; }
void UISprite::GetSize(math::Vec2&, float) const {}
math::Vec2 UISprite::GetRectSize() const { return {}; }
void UISprite::GetUV(math::Vec2& outUV1, math::Vec2& outUV2) const
{
    outUV1 = uv1;
    outUV2 = uv2;
}
std::string UISprite::GetImageName() const { return name; }
void UISprite::BindTexture(int32_t) const {}
bool UISprite::BuildHitMask() { return false; }
void UISprite::FreeHitMask() { hitMask_.reset(); }
void UISprite::UpdateHitMask() {}
bool UISprite::HitTest(const math::Vec2&, bool, float) const { return false; }
bool UISprite::HitTestMask(const math::Vec2&, bool, float) const { return false; }
bool UISprite::Render() { return false; }
bool UISprite::RenderRotated() { return false; }
bool UISprite::Draw(bool) { return false; }
bool UISprite::RenderClipped(const math::Vec2&, const math::Vec2&) { return false; }
bool UISprite::RenderTiled(const math::Vec2&, const math::Vec2&, const math::Vec2*) { return false; }
bool UISprite::RenderOrbit(const math::Vec2&, bool, bool, float) { return false; }
bool UISprite::RenderFullScreen() { return false; }
Image* UISprite::GetImage() const { return ownedImage_.get(); }
SpriteInstance* UISprite::GetInstance() const { return nullptr; }
AlphaMask* UISprite::GetHitMask() const { return hitMask_.get(); }
void UISprite::DropPicture() {}
SpriteInstance* UISprite::LiveInstance() const { return nullptr; }
void UISprite::TakeInstance(SpriteInstance*) {}
bool UISprite::DrawVertices(const void*, uint32_t) { return false; }
bool UISprite::RenderQuadClipped(const math::Vec2&, const math::Vec2&, const math::Vec2&, const math::Vec2&, void*,
                                 uint32_t&) const
{
    return false;
}

} // namespace ui
