/*
 * Lays text out into lines, turns the lines into textured quads and measures the result.
 * LayoutAndDraw runs LayoutLines, which looks up glyphs and sets each line's range and width, then
 * RenderGlyphData, which places the glyphs and hands batches to FlushBatch. Measuring takes the
 * same two steps with drawing off and reads the extents from box_. Lines and glyph pointers live
 * in one scratch buffer shared by the fonts, so a layout's results last until the next layout.
 * Callers give positions and sizes as shares of the screen; inside, the work is in pixels before
 * scaling, and FlushBatch applies scale and rotation.
 */
#include "text/font.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/shader.h"
#include "text/font_animation.h"
#include "text/font_customdraw.h"
#include "text/lang_rules.h"

bool Font::SnapTextToPixels = true;

namespace {

// The markup characters stand for themselves in layout and drawing, whatever glyphs the font
// has: they get these records instead of a glyph lookup (so a FreeType font spends no cell on
// them and a bitmap font without them still sees them).
bool IsEscape(char16_t c)
{
    return c == Font::kTab || c == Font::kNewline || c == Font::kTextureSwitch || c == Font::kHighlight ||
           c == Font::kColourEscape;
}

FontGlyph* ControlGlyph(char16_t c)
{
    // Filled once and kept for the program's life, so the pointers handed out stay valid and
    // belong to no glyph map. The order of the codes must match the switch below, and other
    // characters fall into the colour escape's record, so the caller tests IsEscape first.
    static FontGlyph records[5];
    static bool ready = false;
    if (!ready) {
        const char16_t codes[5] = {Font::kTab, Font::kNewline, Font::kTextureSwitch, Font::kHighlight,
                                   Font::kColourEscape};
        for (int i = 0; i < 5; ++i) {
            records[i].code = codes[i];
            records[i].control = true;
        }
        ready = true;
    }
    switch (c) {
    case Font::kTab: return &records[0];
    case Font::kNewline: return &records[1];
    case Font::kTextureSwitch: return &records[2];
    case Font::kHighlight: return &records[3];
    default: return &records[4];
    }
}

bool IsCode(FontGlyph* const* glyphs, int32_t i, int32_t end, char16_t code)
{
    return i >= 0 && i < end && glyphs[i] && glyphs[i]->code == code;
}

bool IsTagStart(FontGlyph* const* glyphs, int32_t i, int32_t end)
{
    // Compares glyph codes, not text, so where either character has no glyph the pair opens no
    // tag.
    return IsCode(glyphs, i, end, u'!') && IsCode(glyphs, i + 1, end, u':');
}

// The tag after "!:" at i: taken up to a "!" or a character without glyph, unprintable
// characters skipped, at most 255 kept. Returns the index after the consumed characters (the
// closing "!" included).
int32_t ReadTag(FontGlyph* const* glyphs, int32_t i, int32_t end, std::string& tag)
{
    tag.clear();
    // For "!:ab!" at 0 the walk starts at 2, collects "ab", stops on the "!" at 4 and returns 5.
    // Without a closing "!" the tag runs to the end or to the first character without glyph, which
    // is left for the caller.
    int32_t k = i + 2;
    for (; k < end && glyphs[k] && glyphs[k]->code != u'!'; ++k) {
        const uint16_t c = glyphs[k]->code;
        if (c >= 0x20 && c < 0x7F && tag.size() < 255) tag += static_cast<char>(c);
    }
    if (IsCode(glyphs, k, end, u'!')) ++k;
    return k;
}

enum class ColourResult { kEnded, kSelected, kFailed };

// The colour escape at i. active: -1 none, else the index in force. Returns the index after the
// consumed characters.
int32_t ReadColourEscape(FontGlyph* const* glyphs, int32_t i, int32_t end, int32_t& active, size_t colourCount,
                         ColourResult& result)
{
    // With a colour in force the escape closes it and takes no digits, so digits after it are
    // ordinary text.
    if (active != -1) {
        active = -1;
        result = ColourResult::kEnded;
        return i + 1;
    }
    // From here on active leaves -1 even on failure, so the next escape counts as a closing one.
    result = ColourResult::kFailed;
    if (end - (i + 1) < 3) {
        active = 0;
        return end;
    }
    int32_t number = 0;
    for (int32_t k = 1; k <= 3; ++k) {
        const FontGlyph* g = glyphs[i + k];
        if (!g || g->code < u'0' || g->code > u'9') {
            active = 0;
            return i + 1;
        }
        number = number * 10 + (g->code - u'0');
    }
    // Numbers count from 1: "002" selects index 1, while "000" or a number past the list fails,
    // though its digits are still consumed.
    if (number - 1 >= 0 && static_cast<size_t>(number - 1) < colourCount) {
        active = number - 1;
        result = ColourResult::kSelected;
    } else {
        active = 0;
    }
    return i + 4;
}

float TabStop(float x)
{
    // A position exactly on a stop moves on to the next one: both 2 and 2.5 tab widths give 3.
    return (std::floor(x / Font::kTabWidth) + 1.0f) * Font::kTabWidth;
}

float ScreenW()
{
    return static_cast<float>(std::max<uint32_t>(gfx::GetScreenWidth(), 1u));
}

float ScreenH()
{
    return static_cast<float>(std::max<uint32_t>(gfx::GetScreenHeight(), 1u));
}

float SafeScale(float scale)
{
    // Used where the code divides by scale; a value near 0 counts as 1.
    return std::fabs(scale) > 0.00001f ? scale : 1.0f;
}

uint8_t Channel(float value)
{
    // Clamped first, since converting a float outside the byte range to uint8_t is undefined.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// ---- Scratch pool --------------------------------------------------------------------------

Font::Scratch& Font::GetScratch()
{
    // A layout overwrites the lines and glyphs of the one before, whichever font made it.
    static Scratch scratch;
    return scratch;
}

FontGlyph** Font::Scratch::Glyphs(size_t n)
{
    // Rounds up to blocks of 256: 300 characters need 301 slots and get 512. Growing clears the
    // slots and may move them, so a pointer from an earlier call may not outlast it.
    const size_t need = std::max(n + 1, wanted);
    if (glyphs.size() < need || glyphs.size() < wanted) glyphs.assign((need + 255) / 256 * 256, nullptr);
    return glyphs.data();
}

void Font::Scratch::NoteLongestText(size_t n)
{
    if (n + 1 > wanted) wanted = (n + 1 + 255) / 256 * 256;
}

// ---- Construction and settings -------------------------------------------------------------

Font::Font(const std::string& name) : name_(name)
{
    inlineDraws_.reserve(10);
    AddControlRecords();
}

Font::~Font() = default;

void Font::AddControlRecords()
{
    // Tab and newline are not entered: layout takes its records for all five codes from
    // ControlGlyph. The new records pass to the map.
    for (char16_t code : {kHighlight, kColourEscape, kTextureSwitch}) {
        auto* g = new FontGlyph;
        g->code = code;
        g->control = true;
        glyphMap_.AddElement(g);
    }
}

void Font::SetFillShader(Shader* shader)
{
    fillShader_.reset(shader);
}

void Font::SetOutlineShader(Shader* shader)
{
    outlineShader_.reset(shader);
}

bool Font::Create(const std::string& faceName, int32_t width, int32_t height, bool shadow, bool recreateFlag,
                  int32_t weight)
{
    // The settings are stored before OnCreated so that it can read them, and they stay stored when
    // it fails.
    faceName_ = faceName;
    width_ = width;
    height_ = height;
    dropShadow = shadow;
    recreateFlag_ = recreateFlag;
    weight_ = weight;
    return OnCreated();
}

bool Font::OpenFace(const std::string& faceName, int32_t width, int32_t height, int32_t weight, int32_t charSet,
                    bool shadow)
{
    // Face names compare without regard to case. A change of charSet or shadow alone keeps the
    // font as it is.
    if (num::ToLowerCopy(faceName) != num::ToLowerCopy(faceName_) || width != width_ || height != height_ ||
        weight != weight_) {
        return Create(faceName, width, height, shadow, recreateFlag_, weight);
    }
    return true;
}

bool Font::Recreate()
{
    return Create(faceName_, width_, height_, dropShadow, recreateFlag_, weight_);
}

FontGlyph* Font::FindGlyph(uint16_t code)
{
    return glyphMap_.Find(code);
}

bool Font::GetGlyphOffsets(uint16_t code, int32_t* advanceOffset, int32_t* preOffset)
{
    const FontGlyph* g = FindGlyph(code);
    if (!g) return false;
    if (advanceOffset) *advanceOffset = g->advanceOffset;
    if (preOffset) *preOffset = g->preOffset;
    return true;
}

float Font::GetHeightNormalised() const
{
    return static_cast<float>(height_) / ScreenH();
}

bool Font::CanDisplay(uint16_t code, uint16_t next)
{
    // next is needed because "!" is text by itself but opens a tag before ":". A wide blank counts
    // without a glyph, since layout just moves the pen by a space.
    if (IsEscape(code)) return false;
    if (code == u'!' && next == u':') return false;
    if (code == kWideBlank) return true;
    const FontGlyph* g = FindGlyph(code);
    return g && !g->control;
}

float Font::SpaceAdvance() const
{
    const FontGlyph* g = glyphMap_.Find(u' ');
    return g ? g->advance : 0.0f;
}

num::ColorARGB Font::MultiplyColour(num::ColorARGB a, num::ColorARGB b)
{
    auto mul = [&](int shift) {
        // Channels are shares of 255 and the product is cut, not rounded: 0x80 by 0x80 gives 64.
        // Alpha comes from a alone.
        const float x = static_cast<float>((a >> shift) & 0xFFu);
        const float y = static_cast<float>((b >> shift) & 0xFFu);
        return static_cast<uint32_t>(static_cast<uint8_t>(x * y / 255.0f)) << shift;
    };
    return (a & 0xFF000000u) | mul(16) | mul(8) | mul(0);
}

num::ColorARGB Font::TintColour(num::ColorARGB a, const math::Vec4& tint)
{
    auto mul = [&](int shift, float f) {
        // A factor above 1 brightens up to the limit: 200 by 1.5 gives 255, not a wrapped 44.
        return static_cast<uint32_t>(Channel(static_cast<float>((a >> shift) & 0xFFu) * f)) << shift;
    };
    return mul(24, tint.w) | mul(16, tint.x) | mul(8, tint.y) | mul(0, tint.z);
}

// ---- Layout --------------------------------------------------------------------------------

void Font::LayoutLines(const std::u16string& text, float maxWidth, float maxHeight, FontLine* lines,
                       int32_t lineCapacity, FontGlyph** glyphs, int32_t glyphCapacity, int32_t* lineCount,
                       int32_t* glyphCount, bool unused, int32_t flags)
{
    // Works in two passes: the first finds the glyph for each character, the second walks them
    // with a pen x and closes a line at a newline or where the next glyph would pass the width. On
    // this early return the counts are not written, so callers set them to 0 first.
    if (text.empty() || !lines || !glyphs || lineCapacity <= 0 || glyphCapacity <= 0) return;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), static_cast<size_t>(glyphCapacity)));
    const int32_t maxLines = std::min(kMaxLines, lineCapacity);

    bool wideBlank = false;
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        glyphs[i] = IsEscape(c) ? ControlGlyph(c) : FindGlyph(c);
        wideBlank = wideBlank || c == kWideBlank;
    }
    // SpaceAdvance looks only in the map, so the space is looked up here for a text that has wide
    // blanks but no space. Advances are read after RenderPendingGlyphs, so the lookups have to be
    // finished first.
    if (wideBlank) FindGlyph(u' ');
    RenderPendingGlyphs(true);

    // Widths are compared before scaling: a box of 300 pixels at scale 2 holds 150 pixels of
    // glyphs.
    const float maxW = std::ceil(maxWidth / SafeScale(scale));
    const float space = SpaceAdvance();
    FontCustomDrawManager& inlineDraws = FontCustomDrawManager::GetInstance();
    lang::Rules& rules = lang::Rules::GetInstance();

    int32_t count = 1;
    FontLine* line = &lines[0];
    *line = FontLine{};
    float x = 0.0f;
    // The last blank on the current line; when it equals the line's first index there is none to
    // break at.
    int32_t lastSpace = 0;
    bool stopped = false;
    bool open = true; // the current line still needs its end

    auto startLine = [&](int32_t first) {
        // Has no bounds check of its own: callers compare count with maxLines first.
        line = &lines[count++];
        *line = FontLine{};
        line->first = first;
        x = 0.0f;
        lastSpace = first;
    };

    std::string tag;
    for (int32_t e = 0; e < n && !stopped; ++e) {
        const char16_t c = text[static_cast<size_t>(e)];
        FontGlyph* g = glyphs[e];
        if (c == kTab) {
            x = TabStop(x);
            continue;
        }
        if (IsTagStart(glyphs, e, n)) {
            const int32_t next = ReadTag(glyphs, e, n, tag);
            if (!tag.empty()) x += inlineDraws.GetSize(this, tag).x;
            e = next - 1;
            continue;
        }
        if (c == kColourEscape) {
            // The escape's digits must stand on its line.
            const size_t newline = text.find(kNewline, static_cast<size_t>(e));
            const int32_t lineEnd = newline == std::u16string::npos ? n : std::min(n, static_cast<int32_t>(newline));
            int32_t active = -1;
            ColourResult result;
            e = ReadColourEscape(glyphs, e, lineEnd, active, highlightColours.size(), result) - 1;
            continue;
        }
        if (c == kWideBlank) {
            x += space;
            continue;
        }
        if (c == kTextureSwitch || c == kHighlight) continue;
        if (c == kNewline) {
            // The newline belongs to neither line: for "ab", newline, "cd" the lines are 0 to 2
            // and 3 to 5, ends exclusive. A newline at the very end leaves an empty last line that
            // counts.
            line->end = e;
            line->width = x;
            if (count >= maxLines) {
                stopped = true;
                open = false;
                break;
            }
            startLine(e + 1);
            continue;
        }
        if (!g) continue;
        // Wrapping counts whole pixels while FinishLine adds the full advances: ten glyphs of 7.6
        // count as 70 here but give a width of 76.
        const float w = std::trunc(g->advance);
        // Noted before the wrap test, so a blank that itself overflows becomes the break
        // candidate.
        if (c == u' ') lastSpace = e;

        if (w > maxW && e > 0) {
            // Wider than the box: the glyph goes on a line of its own and overflows it, rather
            // than the layout giving up and one wide letter hiding the whole text.
            if (e > line->first) {
                line->end = e;
                FinishLine(text, glyphs, *line);
                if (count >= maxLines) {
                    stopped = true;
                    open = false;
                    break;
                }
                startLine(e);
            }
            x += w;
            continue;
        }
        if (e > 0 && x + w > maxW) {
            const bool atSpace = lastSpace != line->first;
            const int32_t candidate = atSpace ? lastSpace : e - 1;
            int32_t chosen = rules.FindBreak(text, line->first, candidate);
            // Under kStrictWrap a break that the rule forbids is not made; the line runs past the
            // width until a later glyph finds one that is allowed.
            if (chosen == candidate && (flags & kStrictWrap) != 0 && rules.GetRule() &&
                !rules.GetRule()->CanBreakAt(text, chosen)) {
                x += w;
                continue;
            }
            // A break that leaves the line empty would never end: break before this character.
            if (chosen <= line->first || chosen > e) chosen = e;
            line->end = chosen;
            FinishLine(text, glyphs, *line);
            if (count >= maxLines) {
                stopped = true;
                open = false;
                break;
            }
            // A blank at the break is dropped; any other character starts the next line. Asking
            // whether the candidate was a blank instead would drop a letter whenever the rule moves
            // a break off the blank ("ab-cd !" must keep its "c").
            const int32_t next = text[static_cast<size_t>(chosen)] == u' ' ? chosen + 1 : chosen;
            if (next >= n) {
                open = false;
                break;
            }
            startLine(next);
            // Goes back to the character after the break, so those already walked are measured
            // again on the new line.
            e = next - 1;
            continue;
        }
        x += w;
    }
    if (open) {
        line->end = n;
        FinishLine(text, glyphs, *line);
    }
    if (lineCount) *lineCount = count;
    if (glyphCount) *glyphCount = n;
}

