/*
 * Builds, saves, ticks and draws a 2D background made of a tile grid, two depth-sorted element
 * lists, spline paths and numbered waypoints. Load runs a Lua script and LoadFromLua fills the
 * scene from its table through ResizeTiles, SetTile, AddElement and AddWaypoint; Save writes the
 * same tables back. In a frame, Tick clamps the scroll and advances what is in view, Render draws
 * the tiles and the lower list, and RenderTop draws the upper list and an open editor. Tick and
 * SetScroll use the zoom stored by the last render call. Distances are fractions of the screen at
 * zoom 1.
 */
#include "scene/background/bg_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "core/file_io.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "app/game_application.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/surface.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_elements.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace background {

namespace {

// A tile grid read from data is refused above these (real scenes hold a few dozen tiles).
constexpr int32_t kBGSceneMaxGridSide = 1024;
// The cell limit is separate because the side limit alone would let through 1024 x 1024, over a
// million tiles. 1024 x 64 or 256 x 256 just fits.
constexpr int64_t kBGSceneMaxGridCells = 65536;
// Paths pass a point within this distance for picking.
constexpr float kBGScenePathPickDistance = 0.0125f;
// Width of the strip along each view edge where EdgeScroll reacts, as a fraction of the view: at
// 1920 pixels across it is about 38 pixels.
constexpr float kBGSceneEdgeBand = 0.02f;
constexpr float kBGSceneEdgeSpeed = 0.8f;

// Settings shared by every scene in the process. A design size of 0 on an axis means that axis
// follows the screen.
struct BGSceneSwitches {
    bool rescaleTiles = false;
    bool keepPixelPositions = false;
    float designWidth = 0.0f;
    float designHeight = 0.0f;
};

// The static sits inside the function so that it is built on first use, whatever order the
// program's other statics are initialised in.
BGSceneSwitches& BGSceneGlobals()
{
    static BGSceneSwitches switches;
    return switches;
}

BGScene::Creator& BGSceneCreatorSlot()
{
    static BGScene::Creator creator;
    return creator;
}

// Image names from data must stay inside the data folders.
bool BGSceneAcceptName(const std::string& name, const char* what)
{
    if (vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_ERROR) << "Background " << what << " name refused: " << name;
    return false;
}

// "%f", except that values that are not finite are written so that Lua reads them back.
std::string BGSceneNodeNumber(float value)
{
    // Plain "%f" would print words such as nan or inf, which Lua takes for undefined variables and
    // reads as nil. 0/0 evaluates to NaN, and 1e999 is too large for a double and becomes
    // infinity.
    if (std::isnan(value)) return "0/0";
    if (std::isinf(value)) return value > 0.0f ? "1e999" : "-1e999";
    return num::FormatString("%f", static_cast<double>(value));
}

// Checks upper limits only. Zero and negative sizes pass, and the callers treat them as having no
// grid. The product is taken in 64 bits so that it cannot overflow.
bool BGSceneGridSizeAccepted(int32_t width, int32_t height)
{
    if (width > kBGSceneMaxGridSide || height > kBGSceneMaxGridSide ||
        static_cast<int64_t>(width) * static_cast<int64_t>(height) > kBGSceneMaxGridCells) {
        LOG_MSG(MSG_ERROR) << "Background tile grid too large: " << width << " x " << height;
        return false;
    }
    return true;
}

} // namespace

// ---- Paths ----

BGPath::BGPath(BGScene* scene, int32_t id) : scene_(scene), id_(id) {}

// ---- Process-wide ----

std::unique_ptr<BGScene> BGScene::Create()
{
    // An installed creator may decline by returning null; the plain scene is then built, so the
    // caller gets a scene either way.
    if (const BGScene::Creator& creator = BGSceneCreatorSlot()) {
        if (std::unique_ptr<BGScene> scene = creator()) return scene;
    }
    return std::make_unique<BGScene>();
}

void BGScene::InstallCreator(Creator creator) { BGSceneCreatorSlot() = std::move(creator); }

void BGScene::SetRescaleTiles(bool on) { BGSceneGlobals().rescaleTiles = on; }
bool BGScene::GetRescaleTiles() { return BGSceneGlobals().rescaleTiles; }
void BGScene::SetKeepPixelPositions(bool on) { BGSceneGlobals().keepPixelPositions = on; }
bool BGScene::GetKeepPixelPositions() { return BGSceneGlobals().keepPixelPositions; }

// Zero, negative and NaN sizes all fail the comparison and are stored as 0, which GetDesignSize
// reads as "use the screen".
void BGScene::SetDesignSize(float width, float height)
{
    BGSceneGlobals().designWidth = width > 0.0f ? width : 0.0f;
    BGSceneGlobals().designHeight = height > 0.0f ? height : 0.0f;
}

// At least 1 on each axis, because nearly all the unit conversions in this file divide by it.
math::Vec2 BGScene::GetScreenSize()
{
    return {static_cast<float>(std::max<uint32_t>(gfx::GetScreenWidth(), 1u)),
            static_cast<float>(std::max<uint32_t>(gfx::GetScreenHeight(), 1u))};
}

math::Vec2 BGScene::GetDesignSize()
{
    const math::Vec2 screen = GetScreenSize();
    const BGSceneSwitches& g = BGSceneGlobals();
    return {g.designWidth > 0.0f ? g.designWidth : screen.x, g.designHeight > 0.0f ? g.designHeight : screen.y};
}

namespace {

// One factor, worked out in double: at the design size (the game never sets another) it is
// exactly 1, so a value reads back as the float that was saved. Two float steps each rounded
// (x * design * (1 / screen)) moved a value past 4 by a millionth at every save and load.
float Rescaled(float value, float to, float from)
{
    return static_cast<float>(static_cast<double>(value) * (static_cast<double>(to) / static_cast<double>(from)));
}

} // namespace

// Keeps the pixel count a value had at the design size. With a design width of 1280 on a 1920
// screen, 0.5 is 640 pixels and becomes 640 / 1920 = 0.3333. ToDesignUnits is the exact reverse,
// so a load must use one and a save the other.
math::Vec2 BGScene::ToSceneUnits(const math::Vec2& value)
{
    const math::Vec2 screen = GetScreenSize();
    const math::Vec2 design = GetDesignSize();
    return {Rescaled(value.x, design.x, screen.x), Rescaled(value.y, design.y, screen.y)};
}

