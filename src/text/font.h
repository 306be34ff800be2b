// The base of every font: from a UTF-16 text to pixels, whatever supplies the glyph images. It
// breaks a text into lines that fit a box (by the current language's break rule), reads the
// inline markup, builds a textured quad per visible character and draws the quads in batches,
// optionally in two shader passes (outline, then fill), after the draw-time scale, rotation and
// glyph animation. It also measures texts and finds caret positions.
//
// Positions and sizes that callers pass or receive are normalised screen units (0..1 of the
// screen width and height); inside, the font works in pixels.
//
// Markup, recognised by layout, measuring and drawing alike and never drawn:
//   9 (tab)            pen to the next multiple of 30 pixels
//   10 (newline)       ends the line
//   163                toggles the highlight tint
//   165 NNN            colour NNN (1-based) of the "Highlights" list; another 165 ends it
//   124                texture switch (a bitmap font's alternate picture); no width
//   183                a blank as wide as the space
//   "!:" tag "!"       an inline picture of the inline-draw registry
//
// Main thread only: the scratch arrays are shared by all fonts, so a draw must end before the
// next layout starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "graphics/graphics.h"
#include "text/font_glyph.h"

class FontAnimation;
class Shader;

// One laid-out line.
struct FontLine {
    int32_t first = 0; // index of the first character
    int32_t end = 0;   // one past the last character
    float width = 0.0f;
    float spare = 0.0f;
    float x = 0.0f; // pixel position, filled by RenderGlyphData
    float y = 0.0f;
};

class Font {
public:
    // Alignment flags of DrawText, MeasureText and RenderGlyphData.
    static constexpr int32_t kAlignCentre = 0x4;
    static constexpr int32_t kAlignRight = 0x8;
    static constexpr int32_t kAlignMiddle = 0x10;
    static constexpr int32_t kAlignBottom = 0x20;
    static constexpr int32_t kInternal = 0x40;
    // Layout lets the language rule veto a break.
    static constexpr int32_t kStrictWrap = 0x2000;

    static constexpr int32_t kMaxLines = 99;
    static constexpr int32_t kTabWidth = 30;
    static constexpr int32_t kBatchLimit = 19994;

    static constexpr char16_t kTab = 9;
    static constexpr char16_t kNewline = 10;
    static constexpr char16_t kTextureSwitch = 124;
    static constexpr char16_t kHighlight = 163;
    static constexpr char16_t kColourEscape = 165;
    static constexpr char16_t kWideBlank = 183;

    // Process-wide: pixel snapping happens only while this and the font's own flag are on.
    static bool SnapTextToPixels;

    // The shared layout arrays: glyph pointers (grown on demand) and 100 lines.
    struct Scratch {
        std::vector<FontGlyph*> glyphs;
        FontLine lines[100];
        // Makes room for n glyph pointers: the smallest multiple of 256 above n.
        FontGlyph** Glyphs(size_t n);
        // The string table's longest text so far: room for it at the next use.
        void NoteLongestText(size_t n);
        size_t wanted = 1024;
    };
    static Scratch& GetScratch();

