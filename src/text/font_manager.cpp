/*
 * Owns all fonts of the program by name, applies the font list to them, and queues debug texts
 * until RenderCache draws them. entries_ owns the fonts, while the name index, the aliases, the
 * default font and the queue hold plain pointers, so removing a font has to clear each of these.
 * An alias stores only a target name and picks up the font when it is looked up. A font list is
 * loaded by calling Begin, then Apply for each description, then End, which chooses the default
 * font.
 */
#include "text/font_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/file_list.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/graphics.h"
#include "text/bitmap_font.h"
#include "text/font.h"
#include "text/freetype_font.h"

namespace {

num::ColorARGB ToARGB(const math::Vec4& c)
{
    return num::MakeColorARGB(c.x, c.y, c.z, c.w);
}

} // namespace

FontManager& FontManager::GetInstance()
{
    static FontManager instance;
    return instance;
}

FontManager::FontManager()
{
    // Names are compared without case. The index must not own its entries, because entries_
    // already does.
    byName_.SetCaseInsensitive(true);
    byName_.SetOwnsEntries(false);
}

FontManager::~FontManager()
{
    Shutdown();
}

void FontManager::ListFontFiles(bool adding)
{
    std::string folder = vfs::VFS::GetInstance().GetDataRoot();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (const char* pattern : {"fonts/*.ttf", "fonts/*.otf"}) {
        num::FileList list;
        list.Scan(folder + pattern);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
            // Faces are found by file name when a font opens; nothing needs registering.
            if (adding) LOG_MSG(MSG_COMMENT) << "Successfully addded font resource: " << list.GetPath(i) << " !!";
        }
    }
}

bool FontManager::Init(const std::string& faceName, int32_t width, int32_t height)
{
    ListFontFiles(true);
    // Init succeeds even without a default font: an empty face name leaves it null, and so does a
    // font that cannot be made.
    defaultFont_ = faceName.empty() ? nullptr
                                    : AddFreetypeFont("Default", faceName, width, height, false, false, 500, 0, 0);
    return true;
}

void FontManager::Shutdown()
{
    // The plain pointers go before entries_ destroys the fonts.
    defaultFont_ = nullptr;
    queue_.clear();
    byName_.Clear();
    // Aliases first, so that no entry outlives the font it points at.
    entries_.clear();
}

void FontManager::ResetForTests()
{
    Shutdown();
    freetypeFactory_ = nullptr;
    currentColour = 0;
}

FontManager::FontEntry* FontManager::AddEntry(const std::string& name, std::unique_ptr<Font> font,
                                              const std::string& aliasTarget)
{
    // An unresolved alias of the same name gives way.
    if (byName_.Find(name)) RemoveFont(name);
    auto entry = std::make_unique<FontEntry>();
    entry->name = name;
    // font is the pointer that lookups use and owned is what keeps the font alive. An alias has a
    // target name and owns nothing, and its font is filled in later by GetFont. The raw entry
    // pointer stays good when the vector grows, since only the unique_ptrs move.
    entry->font = font.get();
    entry->owned = std::move(font);
    entry->aliasTarget = aliasTarget;
    FontEntry* raw = entry.get();
    byName_.Add(name, raw);
    entries_.push_back(std::move(entry));
    return raw;
}

Font* FontManager::MakeFreetypeFont(const std::string& name)
{
    // A factory, when set, replaces the graphics device entirely, so fonts can be made without
    // one. Otherwise null means that there is no device or that it gave no texture.
    if (freetypeFactory_) return freetypeFactory_(name);
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return nullptr;
    FontTexture* texture = graphics->CreateFreetypeFont(name);
    if (!texture) return nullptr;
    return new FreetypeFont(name, texture);
}

Font* FontManager::AddFreetypeFont(const std::string& name, const std::string& face, int32_t width, int32_t height,
                                   bool dropShadow, bool flag, int32_t weight, int32_t charSet, int32_t heightMethod)
{
    return AddFreetypeFontEntry(name, face, width, height, dropShadow, flag, weight, charSet, heightMethod, true);
}

Font* FontManager::AddFreetypeFontEntry(const std::string& name, const std::string& face, int32_t width,
                                        int32_t height, bool dropShadow, bool flag, int32_t weight, int32_t charSet,
                                        int32_t heightMethod, bool open)
{
    if (name.empty() || face.empty()) return nullptr;
    // An existing name wins: its font is returned unchanged and the new face and size are ignored.
    if (Font* existing = GetFont(name)) return existing;
    std::unique_ptr<Font> font(MakeFreetypeFont(name));
    if (!font) return nullptr;
    font->heightMethod = heightMethod;
    font->Create(face, width, height, dropShadow, flag, weight);
    // With open false the font is registered but its face is not open; the caller must call
    // OpenFace before using it.
    if (open) font->OpenFace(face, width, height, weight, charSet, dropShadow);
    return AddEntry(name, std::move(font), std::string())->font;
}