math::Vec2 BGScene::ToDesignUnits(const math::Vec2& value)
{
    const math::Vec2 screen = GetScreenSize();
    const math::Vec2 design = GetDesignSize();
    return {Rescaled(value.x, screen.x, design.x), Rescaled(value.y, screen.y, design.y)};
}

// Converts a size saved as a fraction of the file's screen so that it covers the same pixels on
// this one. Saved at 1280 wide, 0.3 is 384 pixels, and on a 1920 screen it becomes 0.2. It reads
// origWidth_ and origHeight_, so its result holds only once the Info table has been read.
math::Vec2 BGScene::AdjustSize(const math::Vec2& size) const
{
    const math::Vec2 screen = GetScreenSize();
    const bool otherWidth = origWidth_ > 0 && static_cast<float>(origWidth_) != screen.x;
    const bool otherHeight = origHeight_ > 0 && static_cast<float>(origHeight_) != screen.y;
    if (!otherWidth && !otherHeight) return size;
    // An axis without a saved size keeps its value rather than collapsing to 0.
    math::Vec2 out = size;
    if (origWidth_ > 0) out.x = size.x * static_cast<float>(origWidth_) / screen.x;
    if (origHeight_ > 0) out.y = size.y * static_cast<float>(origHeight_) / screen.y;
    return out;
}

math::Vec2 BGScene::AdjustPosition(const math::Vec2& position, const math::Vec2& fileSize,
                                   const math::Vec2& adjustedSize) const
{
    if (GetKeepPixelPositions()) return AdjustSize(position);
    // The centre stays where it was. An axis whose size did not change keeps its value exactly:
    // (p + h) - h in floats is not always p, and moved an element at every save and load.
    const auto centred = [](float at, float from, float to) {
        if (from == to) return at;
        return static_cast<float>(static_cast<double>(at) + 0.5 * (static_cast<double>(from) - static_cast<double>(to)));
    };
    return {centred(position.x, fileSize.x, adjustedSize.x), centred(position.y, fileSize.y, adjustedSize.y)};
}

// ---- Life ----

BGScene::BGScene()
{
    // The defaults are 512-pixel tiles and a 10-pixel editor grid, turned into screen fractions
    // with the screen size at construction; a later change of resolution does not update them.
    const math::Vec2 screen = GetScreenSize();
    tileSize_ = {512.0f / screen.x, 512.0f / screen.y};
    gridSize_ = {10.0f / screen.x, 10.0f / screen.y};
}

BGScene::~BGScene()
{
    // The editor's brushes hold elements of the lists below.
    editor_.reset();
    // Elements give their borrowed systems back before the grid goes.
    lower_.clear();
    upper_.clear();
}

void BGScene::SetProgressHook(ProgressHook hook, void* user)
{
    progressHook_ = hook;
    progressUser_ = user;
}

// LoadFromLua calls this at its start and again while it works through the entries, so a hook runs
// while the scene is only partly filled and must not take the lists as complete.
void BGScene::CallProgressHook()
{
    if (progressHook_) progressHook_(progressUser_);
}

// ---- Loading and saving ----

