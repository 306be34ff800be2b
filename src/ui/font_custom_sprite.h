// The inline picture kinds of text tags: "sprite(name)" is as high as the font and tinted by the
// text colour; "fsprite(name)" is the same in its own colours (the text only fades it);
// "fxsprite(name)" keeps its own size, halved until it fits two lines, in its own colours.
// They live in the UI layer because they draw UI sprites; RegisterInlineSpriteKinds puts them
// into the text layer's FontCustomDrawManager.
#pragma once

#include <string>

#include "core/named_set.h"
#include "text/font_customdraw.h"
#include "ui/ui_sprite.h"

class FontCustomSpriteObj : public FontCustomDrawObj {
public:
    struct CustomSpriteEntry {
        ui::UISprite sprite;
        float width = 0.0f;         // screen units
        float height = 0.0f;
        float inverseHeight = 1.0f; // 1 / height when valid
        bool valid = false;
    };

    FontCustomSpriteObj();
    ~FontCustomSpriteObj() override;

    std::string GetName() const override { return "sprite"; }
    math::Vec2 GetSize(const std::string& parameter, Font* font) override;
    void Draw(Font* font, const std::string& parameter, Vertex2D* vertices) override;
    void ReloadSprites() override;

    // Draw in the picture's own colours, keeping only the text's alpha.
    virtual bool IsFlat() const { return false; }
    // Keep the picture's own size (halved to fit) instead of the font's height.
    virtual bool IsFixedSize() const { return false; }

    // The cached entry of a valid sprite, or null. A name that failed once stays failed.
    CustomSpriteEntry* GetSprite(const std::string& name, bool create);

private:
    num::NamedSet<CustomSpriteEntry*> cache_;
};

class FontCustomFlatSpriteObj : public FontCustomSpriteObj {
public:
    std::string GetName() const override { return "fsprite"; }
    bool IsFlat() const override { return true; }
};

class FontCustomFixedSpriteObj : public FontCustomSpriteObj {
public:
    std::string GetName() const override { return "fxsprite"; }
    bool IsFlat() const override { return true; }
    bool IsFixedSize() const override { return true; }
};

namespace ui {

// Registers "sprite", "fsprite" and "fxsprite" into FontCustomDrawManager (replacing older
// objects of those names). Call once at start-up, before text with inline sprites is laid out.
void RegisterInlineSpriteKinds();

} // namespace ui
