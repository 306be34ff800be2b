/*
 * Builds a room picture from a Lua table of layers and draws it with glow and lighting passes.
 * Load runs the file, works out the screen fit, turns each entry into an item through LoadItem and
 * sorts the items back to front; Render walks that order and HitTest walks it in reverse. The
 * setters only change flags, timers and highlight values on the items, Tick moves these on with
 * time, and Render turns them into extra shader passes. Places are kept as fractions of the
 * screen, fixed at load time.
 */
#include "game/screens/zel_room.h"

#include <algorithm>
#include <cmath>

#include "core/lua_state.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"

namespace {

using SH = script::ScriptHelper;

// An empty name matches nothing, not even a nameless item, so SetSelected and SetPulsing with ""
// switch the effect off for the whole room.
bool SameRoomItem(const std::string& a, const std::string& b)
{
    return !a.empty() && num::EqualsNoCase(a, b);
}

} // namespace

ZELRoom::ZELRoom()
{
    if (Graphics* graphics = Graphics::GetInstance()) {
        // The room owns both shader packages. Without Graphics they stay null, and Render then
        // draws the plain pictures without the glow and lighting passes.
        outline_.reset(graphics->GetShaderPackage(kOutlineShader));
        highlight_.reset(graphics->GetShaderPackage(kHighlightShader));
    }
}

// Defined here because the header only forward-declares Shader, and unique_ptr needs the full type
// to delete it.
ZELRoom::~ZELRoom() = default;

void ZELRoom::FitScreen(float screenWidth, float screenHeight, float roomWidth, float roomHeight, float& offsetX,
                        float& scale)
{
    offsetX = 0.0f;
    scale = 1.0f;
    if (screenHeight <= 0.0f || roomHeight <= 0.0f || !(2.0f * screenWidth < 3.0f * screenHeight)) return;
    // Narrower than 3:2: the room keeps the screen's height and loses equal bands at both sides.
    const float h = screenHeight / roomHeight;
    // The cut is measured in room pixels, not screen pixels. A 1366 x 768 room on a 1024 x 768
    // screen gives h = 1, so 171 pixels go at each side and the scale becomes 1.333. At 3:2 or
    // wider the function has already returned with no cut and scale 1.
    offsetX = (roomWidth * h - screenWidth) / 2.0f / h;
    const float aspect = screenWidth / screenHeight;
    scale = aspect;
    if (std::fabs(aspect - kNarrowAspect) <= 0.001f) scale = aspect / h;
}

bool ZELRoom::Load(const std::string& path)
{
    // The old items go before any check, so a failed load leaves an empty room, and pointers from
    // FindItem are dead after each call.
    items_.clear();
    if (path.empty()) return false;
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "zel_room: refused the room file \"" << path << "\" (not a data name)";
        return false;
    }
    // Declared ahead of the Lua objects below, so it is destroyed after them.
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !SH::DoFile(L, path)) {
        LOG_MSG(MSG_ERROR) << "zel_room: cannot run the room file \"" << path << "\"";
        return false;
    }
    int32_t roomWidth = kDefaultWidth;
    int32_t roomHeight = kDefaultHeight;
    const script::LuaObject info = SH::GetGlobal(L, "Info");
    if (info.IsTable()) {
        // A room without a size would divide every place by zero: it keeps the default size.
        const int32_t width = SH::GetTableInt(info, "Width", kDefaultWidth);
        const int32_t height = SH::GetTableInt(info, "Height", kDefaultHeight);
        if (width >= 1) roomWidth = width;
        else LOG_MSG(MSG_BADDATA) << "zel_room: " << path << ": room width " << width << " kept at " << kDefaultWidth;
        if (height >= 1) roomHeight = height;
        else LOG_MSG(MSG_BADDATA) << "zel_room: " << path << ": room height " << height << " kept at " << kDefaultHeight;
    }
    float offsetX = 0.0f;
    float scale = 1.0f;
    // The screen size is read once here; after a change of size the items keep their old places
    // until the room is loaded again.
    FitScreen(static_cast<float>(gfx::GetScreenWidth()), static_cast<float>(gfx::GetScreenHeight()),
              static_cast<float>(roomWidth), static_cast<float>(roomHeight), offsetX, scale);

    for (const script::LuaObject& entry : script::ListEntries(SH::GetGlobal(L, "Layers"), script::kMaxListEntries,
                                                              "Layers")) {
        if (!entry.IsTable()) continue;
        std::unique_ptr<ZELRoomItem> item =
            LoadItem(entry, offsetX, scale, static_cast<float>(roomWidth), static_cast<float>(roomHeight));
        // An entry without a usable picture is dropped alone; the rest still load and Load still
        // answers true.
        if (item) items_.push_back(std::move(item));
    }
    // Back to front: the higher layers first.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<ZELRoomItem>& a, const std::unique_ptr<ZELRoomItem>& b) {
                         // Equal layers keep their order in the file, so the later entry is drawn
                         // over the earlier one.
                         return a->layer > b->layer;
                     });
    return true;
}