Font* FontManager::AddBitmapFont(const std::string& name, const std::string& descriptionFile)
{
    if (Font* existing = GetFont(name)) return existing;
    auto font = std::make_unique<BitmapFont>(name);
    font->Create(descriptionFile, 0, 0, false, false, 900);
    return AddEntry(name, std::move(font), std::string())->font;
}

Font* FontManager::AddAlias(const std::string& name, const std::string& target)
{
    // Null is also the result when the alias was added. The target is not looked up here, so it
    // may be registered later. A name that already yields a font is not turned into an alias.
    if (Font* existing = GetFont(name)) return existing;
    AddEntry(name, nullptr, target);
    return nullptr;
}

Font* FontManager::GetFont(const std::string& name)
{
    FontEntry* entry = byName_.Find(name);
    if (!entry) return nullptr;
    // The font found is cached in the alias, so later calls skip the second lookup until
    // RemoveFont resets it. While the target has no font, the result stays null and the next call
    // tries again.
    if (!entry->font && !entry->aliasTarget.empty()) {
        // One step only: an alias of an alias takes whatever that alias holds now, so a
        // circle of aliases cannot loop.
        const FontEntry* target = byName_.Find(entry->aliasTarget);
        if (target && target != entry) entry->font = target->font;
    }
    return entry->font;
}

void FontManager::RemoveFont(const std::string& name)
{
    // Comparing keys instead of strings lets alias targets match without regard to case, as the
    // name index does.
    const uint32_t key = byName_.KeyOf(name);
    FontEntry* entry = byName_.FindByKey(key);
    // Removing an alias leaves removed null, so the font it stands for is neither released nor
    // taken from the queue.
    Font* removed = entry && entry->aliasTarget.empty() ? entry->font : nullptr;
    for (auto& other : entries_) {
        // Aliases of this name, and any alias that happens to hold its font, look up again.
        if (other.get() == entry || other->aliasTarget.empty()) continue;
        if (byName_.KeyOf(other->aliasTarget) == key || (removed && other->font == removed)) other->font = nullptr;
    }
    if (!entry) return;
    if (removed) {
        if (defaultFont_ == removed) defaultFont_ = nullptr;
        // Queued texts are kept: with a null font they are drawn in the default font.
        for (QueuedText& queued : queue_) {
            if (queued.font == removed) queued.font = nullptr;
        }
        // The font is released while its entry still owns it. The index key goes next, and only
        // then does erasing the entry destroy the font, so the index never points at a freed
        // entry.
        removed->Release();
    }
    byName_.RemoveByKey(key);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [entry](const std::unique_ptr<FontEntry>& e) { return e.get() == entry; }),
                   entries_.end());
}

void FontManager::ReleaseFonts()
{
    for (auto& entry : entries_) {
        // Aliases are skipped so that a shared font is released only once.
        if (entry->aliasTarget.empty() && entry->font) entry->font->ReleaseDeviceData();
    }
}

void FontManager::ReloadFonts()
{
    if (!defaultFont_) return;
    for (auto& entry : entries_) {
        Font* font = entry->font;
        if (!entry->aliasTarget.empty() || !font) continue;
        // The line settings may come from the font list, so they are put back after Recreate,
        // whatever it sets them to.
        const int32_t lineSpace = font->lineSpace;
        const int32_t lineOffset = font->lineOffset;
        font->Recreate();
        font->lineSpace = lineSpace;
        font->lineOffset = lineOffset;
    }
}

// ---- Debug texts -------------------------------------------------------------------------

void FontManager::Queue(Font* font, const math::Vec2& position, num::ColorARGB colour, bool centred,
                        const char* format, va_list args)
{
    char buffer[kFormatBuffer];
    if (!format) return;
    // The text is formatted at once, so the arguments need not live until drawing. Output longer
    // than the buffer is cut to kFormatBuffer - 1 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    QueuedText queued;
    queued.text = buffer;
    queued.font = font;
    queued.position = position;
    queued.colour = colour;
    // A null font is measured with the present default but stays null in the queue, so the font
    // for drawing is chosen in RenderCache. A text of 40 by 10 centred on (100, 50) is placed at
    // (80, 45). Without any font to measure with, the position is used as given.
    Font* measuring = font ? font : defaultFont_;
    if (centred && measuring) {
        math::Vec2 at = position;
        math::Vec2 size{0.0f, 0.0f};
        measuring->MeasureText(queued.text, math::Vec2{1.0f, 1.0f}, at, size, Font::kInternal, nullptr);
        queued.position = math::Vec2{position.x - size.x * 0.5f, position.y - size.y * 0.5f};
    }
    queue_.push_back(std::move(queued));
}

