// The registry of the game's fonts by name: FreeType and bitmap fonts, aliases that stand for
// another font, the device-loss calls handed to every font, and a debug facility that queues
// printf-style texts during a frame and draws them in one pass (RenderCache).
//
// It is also the font list's target: the application's font set-up hands it one description
// after another (fontlist::FontTarget) and it builds the fonts they describe.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/font_list.h"
#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "graphics/shader.h"

class Font;

class FontManager : public fontlist::FontTarget {
public:
    struct FontEntry {
        std::string name;
        // Null for an alias whose target has not been looked up (or went away).
        Font* font = nullptr;
        // Empty for a real font, which the entry owns.
        std::string aliasTarget;
        std::unique_ptr<Font> owned;
    };

    // The formatted text is cut to this many bytes less one.
    static constexpr size_t kFormatBuffer = 4096;

    static FontManager& GetInstance();

    FontManager();
    ~FontManager() override;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Lists the font files of the data and, with a face, creates "Default". True.
    bool Init(const std::string& faceName, int32_t width, int32_t height);
    // No default font, every entry removed, the font files listed again.
    void Shutdown();

    // The font of that name when it exists, else a new FreeType font; null for an empty name or
    // face or when no font can be made.
    Font* AddFreetypeFont(const std::string& name, const std::string& face, int32_t width, int32_t height,
                          bool dropShadow, bool flag, int32_t weight, int32_t charSet, int32_t heightMethod);
    // The font of that name when it exists, else a new bitmap font read from the description
    // (kept even when the description does not load).
    Font* AddBitmapFont(const std::string& name, const std::string& descriptionFile);
    // A font of that name already there is returned and nothing added; else the alias is added
    // and the answer is null.
    Font* AddAlias(const std::string& name, const std::string& target);
    // The font or null; an alias looks its target up once and keeps the answer.
    Font* GetFont(const std::string& name);
    // Removes (and deletes) the font of that name; aliases of it look their target up again.
    void RemoveFont(const std::string& name) override;
    size_t GetCount() const { return entries_.size(); }
    const FontEntry* FindEntry(const std::string& name) const { return byName_.Find(name); }

    // Device loss: every real font lets its device data go, and makes it again after the reset.
    void ReleaseFonts();
    void ReloadFonts();

    Font* GetDefaultFont() const { return defaultFont_; }
    void SetDefaultFont(Font* font) { defaultFont_ = font; }

    // ---- Debug texts ----
    // The format always comes from code: data and localised texts go in as arguments.
    void Printf(const math::Vec2& position, const char* format, ...) ZEL_PRINTF_FORMAT(3, 4);
    void PrintfColor(const math::Vec2& position, num::ColorARGB colour, const char* format, ...)
        ZEL_PRINTF_FORMAT(4, 5);
    void PrintfFont(Font* font, const math::Vec2& position, const char* format, ...) ZEL_PRINTF_FORMAT(4, 5);
    void PrintfCentered(const math::Vec2& position, const char* format, ...) ZEL_PRINTF_FORMAT(3, 4);
    void PrintfCenteredColor(const math::Vec2& position, num::ColorARGB colour, const char* format, ...)
        ZEL_PRINTF_FORMAT(4, 5);
    void PrintfCenteredFont(Font* font, const math::Vec2& position, const char* format, ...)
        ZEL_PRINTF_FORMAT(4, 5);
    // Draws the queued texts and empties the queue.
    void RenderCache();

    struct QueuedText {
        std::string text;
        Font* font = nullptr; // null: the default font when drawn
        math::Vec2 position;
        num::ColorARGB colour = 0;
    };
    const std::vector<QueuedText>& GetQueue() const { return queue_; }
    // Colour of queued texts given none; white again after every RenderCache.
    num::ColorARGB currentColour = 0;

    // ---- Font list ----
    void Begin() override;
    void Apply(const fontlist::FontDescription& description, const fontlist::LanguageFonts& language) override;
    void End() override;
    // Gives the named font its fill (fill set) or outline shader from a shader definition table.
    void SetupFontShaders(const std::string& fontName, const script::LuaObject& definition, bool fill);
    // Reads a shader definition: the package name ("ShaderPackage", any case) and the parameters
    // of 1, 2 or 4 floats. Other values are logged and left out. False when it is not a table.
    static bool ReadShaderDefinition(const std::string& fontName, const script::LuaObject& definition,
                                     std::string& package, std::vector<ShaderParam>& parameters);

    // ---- Tests ----
    // Makes the FreeType fonts (null: the graphics layer's); a font it returns is owned here.
    using FreetypeFactory = std::function<Font*(const std::string& name)>;
    void SetFreetypeFactoryForTests(FreetypeFactory factory) { freetypeFactory_ = std::move(factory); }
    // Everything gone, the factory restored.
    void ResetForTests();

private:
    FontEntry* AddEntry(const std::string& name, std::unique_ptr<Font> font, const std::string& aliasTarget);
    void Queue(Font* font, const math::Vec2& position, num::ColorARGB colour, bool centred, const char* format,
               va_list args);
    void ListFontFiles(bool adding);
    Font* MakeFreetypeFont(const std::string& name);
    // AddFreetypeFont's new font, opened on the face only when open is set.
    Font* AddFreetypeFontEntry(const std::string& name, const std::string& face, int32_t width, int32_t height,
                               bool dropShadow, bool flag, int32_t weight, int32_t charSet, int32_t heightMethod,
                               bool open);

    // Insertion order (the first entry is the last resort of RenderCache) and lookup by name.
    std::vector<std::unique_ptr<FontEntry>> entries_;
    num::NamedSet<FontEntry*> byName_;
    Font* defaultFont_ = nullptr;
    std::vector<QueuedText> queue_;
    FreetypeFactory freetypeFactory_;
};