bool BGScene::Load(const std::string& path)
{
    fileName_ = path;
    script::ScopedState state;
    lua_State* L = state.Get();
    // A script that cannot be run returns before LoadFromLua clears anything, so the content from
    // an earlier load stays in place.
    if (!L || !script::ScriptHelper::DoFile(L, path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Background " << path << "!";
        return false;
    }
    try {
        LoadFromLua(script::ScriptHelper::GetGlobal(L, "BGScene"), true);
    } catch (const std::bad_alloc&) {
        // A half-built scene shows nothing rather than part of the file.
        LOG_MSG(MSG_ERROR) << "Out of memory loading Background " << path << "; the scene is left empty";
        ClearContent();
        return false;
    }
    return true;
}

// Replaces the content with that of the table; a value that is not a table leaves the scene
// cleared. Info comes first because the unit helpers depend on the saved screen size it holds.
// Paths, elements and waypoints follow.
void BGScene::LoadFromLua(const script::LuaObject& table, bool loadImages)
{
    using SH = script::ScriptHelper;
    CallProgressHook();
    ClearContent();
    if (!table.IsTable()) return;

    const script::LuaObject info = table.GetByName("Info");
    bool imagesStep = true;
    if (info.IsTable()) {
        backgroundImage_ = SH::GetTableString(info, "BackgroundImg", "");
        min_ = SH::GetTableVec2(info, "Min", {0.0f, 0.0f});
        max_ = SH::GetTableVec2(info, "Max", {1.0f, 1.0f});
        math::Vec2 tileSize = tileSize_;
        int32_t width = width_;
        int32_t height = height_;
        // A scene that is not tiled ignores the file's grid fields and goes on with its current
        // grid and tile size.
        if (tiled_) {
            tileSize = SH::GetTableVec2(info, "TileSize", tileSize_);
            width = SH::GetTableInt(info, "Width", width_);
            height = SH::GetTableInt(info, "Height", height_);
        }
        // 0 stands for "not saved": both the tile rescaling below and AdjustSize then leave that
        // axis alone.
        origWidth_ = SH::GetTableInt(info, "OrigWidth", 0);
        origHeight_ = SH::GetTableInt(info, "OrigHeight", 0);
        // Same rule as AdjustSize, but only when the process-wide switch is on. A tile 0.4 wide
        // saved at 1280 is 512 pixels, and on a 1920 screen it becomes 0.2667.
        if (GetRescaleTiles()) {
            const math::Vec2 screen = GetScreenSize();
            // Without a saved screen size there is nothing to convert from, and a file saved at
            // this screen size keeps its values exactly.
            if (origWidth_ > 0 && static_cast<float>(origWidth_) != screen.x) {
                tileSize.x = tileSize.x * static_cast<float>(origWidth_) / screen.x;
            }
            if (origHeight_ > 0 && static_cast<float>(origHeight_) != screen.y) {
                tileSize.y = tileSize.y * static_cast<float>(origHeight_) / screen.y;
            }
        }
        // The tile size is kept as the file writes it: the extent is worked out from it, and a
        // size finer than the file holds would give another extent after every save and load.
        tileSize = {script::WriteLua::AsWritten(tileSize.x), script::WriteLua::AsWritten(tileSize.y)};
        const bool gridRead = width > 0 && height > 0;
        // Without a grid the size is still the scene's, saved with it.
        if (!gridRead) tileSize_ = tileSize;
        if (gridRead && BGSceneGridSizeAccepted(width, height)) {
            if (!loadImages) {
                imagesStep = false;
            } else {
                // This also replaces the Min and Max read above with the extent of the grid: 4 x 3
                // tiles of size 0.4 give a maximum of 1.6, 1.2.
                ResizeTiles(width, height, tileSize);
                const script::LuaObject tileList = table.GetByName("BackgroundTiles");
                if (tileList.IsTable() && !tiles_.empty()) {
                    const std::vector<script::LuaObject> entries = script::ListEntries(tileList, script::kMaxListEntries,
                                                                                       "BackgroundTiles");
                    for (size_t i = 0; i < entries.size(); ++i) {
                        const script::LuaObject& entry = entries[i];
                        if (!entry.IsTable()) continue;
                        const int32_t index = static_cast<int32_t>(i);
                        const std::string image = SH::GetTableString(entry, "Img", "");
                        // An entry without a position takes the one its place in the list implies,
                        // row by row. In a grid 10 wide, the entry with index 13 goes to x 3, y 1.
                        const int32_t x = SH::GetTableInt(entry, "x", index % width_);
                        const int32_t y = SH::GetTableInt(entry, "y", index / width_);
                        const int32_t rot = SH::GetTableInt(entry, "Rot", 0);
                        SetTile(x, y, image, rot, true);
                        CallProgressHook();
                    }
                }
            }
        }
    }
    if (imagesStep && loadImages) {
        // SetBackgroundImage first drops the grid, so a file that names a background image ends up
        // without the tiles read above, even if the image cannot be used.
        if (!backgroundImage_.empty()) SetBackgroundImage(backgroundImage_);
        CallProgressHook();
    }

    // Paths. Entries without an ID are numbered after the highest ID of the file.
    std::vector<BGPath*> unnumbered;
    // Starting at 0 means a file in which no path has an ID is numbered from 1.
    int32_t highest = 0;
    for (const script::LuaObject& entry : script::ListEntries(table.GetByName("Paths"), script::kMaxListEntries, "Paths")) {
        if (!entry.IsTable()) continue;
        const int32_t id = SH::GetTableInt(entry, "ID", -1);
        const script::LuaObject nodes = entry.GetByName("Nodes");
        if (!nodes.IsTable()) continue;
        auto path = std::make_unique<BGPath>(this, id);
        for (const script::LuaObject& node : script::ListEntries(nodes, BGPath::kMaxPathNodes, "Nodes")) {
            path->GetSpline().AddPoint(ToSceneUnits(SH::ToVec2Or(node, {0.0f, 0.0f})));
        }
        // These wait until the whole list is read, since a later entry may still raise the highest
        // ID.
        if (id == -1) {
            unnumbered.push_back(path.get());
        } else {
            highest = std::max(highest, id);
        }
        paths_.push_back(std::move(path));
        CallProgressHook();
    }
    // The collected pointers stay valid while paths_ shifts, because the vector moves only the
    // owning pointers and not the paths. Each one dies when its slot is erased or replaced, and is
    // not used after that.
    for (BGPath* path : unnumbered) {
        const auto at = std::find_if(paths_.begin(), paths_.end(), [path](const auto& p) { return p.get() == path; });
        // A path numbered with the largest number leaves none for the unnumbered ones.
        if (highest == std::numeric_limits<int32_t>::max()) {
            LOG_MSG(MSG_BADDATA) << "No path number is left for an unnumbered background path; it is dropped";
            paths_.erase(at);
            continue;
        }
        auto& slot = *at;
        // A path takes its number when constructed, so its points are copied into a new path with
        // the next number. Assigning that to the slot destroys the old one. IDs 7, none, 3, none
        // become 7, 8, 3, 9.
        auto numbered = std::make_unique<BGPath>(this, ++highest);
        for (int i = 0; i < path->GetSpline().GetCount(); ++i) {
            numbered->GetSpline().AddPoint(path->GetSpline().GetPoint(i)->position);
        }
        slot = std::move(numbered);
    }
    SortPaths();
    // The list has just been sorted, so the last path holds the highest ID, and AddPath counts on
    // from there.
    lastPathID_ = paths_.empty() ? 0 : paths_.back()->GetID();

    for (const script::LuaObject& entry :
         script::ListEntries(table.GetByName("Background"), script::kMaxListEntries, "Background")) {
        if (entry.IsTable()) {
            // Entries without a type, or of a type nobody can build, come back as null and are
            // skipped without ending the load.
            if (std::unique_ptr<BGElement> element = CreateElementFromTable(entry)) AddElement(std::move(element));
        }
        CallProgressHook();
    }

    for (const script::LuaObject& entry :
         script::ListEntries(table.GetByName("Waypoints"), script::kMaxListEntries, "Waypoints")) {
        if (!entry.IsTable()) continue;
        // Without an ID, a waypoint takes the lowest number still free among those read so far,
        // not among those of the whole file.
        AddWaypoint(ToSceneUnits(SH::GetTableVec2(entry, "Pos", {0.0f, 0.0f})), SH::GetTableInt(entry, "ID", -1));
        CallProgressHook();
    }
    SortWaypoints();
}

bool BGScene::SaveFile(const std::string& path)
{
    script::WriteLua writer;
    if (!writer.Open(path)) {
        LOG_MSG(MSG_ERROR) << "Unable to write Background " << path;
        return false;
    }
    writer.BeginTable("BGScene");
    Save(writer);
    writer.EndTable(false);
    // Success is reported only after closing, because a write can still fail after the file was
    // opened.
    if (!writer.Close()) {
        LOG_MSG(MSG_ERROR) << "Unable to write Background " << path;
        return false;
    }
    return true;
}

void BGScene::Save(script::WriteLua& writer)
{
    const math::Vec2 screen = GetScreenSize();
    writer.BeginTable("Info");
    writer.WriteString("BackgroundImg", backgroundImage_);
    writer.WriteVec2("Min", min_);
    writer.WriteVec2("Max", max_);
    // A scene without a grid writes none: the reader builds an empty grid from any size it
    // finds, and the scene would come back with one.
    writer.WriteInt("Width", tiles_.empty() ? 0 : width_);
    writer.WriteInt("Height", tiles_.empty() ? 0 : height_);
    writer.WriteVec2("TileSize", tileSize_);
    // The current screen size goes with the file, since the fractions in it mean nothing in pixels
    // without it. A later load reads it back as the original size.
    writer.WriteUInt("OrigWidth", static_cast<uint32_t>(screen.x));
    writer.WriteUInt("OrigHeight", static_cast<uint32_t>(screen.y));
    writer.EndTable();

    writer.BeginTable("Background");
    // The order of the two lists does not matter to a reader, because AddElement picks the list
    // again by sort value. The order within a list does: elements of equal sort keep their file
    // order.
    for (const auto* list : {&upper_, &lower_}) {
        for (const auto& element : *list) {
            writer.BeginTable(nullptr);
            element->Save(writer);
            writer.EndTable();
        }
    }
    writer.EndTable();

    writer.BeginTable("Paths");
    for (const auto& path : paths_) {
        writer.BeginTable(nullptr);
        writer.WriteInt("ID", path->GetID());
        writer.BeginTable("Nodes");
        const math::SplineCache2D& spline = path->GetSpline();
        for (int i = 0; i < spline.GetCount(); ++i) {
            // Undoes the ToSceneUnits of the load. Waypoints below are treated the same way, while
            // Min, Max and the tile size are written unconverted.
            const math::Vec2 p = ToDesignUnits(spline.GetPoint(i)->position);
            writer.PrintfIndented("{ %s, %s }, \n", BGSceneNodeNumber(p.x).c_str(), BGSceneNodeNumber(p.y).c_str());
        }
        writer.EndTable();
        writer.EndTable();
    }
    writer.EndTable();

    if (!tiles_.empty()) {
        writer.BeginTable("BackgroundTiles");
        for (const BGTile& tile : tiles_) {
            writer.BeginTable(nullptr);
            writer.WriteString("Img", tile.imageName);
            writer.WriteInt("x", tile.x);
            writer.WriteInt("y", tile.y);
            writer.WriteInt("Rot", tile.rot);
            writer.EndTable();
        }
        writer.EndTable();
    }

    if (!waypoints_.empty()) {
        writer.BeginTable("Waypoints");
        for (const auto& waypoint : waypoints_) {
            writer.BeginTable(nullptr);
            writer.WriteVec2("Pos", ToDesignUnits(waypoint->position));
            writer.WriteInt("ID", waypoint->id);
            writer.EndTable();
        }
        writer.EndTable();
    }
}

// ---- Per frame ----

void BGScene::GetVisibleTiles(const math::Vec2& scroll, float zoom, int32_t& x0, int32_t& y0, int32_t& x1,
                              int32_t& y1) const
{
    // Gives an inclusive range of columns and rows. It starts as the whole grid, which is also the
    // answer when the zoom or tile size cannot be divided by. Callers check for an empty grid
    // first, as a width of 0 would give a last column of -1.
    x0 = 0;
    y0 = 0;
    x1 = width_ - 1;
    y1 = height_ - 1;
    if (zoom <= 0.0f || tileSize_.x <= 0.0f || tileSize_.y <= 0.0f) return;
    const auto clampTo = [](double value, int32_t hi) {
        // Written as a negated test so that NaN also gives 0. The limits are applied before the
        // cast because converting a double outside the integer range is undefined.
        if (!(value > 0.0)) return 0;
        if (value > static_cast<double>(hi)) return hi;
        return static_cast<int32_t>(value);
    };
    // The range is deliberately loose. With a scroll of 1.0, tiles of 0.4, zoom 1 and 10 columns,
    // cx is 2 and nx is 3, giving columns 0 to 6, although the view from 1.0 to 2.0 touches only 2
    // to 4. Render then tests each tile exactly.
    const double cx = std::trunc(static_cast<double>(scroll.x) / tileSize_.x);
    const double cy = std::trunc(static_cast<double>(scroll.y) / tileSize_.y);
    const double nx = 1.0 + std::floor(1.0 / (static_cast<double>(zoom) * tileSize_.x));
    const double ny = 1.0 + std::floor(1.0 / (static_cast<double>(zoom) * tileSize_.y));
    x0 = clampTo(cx - nx, width_ - 1);
    x1 = clampTo(cx + nx + 1.0, width_ - 1);
    y0 = clampTo(cy - ny, height_ - 1);
    y1 = clampTo(cy + ny + 1.0, height_ - 1);
}

void BGScene::Tick(float dt)
{
    // Clamps the scroll again, since the zoom or the bounds may have changed since it was last
    // set.
    SetScroll(scroll_);
    if (!tiles_.empty()) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GetVisibleTiles(scroll_, zoom_, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; ++y) {
            // Sprites outside the range are not advanced, so they resume where they stopped when
            // they come into view.
            for (int32_t x = x0; x <= x1; ++x) tiles_[static_cast<size_t>(x + y * width_)].sprite.Load(dt);
        }
    }
    // An element's tick may not add or remove elements, so the lists are walked by index.
    for (const auto* list : {&lower_, &upper_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            BGElement& element = *(*list)[i];
            // Being shown is not required here, unlike in Render: a hidden element that is active
            // and on screen keeps ticking. One that is off screen stands still.
            if (element.IsActive() && element.IsOnScreen(scroll_, zoom_)) element.Tick(dt);
        }
    }
    if (editor_) editor_->Tick(dt);
}