void FontManager::Printf(const math::Vec2& position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The current colour is copied into the queued text, so changing it later does not affect
    // texts already queued.
    Queue(nullptr, position, currentColour, false, format, args);
    va_end(args);
}

void FontManager::PrintfColor(const math::Vec2& position, num::ColorARGB colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Queue(nullptr, position, colour, false, format, args);
    va_end(args);
}

void FontManager::PrintfFont(Font* font, const math::Vec2& position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The caller keeps a plain pointer's duties here: the font must stay registered until drawing,
    // or be removed through RemoveFont, which resets it in the queue.
    Queue(font, position, currentColour, false, format, args);
    va_end(args);
}

void FontManager::PrintfCentered(const math::Vec2& position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Queue(nullptr, position, currentColour, true, format, args);
    va_end(args);
}

void FontManager::PrintfCenteredColor(const math::Vec2& position, num::ColorARGB colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Queue(nullptr, position, colour, true, format, args);
    va_end(args);
}

void FontManager::PrintfCenteredFont(Font* font, const math::Vec2& position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Queue(font, position, currentColour, true, format, args);
    va_end(args);
}

void FontManager::RenderCache()
{
    if (!defaultFont_) {
        LOG_MSG(MSG_WARNING) << "Invalid default font!";
        if (entries_.empty()) {
            LOG_MSG(MSG_WARNING) << "No valid fonts!!";
            queue_.clear();
            return;
        }
        // Without a default font, "SmallFont" is tried first and then the first entry. That entry
        // may be an alias with no font yet, so the result is checked again. On failure the queue
        // is emptied, or it would grow with every frame.
        defaultFont_ = GetFont("SmallFont");
        if (!defaultFont_) defaultFont_ = GetFont(entries_.front()->name);
        if (!defaultFont_) {
            queue_.clear();
            return;
        }
    }
    for (const QueuedText& queued : queue_) {
        Font* font = queued.font ? queued.font : defaultFont_;
        font->DrawText(queued.text, queued.position, math::Vec2{1.0f, 1.0f}, 0, queued.colour);
    }
    queue_.clear();
    // The current colour returns to opaque white after each round, so a colour set by a caller
    // lasts only until the next RenderCache.
    currentColour = 0xFFFFFFFFu;
    defaultFont_->Flush();
}

// ---- Font list ---------------------------------------------------------------------------

void FontManager::Begin()
{
    // End sets the default from the new list. Until then debug texts can be queued, but centred
    // ones without a font of their own cannot be measured.
    defaultFont_ = nullptr;
    // A list names one file for several fonts: it is read once.
    FreetypeFont::SetSharedFaceFiles(true);
}

void FontManager::End()
{
    // Undoes the sharing switched on in Begin, so the two calls must be paired.
    FreetypeFont::SetSharedFaceFiles(false);
    // If no font is called "Default", the pointer is left as it is and RenderCache looks for a
    // substitute when it is null.
    if (Font* font = GetFont("Default")) defaultFont_ = font;
}

void FontManager::Apply(const fontlist::FontDescription& d, const fontlist::LanguageFonts& language)
{
    // An alias uses no other key, not even those of a bitmap or the highlight colours, which
    // would otherwise change the font it stands for.
    if (!d.mapTo.empty()) {
        AddAlias(d.name, d.mapTo);
        return;
    }
    if (!d.bitmap.empty()) {
        if (Font* font = AddBitmapFont(d.name, d.bitmap)) {
            // A bitmap font keeps its own line space unless the description gives one, whereas its
            // line offset is always overwritten, even with 0.
            if (d.hasLineSpace) font->lineSpace = d.lineSpace;
            font->lineOffset = d.linePreOffset;
        }
    } else {
        Font* font = GetFont(d.name);
        if (font) {
            // A font that already exists first goes back to the language's line space, so a value
            // from an earlier description does not linger when this one gives none.
            font->lineSpace = language.lineSpace;
            font->heightMethod = language.heightMethod;
        } else {
            // Not opened here: the OpenFace below opens it with its final outline and height
            // method, and a face opened twice is read and given a glyph texture twice.
            font = AddFreetypeFontEntry(d.name, d.file, d.width, d.height, d.hasDropShadow, false, d.weight,
                                        language.charSet, language.heightMethod, false);
            if (font) font->lineSpace = language.lineSpace;
        }
        if (font) {
            font->heightMethod = d.baseLineYType;
            font->hinting = d.hinting;
            SetupFontShaders(d.name, d.fillShader, true);
            SetupFontShaders(d.name, d.outlineShader, false);
            font->outline = d.border;
            font->outlineColour = ToARGB(d.borderColor);
            font->outlineWidth = d.borderThickness;
            font->colour = d.color;
            // The description's own line space comes after the language's and so overrides it. A
            // line offset of 0 counts as not given.
            if (d.hasLineSpace) font->lineSpace = d.lineSpace;
            if (d.linePreOffset != 0) font->lineOffset = d.linePreOffset;
            // OpenFace comes last because the outline, hinting and height method set above must be
            // in place when the face is opened.
            font->OpenFace(d.face, d.width, d.height, d.weight, language.charSet, d.hasDropShadow);
        }
    }
    // Looked up by name so that bitmap and FreeType fonts share this step; it is skipped when the
    // font could not be made.
    if (Font* font = GetFont(d.name)) {
        font->highlightColour = ToARGB(d.highlight);
        for (const math::Vec4& c : d.highlights) font->highlightColours.push_back(ToARGB(c));
    }
}