void Font::FinishLine(const std::u16string& text, FontGlyph* const* glyphs, FontLine& line)
{
    // Needs line.end to be set. Walks the range again with tags, tabs and colour escapes taken
    // into account, because the layout's x may include characters that the break moved to the next
    // line.
    const int32_t end = line.end;
    float x = 0.0f;
    int32_t active = -1;
    std::string tag;
    const float space = SpaceAdvance();
    for (int32_t k = std::max(line.first, 0); k < end; ++k) {
        const FontGlyph* g = glyphs[k];
        if (!g) continue;
        const uint16_t c = g->code;
        if (IsTagStart(glyphs, k, end)) {
            const int32_t next = ReadTag(glyphs, k, end, tag);
            if (!tag.empty()) x += FontCustomDrawManager::GetInstance().GetSize(this, tag).x;
            k = next - 1;
            continue;
        }
        if (g->control) {
            if (c == kTab) x = TabStop(x);
            else if (c == kColourEscape) {
                ColourResult result;
                k = ReadColourEscape(glyphs, k, end, active, highlightColours.size(), result) - 1;
            }
            continue;
        }
        if (c == kWideBlank) {
            x += space;
            continue;
        }
        const float advance = g->advance < 0.0f && k != end - 1 ? 0.0f : g->advance;
        x += advance;
    }
    line.width = x;
}