void BGScene::Render(float zoom)
{
    // Stored for Tick and SetScroll, which get no zoom of their own.
    zoom_ = zoom;
    Graphics* graphics = Graphics::GetInstance();
    if (!tiles_.empty() && graphics) {
        // Tiles are drawn with blending off, and it is switched back on after the loop. Leaving it
        // off would affect the elements drawn next.
        if (tileRenderModeSwitch_) graphics->SetRenderMode(gfx::RM_ALPHABLEND, 0);
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GetVisibleTiles(scroll_, zoom, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                BGTile& tile = tiles_[static_cast<size_t>(x + y * width_)];
                Image* image = tile.sprite.GetImage();
                if (!image) continue;
                const math::Vec2 o{static_cast<float>(x) * tileSize_.x, static_cast<float>(y) * tileSize_.y};
                const math::Vec2 e = o + tileSize_;
                // The tile is tested in view units, where the view runs from 0 to 1. Tiles that
                // only touch an edge are skipped, and so are those with a NaN position, because
                // the whole test is negated. With a scroll of 1.0 and tiles of 0.4, column 1 ends
                // at 0.8 and is skipped, while column 2 ends at 1.2 and is drawn.
                if (!(zoom * (o.x - scroll_.x) < 1.0f && zoom * (o.y - scroll_.y) < 1.0f &&
                      zoom * (e.x - scroll_.x) > 0.0f && zoom * (e.y - scroll_.y) > 0.0f)) {
                    continue;
                }
                tile.sprite.position = (o - scroll_) * zoom;
                tile.sprite.size = tileSize_ * zoom;
                // A sprite-set frame keeps its own rectangle in the atlas.
                if (!tile.sprite.GetInstance() && image->GetWidth() > 0 && image->GetHeight() > 0) {
                    const float w = static_cast<float>(image->GetWidth());
                    const float h = static_cast<float>(image->GetHeight());
                    // A picture of odd size sits in the corner of a padded power-of-two texture:
                    // the far edge is the picture's, not the texture's.
                    uint32_t padX = 0, padY = 0;
                    if (image->GetSurface()) image->GetSurface()->GetPaddingExtra(padX, padY);
                    // A 512-wide texture with 112 columns of padding ends at 400 / 512 = 0.78125.
                    // Padding as wide as the texture or wider would give zero or less, so the full
                    // width is used then.
                    const float uEnd = padX < image->GetWidth() ? (w - static_cast<float>(padX)) / w : 1.0f;
                    const float vEnd = padY < image->GetHeight() ? (h - static_cast<float>(padY)) / h : 1.0f;
                    // The rectangle is drawn in by one texel on each side, so that texture
                    // filtering at a tile's border does not reach past the picture. For an
                    // unpadded width of 512, u runs from 1/512 to 511/512.
                    const float iu = 1.0f / w;
                    const float iv = 1.0f / h;
                    tile.sprite.inset = false;
                    tile.sprite.uv1 = {iu, iv};
                    tile.sprite.uv2 = {uEnd - iu, vEnd - iv};
                }
                tile.sprite.Render();
            }
        }
        if (tileRenderModeSwitch_) graphics->SetRenderMode(gfx::RM_ALPHABLEND, 1);
    }
    for (size_t i = 0; i < lower_.size(); ++i) {
        BGElement& element = *lower_[i];
        if (element.IsActive() && element.IsShown() && element.IsOnScreen(scroll_, zoom)) element.Render(scroll_, zoom);
    }
}