bool FontManager::ReadShaderDefinition(const std::string& fontName, const script::LuaObject& definition,
                                       std::string& package, std::vector<ShaderParam>& parameters)
{
    package.clear();
    parameters.clear();
    if (!definition.IsTable()) return false;
    int seen = 0;
    // The limit counts every key visited, including those skipped or rejected, so a huge table
    // cannot hold up loading.
    for (script::LuaTableIterator it(definition); it.IsValid() && seen < script::kMaxListEntries; it.Next(), ++seen) {
        const script::LuaObject& keyObject = it.GetKey();
        const script::LuaObject& value = it.GetValue();
        if (!keyObject.IsString()) continue;
        const std::string key = keyObject.GetString();
        // Only this key is matched without case; parameter names keep their spelling.
        if (num::ToLowerCopy(key) == "shaderpackage" && value.IsString()) {
            package = value.GetString();
            continue;
        }
        if (value.IsNumber()) {
            parameters.push_back(ShaderParam::Float(key, value.GetFloat()));
            continue;
        }
        if (value.IsTable()) {
            float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            int count = 0;
            // Lua arrays start at 1, so element count + 1 is the next one to read. Reading stops
            // at the first value that is not a number.
            while (count < 4) {
                const script::LuaObject element = value.GetByIndex(count + 1);
                if (!element.IsNumber()) break;
                numbers[count++] = element.GetFloat();
            }
            // This catches tables holding more than the numbers read. {0.5, 1} gives count 2 and
            // becomes a Float2; {1, 2, 3, 4, 5} stops at count 4 but has a fifth number, so it is
            // rejected. {1, 2, 3} matches no accepted size and is rejected too.
            const bool more = value.GetByIndex(count + 1).IsNumber() || value.GetCount() != count;
            if (!more && count == 1) {
                parameters.push_back(ShaderParam::Float(key, numbers[0]));
                continue;
            }
            if (!more && count == 2) {
                parameters.push_back(ShaderParam::Float2(key, math::Vec2{numbers[0], numbers[1]}));
                continue;
            }
            if (!more && count == 4) {
                parameters.push_back(
                    ShaderParam::Float4(key, math::Vec4{numbers[0], numbers[1], numbers[2], numbers[3]}));
                continue;
            }
        }
        // A bad parameter is logged and left out, while the others still apply and the definition
        // counts as read.
        LOG_MSG(MSG_BADDATA) << "Parameter in definition for " << fontName << "." << key
                             << " is invalid (must be float or array of floats)";
    }
    return true;
}

void FontManager::SetupFontShaders(const std::string& fontName, const script::LuaObject& definition, bool fill)
{
    Font* font = GetFont(fontName);
    if (!font) return;
    Graphics* graphics = Graphics::GetInstance();
    // Without the default font shaders both slots are cleared, whichever one was asked for.
    if (!graphics || !graphics->HasDefaultFontShaders()) {
        font->SetFillShader(nullptr);
        font->SetOutlineShader(nullptr);
        return;
    }
    Shader* shader = nullptr;
    std::string package;
    std::vector<ShaderParam> parameters;
    // If the definition is not a table, or the package is not found, shader stays null and that
    // null is set below, which removes the slot's previous shader.
    if (ReadShaderDefinition(fontName, definition, package, parameters)) {
        shader = graphics->GetShaderPackage(package);
        if (shader) shader->SetDefaults(parameters, false);
    }
    if (fill) font->SetFillShader(shader);
    else font->SetOutlineShader(shader);
}