// ---- Placing and drawing -------------------------------------------------------------------

void Font::RenderGlyphData(const math::Vec2& position, const math::Vec2& size, num::ColorARGB colourIn,
                           FontLine* lines, FontGlyph** glyphs, int32_t lineCount, int32_t glyphCount,
                           int32_t flags, bool draw)
{
    // Places each line by the flags, fills in its x and y, and collects the extents in box_; with
    // draw off it does just that, which is how measuring works. With no lines the box is zeroed so
    // that old extents are not read as a result.
    if (lineCount < 1 || !lines || !glyphs) {
        std::fill(std::begin(box_), std::end(box_), 0.0f);
        return;
    }
    const num::ColorARGB base = colourIn;
    const num::ColorARGB highlight = MultiplyColour(base, highlightColour);
    num::ColorARGB vertexColour = TintColour(base, colour);

    const float W = ScreenW();
    const float H = ScreenH();
    const float s = SafeScale(scale);
    // Divided by scale because FlushBatch enlarges the quads later around the same origin, which
    // brings the aligned text back to the real box.
    const float boxW = size.x * W / s;
    const float boxH = size.y * H / s;
    const float x0 = position.x * W;
    const float y0 = position.y * H;
    const float lineHeight = static_cast<float>(height_) + static_cast<float>(lineSpace);
    // An inside-out box, so the first glyph replaces all four sides; if none is placed it becomes
    // 0 at the end.
    box_[0] = box_[1] = 1000000.0f;
    box_[2] = box_[3] = -1000000.0f;

    float y = y0;
    const float blockHeight = lineHeight * static_cast<float>(lineCount);
    // For a box 100 high and two lines of 20, middle adds 30 and bottom 60; middle wins when both
    // are set.
    if (flags & kAlignMiddle) y += (boxH - blockHeight) * 0.5f;
    else if (flags & kAlignBottom) y += boxH - blockHeight;
    y += static_cast<float>(lineOffset);

    const bool snap = SnapTextToPixels && pixelSnap;
    int32_t offsetX = 0, offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    const float ox = static_cast<float>(offsetX);
    const float oy = static_cast<float>(offsetY);
    const float texW = static_cast<float>(std::max(textureWidth_, 1));
    const float texH = static_cast<float>(std::max(textureHeight_, 1));
    const math::Vec2 origin{x0, y0};

    Vertex2D* vertices = gfx::GetScratchVertices();
    int32_t count = 0;
    // Page, highlight and colour live outside the line loop, so a style carries over a line break.
    bool page = false;
    bool highlightOn = false;
    int32_t active = -1;
    bool placed = false;
    const FontGlyph* previous = nullptr;
    FontCustomDrawManager& inlineRegistry = FontCustomDrawManager::GetInstance();
    std::string tag;
    inlineDraws_.clear();

    auto setQuad = [&](Vertex2D* v, float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2,
                       num::ColorARGB c) {
        // Two triangles; index 1 is the top left corner and index 2 the bottom right. The pixel
        // offset is added here, and FlushBatch takes it off again before scaling.
        const float corners[6][4] = {{x1, y2, u1, v2}, {x1, y1, u1, v1}, {x2, y2, u2, v2},
                                     {x2, y1, u2, v1}, {x2, y2, u2, v2}, {x1, y1, u1, v1}};
        for (int k = 0; k < 6; ++k) {
            v[k] = Vertex2D{};
            v[k].x = corners[k][0] + ox;
            v[k].y = corners[k][1] + oy;
            v[k].color = c;
            v[k].u = corners[k][2];
            v[k].v = corners[k][3];
        }
    };

    for (int32_t i = 0; i < lineCount; ++i) {
        FontLine& L = lines[i];
        L.y = y + static_cast<float>(i) * lineHeight;
        L.x = x0;
        if (flags & kAlignCentre) L.x = x0 + (boxW - L.width) * 0.5f;
        else if (flags & kAlignRight) L.x = x0 + boxW - L.width;
        // Rounds down unless the fraction is 0.75 or more: 10.7 gives 10, 10.8 gives 11.
        const float lineY = snap ? std::floor(L.y + 0.25f) : L.y;

        if (L.first < 0 || L.end > glyphCount) {
            LOG_MSG(MSG_ERROR) << "assert((pLine->From >= 0) && (pLine->To <= Glyphs))";
            LOG_MSG(MSG_ERROR) << "from: " << L.first << ", to: " << L.end << ", Glyphs: " << glyphCount;
            L.end = std::min(L.end, glyphCount);
        }
        const int32_t first = std::max(L.first, 0);
        const int32_t end = L.end;
        float pen = L.x;
        for (int32_t k = first; k < end; ++k) {
            const FontGlyph* g = glyphs[k];
            if (!g) continue;
            const uint16_t code = g->code;
            if (IsTagStart(glyphs, k, end)) {
                const int32_t next = ReadTag(glyphs, k, end, tag);
                const math::Vec2 tagSize = tag.empty() ? math::Vec2{0.0f, 0.0f} : inlineRegistry.GetSize(this, tag);
                std::string parameter;
                // Only a kind the registry knows gets a quad to draw into.
                if (draw && !tag.empty() && inlineRegistry.Find(tag, parameter)) {
                    float ty = lineY;
                    // A tag taller than the line is centred on it: 30 on a line of 20 starts 5
                    // higher.
                    if (tagSize.y > lineHeight) ty -= (tagSize.y - lineHeight) * 0.5f;
                    setQuad(vertices + count, pen, ty, pen + tagSize.x, ty + tagSize.y, 0.0f, 0.0f, 0.0f, 0.0f,
                            vertexColour);
                    // The vertex index lets FlushBatch hand the tag its quad after scaling and
                    // rotation.
                    inlineDraws_.push_back(InlineDraw{tag, count});
                    count += 6;
                    if (count >= kBatchLimit) {
                        FlushBatch(vertices, count, page, origin);
                        count = 0;
                    }
                }
                pen += tagSize.x;
                k = next - 1;
                continue;
            }
            if (g->control) {
                if (code == kTab) {
                    // Stops count from the line's own start, so moving the line by alignment
                    // doesn't change how wide a tab is.
                    pen = L.x + TabStop(pen - L.x);
                } else if (code == kHighlight) {
                    highlightOn = !highlightOn;
                    vertexColour = TintColour(highlightOn ? highlight : base, colour);
                } else if (code == kColourEscape) {
                    ColourResult result;
                    k = ReadColourEscape(glyphs, k, end, active, highlightColours.size(), result) - 1;
                    if (result == ColourResult::kSelected) {
                        // The list gives red, green and blue; the alpha stays that of the text, so
                        // a fade covers coloured parts too.
                        const num::ColorARGB chosen =
                            (highlightColours[static_cast<size_t>(active)] & 0x00FFFFFFu) | (base & 0xFF000000u);
                        vertexColour = TintColour(chosen, colour);
                    } else if (result == ColourResult::kEnded) {
                        vertexColour = TintColour(base, colour);
                    }
                } else if (code == kTextureSwitch) {
                    // A batch is drawn with one texture, so the quads so far go out under the old
                    // page before it flips.
                    if (draw && count > 0) {
                        FlushBatch(vertices, count, page, origin);
                        count = 0;
                    }
                    page = !page;
                }
                continue;
            }
            if (code == kWideBlank) {
                pen += SpaceAdvance();
                continue;
            }
            float gx = pen + g->offsetX;
            float gy = lineY + g->offsetY;
            if (previous) ApplyKerning(gx, gy, g, previous);
            // Snaps the quad alone; the pen keeps its fraction, so the rounding does not add up
            // along the line.
            if (snap) gx = std::floor(gx + 0.25f);
            if (draw) {
                const float x1 = gx - gfx::kHalfPixelShift;
                const float y1 = gy - gfx::kHalfPixelShift;
                const float u1 = g->u;
                const float v1 = g->v;
                setQuad(vertices + count, x1, y1, x1 + static_cast<float>(g->width), y1 + static_cast<float>(g->height),
                        u1, v1, u1 + static_cast<float>(g->width) / texW, v1 + static_cast<float>(g->height) / texH,
                        vertexColour);
                count += 6;
                // count already includes this glyph, whose six vertices end there, and the call
                // comes before a possible flush.
                if (animation) animation->ApplyToGlyph(this, g, lines, i, k, vertices, count);
                if (count >= kBatchLimit) {
                    FlushBatch(vertices, count, page, origin);
                    count = 0;
                }
            }
            const float advance = g->advance < 0.0f && k != end - 1 ? 0.0f : g->advance;
            box_[0] = std::min(box_[0], gx);
            box_[1] = std::min(box_[1], gy);
            box_[2] = std::max(box_[2], gx + advance);
            box_[3] = std::max(box_[3], gy + static_cast<float>(g->height));
            placed = true;
            pen += g->advance;
            previous = g;
        }
    }
    if (draw && count > 0) FlushBatch(vertices, count, page, origin);
    inlineDraws_.clear();
    if (!placed) std::fill(std::begin(box_), std::end(box_), 0.0f);

    Graphics* graphics = Graphics::GetInstance();
    if (draw && showLineMarkers && graphics) {
        graphics->SetTexture(0, nullptr);
        for (int32_t i = 0; i < lineCount; ++i) {
            const FontLine& L = lines[i];
            Vertex2D marker[6];
            const float my = L.y + static_cast<float>(height_) * 0.75f;
            setQuad(marker, L.x, my, L.x + L.width, my + 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF000000u);
            graphics->DrawVertex2D(marker, 6, gfx::PRIM_TRIANGLELIST);
        }
    }
}