// Kept apart from Render so that whatever the caller draws between the two lies over the lower
// list and under the upper one. The editor comes last, on top of everything drawn here.
void BGScene::RenderTop(float zoom)
{
    zoom_ = zoom;
    for (size_t i = 0; i < upper_.size(); ++i) {
        BGElement& element = *upper_[i];
        if (element.IsActive() && element.IsShown() && element.IsOnScreen(scroll_, zoom)) element.Render(scroll_, zoom);
    }
    if (editor_) {
        if (editor_->CanEdit()) DrawEditorOverlay(zoom);
        editor_->Render(scroll_, zoom);
    }
}

void BGScene::DrawEditorOverlay(float zoom)
{
    constexpr num::ColorARGB kPathColour = 0xFFFFFF00u;
    constexpr num::ColorARGB kWaypointColour = 0xFF00FFFFu;
    constexpr num::ColorARGB kGridColour = 0x30FFFFFFu;
    constexpr int32_t kMaxGridLines = 400;
    dd::Manager& draw = dd::Manager::GetInstance();
    // World to view units: the same mapping the tiles use, so the overlay lines up with them at
    // any zoom.
    const auto toScreen = [&](const math::Vec2& world) { return (world - scroll_) * zoom; };

    // Grid lines over the visible part of the world, only while they are not too dense to see.
    const float z = zoom > 0.0f ? zoom : 1.0f;
    if (gridSize_.x > 0.0f && gridSize_.y > 0.0f) {
        const math::Vec2 far = scroll_ + math::Vec2(1.0f / z, 1.0f / z);
        // The last grid line at or before the left edge of the view. With an origin of 0, a
        // spacing of 0.1 and a scroll of 0.25, floor(2.5) is 2 and the first line is at 0.2.
        const float firstX = gridOrigin_.x + std::floor((scroll_.x - gridOrigin_.x) / gridSize_.x) * gridSize_.x;
        const float firstY = gridOrigin_.y + std::floor((scroll_.y - gridOrigin_.y) / gridSize_.y) * gridSize_.y;
        const float columns = (far.x - firstX) / gridSize_.x;
        const float rows = (far.y - firstY) / gridSize_.y;
        // Counts columns and rows together. A 10-pixel grid on a 1920 x 1080 screen has about 192
        // + 108 = 300 and is drawn; at zoom 0.5 it would have about 600 and is left out. NaN fails
        // the comparisons too.
        if (columns >= 0.0f && rows >= 0.0f && columns + rows < static_cast<float>(kMaxGridLines)) {
            for (float x = firstX; x <= far.x; x += gridSize_.x) {
                draw.AddLine2D(toScreen({x, scroll_.y}), toScreen({x, far.y}), kGridColour);
            }
            for (float y = firstY; y <= far.y; y += gridSize_.y) {
                draw.AddLine2D(toScreen({scroll_.x, y}), toScreen({far.x, y}), kGridColour);
            }
        }
    }
    for (const auto& path : paths_) draw.AddSpline2(&path->GetSpline(), 0.0f, kPathColour, true, scroll_, zoom);
    const math::Vec2 screen = GetScreenSize();
    // Three pixels each way. It is added after the conversion to view units, so the marker stays
    // the same size at every zoom.
    const math::Vec2 half{3.0f / screen.x, 3.0f / screen.y};
    for (const auto& waypoint : waypoints_) {
        const math::Vec2 centre = toScreen(waypoint->position);
        draw.AddBox2D(centre - half, centre + half, kWaypointColour);
    }
}

// Closing destroys the editor with its state, and opening an open one keeps it. The other methods
// take a null editor_ to mean closed.
void BGScene::SetEditorOpen(bool open)
{
    if (!open) {
        editor_.reset();
        return;
    }
    if (!editor_) editor_ = BGEditorCreator::Instance().Create(*this);
}

