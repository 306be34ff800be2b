/*
 * Builds a font from a Lua description and one pre-drawn picture, with an optional second picture
 * for the other texture page. Create and Recreate go through Load, which empties the glyph map,
 * runs the Lua file and hands its globals to ReadDescription; that loads the pictures and then
 * passes the glyph list to ReadGlyphs, which needs the picture's size for texture coordinates.
 * Drawing is left to LayoutAndDraw in the base class, which comes back here through BindTexture.
 */
#include "text/bitmap_font.h"

#include <algorithm>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/resman.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/string_utils.h"
#include "graphics/graphics.h"
#include "graphics/image.h"

using script::ScriptHelper;

namespace {

// The code of the first UTF-8 character; 0 (no glyph) for one beyond 16 bits.
uint16_t FirstCharacterCode(const std::string& text)
{
    const std::u16string wide = num::ToWString(text);
    if (wide.empty()) return 0;
    const char16_t first = wide[0];
    // A character beyond 16 bits arrives as a surrogate pair, whose first half is no character
    // code of its own.
    if (first >= 0xD800 && first <= 0xDFFF) return 0;
    return static_cast<uint16_t>(first);
}

} // namespace

BitmapFont::BitmapFont(const std::string& name) : Font(name) {}

BitmapFont::~BitmapFont() = default;

bool BitmapFont::Create(const std::string& faceName, int32_t width, int32_t height, bool dropShadow,
                        bool recreateFlag, int32_t weight)
{
    faceName_ = faceName;
    weight_ = weight;
    recreateFlag_ = recreateFlag;
    this->dropShadow = dropShadow;
    return Load(faceName);
}

std::unique_ptr<Image> BitmapFont::LoadPicture(const std::string& name)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return nullptr;
    return std::unique_ptr<Image>(graphics->LoadImageFromFile(name));
}

void BitmapFont::SetImage(const std::string& imageName)
{
    if (imageName.empty()) return;
    // A failed load also drops the earlier alternate picture, after which BindTexture falls back
    // to the main one; an empty name keeps what is there.
    altImage_ = LoadPicture(imageName);
    if (!altImage_) LOG_MSG(MSG_WARNING) << "Bitmap font " << GetName() << ": no picture " << imageName;
}