void Font::FlushBatch(Vertex2D* vertices, int32_t count, bool page, const math::Vec2& origin)
{
    // The order matters: animation gets the vertices first, scale and rotation follow, and the
    // drawing and the inline draws then use the final positions.
    if (!vertices || count <= 0) return;
    BindTexture(page);
    if (animation) animation->ApplyToBatch(this, box_[0], box_[1], box_[2], box_[3], vertices, count);

    const bool scaled = std::fabs(scale - 1.0f) > 0.00001f;
    const bool rotated = std::fabs(rotation) > 0.00001f;
    if (scaled || rotated) {
        int32_t offsetX = 0, offsetY = 0;
        gfx::GetPixelOffsets(offsetX, offsetY);
        const float ox = static_cast<float>(offsetX);
        const float oy = static_cast<float>(offsetY);
        const float cx = (box_[0] + box_[2]) * 0.5f;
        const float cy = (box_[1] + box_[3]) * 0.5f;
        // The turning point is the box centre after scaling: with origin 100, centre 120 and scale
        // 2 it is 140. The unscaled centre would swing enlarged text out of place.
        const float rx = origin.x + (cx - origin.x) * scale;
        const float ry = origin.y + (cy - origin.y) * scale;
        // Degrees to radians, negated through 360 - rotation: at 90 a point right of the centre
        // goes above it, a counter-clockwise turn.
        const float a = (360.0f - rotation) * 0.01745f;
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        for (int32_t i = 0; i < count; ++i) {
            float px = vertices[i].x - ox;
            float py = vertices[i].y - oy;
            if (scaled) {
                px = origin.x + (px - origin.x) * scale;
                py = origin.y + (py - origin.y) * scale;
            }
            if (rotated) {
                const float dx = px - rx;
                const float dy = py - ry;
                px = dx * ca - dy * sa + rx;
                py = dx * sa + dy * ca + ry;
            }
            vertices[i].x = px + ox;
            vertices[i].y = py + oy;
        }
    }

    Graphics* graphics = Graphics::GetInstance();
    if (graphics) {
        if (!shaderPasses_ || !graphics->HasDefaultFontShaders()) {
            graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
        } else {
            // The glyph passes replace the fade program of a widget drawing under "variable_alpha":
            // its alpha_mul goes into the vertex alpha, which both passes multiply by.
            Shader* current = Shader::GetCurrent();
            float alphaMul = 1.0f;
            if (current && current->GetName() == "variable_alpha" && current->GetParameter("alpha_mul", alphaMul) &&
                alphaMul < 1.0f) {
                const float mul = std::max(alphaMul, 0.0f);
                for (int32_t i = 0; i < count; ++i) {
                    const auto a = static_cast<float>(vertices[i].color >> 24);
                    // 255 at 0.5 gives 127.5, rounded to 128. This changes the vertices before the
                    // fill colour is read from them.
                    const auto faded = static_cast<uint32_t>(a * mul + 0.5f);
                    vertices[i].color = (vertices[i].color & 0x00FFFFFFu) | (faded << 24);
                }
            }
            const math::Vec4 fill = num::ColorFromARGB(vertices[0].color);
            const math::Vec4 edge = num::ColorFromARGB(outlineColour);
            auto pass = [&](Shader* shader) {
                if (!shader) return;
                shader->Begin();
                shader->SetParameter("outline_color", edge);
                shader->SetParameter("fill_color", fill);
                graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
                shader->End();
            };
            // The outline pass goes first so that the fill lies over it. A shader set on the font
            // takes the place of the default.
            if (outline) pass(outlineShader_ ? outlineShader_.get() : graphics->GetFontOutlineShader());
            pass(fillShader_ ? fillShader_.get() : graphics->GetFontFillShader());
        }
    }
    for (const InlineDraw& d : inlineDraws_) {
        if (d.firstVertex + 6 <= count) FontCustomDrawManager::GetInstance().Draw(this, d.tag, vertices + d.firstVertex);
    }
    // The stored indices refer to this batch; the next one starts again at vertex 0.
    inlineDraws_.clear();
}

