/*
 * Loads a UI theme from a Lua script into named skins and draws widgets with them, as one
 * stretched picture or as nine slices. A widget holds an element with a skin's name; the element
 * looks the skin up on demand and keeps the pointer until the set's generation changes. Load and
 * drawing meet in the skin's states, whose parts are sprites: Load fills them, DrawElement places
 * and renders them. The widget code reaches all this through links installed before main.
 */
#include "ui/ui_skin.h"

#include <cmath>
#include <utility>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/profiler.h"
#include "core/scripthelper.h"
#include "graphics/draw2d.h"
#include "ui/sprite_set.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget_links.h"

namespace ui {

using script::LuaObject;
using script::ScriptHelper;

// ---- UISkinState ---------------------------------------------------------------------------

void UISkinState::PartDeleter::operator()(UISprite* sprite) const
{
    delete sprite;
}

UISkinState::UISkinState()
{
    // Every slot gets a sprite, even if no picture follows, so GetPart can dereference without a
    // test.
    for (auto& part : parts_) part.reset(new UISprite);
}

UISkinState::~UISkinState() = default;

UISprite& UISkinState::GetPart(int slot)
{
    if (slot < 0 || slot >= kSlotCount) slot = kSingleSlot;
    return *parts_[static_cast<size_t>(slot)];
}

const UISprite& UISkinState::GetPart(int slot) const
{
    if (slot < 0 || slot >= kSlotCount) slot = kSingleSlot;
    return *parts_[static_cast<size_t>(slot)];
}

// The defining part speaks for the whole state: it counts as present with an image, or with a
// sprite instance of at least one frame.
bool UISkinState::HasImage() const
{
    const UISprite& part = GetDefiningPart();
    if (part.HasImage()) return true;
    const SpriteInstance* instance = part.GetInstance();
    return instance && instance->frameCount > 0;
}

math::Vec2 UISkinState::GetCornerSize() const
{
    if (!HasImage()) return {0.0f, 0.0f};
    return GetDefiningPart().size;
}

// ---- UISkinData ----------------------------------------------------------------------------

UISkinData::UISkinData(std::string name, bool clampSize) : name_(std::move(name)), clampSize_(clampSize) {}
UISkinData::~UISkinData() = default;

UISkinState& UISkinData::GetState(int index)
{
    if (index < 0 || index >= kStateCount) index = 0;
    return states_[static_cast<size_t>(index)];
}

const UISkinState& UISkinData::GetState(int index) const
{
    if (index < 0 || index >= kStateCount) index = 0;
    return states_[static_cast<size_t>(index)];
}

// ---- UISkinElement -------------------------------------------------------------------------

UISkinElement::UISkinElement(std::string name) : name_(std::move(name)) {}

// Compares generations instead of searching at each call. A failed search is remembered as well,
// so a missing skin costs one lookup per generation. The pointer must be taken from here each time
// and not stored elsewhere, since Clear ends its life.
UISkinData* UISkinElement::GetSkin() const
{
    const UISkin& set = UISkin::Instance();
    if (generation_ != set.GetGeneration()) {
        skin_ = set.Find(name_);
        generation_ = set.GetGeneration();
        // The value was derived from the old skin's corner; zero makes DrawElement work it out
        // again.
        inverseCorner_ = {0.0f, 0.0f};
    }
    return skin_;
}

// ---- UISkin --------------------------------------------------------------------------------

namespace {

// Reads one state of a theme entry: a string is the single image, a table the nine slices;
// anything else leaves the state as it is.
void ReadSkinState(const LuaObject& value, UISkinState& state)
{
    if (value.IsString()) {
        UISkin::SetPartImage(state, UISkinState::kSingleSlot, value.GetString());
        state.SetSingle(true);
    } else if (value.IsTable()) {
        state.SetSingle(false);
        for (size_t slot = 0; slot < UISkinState::kSliceKeys.size(); ++slot) {
            // A missing key reads as an empty name, and SetPartImage then releases that slice.
            UISkin::SetPartImage(state, static_cast<int>(slot),
                                 ScriptHelper::GetTableString(value, UISkinState::kSliceKeys[slot], ""));
        }
    }
}

// A state without a picture of its own is drawn as state 0; null when that has none either.
const UISkinState* DrawnState(const UISkinData& skin, int state)
{
    if (state < 0 || state >= UISkinData::kStateCount) state = 0;
    const UISkinState* drawn = &skin.GetState(state);
    if (drawn->HasImage()) return drawn;
    if (state == 0) return nullptr;
    drawn = &skin.GetState(0);
    return drawn->HasImage() ? drawn : nullptr;
}

void DrawPart(UISprite& part, const math::Vec2& position, const math::Vec2& size, num::ColorARGB color)
{
    part.SetTransform(position, size, 0.0f, 1.0f, color);
    part.Render();
}

}  // namespace

UISkin::UISkin() = default;

UISkin& UISkin::Instance()
{
    // The skins' sprites hold sprite-set instances: the set is made first so that it is
    // destroyed after the skins at exit.
    static SpriteSet& sprites = SpriteSet::Instance();
    (void)sprites;
    static UISkin instance;
    return instance;
}

void UISkin::ResetForTests()
{
    Instance().Clear();
}

void UISkin::Clear()
{
    skins_.Clear();
    scale_ = 1.0f;
    // Elements still hold pointers to the skins just removed. The new number makes them search
    // again before they use one.
    ++generation_;
}

void UISkin::InstallWidgetLinks()
{
    WidgetLinks links;
    // Every name gets an element: it finds its skin once a theme has one of that name.
    links.makeSkinElement = [](const std::string& name) { return Instance().CreateElement(name); };
    links.skinElementName = [](const UISkinElement* element) { return element->GetName(); };
    // Counterpart of the new in CreateElement: the element belongs to the widget side until it is
    // given back here.
    links.destroySkinElement = [](UISkinElement* element) { delete element; };
    links.adjustSkinSize = [](const UISkinElement* element, const math::Vec2& size) {
        return Instance().SnapSize(element, size);
    };
    SetWidgetLinks(links);
}

namespace {

// Before main, so that widgets loaded before the first theme already keep their element.
[[maybe_unused]] const bool g_skinLinksInstalled = (UISkin::InstallWidgetLinks(), true);

}  // namespace

bool UISkin::Load(const std::string& fileName)
{
    InstallWidgetLinks();
    // The old theme goes first, so a script that fails to run leaves no skins and scale 1. No
    // element should be looked up before the new skins are in, as it would remember the miss for
    // this generation.
    Clear();

    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !ScriptHelper::DoFile(L, fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load UI theme " << fileName << "!";
        return false;
    }

    const LuaObject settings = ScriptHelper::GetGlobal(L, "Settings");
    const int32_t origWidth = ScriptHelper::GetTableInt(settings, "OrigWidth", 0);
    const int32_t origHeight = ScriptHelper::GetTableInt(settings, "OrigHeight", 0);
    const auto screenWidth = static_cast<int64_t>(gfx::GetScreenWidth());
    const auto screenHeight = static_cast<int64_t>(gfx::GetScreenHeight());
    // Scaling needs both sides to differ from the theme's own screen; the height alone sets the
    // factor. A theme for 1024x768 on 1920x1080 gets 1080 / 768 = 1.40625, while one for 1920x1080
    // on 1920x1200 stays at 1.
    const bool rescale = origWidth > 0 && origHeight > 0 && origWidth != screenWidth && origHeight != screenHeight;
    const float factor = rescale ? static_cast<float>(screenHeight) / static_cast<float>(origHeight) : 1.0f;

    static constexpr const char* kStateKeys[UISkinData::kStateCount] = {"MouseOff", "MouseOver", "MouseClick"};
    for (const LuaObject& entry : script::ListEntries(ScriptHelper::GetGlobal(L, "Skin"), script::kMaxListEntries,
                                                      "Skin in " + fileName)) {
        if (!entry.IsTable()) continue;
        auto skin = std::make_unique<UISkinData>(ScriptHelper::GetTableString(entry, "Name", ""),
                                                 ScriptHelper::GetTableBool(entry, "ClampSize", true));
        for (int s = 0; s < UISkinData::kStateCount; ++s) {
            ReadSkinState(entry.GetByName(kStateKeys[s]), skin->GetState(s));
        }
        if (rescale) {
            // Only the sprite that defines the corner size is scaled: drawing lays every slice
            // out with the corner size.
            for (int s = 0; s < UISkinData::kStateCount; ++s) {
                UISkinState& block = skin->GetState(s);
                if (block.HasImage()) block.GetDefiningPart().size = block.GetCornerSize() * factor;
            }
        }
        // The first skin of a name stays.
        if (skins_.Add(skin->GetName(), skin.get())) skin.release();
    }
    scale_ = factor;
    return true;
}

UISkinElement* UISkin::CreateElement(const std::string& name) const
{
    auto* element = new UISkinElement(name);
    // Called for its effect: it fills the element's cache now, so a theme already loaded is found
    // before the first draw.
    element->GetSkin();
    return element;
}

void UISkin::DrawElement(UISkinElement* element, int state, const math::Vec2& position, const math::Vec2& size,
                         num::ColorARGB color) const
{
    util::ProfilingScope profile("UISkinElement");
    if (!element) return;
    UISkinData* skin = element->GetSkin();
    if (!skin) return;
    const UISkinState* drawn = DrawnState(*skin, state);
    if (!drawn) return;
    // The parts are drawn through their place and colour, which drawing sets.
    UISkinState& block = const_cast<UISkinState&>(*drawn);

    const math::Vec2 k = block.GetCornerSize();
    // Worked out once per generation, from the first state drawn, and just where both corner sides
    // are above zero, which keeps the division valid.
    if (element->inverseCorner_.x == 0.0f && element->inverseCorner_.y == 0.0f && k.x > 0.0f && k.y > 0.0f) {
        element->inverseCorner_ = {1.0f / k.x, 1.0f / k.y};
    }

    if (block.IsSingle()) {
        DrawPart(block.GetPart(UISkinState::kSingleSlot), position, size, color);
        return;
    }

    // What is left between the corners. A size of 100x40 with 16x16 corners leaves 68x8, with
    // columns starting 0, 16 and 84 from the left.
    const math::Vec2 m = size - k * 2.0f;
    const float columnX[3] = {position.x, position.x + k.x, position.x + k.x + m.x};
    const float rowY[3] = {position.y, position.y + k.y, position.y + k.y + m.y};
    const float width[3] = {k.x, m.x, k.x};
    const float height[3] = {k.y, m.y, k.y};
    for (int j = 0; j < 3; ++j) {
        // Below two corners the middle is negative and is dropped, and the outer slices overlap:
        // for 20 with corner 16 the last one starts at 16 - 12 = 4. At one corner or less the last
        // is dropped too, and the first keeps its full corner size. Columns follow the same rule.
        if (j == 1 && m.y < 0.0f) continue;
        if (j == 2 && k.y >= size.y) continue;
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && m.x < 0.0f) continue;
            if (i == 2 && k.x >= size.x) continue;
            DrawPart(block.GetPart(i + 3 * j), {columnX[i], rowY[j]}, {width[i], height[j]}, color);
        }
    }
}