bool BitmapFont::Load(const std::string& path)
{
    // Recreate passes path_ itself, so this may be a self-assignment. The control records go back
    // in right after the clearing; when the Lua file fails, they are what the map holds.
    path_ = path;
    glyphMap_.Clear();
    AddControlRecords();
    script::StateHolder holder;
    if (!holder.Load(path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load font file " << path << "!";
        return false;
    }
    // The globals live in holder's Lua state, so they are read before holder goes out of scope.
    return ReadDescription(script::LuaObject::Globals(holder.GetState()), path);
}

bool BitmapFont::ReadDescription(const script::LuaObject& globals, const std::string& path)
{
    lineSpace = ScriptHelper::GetTableInt(globals, "Offset", 0);
    lineOffset = ScriptHelper::GetTableInt(globals, "PreOffset", 0);
    imageName_ = ScriptHelper::GetTableString(globals, "Img", "");
    image_.reset();
    if (!imageName_.empty()) image_ = LoadPicture(imageName_);
    // The main picture is required because its size turns glyph pixels into texture coordinates;
    // without it no glyph is read.
    if (!image_) {
        LOG_MSG(MSG_ERROR) << "Bitmap font " << GetName() << ": no picture \"" << imageName_ << "\" in " << path;
        return false;
    }
    altImageName_ = ScriptHelper::GetTableString(globals, "AltImg", "");
    // SetImage ignores an empty name, so a description without AltImg needs this reset to lose the
    // previous alternate.
    altImage_.reset();
    SetImage(altImageName_);
    ReadGlyphs(globals.GetByName("Font"), static_cast<int32_t>(image_->GetWidth()),
               static_cast<int32_t>(image_->GetHeight()));
    return true;
}

void BitmapFont::ReadGlyphs(const script::LuaObject& list, int32_t pictureWidth, int32_t pictureHeight)
{
    textureWidth_ = pictureWidth > 0 ? pictureWidth : 1;
    textureHeight_ = pictureHeight > 0 ? pictureHeight : 1;
    const float texW = static_cast<float>(textureWidth_);
    const float texH = static_cast<float>(textureHeight_);
    bool first = true;
    for (const script::LuaObject& item : script::ListEntries(list, kMaxGlyphs)) {
        if (!item.IsTable()) continue;
        auto glyph = std::make_unique<FontGlyph>();
        glyph->imageX = ScriptHelper::GetTableInt(item, "x", 0);
        glyph->imageY = ScriptHelper::GetTableInt(item, "y", 0);
        glyph->width = ScriptHelper::GetTableInt(item, "w", 0);
        glyph->height = ScriptHelper::GetTableInt(item, "h", 0);
        glyph->advanceOffset = ScriptHelper::GetTableInt(item, "Offset", 0);
        glyph->preOffset = ScriptHelper::GetTableInt(item, "PreOffset", 0);
        // The first table sets the height whatever it was before, so a reload can also shrink the
        // font; later ones can just raise it: 12, 20, 16 gives 20. This comes before the code
        // check, so a table without a usable code counts too.
        if (first || glyph->height > GetHeight()) SetHeight(glyph->height);
        first = false;

        const std::string character = ScriptHelper::GetTableString(item, "Glyph", "");
        const int32_t id = ScriptHelper::GetTableInt(item, "GlyphID", 0);
        glyph->code = character.empty() ? static_cast<uint16_t>(id) : FirstCharacterCode(character);
        // The range is checked on the full number because the cast wraps: 65601 would become 65,
        // the code of "A".
        if (glyph->code == 0 || (character.empty() && (id < 0 || id > 0xFFFF))) continue;

        // The slot must lie in the picture: one outside it (or turned inside out) is clamped
        // to the picture's edges, so its size is never a negative or overflowing difference.
        const int32_t u1 = ScriptHelper::GetTableInt(item, "u1", 0);
        const int32_t v1 = ScriptHelper::GetTableInt(item, "v1", 0);
        const int32_t u2 = ScriptHelper::GetTableInt(item, "u2", 0);
        const int32_t v2 = ScriptHelper::GetTableInt(item, "v2", 0);
        const int32_t left = std::clamp(u1, 0, textureWidth_);
        const int32_t top = std::clamp(v1, 0, textureHeight_);
        // left is the lower bound here, so in a picture 256 wide 250 to 300 gives 250 to 256, and
        // a reversed 50 to 20 gives an empty slot at 50.
        const int32_t right = std::clamp(u2, left, textureWidth_);
        const int32_t bottom = std::clamp(v2, top, textureHeight_);
        if (left != u1 || top != v1 || right != u2 || bottom != v2) {
            LOG_MSG(MSG_BADDATA) << "Bitmap font " << GetName() << ": glyph " << glyph->code << " has its slot ("
                                 << u1 << ", " << v1 << ") - (" << u2 << ", " << v2 << ") outside its "
                                 << textureWidth_ << " x " << textureHeight_ << " picture; clamped";
        }
        glyph->slotX = left;
        glyph->slotY = top;
        glyph->slotWidth = right - left;
        glyph->slotHeight = bottom - top;
        glyph->u = static_cast<float>(glyph->imageX) / texW;
        glyph->v = static_cast<float>(glyph->imageY) / texH;
        glyph->uSize = static_cast<float>(glyph->width) / texW;
        glyph->vSize = static_cast<float>(glyph->height) / texH;
        // Summed in 64 bits, since two large numbers from the description could overflow 32.
        glyph->advance = static_cast<float>(static_cast<int64_t>(glyph->advanceOffset) + glyph->width);
        glyph->offsetX = static_cast<float>(glyph->preOffset);
        glyph->offsetY = 0.0f;
        // A second glyph of the same code is dropped; the first stays.
        glyphMap_.AddElement(glyph.release());
    }
}

void BitmapFont::DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                          int32_t flags, num::ColorARGB colour, int32_t)
{
    Scratch& scratch = GetScratch();
    FontGlyph** glyphs = scratch.Glyphs(text.size());
    LayoutAndDraw(text, position, size, flags, colour, scratch.lines, 100, glyphs,
                  static_cast<int32_t>(scratch.glyphs.size()));
}

void BitmapFont::ReleaseDeviceData()
{
    if (image_) res::ResMan::GetInstance().UnloadResource(image_->GetName());
}

bool BitmapFont::Recreate()
{
    ReleaseDeviceData();
    return Load(path_);
}

void BitmapFont::BindTexture(bool page)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    graphics->SetTexture(0, page && altImage_ ? altImage_.get() : image_.get());
}