void Font::LayoutAndDraw(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                         int32_t flags, num::ColorARGB colourIn, FontLine* lines, int32_t lineCapacity,
                         FontGlyph** glyphs, int32_t glyphCapacity)
{
    if (size.x <= 0.00001f || text.empty()) return;
    int32_t lineCount = 0;
    int32_t glyphCount = 0;
    // Breaks lines under kInternal, and the caller's flags act only on the placing below. Both
    // counts start at 0, which covers a layout that returns early.
    LayoutLines(text, size.x * ScreenW(), size.y * ScreenH(), lines, lineCapacity, glyphs, glyphCapacity,
                &lineCount, &glyphCount, false, kInternal);
    RenderGlyphData(position, size, colourIn, lines, glyphs, lineCount, glyphCount, flags, true);
}

void Font::DrawText(const std::string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                    num::ColorARGB colourIn, int32_t spare)
{
    DrawText(num::ToWString(text), position, size, flags, colourIn, spare);
}

void Font::DrawTextCentered(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                            int32_t flags, num::ColorARGB colourIn, int32_t spare)
{
    math::Vec2 measured{0.0f, 0.0f};
    math::Vec2 at = position;
    MeasureText(text, math::Vec2{1.0f, 1.0f}, at, measured, kInternal, nullptr);
    // A text 0.2 wide at 0.5 starts at 0.4. Alignment flags still act inside size from that point.
    const math::Vec2 moved{position.x - measured.x * 0.5f, position.y - measured.y * 0.5f};
    DrawText(text, moved, size, flags, colourIn, spare);
}