    explicit Font(const std::string& name);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // ---- Virtual operations ----
    // Stores the six values, then OnCreated.
    virtual bool Create(const std::string& faceName, int32_t width, int32_t height, bool dropShadow,
                        bool recreateFlag, int32_t weight);
    virtual void SetImage(const std::string& imageName) {}
    // Here: Create again when the face or a size differs.
    virtual bool OpenFace(const std::string& faceName, int32_t width, int32_t height, int32_t weight,
                          int32_t charSet, bool dropShadow);
    // Lays out and draws a text in the box at position (normalised units).
    virtual void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                          int32_t flags, num::ColorARGB colour, int32_t spare = 0) = 0;
    virtual void DrawText(const std::string& text, const math::Vec2& position, const math::Vec2& size,
                          int32_t flags, num::ColorARGB colour, int32_t spare = 0);
    // Centred on the position.
    virtual void DrawTextCentered(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                                  int32_t flags, num::ColorARGB colour, int32_t spare = 0);
    virtual void DrawTextCentered(const std::string& text, const math::Vec2& position, const math::Vec2& size,
                                  int32_t flags, num::ColorARGB colour, int32_t spare = 0);
    // Debug: the glyph texture over the whole screen.
    virtual void DrawGlyphTexture(bool page);
    virtual bool IsBitmapFont() const { return false; }
    virtual void MeasureText(const std::string& text, const math::Vec2& size, math::Vec2& position,
                             math::Vec2& outSize, int32_t flags, int32_t* lineCount);
    // position: in, where the text would be drawn; out, the top-left of the placed glyphs.
    virtual void MeasureText(const std::u16string& text, const math::Vec2& size, math::Vec2& position,
                             math::Vec2& outSize, int32_t flags, int32_t* lineCount);
    virtual void GetCaretPosition(const std::u16string& text, int32_t index, const math::Vec2& size,
                                  math::Vec2& position, math::Vec2& caret, int32_t flags, int32_t* lineCount);
    virtual void GetTextEndPosition(const std::u16string& text, const math::Vec2& size, math::Vec2& position,
                                    math::Vec2& end, int32_t flags, int32_t* lineCount);
    // False without a glyph for the code; either output may be null.
    virtual bool GetGlyphOffsets(uint16_t code, int32_t* advanceOffset, int32_t* preOffset);
    virtual float GetHeightNormalised() const;
    virtual void ReleaseDeviceData() {}
    virtual void Flush() {}
    virtual bool Recreate();
    virtual void Release() { ReleaseDeviceData(); }
    // Places (and with draw, draws) laid-out lines; see the markup above.
    virtual void RenderGlyphData(const math::Vec2& position, const math::Vec2& size, num::ColorARGB colour,
                                 FontLine* lines, FontGlyph** glyphs, int32_t lineCount, int32_t glyphCount,
                                 int32_t flags, bool draw);
    virtual bool OnCreated() { return true; }
    // FreeType fonts rasterise the glyphs assigned since the last call.
    virtual void RenderPendingGlyphs(bool flag) {}
    virtual FontGlyph* FindGlyph(uint16_t code);
    // Binds the texture the glyph quads sample; page: the alternate picture, where there is one.
    virtual void BindTexture(bool page) = 0;
    virtual void ApplyKerning(float& x, float& y, const FontGlyph* glyph, const FontGlyph* previous) {}

    // ---- Layout ----
    // False for the markup characters and for "!" before ":"; true for 183; else whether the
    // font has a drawable glyph.
    bool CanDisplay(uint16_t code, uint16_t next);
    // Breaks text into lines no wider than maxWidth pixels. Writes at most lineCapacity lines
    // (and never more than 99) and looks at most glyphCapacity characters up; an empty text
    // leaves the counts untouched.
    void LayoutLines(const std::u16string& text, float maxWidth, float maxHeight, FontLine* lines,
                     int32_t lineCapacity, FontGlyph** glyphs, int32_t glyphCapacity, int32_t* lineCount,
                     int32_t* glyphCount, bool unused, int32_t flags);
    // The line's width: advances with the markup applied.
    void FinishLine(const std::u16string& text, FontGlyph* const* glyphs, FontLine& line);
    // Draws one batch of vertices (pixels) about the text origin.
    void FlushBatch(Vertex2D* vertices, int32_t count, bool page, const math::Vec2& origin);

    // ---- Settings ----
    const std::string& GetName() const { return name_; }
    const std::string& GetFaceName() const { return faceName_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    void SetHeight(int32_t height) { height_ = height; }
    int32_t GetWeight() const { return weight_; }
    int32_t GetTextureWidth() const { return textureWidth_; }
    int32_t GetTextureHeight() const { return textureHeight_; }

    num::ColorARGB highlightColour = 0xFFFFFF00u;
    math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t lineSpace = 0;
    int32_t lineOffset = 0;
    // Draw-time settings: a caller sets them for one draw and restores them after.
    float scale = 1.0f;
    float rotation = 0.0f; // degrees, about the centre of the drawn text
    bool pixelSnap = true;
    bool showLineMarkers = false;
    FontAnimation* animation = nullptr; // not owned
    bool outline = false;
    float outlineWidth = 1.0f;
    num::ColorARGB outlineColour = 0xFF000000u;
    bool dropShadow = false;
    int32_t heightMethod = 0;
    int32_t hinting = 2;
    std::vector<num::ColorARGB> highlightColours;

    // Per-font shaders of the two passes (owned; null uses the graphics layer's defaults).
    void SetFillShader(Shader* shader);
    void SetOutlineShader(Shader* shader);
    Shader* GetFillShader() const { return fillShader_.get(); }
    Shader* GetOutlineShader() const { return outlineShader_.get(); }
    bool UsesShaderPasses() const { return shaderPasses_; }

    // The pixel box of the glyphs placed by the last layout pass: min x, min y, max x, max y.
    const float* GetBoundingBox() const { return box_; }
    FontGlyphMap& GetGlyphMap() { return glyphMap_; }

    static num::ColorARGB MultiplyColour(num::ColorARGB a, num::ColorARGB b);
    static num::ColorARGB TintColour(num::ColorARGB a, const math::Vec4& tint);

protected:
    // The drawing contract of DrawText over the given arrays.
    void LayoutAndDraw(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                       int32_t flags, num::ColorARGB colour, FontLine* lines, int32_t lineCapacity,
                       FontGlyph** glyphs, int32_t glyphCapacity);
    // The advance of the space glyph, 0 without one; never assigns a glyph.
    float SpaceAdvance() const;
    void AddControlRecords();

    FontGlyphMap glyphMap_;
    float box_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t textureWidth_ = 1;
    int32_t textureHeight_ = 1;
    std::string name_;
    std::string faceName_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t weight_ = 0;
    bool recreateFlag_ = false;
    bool shaderPasses_ = false;

private:
    struct InlineDraw {
        std::string tag;
        int32_t firstVertex = 0;
    };
    // Lays out text into the shared pool for a measurement; false for an empty text.
    bool MeasureLayout(const std::u16string& text, const math::Vec2& size, int32_t flags, int32_t& lineCount,
                       int32_t& glyphCount, math::Vec2& boxSize);

    std::vector<InlineDraw> inlineDraws_;
    std::unique_ptr<Shader> fillShader_;
    std::unique_ptr<Shader> outlineShader_;
};