// Gives the size a widget should take so that its frame fits whole corners. Without a skin, or
// with clamping off, the size comes back unchanged.
math::Vec2 UISkin::SnapSize(const UISkinElement* element, const math::Vec2& size) const
{
    if (!element) return size;
    const UISkinData* skin = element->GetSkin();
    if (!skin || !skin->GetClampSize()) return size;

    const UISkinState& first = skin->GetState(0);
    const math::Vec2 k = first.GetCornerSize();
    // A size of about zero asks for the natural one: the picture itself, or three corners per axis
    // for nine slices, so 48 for a corner of 16.
    if (size.Length() < 0.001f) return first.IsSingle() ? k : k * 3.0f;
    if (first.IsSingle()) return size;

    // Whole corners per axis; an axis without a corner size keeps the size asked for.
    const auto snap = [](float want, float corner, float halfPixel) {
        if (corner <= 0.0f) return want;
        // Rounds up: 50 with corner 16 is 3.125 corners and becomes 4, so 64. The small amount
        // taken off first keeps a value that rounding left just above 3 from growing by a whole
        // corner.
        return std::ceil(want / corner - halfPixel) * corner;
    };
    return {snap(size.x, k.x, 0.5f * gfx::GetInvScreenWidth()), snap(size.y, k.y, 0.5f * gfx::GetInvScreenHeight())};
}

void UISkin::SetPartImage(UISkinState& state, int slot, const std::string& imageName)
{
    // Checked here because GetPart would turn a bad slot into the single one and overwrite its
    // picture.
    if (slot < 0 || slot >= UISkinState::kSlotCount) return;
    UISprite& part = state.GetPart(slot);
    if (imageName.empty()) {
        part.Release();
        return;
    }
    // The picture's own rectangle: for a texture padded beyond the picture, (1, 1) would
    // stretch the padding into the frame.
    part.Setup(imageName);
}

}  // namespace ui