void Font::DrawTextCentered(const std::string& text, const math::Vec2& position, const math::Vec2& size,
                            int32_t flags, num::ColorARGB colourIn, int32_t spare)
{
    DrawTextCentered(num::ToWString(text), position, size, flags, colourIn, spare);
}

void Font::DrawGlyphTexture(bool page)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    BindTexture(page);
    int32_t ox = 0, oy = 0;
    gfx::GetPixelOffsets(ox, oy);
    const float x1 = static_cast<float>(ox), y1 = static_cast<float>(oy);
    const float x2 = x1 + ScreenW(), y2 = y1 + ScreenH();
    const float c[6][4] = {{x1, y2, 0, 1}, {x1, y1, 0, 0}, {x2, y2, 1, 1}, {x2, y1, 1, 0}, {x2, y2, 1, 1}, {x1, y1, 0, 0}};
    Vertex2D v[6];
    for (int k = 0; k < 6; ++k) {
        v[k].x = c[k][0];
        v[k].y = c[k][1];
        v[k].u = c[k][2];
        v[k].v = c[k][3];
        v[k].color = 0xFFFFFFFFu;
    }
    graphics->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
}

// ---- Measuring -----------------------------------------------------------------------------

bool Font::MeasureLayout(const std::u16string& text, const math::Vec2& size, int32_t flags, int32_t& lineCount,
                         int32_t& glyphCount, math::Vec2& boxSize)
{
    if (text.empty()) return false;
    const float W = ScreenW();
    const float H = ScreenH();
    float boxW = size.x * W;
    float boxH = size.y * H;
    boxSize = size;
    // A box of one pixel or less is taken as the full screen, and boxSize tells the caller, so
    // that alignment uses the same box as the layout.
    if (boxW <= 1.0f) boxW = W, boxSize.x = 1.0f;
    if (boxH <= 1.0f) boxH = H, boxSize.y = 1.0f;
    Scratch& scratch = GetScratch();
    FontGlyph** glyphs = scratch.Glyphs(text.size());
    lineCount = 0;
    glyphCount = 0;
    LayoutLines(text, boxW, boxH, scratch.lines, static_cast<int32_t>(std::size(scratch.lines)), glyphs,
                static_cast<int32_t>(scratch.glyphs.size()), &lineCount, &glyphCount, false, flags);
    return true;
}

