/*
 * Measures and draws pictures that stand inside a line of text. GetSize loads a sprite by name
 * into the cache and works out its size on screen; Draw later takes the cached entry, writes
 * texture coordinates into the caller's six vertices and draws them. The layout must therefore
 * measure a picture before it is drawn. The derived kinds change only the name, the colouring and
 * the sizing through virtual methods.
 */
#include "ui/font_custom_sprite.h"

#include <cmath>

#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "text/font.h"

FontCustomSpriteObj::FontCustomSpriteObj()
{
    // The cache deletes the entries, so pointers returned by GetSprite must not be freed by the
    // caller.
    cache_.SetOwnsEntries(true);
    cache_.SetCaseInsensitive(true);
    cache_.SetLogDuplicates(false);
}

FontCustomSpriteObj::~FontCustomSpriteObj() = default;

FontCustomSpriteObj::CustomSpriteEntry* FontCustomSpriteObj::GetSprite(const std::string& name, bool create)
{
    // A cached failure gives null here even when create is true.
    if (CustomSpriteEntry* cached = cache_.Find(name)) return cached->valid ? cached : nullptr;
    if (!create || name.empty()) return nullptr;
    auto* entry = new CustomSpriteEntry;
    entry->sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    math::Vec2 size{0.0f, 0.0f};
    entry->sprite.GetSize(size);
    entry->width = size.x;
    entry->height = size.y;
    entry->valid = entry->sprite.HasImage() && size.x > 0.0f && size.y > 0.0f;
    // The division happens only for a valid entry, whose height is above 0.
    entry->inverseHeight = entry->valid ? 1.0f / size.y : 1.0f;
    // Failed names are cached too, so they are not tried again at every layout.
    cache_.Add(name, entry);
    return entry->valid ? entry : nullptr;
}

math::Vec2 FontCustomSpriteObj::GetSize(const std::string& parameter, Font* font)
{
    CustomSpriteEntry* entry = GetSprite(parameter, true);
    if (!entry || !font) return {0.0f, 0.0f};
    const float screenW = static_cast<float>(gfx::GetScreenWidth());
    const float screenH = static_cast<float>(gfx::GetScreenHeight());
    const float fontHeight = font->GetHeightNormalised();
    if (!IsFixedSize()) {
        // Scales the width by the same factor as the height: on a 1000 x 500 screen, a picture of
        // 0.1 x 0.2 and a font height of 0.05 give 25 x 25.
        return {screenW * entry->width * fontHeight * entry->inverseHeight, fontHeight * screenH};
    }
    float w = entry->width * screenW, h = entry->height * screenH;
    // Two lines with their spacing: a font height of 20 and a spacing of 5 allow 50, so a picture
    // of 120 x 80 is halved once to 60 x 40.
    const float limit = 2.0f * (fontHeight * screenH + static_cast<float>(font->lineSpace));
    // A picture exactly at the limit stays whole, whatever the float rounding of its screen
    // units; h > 0 ends the halving even when the limit is not positive.
    constexpr float kPixelSlack = 0.001f;
    while (h > limit + kPixelSlack && h > 0.0f) {
        w /= 2.0f;
        h /= 2.0f;
    }
    return {w, h};
}

void FontCustomSpriteObj::Draw(Font*, const std::string& parameter, Vertex2D* vertices)
{
    // Never loads anything: a name that GetSize has not seen, or that failed, draws nothing.
    CustomSpriteEntry* entry = GetSprite(parameter, false);
    if (!entry || !vertices) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    math::Vec2 a, b;
    entry->sprite.GetUV(a, b);
    const float left = a.x, top = a.y, right = b.x, bottom = b.y;
    // The caller's vertices must come in this order: left bottom, left top, right bottom, then
    // right top, right bottom, left top.
    const float us[6] = {left, left, right, right, right, left};
    const float vs[6] = {bottom, top, bottom, top, bottom, top};
    const float scale = gfx::GetGlobalScale();
    const bool rescale = scale > 0.0f && std::fabs(scale - 1.0f) > 0.00001f;
    for (int i = 0; i < 6; ++i) {
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
        if (rescale) {
            // Changes the caller's array: with a scale of 2, x = 300 becomes 150, and passing the
            // same vertices again would divide them again.
            vertices[i].x /= scale;
            vertices[i].y /= scale;
        }
        // Keeps the alpha byte and sets the colour to white: 0x80FF0000 becomes 0x80FFFFFF.
        if (IsFlat()) vertices[i].color = (vertices[i].color & 0xFF000000u) | 0x00FFFFFFu;
    }
    entry->sprite.BindTexture(0);
    graphics->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
}

void FontCustomSpriteObj::ReloadSprites()
{
    // Stored sizes and the valid flag are not worked out again, so a failed name stays failed
    // after a reload.
    for (auto& item : cache_) item.second->sprite.Reload();
}

namespace ui {

void RegisterInlineSpriteKinds()
{
    FontCustomDrawManager& manager = FontCustomDrawManager::GetInstance();
    // Each kind is an object with its own cache, so a picture used by two kinds is set up once in
    // each.
    manager.Register(new FontCustomSpriteObj, true);
    manager.Register(new FontCustomFlatSpriteObj, true);
    manager.Register(new FontCustomFixedSpriteObj, true);
}

} // namespace ui