// The view is 1 / zoom wide, so the scroll may go no further than the maximum less that. A scene
// from 0 to 2 at zoom 2 scrolls up to 1.5. A scene smaller than the view would put the upper limit
// below the lower one, which std::clamp does not allow, so the limit is raised to the minimum and
// the scroll is pinned there.
void BGScene::SetScroll(const math::Vec2& position)
{
    const float z = zoom_ > 0.0f ? zoom_ : 1.0f;
    const math::Vec2 hi{std::max(max_.x - 1.0f / z, min_.x), std::max(max_.y - 1.0f / z, min_.y)};
    scroll_.x = std::clamp(position.x, min_.x, hi.x);
    scroll_.y = std::clamp(position.y, min_.y, hi.y);
    // NaN passes through std::clamp, as its comparisons all fail, and would then spread to every
    // position drawn.
    if (std::isnan(position.x)) scroll_.x = min_.x;
    if (std::isnan(position.y)) scroll_.y = min_.y;
}

// The step is a distance per call and is not scaled by time here, so the speed passed in has to
// allow for the frame length. SetScroll does the clamping. The result is true whether or not the
// scroll moved.
bool BGScene::EdgeScroll(const math::Vec2& pointer, float speed)
{
    const float step = speed * kBGSceneEdgeSpeed;
    if (pointer.x < kBGSceneEdgeBand) {
        SetScroll({scroll_.x - step, scroll_.y});
    } else if (pointer.x > 1.0f - kBGSceneEdgeBand) {
        SetScroll({scroll_.x + step, scroll_.y});
    }
    // From the scroll after the horizontal step, so a corner scrolls both ways.
    if (pointer.y < kBGSceneEdgeBand) {
        SetScroll({scroll_.x, scroll_.y - step});
    } else if (pointer.y > 1.0f - kBGSceneEdgeBand) {
        SetScroll({scroll_.x, scroll_.y + step});
    }
    return true;
}

// ---- Input (only an open editor takes it) ----

namespace {

// With no UI manager, nothing counts as being over the UI.
bool BGScenePointerOverUI(const math::Vec2& position)
{
    ui::UIManager* manager = ui::UIManager::Existing();
    return manager && manager->IsMouseOverUI(position);
}

} // namespace

bool BGScene::OnMouseButton(const input::GestureEvent& button, const input::MouseState& state)
{
    // A press over the UI is left to the UI, so a click on a panel does not also edit the scene
    // beneath it.
    if (!editor_ || BGScenePointerOverUI(state.position)) return false;
    editor_->OnMouseButton(button.code, state.position);
    return true;
}

bool BGScene::OnMouseDown(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!editor_ || BGScenePointerOverUI(state.position)) return false;
    editor_->OnMouseDown(button.code, state.position);
    return true;
}

bool BGScene::OnMouseUp(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!editor_ || BGScenePointerOverUI(state.position)) return false;
    // Unlike a press, a release counts as taken only if the editor says so.
    return editor_->OnMouseUp(button.code, state.position);
}

bool BGScene::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    // Moves and wheel turns reach the editor even over the UI, so a drag begun in the scene goes
    // on when the pointer crosses a panel.
    if (!editor_) return false;
    editor_->OnMouseMove(oldPosition, newPosition);
    return true;
}

bool BGScene::OnMouseWheel(int32_t direction, const input::MouseState&)
{
    if (!editor_) return false;
    editor_->OnMouseWheel(direction);
    return true;
}

// The editor key opens and closes the editor only while cheats are enabled, and is otherwise
// reported as not taken. It is not passed on to the editor; other keys are, as long as it is open.
bool BGScene::ToggleEditor(const input::KeyState& key)
{
    if (key.code == editorKey_) {
        GameApp* application = GameApp::GetInstance();
        if (!application || !application->AreCheatsEnabled()) return false;
        SetEditorOpen(!editor_);
        return true;
    }
    if (!editor_) return false;
    editor_->OnKeyDown(key);
    return true;
}

bool BGScene::OnKeyUp(const input::KeyState&) { return false; }

bool BGScene::OnKeyHeld(const input::KeyState& key)
{
    if (!editor_) return false;
    editor_->OnKeyHeld(key);
    return true;
}

// Restarts the tile animations and returns the elements to their home state. The scroll, paths and
// waypoints stay as they are.
void BGScene::Reset()
{
    for (BGTile& tile : tiles_) tile.sprite.SetTime(0.0f);
    for (const auto* list : {&upper_, &lower_}) {
        for (const auto& element : *list) element->ResetToHome();
    }
}

// ---- Elements ----

std::unique_ptr<BGElement> BGScene::CreateElement(const std::string& typeWord)
{
    switch (BGElement::KindFromName(typeWord)) {
    case BGElement::kPartSys: return std::make_unique<BGPartSys>(this);
    case BGElement::kDecal: return std::make_unique<BGDecal>(this);
    case BGElement::kUVDecal: return std::make_unique<BGUVDecal>(this);
    case BGElement::kBobDecal: return std::make_unique<BGBobDecal>(this);
    case BGElement::kRotDecal: return std::make_unique<BGRotDecal>(this);
    case BGElement::kGlowDecal: return std::make_unique<BGGlowDecal>(this);
    case BGElement::kPanDecal: return std::make_unique<BGPanDecal>(this);
    case BGElement::kBiped: return std::make_unique<BGBiped>(this);
    case BGElement::kVAnim: return std::make_unique<BGVAnim>(this);
    case BGElement::kSoftbody: return std::make_unique<BGSoftbody>(this);
    default: break;
    }
    // Reached only for words the built-in kinds do not claim, so a custom component cannot replace
    // one of those. The caller has to be ready for null.
    return CustomComponentFactory::Instance().Create(typeWord, this);
}

// The element returned is loaded but not yet part of the scene; the caller owns it until it passes
// it to AddElement.
std::unique_ptr<BGElement> BGScene::CreateElementFromTable(const script::LuaObject& table)
{
    const std::string type = script::ScriptHelper::GetTableString(table, "Type", "");
    if (type.empty()) return nullptr;
    std::unique_ptr<BGElement> element = CreateElement(type);
    if (element) element->Load(table);
    return element;
}