std::unique_ptr<ZELRoomItem> ZELRoom::LoadItem(const script::LuaObject& table, float offsetX, float scale,
                                               float roomWidth, float roomHeight)
{
    auto item = std::make_unique<ZELRoomItem>();
    item->name = SH::GetTableString(table, "Name", "");
    const std::string image = SH::GetTableString(table, "Image", "");
    item->layer = SH::GetTableInt(table, "LayerID", 0);
    const float x = static_cast<float>(SH::GetTableInt(table, "X", 0));
    const float y = static_cast<float>(SH::GetTableInt(table, "Y", 0));
    const float width = static_cast<float>(SH::GetTableInt(table, "Width", 0));
    const float height = static_cast<float>(SH::GetTableInt(table, "Height", 0));
    const int32_t imageWidth = SH::GetTableInt(table, "ImageWidth", 0);
    const int32_t imageHeight = SH::GetTableInt(table, "ImageHeight", 0);

    // Both the bare name and the joined path must pass, so a name refused by itself does not get
    // through thanks to the folder put before it.
    const std::string path = kImageFolder + image;
    // The name comes from the data: it stays inside the data folder.
    const bool safe = !image.empty() && vfs::IsDataRelative(image) && vfs::IsDataRelative(path);
    if (safe && item->sprite.Setup(path)) item->sprite.Load(0.0f);
    if (!safe || !item->sprite.HasImage()) {
        LOG_MSG(MSG_ERROR) << "Failed to load room item's sprite: " << image;
        return nullptr;
    }
    // Turns room pixels into a fraction of the screen width. With the 1024 x 768 fit above, x =
    // 512 gives (512 - 171) * 1.333 / 1366, about 0.333. Heights need no such step, as nothing is
    // cut at top or bottom.
    const float e = scale / roomWidth;
    item->sprite.position = math::Vec2((x - offsetX) * e, y / roomHeight);
    item->sprite.size = math::Vec2(width * e, height / roomHeight);
    // The used part is measured in the image, which may sit in a larger texture: the sprite's own
    // rectangle is the whole image. Without the image's full size the item shows all of it.
    const float u = imageWidth >= 1 ? width / static_cast<float>(imageWidth) : 1.0f;
    const float v = imageHeight >= 1 ? height / static_cast<float>(imageHeight) : 1.0f;
    // Read after the sprite is loaded, as uv2 is overwritten next. An item 300 wide from an image
    // 400 wide uses 0.75 of it: a rectangle running from 0 to 0.5 then ends at 0.375.
    const math::Vec2 whole = item->sprite.uv2 - item->sprite.uv1;
    item->sprite.uv2 = math::Vec2(item->sprite.uv1.x + whole.x * u, item->sprite.uv1.y + whole.y * v);
    item->sprite.colour = 0xFFFFFFFFu;
    item->flashTimer.duration = kFlashSeconds;
    item->flashTimer.remaining = kFlashSeconds;
    item->visible = true;
    return item;
}

void ZELRoom::Tick(float dt)
{
    for (const std::unique_ptr<ZELRoomItem>& item : items_) {
        // A hidden item's flash stands still and goes on when the item is shown again; its
        // highlight below keeps moving.
        if (item->visible) {
            item->sprite.Load(dt);
            if (item->flashing) {
                item->flashTimer.Tick(dt);
                if (item->flashTimer.remaining < 0.0f) item->flashing = false;
            }
        }
        if (item->pulsing) {
            // Pulsing wins over selection. At 6 radians per second a cycle takes about 1.05 s, and
            // the sine is moved from -1..1 to 0..1. When the pulse stops, the highlight goes on
            // from its last value towards 1 or 0, the whole way taking 1/6 s.
            item->pulsePhase += kPulseSpeed * dt;
            if (item->pulsePhase > kTwoPi) item->pulsePhase -= kTwoPi;
            item->highlight = std::sin(item->pulsePhase) * 0.5f + 0.5f;
        } else if (item->selected) {
            item->highlight = std::min(1.0f, item->highlight + kHighlightSpeed * dt);
        } else {
            item->highlight = std::max(0.0f, item->highlight - kHighlightSpeed * dt);
        }
    }
}