void Font::MeasureText(const std::string& text, const math::Vec2& size, math::Vec2& position, math::Vec2& outSize,
                       int32_t flags, int32_t* lineCount)
{
    MeasureText(num::ToWString(text), size, position, outSize, flags, lineCount);
}

void Font::MeasureText(const std::u16string& text, const math::Vec2& size, math::Vec2& position,
                       math::Vec2& outSize, int32_t flags, int32_t* lineCount)
{
    int32_t lines = 0, glyphCount = 0;
    math::Vec2 box;
    // An empty text leaves position, outSize and lineCount as they were, so callers give them
    // starting values.
    if (!MeasureLayout(text, size, flags, lines, glyphCount, box)) return;
    Scratch& scratch = GetScratch();
    RenderGlyphData(position, box, 0xFFFFFFFFu, scratch.lines, scratch.glyphs.data(), lines, glyphCount, flags, false);
    const float W = ScreenW(), H = ScreenH();
    // position goes in as the corner of the box and comes out as the corner of the placed text.
    position = math::Vec2{box_[0] / W, box_[1] / H};
    // One pixel is added before scaling: extents of 100 to 199 at scale 1 give 100 pixels.
    outSize = math::Vec2{(box_[2] - box_[0] + 1.0f) * scale / W, (box_[3] - box_[1] + 1.0f) * scale / H};
    if (lineCount) *lineCount = lines;
}

