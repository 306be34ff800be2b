#include "ui/font_custom_sprite.h"

FontCustomSpriteObj::FontCustomSpriteObj() {}
FontCustomSpriteObj::~FontCustomSpriteObj() = default;
math::Vec2 FontCustomSpriteObj::GetSize(const std::string&, Font*) { return {}; }
void FontCustomSpriteObj::Draw(Font*, const std::string&, Vertex2D*) {}
void FontCustomSpriteObj::ReloadSprites() {}
FontCustomSpriteObj::CustomSpriteEntry* FontCustomSpriteObj::GetSprite(const std::string&, bool) { return nullptr; }

namespace ui {
void RegisterInlineSpriteKinds() {}
} // namespace ui