// Negative sorts go below, zero and above go on top. The stable sort puts a new element after
// those of equal sort, so it is drawn over them: adding 0 to 0, 2 gives old 0, new 0, 2. The sort
// value decides the list only here, so a later change of sign does not move an element between
// lists by itself.
void BGScene::AddElement(std::unique_ptr<BGElement> element)
{
    if (!element) return;
    auto& list = element->GetSort() < 0.0f ? lower_ : upper_;
    list.push_back(std::move(element));
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->GetSort() < b->GetSort(); });
}

// Hands ownership to the caller, so dropping the result destroys the element. Null means that it
// was in neither list.
std::unique_ptr<BGElement> BGScene::RemoveElement(BGElement* element)
{
    for (auto* list : {&lower_, &upper_}) {
        auto it = std::find_if(list->begin(), list->end(), [element](const auto& e) { return e.get() == element; });
        if (it != list->end()) {
            std::unique_ptr<BGElement> taken = std::move(*it);
            list->erase(it);
            return taken;
        }
    }
    return nullptr;
}

// Searches from the element drawn last to the one drawn first, ignoring case, so of several with
// the same ID the topmost is returned.
BGElement* BGScene::FindElement(const std::string& id) const
{
    for (const auto* list : {&upper_, &lower_}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (num::EqualsNoCase((*it)->GetID(), id)) return it->get();
        }
    }
    return nullptr;
}

bool BGScene::DeleteElementAt(const math::Vec2& point)
{
    for (auto* list : {&upper_, &lower_}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if ((*it)->IsPickable() && (*it)->HitTest(point)) {
                // A reverse iterator's base is one place past the element it refers to, so it is
                // advanced once to make base() point at the element itself.
                list->erase(std::next(it).base());
                return true;
            }
        }
    }
    return false;
}

// Adds hits to the end of out, topmost first, without clearing it. The pointers are borrowed and
// die with their elements.
void BGScene::PickElements(const math::Vec2& point, std::vector<BGElement*>& out, bool shownOnly) const
{
    for (auto it = upper_.rbegin(); it != upper_.rend(); ++it) {
        const BGElement& e = **it;
        if (e.IsPickable() && (!shownOnly || e.IsShown()) && e.HitTest(point)) out.push_back(it->get());
    }
    for (auto it = lower_.rbegin(); it != lower_.rend(); ++it) {
        if ((*it)->HitTest(point)) out.push_back(it->get());
    }
}

// The tile cells stay, with their names and places; only their sprites are released. The grid
// therefore keeps its size until ResizeTiles or DestroyTiles changes it.
void BGScene::ClearContent()
{
    lower_.clear();
    upper_.clear();
    paths_.clear();
    waypoints_.clear();
    for (BGTile& tile : tiles_) tile.sprite.Release();
}

// Copies elements only, without tiles, paths or waypoints, into a new scene whose origin is the
// region's minimum. The clones are created by the copy, so they belong to it and not to this
// scene.
std::unique_ptr<BGScene> BGScene::CopyRegion(const math::Vec2& min, const math::Vec2& max)
{
    auto copy = std::make_unique<BGScene>();
    copy->min_ = {0.0f, 0.0f};
    copy->max_ = max - min;
    for (const auto* list : {&lower_, &upper_}) {
        for (const auto& element : *list) {
            const math::Vec2 p = element->GetPosition();
            const math::Vec2 far = p + element->GetSize();
            // Touching the region is enough, and elements are not cut at its edge. For a region
            // from 1, 1 to 2, 2, an element at 1.2, 0.9 with size 0.3 is copied whole and lands at
            // 0.2, -0.1.
            if (p.x > max.x || p.y > max.y || far.x < min.x || far.y < min.y) continue;
            std::unique_ptr<BGElement> clone = copy->CreateElement(element->GetTypeName());
            if (!clone) continue;
            clone->CopyFrom(*element);
            clone->SetSize(element->GetSize());
            clone->SetPosition(clone->GetPosition() - min);
            copy->AddElement(std::move(clone));
        }
    }
    return copy;
}

// ---- Tiles ----

void BGScene::UpdateBounds()
{
    min_ = {0.0f, 0.0f};
    max_ = {tileSize_.x * static_cast<float>(width_), tileSize_.y * static_cast<float>(height_)};
}

// Changes the grid while keeping the tiles that fit both sizes. A size over the limits leaves
// everything as it was. A width or height of 0 or less leaves no cells, though the numbers are
// still stored.
void BGScene::ResizeTiles(int32_t width, int32_t height, const math::Vec2& tileSize)
{
    if (!BGSceneGridSizeAccepted(width, height)) return;
    std::vector<BGTile> old = std::move(tiles_);
    const int32_t oldWidth = width_;
    const int32_t oldHeight = height_;
    tiles_.clear();
    width_ = width;
    height_ = height;
    tileSize_ = tileSize;
    if (width > 0 && height > 0) {
        tiles_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                BGTile& cell = tiles_[static_cast<size_t>(x + y * width)];
                // The old sizes can be above zero with no cells behind them, because DestroyTiles
                // does not reset them. Each index uses its own row width: going from 4 x 3 to 6 x
                // 2, cell 3, 1 is index 7 in the old list and 9 in the new one, the third row is
                // dropped, and columns 4 and 5 start blank.
                if (!old.empty() && x < oldWidth && y < oldHeight) {
                    const BGTile& before = old[static_cast<size_t>(x + y * oldWidth)];
                    cell.x = before.x;
                    cell.y = before.y;
                    cell.rot = before.rot;
                    cell.imageName = before.imageName;
                    if (before.sprite.HasImage()) cell.sprite.Setup(before.imageName, {0.0f, 0.0f}, {1.0f, 1.0f});
                } else {
                    cell.x = x;
                    cell.y = y;
                    cell.rot = 0;
                }
            }
        }
    }
    // The scroll is not clamped to the new bounds here; the next Tick does that.
    UpdateBounds();
}

