// Fonts whose glyphs are pre-drawn: one picture holds every glyph and a Lua description says
// where each lies and how far it moves the pen. An alternate picture with the same layout is
// swapped in by the texture-switch escape (124), which gives such fonts a second style.
//
// Description (globals of a Lua file): "Img" (the picture, required), "AltImg", "Offset" (line
// space), "PreOffset" (line offset) and "Font", a list of glyph tables with "Glyph" (the
// character: the code of its first UTF-8 character) or "GlyphID" (the code), "x", "y", "w",
// "h", "Offset" (extra advance), "PreOffset" (quad shift) and "u1", "v1", "u2", "v2" (kept).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/lua_state.h"
#include "text/font.h"

class Image;

class BitmapFont : public Font {
public:
    // The most glyph tables read from one description.
    static constexpr int kMaxGlyphs = 4096;

    explicit BitmapFont(const std::string& name);
    ~BitmapFont() override;

    using Font::DrawText;
    // Loads the description named by faceName; the sizes are ignored.
    bool Create(const std::string& faceName, int32_t width, int32_t height, bool dropShadow, bool recreateFlag,
                int32_t weight) override;
    // Loads the alternate picture, when named.
    void SetImage(const std::string& imageName) override;
    bool OpenFace(const std::string&, int32_t, int32_t, int32_t, int32_t, bool) override { return true; }
    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                  num::ColorARGB colour, int32_t spare = 0) override;
    bool IsBitmapFont() const override { return true; }
    // The picture's texture goes until its next use; the alternate stays.
    void ReleaseDeviceData() override;
    bool Recreate() override;
    void BindTexture(bool page) override;

    // True when the description ran and its picture loaded.
    bool Load(const std::string& path);
    // Reads the description's values from its globals (path: for messages).
    bool ReadDescription(const script::LuaObject& globals, const std::string& path);
    // The glyphs of a "Font" list for a picture of that size; the font's height becomes the
    // tallest glyph's.
    void ReadGlyphs(const script::LuaObject& list, int32_t pictureWidth, int32_t pictureHeight);

    const std::string& GetImageName() const { return imageName_; }
    const std::string& GetAltImageName() const { return altImageName_; }
    const std::string& GetDescriptionPath() const { return path_; }
    Image* GetImage() const { return image_.get(); }
    Image* GetAltImage() const { return altImage_.get(); }

protected:
    // The picture of that name, or null (tests give pictures of their own).
    virtual std::unique_ptr<Image> LoadPicture(const std::string& name);

private:
    std::string imageName_;
    std::string altImageName_;
    std::string path_;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Image> altImage_;
};
