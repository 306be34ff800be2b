// Pictures inside a line of text: a text marks one with "!:" kind(parameter) "!"; the kind names
// an object registered here. Layout asks it for the picture's size, and a batch hands it the
// six vertices reserved for the picture after the text was drawn. No kinds are registered yet,
// so every tag is unknown: it takes no room and draws nothing.
#pragma once

#include <memory>
#include <string>

#include "core/math_vector.h"
#include "core/named_set.h"
#include "graphics/graphics.h"

class Font;

class FontCustomDrawObj {
public:
    virtual ~FontCustomDrawObj() = default;
    // The kind name the object is registered under.
    virtual std::string GetName() const = 0;
    // The picture's size in pixels.
    virtual math::Vec2 GetSize(const std::string& parameter, Font* font) = 0;
    // Draws the picture into the quad of the six vertices.
    virtual void Draw(Font* font, const std::string& parameter, Vertex2D* vertices) = 0;
    virtual void ReloadSprites() {}
};

class FontCustomDrawManager {
public:
    static FontCustomDrawManager& GetInstance();

    FontCustomDrawManager();
    ~FontCustomDrawManager();
    FontCustomDrawManager(const FontCustomDrawManager&) = delete;
    FontCustomDrawManager& operator=(const FontCustomDrawManager&) = delete;

    // Adds the object under its name. A name in use: with replace the old object goes, else
    // the new one is deleted and false returned.
    bool Register(FontCustomDrawObj* object, bool replace);
    // The object of the tag's kind (the text before its first "("), and the parameter (the text
    // between that and the last ")"); null for an unknown kind.
    FontCustomDrawObj* Find(const std::string& tag, std::string& parameter);
    // (0, 0) for no font, an empty tag or an unknown kind.
    math::Vec2 GetSize(Font* font, const std::string& tag);
    void Draw(Font* font, const std::string& tag, Vertex2D* vertices);
    void Clear();
    size_t GetCount() const { return objects_.GetCount(); }

private:
    struct CustomDrawEntry {
        std::unique_ptr<FontCustomDrawObj> object;
    };
    num::NamedSet<CustomDrawEntry*> objects_;
};