void BGScene::SetTile(int32_t x, int32_t y, const std::string& imageName, int32_t rot, bool replace)
{
    // Places outside the grid are ignored, so tile entries from a file need no check by the
    // caller.
    if (tiles_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // A refused name leaves the tile as it was. An empty name is allowed and gives a cell without
    // a picture name.
    if (!imageName.empty() && !BGSceneAcceptName(imageName, "tile")) return;
    std::string name = imageName;
    // A name with a dot is taken for a file name. If its base name is known to the sprite set,
    // that name is stored and drawn instead.
    if (name.find('.') != std::string::npos) {
        const std::string base = util::GetBaseName(name);
        if (!base.empty() && ui::SpriteSet::Instance().Peek(base)) name = base;
    }
    BGTile& cell = tiles_[static_cast<size_t>(x + y * width_)];
    // Without replace, a cell that already has a name keeps it and its rotation, and these are
    // what Save writes. The sprite below takes the new picture in either case.
    if (replace || cell.imageName.empty()) {
        cell.imageName = name;
        cell.rot = rot;
    }
    cell.sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    // A step of zero loads the picture now, without waiting for a Tick that finds the tile in
    // view.
    cell.sprite.Load(0.0f);
    // Flip mode 1 mirrors the picture across; the grid has no other flips.
    cell.sprite.mirror = (rot & 1) != 0;
}

// Turns the scene into a single tile of the picture's own size, so the bounds become the
// picture's. The old grid goes first, and a refused name or a missing image leaves the scene with
// no grid.
void BGScene::SetBackgroundImage(const std::string& name)
{
    DestroyTiles();
    if (!BGSceneAcceptName(name, "image")) return;
    ui::UISprite probe;
    probe.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    if (!probe.HasImage()) return;
    math::Vec2 size{0.0f, 0.0f};
    probe.GetSize(size, 1.0f);
    ResizeTiles(1, 1, size);
    SetTile(0, 0, name, 0, true);
}

// Width, height, tile size and bounds stay behind, so whether a grid exists must be asked of
// tiles_ and not of the sizes.
void BGScene::DestroyTiles() { tiles_.clear(); }

// The pointer is good only until ResizeTiles or DestroyTiles next changes the grid.
const BGTile* BGScene::GetTile(int32_t x, int32_t y) const
{
    if (tiles_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return &tiles_[static_cast<size_t>(x + y * width_)];
}

// ---- Paths and waypoints ----

void BGScene::SortPaths()
{
    std::stable_sort(paths_.begin(), paths_.end(), [](const auto& a, const auto& b) { return a->GetID() < b->GetID(); });
}

void BGScene::SortWaypoints()
{
    std::stable_sort(waypoints_.begin(), waypoints_.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
}

bool BGScene::AddPath(const math::Spline2D& spline, int32_t id)
{
    // An ID of -1 asks for the next number. Deleting a path does not lower the counter, so numbers
    // are not reused before the next load: after 9 comes 10, and if 10 is deleted the next is 11.
    if (id == -1) {
        // Counting past the largest integer would overflow, which is undefined for signed numbers,
        // so the path is refused.
        if (lastPathID_ == std::numeric_limits<int32_t>::max()) {
            LOG_MSG(MSG_BADDATA) << "No path number is left for a new background path";
            return false;
        }
        id = ++lastPathID_;
    }
    auto path = std::make_unique<BGPath>(this, id);
    // The points are copied, so the caller's spline stays its own and may change or go afterwards.
    for (int i = 0; i < spline.GetCount(); ++i) path->GetSpline().AddPoint(spline.GetPoint(i)->position);
    paths_.push_back(std::move(path));
    SortPaths();
    return true;
}

// Returns the first path within the distance in ID order, which need not be the nearest. The
// distance is in scene units and so looks larger on screen when zoomed in.
BGPath* BGScene::FindPathAt(const math::Vec2& point)
{
    for (const auto& path : paths_) {
        float distance = 0.0f;
        math::Vec2 nearest;
        if (path->GetSpline().ProjectPoint(point, distance, &nearest, kBGScenePathPickDistance)) return path.get();
    }
    return nullptr;
}

bool BGScene::DeletePathAt(const math::Vec2& point)
{
    BGPath* path = FindPathAt(point);
    if (!path) return false;
    // The search cannot fail, as the path was just found in this same list; erasing the end
    // iterator would be undefined.
    paths_.erase(std::find_if(paths_.begin(), paths_.end(), [path](const auto& p) { return p.get() == path; }));
    return true;
}

// A negative ID asks for the lowest free number from 1: with 1, 2 and 4 in use it is 3. Once all
// numbers below the maximum are taken, further waypoints share the maximum. An ID given by the
// caller is used as it is, even if another waypoint has it.
void BGScene::AddWaypoint(const math::Vec2& position, int32_t id)
{
    if (id < 0) {
        id = kMaxWaypointID;
        for (int32_t candidate = 1; candidate < kMaxWaypointID; ++candidate) {
            const bool used = std::any_of(waypoints_.begin(), waypoints_.end(),
                                          [candidate](const auto& w) { return w->id == candidate; });
            if (!used) {
                id = candidate;
                break;
            }
        }
    }
    auto waypoint = std::make_unique<BGWaypoint>();
    waypoint->position = position;
    waypoint->id = id;
    waypoints_.push_back(std::move(waypoint));
    SortWaypoints();
}

// Looks for a waypoint within three pixels on each axis, measured at zoom 1, and takes the one
// with the lowest ID if several match. With remove set, ownership goes to the holder if there is
// one; otherwise the waypoint is destroyed here.
BGWaypoint* BGScene::FindWaypointAt(const math::Vec2& point, bool remove, std::unique_ptr<BGWaypoint>* removed)
{
    const math::Vec2 screen = GetScreenSize();
    const float dx = 3.0f / screen.x;
    const float dy = 3.0f / screen.y;
    for (auto it = waypoints_.begin(); it != waypoints_.end(); ++it) {
        const math::Vec2& p = (*it)->position;
        if (std::fabs(p.x - point.x) > dx || std::fabs(p.y - point.y) > dy) continue;
        // Taken before the move, because the slot's pointer is null afterwards. Without a holder
        // it would dangle on return, so null is returned instead, and the caller cannot tell that
        // from finding nothing.
        BGWaypoint* found = it->get();
        if (remove) {
            std::unique_ptr<BGWaypoint> taken = std::move(*it);
            waypoints_.erase(it);
            if (removed) *removed = std::move(taken);
            // Without a holder the caller only wanted it gone.
            return removed ? found : nullptr;
        }
        return found;
    }
    return nullptr;
}

} // namespace background