void Font::GetCaretPosition(const std::u16string& text, int32_t index, const math::Vec2& size, math::Vec2& position,
                            math::Vec2& caret, int32_t flags, int32_t* lineCount)
{
    // Lays text out up to three times: to the end of the word at index, to find the caret's line;
    // from that line's start to index, for the width before the caret; and whole, to place the
    // lines. Each layout overwrites the scratch lines, so m, start and prefix are taken out in
    // between.
    const int32_t length = static_cast<int32_t>(text.size());
    index = std::clamp(index, 0, length);
    const size_t found = text.find(u' ', static_cast<size_t>(index));
    const int32_t wordEnd = found == std::u16string::npos ? length : static_cast<int32_t>(found);
    Scratch& scratch = GetScratch();
    math::Vec2 box;
    int32_t lines = 0, glyphCount = 0;
    int32_t m = 0;
    float prefix = 0.0f;
    if (wordEnd > 0 && MeasureLayout(text.substr(0, static_cast<size_t>(wordEnd)), size, kInternal, lines, glyphCount, box)) {
        for (int32_t i = 0; i < lines; ++i) {
            if (scratch.lines[i].first <= index) m = i;
        }
        const int32_t start = lines > 0 ? scratch.lines[m].first : 0;
        if (start < index) {
            int32_t partLines = 0;
            if (MeasureLayout(text.substr(static_cast<size_t>(start), static_cast<size_t>(index - start)), size,
                              kInternal, partLines, glyphCount, box) &&
                partLines > 0) {
                prefix = scratch.lines[partLines - 1].width;
            }
        }
    }
    lines = 0;
    if (!MeasureLayout(text, size, kInternal, lines, glyphCount, box) || lines <= 0) {
        caret = position;
        if (lineCount) *lineCount = 0;
        return;
    }
    RenderGlyphData(position, box, 0xFFFFFFFFu, scratch.lines, scratch.glyphs.data(), lines, glyphCount, flags, false);
    m = std::min(m, lines - 1);
    const float W = ScreenW(), H = ScreenH();
    caret = math::Vec2{(scratch.lines[m].x + prefix) * scale / W, scratch.lines[m].y * scale / H};
    position = math::Vec2{box_[0] / W, box_[1] / H};
    if (lineCount) *lineCount = lines;
}

void Font::GetTextEndPosition(const std::u16string& text, const math::Vec2& size, math::Vec2& position,
                              math::Vec2& end, int32_t flags, int32_t* lineCount)
{
    int32_t lines = 0, glyphCount = 0;
    math::Vec2 box;
    if (!MeasureLayout(text, size, kInternal, lines, glyphCount, box) || lines <= 0) return;
    Scratch& scratch = GetScratch();
    RenderGlyphData(position, box, 0xFFFFFFFFu, scratch.lines, scratch.glyphs.data(), lines, glyphCount, flags, false);
    // The end is one pixel right of the last line's width and one below its top, not at its
    // bottom. Empty text leaves the outputs as they were.
    const FontLine& last = scratch.lines[lines - 1];
    const float W = ScreenW(), H = ScreenH();
    end = math::Vec2{(last.width + last.x + 1.0f) * scale / W, (last.y + 1.0f) * scale / H};
    position = math::Vec2{box_[0] / W, box_[1] / H};
    if (lineCount) *lineCount = lines;
}