void ZELRoom::Render(const math::Vec2&, float)
{
    for (const std::unique_ptr<ZELRoomItem>& item : items_) {
        if (!item->visible) continue;
        ui::UISprite& sprite = item->sprite;
        if (item->flashing && outline_) {
            const math::Counter& timer = item->flashTimer;
            // The share of the flash still to run, with no division by a zero duration. Halfway
            // through it is 0.5, which makes alpha_mul 2.
            const float left = timer.remaining > 0.0f && timer.duration > 0.0f ? timer.remaining / timer.duration : 0.0f;
            outline_->SetParameter("outline_size", 2.5f);
            outline_->SetParameter("outline_color", math::Vec4(0.85f, 1.0f, 0.85f, 1.0f));
            outline_->SetParameter("alpha_mul", 4.0f * left);
            outline_->Begin();
            // Drawn before the picture, which then covers the middle of the glow and leaves the
            // rim showing.
            sprite.Render();
            outline_->End();
        }
        sprite.colour = 0xFFFFFFFFu;
        sprite.Render();
        // Below one step of 255 the pass would add nothing visible, so it is skipped: 0.003 gives
        // 0, 0.004 gives 1.
        if (static_cast<int32_t>(item->highlight * 255.0f) > 0 && highlight_) {
            highlight_->SetParameter("blend_color", math::Vec4(0.85f, 0.85f, 0.7f, item->highlight));
            // Added over the picture at a third of its strength, so the tint lights it up without
            // washing it out to white. Blended over it as a plain copy instead, the grey tint
            // turns a lavender cover olive: the piece under the pointer looks dimmed, not lit.
            const bool additive = sprite.additive;
            sprite.additive = true;
            sprite.colour = kHighlightColour;
            highlight_->Begin();
            sprite.Render();
            highlight_->End();
            // The sprite lives on between frames, so its own blend mode and white colour are put
            // back for the next plain pass.
            sprite.additive = additive;
            sprite.colour = 0xFFFFFFFFu;
        }
    }
}

ZELRoomItem* ZELRoom::FindItem(const std::string& name)
{
    for (const std::unique_ptr<ZELRoomItem>& item : items_) {
        // With duplicate names this finds the rearmost item, while SetSelected and SetPulsing act
        // on all of them.
        if (num::EqualsNoCase(item->name, name)) return item.get();
    }
    return nullptr;
}

void ZELRoom::SetItemVisible(const std::string& name, bool visible)
{
    if (ZELRoomItem* item = FindItem(name)) item->visible = visible;
}

void ZELRoom::SetSelected(const std::string& name, bool atOnce)
{
    for (const std::unique_ptr<ZELRoomItem>& item : items_) {
        item->selected = SameRoomItem(name, item->name);
        // Only lighting up can be immediate; items that lose the selection still fade out in Tick.
        if (item->selected && atOnce) item->highlight = 1.0f;
    }
}

void ZELRoom::SetPulsing(const std::string& name)
{
    for (const std::unique_ptr<ZELRoomItem>& item : items_) {
        item->pulsing = SameRoomItem(name, item->name);
        // The phase restarts for the whole room, so call this when the choice changes: called
        // every frame, it would hold the pulse near its middle.
        item->pulsePhase = 0.0f;
    }
}

void ZELRoom::FlashItem(const std::string& name, bool on, float seconds)
{
    ZELRoomItem* item = FindItem(name);
    if (!item) return;
    // The lower limit also keeps the duration above zero for the division in Render. Switching off
    // refills the timer too, but it does not run while the flag is down.
    seconds = std::clamp(seconds, 0.1f, 10.0f);
    item->flashTimer.duration = seconds;
    item->flashTimer.remaining = seconds;
    item->flashing = on;
}

std::string ZELRoom::HitTest(const math::Vec2& point) const
{
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const ZELRoomItem& item = **it;
        // A nameless item in front also answers "", hiding the named ones behind it.
        if (item.visible && item.sprite.HitTest(point, false)) return item.name;
    }
    return {};
}
