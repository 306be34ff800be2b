/*
 * Turns an integer into a row of textured quads cut from one strip image. Load runs a Lua style
 * file and takes from it the glyph size, the strip boundaries and the image. BuildGlyphs turns a
 * value into glyph indices, and both CountDigits and Render go through it, so the count and the
 * drawn row agree. Render only fills the caller's vertex array and never touches the image, so
 * BindTexture has to be called before those vertices are drawn.
 */
#include "ui/ui_number.h"

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// Glyph g spans u from entry g to entry g + 1, so neighbours share an edge: digit 3 runs from
// 0.25429 to 0.33714. That is why 13 glyphs need 14 entries.
constexpr std::array<float, UINumber::kBoundaryCount> kDefaultBoundaries = {
    0.0f,     0.09143f, 0.15857f, 0.25429f, 0.33714f, 0.42429f, 0.51f,
    0.58857f, 0.67857f, 0.75714f, 0.84571f, 0.88286f, 0.88286f, 0.0f,
};

constexpr float kNarrowGlyph = 0.3f;

// |value| without overflow at the lowest int.
uint32_t Magnitude(int32_t value)
{
    // Unsigned subtraction wraps, so -2147483648 gives 2147483648; negating it as an int would
    // overflow, which is undefined.
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace

UINumber::UINumber() : boundaries_(kDefaultBoundaries) {}

// Defined here because unique_ptr needs the complete Image type to delete it, and the header only
// forward-declares it.
UINumber::~UINumber() = default;

// The boundaries keep their last values.
void UINumber::Clear()
{
    glyphSize_ = math::Vec2(0.0f, 0.0f);
    image_.reset();
    timeFormat_ = false;
}

void UINumber::ReleaseSprite()
{
    image_.reset();
}

void UINumber::BindTexture()
{
    if (image_) image_->Bind(0);
}

// An index outside 0 to 13 answers 0, which is also a valid boundary, so the result alone does not
// reveal a bad index.
float UINumber::GetBoundary(int32_t index) const
{
    return index >= 0 && index < kBoundaryCount ? boundaries_[static_cast<size_t>(index)] : 0.0f;
}

// True means only that the script ran: a file without a "Number" table changes nothing, and a
// glyph image that cannot be loaded is logged but still answers true.
bool UINumber::Load(const std::string& fileName)
{
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !SH::DoFile(L, fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load UINumber ini file " << fileName << "!";
        return false;
    }

    const float screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const float screenHeight = static_cast<float>(gfx::GetScreenHeight());
    // Without a "System" table the base equals the screen, and the size below is taken over
    // unscaled.
    float baseWidth = screenWidth;
    float baseHeight = screenHeight;
    const script::LuaObject system = SH::GetGlobal(L, "System");
    if (system.IsTable()) {
        baseWidth = SH::GetTableFloat(system, "BaseWidth", screenWidth);
        baseHeight = SH::GetTableFloat(system, "BaseHeight", screenHeight);
    }

    const script::LuaObject number = SH::GetGlobal(L, "Number");
    if (!number.IsTable()) return true;

    const math::Vec2 size = SH::GetTableVec2(number, "Size", {0.02f, 0.03f});
    // The file gives the size as a share of the base resolution; this makes it a share of the real
    // screen, so the pixel size stays fixed. With a base width of 1024 and size.x of 0.02, a 2048
    // pixel screen gives 0.01, which is 20.48 pixels either way. A screen side of zero gives 0
    // instead of a division by zero.
    glyphSize_ = math::Vec2(screenWidth > 0.0f ? baseWidth * size.x / screenWidth : 0.0f,
                            screenHeight > 0.0f ? baseHeight * size.y / screenHeight : 0.0f);

    // Back to the defaults first, so a short list is not completed with the boundaries of an
    // earlier file.
    boundaries_ = kDefaultBoundaries;
    const script::LuaObject coords = number.GetByName("Coords");
    if (coords.IsTable()) {
        for (int i = 0; i < kBoundaryCount; ++i) {
            const script::LuaObject entry = coords.GetByIndex(i + 1);
            // Lua lists count from 1. The first entry that is not a number ends the list, and the
            // remaining boundaries keep their defaults.
            if (!entry.IsNumber()) break;
            boundaries_[static_cast<size_t>(i)] = entry.GetFloat();
        }
    }

    const std::string imageName = SH::GetTableString(number, "Image", "");
    Graphics* graphics = Graphics::GetInstance();
    if (!imageName.empty() && graphics) {
        // A named image replaces the old one even when loading fails, leaving none; a file that
        // names no image keeps the old one.
        image_.reset(graphics->LoadImageFromFile(imageName));
        if (!image_) {
            LOG_MSG(MSG_ERROR) << "Number glyph image " << imageName << " not found in " << fileName;
        } else if (image_->GetSurface()) {
            image_->Bind(0);
        }
    }
    return true;
}

// Digits come out lowest first, so the row is collected in reverse. 1234567 with separators is
// pushed as 7 6 5 , 4 3 2 , 1 and turned round to 1,234,567. Entries of out beyond the returned
// count are not written.
int32_t UINumber::BuildGlyphs(int32_t value, bool separators, std::array<int32_t, kMaxGlyphs>& out) const
{
    // Built from the right, then turned round.
    std::array<int32_t, kMaxGlyphs> reversed{};
    int32_t count = 0;
    auto push = [&](int32_t glyph) {
        // The bound protects the array; -2147483648 with separators fills exactly 14 places.
        if (count < kMaxGlyphs) reversed[static_cast<size_t>(count++)] = glyph;
    };

    const bool negative = value < 0;
    uint32_t magnitude = Magnitude(value);
    if (timeFormat_) {
        // Four digits name at most 99:59; longer and negative times would need glyphs the
        // strip does not have.
        if (magnitude > static_cast<uint32_t>(kMaxTimeSeconds)) magnitude = kMaxTimeSeconds;
        // 125 seconds gives 5, 0, colon, 2, which reads 2:05. Below a minute just the two second
        // digits remain, so 7 shows as 07. The separators argument has no effect on times.
        const uint32_t seconds = magnitude % 60u;
        const uint32_t minutes = magnitude / 60u;
        push(static_cast<int32_t>(seconds % 10u));
        push(static_cast<int32_t>(seconds / 10u));
        if (magnitude >= 60u) {
            push(kGlyphColon);
            push(static_cast<int32_t>(minutes % 10u));
            if (minutes >= 10u) push(static_cast<int32_t>(minutes / 10u));
        }
    } else {
        int32_t digits = 0;
        // The body runs at least once, so 0 still yields one digit. The separator goes in before a
        // further digit, never in front of the number: 999 gets none, 1000 gets one.
        do {
            if (separators && digits > 0 && digits % 3 == 0) push(kGlyphSeparator);
            push(static_cast<int32_t>(magnitude % 10u));
            magnitude /= 10u;
            ++digits;
        } while (magnitude > 0u);
    }
    if (negative) push(kGlyphMinus);

    for (int32_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = reversed[static_cast<size_t>(count - 1 - i)];
    return count;
}

int32_t UINumber::CountDigits(int32_t value, bool separators) const
{
    std::array<int32_t, kMaxGlyphs> glyphs{};
    return BuildGlyphs(value, separators, glyphs);
}

// Position and size are fractions of the screen, turned into pixels here, with the pixel offsets
// added to the position only. The size is the caller's argument; glyphSize_ is not consulted.
int32_t UINumber::Render(int32_t value, const math::Vec2& position, bool separators, Vertex2D* vertices,
                         int32_t capacity, num::ColorARGB colour, const math::Vec2& size) const
{
    if (!vertices || capacity < kVerticesPerGlyph) return 0;
    std::array<int32_t, kMaxGlyphs> glyphs{};
    const int32_t count = BuildGlyphs(value, separators, glyphs);

    const float screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const float screenHeight = static_cast<float>(gfx::GetScreenHeight());
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    const float ox = static_cast<float>(offsetX);
    const float oy = static_cast<float>(offsetY);
    const float width = size.x * screenWidth;
    const float top = position.y * screenHeight + oy;
    const float bottom = top + size.y * screenHeight;
    float left = position.x * screenWidth + ox;

    int32_t written = 0;
    // A short buffer cuts the row at its right end: room for 20 vertices takes three glyphs, 18
    // vertices, and the leading digits survive.
    for (int32_t i = 0; i < count && written + kVerticesPerGlyph <= capacity; ++i) {
        const int32_t glyph = glyphs[static_cast<size_t>(i)];
        const bool narrow = glyph == kGlyphSeparator || glyph == kGlyphColon;
        const float right = left + (narrow ? kNarrowGlyph * width : width);
        const float u0 = boundaries_[static_cast<size_t>(glyph)];
        const float u1 = boundaries_[static_cast<size_t>(glyph + 1)];
        // Two triangles sharing the diagonal from top left to bottom right, both clockwise on
        // screen. Keep this order if the corners are edited, or one half may be culled.
        const struct {
            float x, y, u, v;
        } corners[kVerticesPerGlyph] = {
            {left, bottom, u0, 1.0f}, {left, top, u0, 0.0f},  {right, bottom, u1, 1.0f},
            {right, top, u1, 0.0f},   {right, bottom, u1, 1.0f}, {left, top, u0, 0.0f},
        };
        for (const auto& corner : corners) {
            Vertex2D& out = vertices[written++];
            out.x = corner.x;
            out.y = corner.y;
            out.z = 0.0f;
            out.rhw = 1.0f;
            out.color = colour;
            out.u = corner.u;
            out.v = corner.v;
        }
        // The next glyph starts at this one's right edge, so a narrow separator also moves the
        // rest of the row closer.
        left = right;
    }
    return written;
}

}  // namespace ui
