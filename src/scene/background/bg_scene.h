// The background scene behind a screen, a level or the map: a grid of image tiles (or one
// image as a single tile), animated elements drawn behind (Sort < 0) and in front of the
// owner's content, named paths and numbered waypoints. Read from and written to a Lua file
// with the global table "BGScene". Positions are screen fractions; files hold them for the
// design size and are converted when read.
//
// Owners get their scene from Create; tests install recording scenes through InstallCreator.
// The editor comes from the installed BGEditorCreator (none by default): the scene's editor
// key opens and closes it while cheats are enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/math_spline.h"
#include "core/math_vector.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "ui/ui_sprite.h"

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace background {

class BGElement;

// One grid cell.
struct BGTile {
    ui::UISprite sprite;
    std::string imageName;
    int32_t x = 0;
    int32_t y = 0;
    int32_t rot = 0;  // the sprite's flip mode, 0 = not flipped
};

class BGScene;

// A named spline of at most kMaxPathNodes control points.
class BGPath {
public:
    static constexpr float kCacheStep = 0.001f;
    static constexpr int kMaxPathNodes = 50;

    BGPath(BGScene* scene, int32_t id);
    BGScene* GetScene() const { return scene_; }
    int32_t GetID() const { return id_; }
    math::SplineCache2D& GetSpline() { return spline_; }
    const math::SplineCache2D& GetSpline() const { return spline_; }

private:
    BGScene* scene_;
    math::SplineCache2D spline_{kCacheStep, kMaxPathNodes};
    int32_t id_;
};

struct BGWaypoint {
    math::Vec2 position{0.0f, 0.0f};
    int32_t id = 0;
};

// What a scene asks of its open editor. The scene passes it the keys, the pointer (presses and
// releases only when not over the UI) and the wheel, ticks it and draws it after its elements.
class BGSceneEditor {
public:
    virtual ~BGSceneEditor() = default;
    virtual void Tick(float dt) = 0;
    virtual void Render(const math::Vec2& scroll, float zoom) = 0;
    virtual void OnKeyDown(const input::KeyState& key) = 0;
    virtual void OnKeyHeld(const input::KeyState& key) = 0;
    virtual void OnMouseMove(const math::Vec2& previous, const math::Vec2& position) = 0;
    // Buttons: 0 left, 1 right.
    virtual void OnMouseButton(int32_t button, const math::Vec2& position) = 0;
    virtual void OnMouseDown(int32_t button, const math::Vec2& position) = 0;
    virtual bool OnMouseUp(int32_t button, const math::Vec2& position) = 0;
    virtual void OnMouseWheel(int32_t delta) = 0;
    // While true the scene draws its editing overlay (paths, waypoints, grid).
    virtual bool CanEdit() = 0;
};

// Makes a scene's editor; the null default makes none.
class BGEditorCreator : public num::Installable<BGEditorCreator> {
public:
    virtual ~BGEditorCreator() = default;
    virtual std::unique_ptr<BGSceneEditor> Create(BGScene&) { return nullptr; }
};

class BGScene {
public:
    using Creator = std::function<std::unique_ptr<BGScene>()>;
    using ProgressHook = void (*)(void* user);

    // Waypoints without an ID take the smallest free one in 1..kMaxWaypointID.
    static constexpr int32_t kMaxWaypointID = 254;
    static constexpr int32_t kDefaultEditorKey = 113;  // F2

    BGScene();
    virtual ~BGScene();
    BGScene(const BGScene&) = delete;
    BGScene& operator=(const BGScene&) = delete;

    // A new scene from the installed creator (a plain scene without one).
    static std::unique_ptr<BGScene> Create();
    // An empty creator puts the plain scene back.
    static void InstallCreator(Creator creator);

    // ---- Process-wide switches and sizes ----
    // Tile sizes read from files are converted from the screen they were saved at.
    static void SetRescaleTiles(bool on);
    static bool GetRescaleTiles();
    // Element positions scale like sizes instead of keeping their centre.
    static void SetKeepPixelPositions(bool on);
    static bool GetKeepPixelPositions();
    // The layout size files are written for; 0 (the start) means the current screen size.
    static void SetDesignSize(float width, float height);
    static math::Vec2 GetDesignSize();
    // The render target's size in pixels (never below 1).
    static math::Vec2 GetScreenSize();

    // ---- Conversions of values read from files ----
    // value x design size / screen size, per axis.
    static math::Vec2 ToSceneUnits(const math::Vec2& value);
    // The way back, for writing: a file written at any screen reads back the same.
    static math::Vec2 ToDesignUnits(const math::Vec2& value);
    // Sizes saved at another screen (OrigWidth/OrigHeight) keep their pixel size.
    math::Vec2 AdjustSize(const math::Vec2& size) const;
    // Keeps the element's centre (or scales like a size with the keep-pixel switch).
    math::Vec2 AdjustPosition(const math::Vec2& position, const math::Vec2& fileSize,
                              const math::Vec2& adjustedSize) const;

    // ---- Editable object ----
    virtual bool SaveFile(const std::string& path);
    // Runs the file in a sandboxed state and reads its "BGScene" table. False (logged) when it
    // cannot be run; the scene is then left as it was.
    virtual bool Load(const std::string& path);
    virtual bool Clear() { return true; }
    virtual std::string GetClassName() const { return "gamebase"; }
    // Rewinds the tiles' animations and every element to its loaded state.
    virtual void Reset();
    virtual bool OnMouseButton(const input::GestureEvent& button, const input::MouseState& state);
    virtual bool OnMouseDown(const input::GestureEvent& button, const input::MouseState& state);
    virtual bool OnMouseUp(const input::GestureEvent& button, const input::MouseState& state);
    virtual bool OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition);
    virtual bool OnMouseWheel(int32_t direction, const input::MouseState& state);
    // The key-down handler: the editor key opens and closes the editor while cheats are
    // enabled; other keys go to the open editor. True when the scene used the key.
    virtual bool ToggleEditor(const input::KeyState& key);
    virtual bool OnKeyUp(const input::KeyState& key);
    // Keys held this frame, passed on to an open editor.
    virtual bool OnKeyHeld(const input::KeyState& key);

    // ---- Loading and saving ----
    void LoadFromLua(const script::LuaObject& table, bool loadImages);
    void Save(script::WriteLua& writer);
    void SetTiled(bool on) { tiled_ = on; }
    bool IsTiled() const { return tiled_; }
    void SetProgressHook(ProgressHook hook, void* user);

    // ---- Per frame ----
    virtual void Tick(float dt);
    // Tiles and lower elements.
    virtual void Render(float zoom);
    // Upper elements, then the editor overlay.
    virtual void RenderTop(float zoom);
    // Clamped to the scroll bounds at the current zoom.
    void SetScroll(const math::Vec2& position);
    const math::Vec2& GetScroll() const { return scroll_; }
    float GetZoom() const { return zoom_; }
    // Scrolls when the pointer is near a screen edge; answers true.
    virtual bool EdgeScroll(const math::Vec2& pointer, float speed);
    virtual bool HasEditor() const { return editor_ != nullptr; }
    BGSceneEditor* GetEditor() const { return editor_.get(); }
    // Opens the editor from the installed creator, or closes the open one.
    void SetEditorOpen(bool open);
    // Paths, waypoints and the grid, as the editor shows them.
    void DrawEditorOverlay(float zoom);
    // The editor's snapping grid: world position of line zero and the cell size.
    const math::Vec2& GetGridOrigin() const { return gridOrigin_; }
    const math::Vec2& GetGridSize() const { return gridSize_; }
    void SetGrid(const math::Vec2& origin, const math::Vec2& size)
    {
        gridOrigin_ = origin;
        gridSize_ = size;
    }
    // New elements placed by the editor get a random fraction added to their layer, so two
    // placed at one layer keep a stable order.
    bool GetLayerJitter() const { return layerJitter_; }
    void SetLayerJitter(bool on) { layerJitter_ = on; }

    // ---- Elements ----
    // Kinds 0..9 by their word, else the custom registry (kind 11); null when none knows it.
    std::unique_ptr<BGElement> CreateElement(const std::string& typeWord);
    // Reads "Type", makes the element and lets it read the table; null otherwise.
    std::unique_ptr<BGElement> CreateElementFromTable(const script::LuaObject& table);
    // The scene takes it: lower list when Sort < 0, else upper, each sorted by Sort.
    void AddElement(std::unique_ptr<BGElement> element);
    // Takes it out of its list and hands it back; null when the scene does not hold it.
    std::unique_ptr<BGElement> RemoveElement(BGElement* element);
    // Upper list from its end, then lower; IDs compared ignoring case.
    BGElement* FindElement(const std::string& id) const;
    bool DeleteElementAt(const math::Vec2& point);
    void PickElements(const math::Vec2& point, std::vector<BGElement*>& out, bool shownOnly) const;
    const std::vector<std::unique_ptr<BGElement>>& GetLowerElements() const { return lower_; }
    const std::vector<std::unique_ptr<BGElement>>& GetUpperElements() const { return upper_; }
    // Every element, path and waypoint goes; the tiles release their images, the grid stays.
    void ClearContent();
    // A new scene of copies of the elements overlapping [min, max], moved so min is its origin.
    std::unique_ptr<BGScene> CopyRegion(const math::Vec2& min, const math::Vec2& max);

    // ---- Tiles ----
    void SetTile(int32_t x, int32_t y, const std::string& imageName, int32_t rot, bool replace);
    void ResizeTiles(int32_t width, int32_t height, const math::Vec2& tileSize);
    // One tile of the image's own size (replaces the grid).
    void SetBackgroundImage(const std::string& name);
    void DestroyTiles();
    // Inclusive column and row range to tick and draw.
    void GetVisibleTiles(const math::Vec2& scroll, float zoom, int32_t& x0, int32_t& y0, int32_t& x1,
                         int32_t& y1) const;
    const BGTile* GetTile(int32_t x, int32_t y) const;
    bool HasTiles() const { return !tiles_.empty(); }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    const math::Vec2& GetTileSize() const { return tileSize_; }
    int32_t GetOrigWidth() const { return origWidth_; }
    int32_t GetOrigHeight() const { return origHeight_; }
    const std::string& GetBackgroundImage() const { return backgroundImage_; }
    const math::Vec2& GetMin() const { return min_; }
    const math::Vec2& GetMax() const { return max_; }
    void SetBounds(const math::Vec2& min, const math::Vec2& max)
    {
        min_ = min;
        max_ = max;
    }

    // ---- Paths and waypoints ----
    // id -1 takes the last path ID + 1. Copies the spline's points.
    bool AddPath(const math::Spline2D& spline, int32_t id);
    BGPath* FindPathAt(const math::Vec2& point);
    bool DeletePathAt(const math::Vec2& point);
    const std::vector<std::unique_ptr<BGPath>>& GetPaths() const { return paths_; }
    int32_t GetLastPathID() const { return lastPathID_; }
    // id < 0 takes the smallest free ID in 1..254.
    void AddWaypoint(const math::Vec2& position, int32_t id);
    // Within 3 pixels on both axes; taken out (and handed over) when remove is set.
    BGWaypoint* FindWaypointAt(const math::Vec2& point, bool remove, std::unique_ptr<BGWaypoint>* removed = nullptr);
    const std::vector<std::unique_ptr<BGWaypoint>>& GetWaypoints() const { return waypoints_; }

    const std::string& GetFileName() const { return fileName_; }
    int32_t GetEditorKey() const { return editorKey_; }
    // The virtual key that opens the scene's editor.
    void SetEditorKey(int32_t key) { editorKey_ = key; }
    // On (the default), tiles draw with the renderer's blending off and switch it on after.
    void SetTileRenderModeSwitch(bool on) { tileRenderModeSwitch_ = on; }
    bool GetTileRenderModeSwitch() const { return tileRenderModeSwitch_; }

protected:
    void UpdateBounds();
    void CallProgressHook();
    void SortPaths();
    void SortWaypoints();

    math::Vec2 tileSize_;
    int32_t width_ = 9;
    int32_t height_ = 9;
    int32_t origWidth_ = 0;
    int32_t origHeight_ = 0;
    std::vector<BGTile> tiles_;
    std::string backgroundImage_;
    math::Vec2 min_{0.0f, 0.0f};
    math::Vec2 max_{1.0f, 1.0f};
    std::vector<std::unique_ptr<BGElement>> lower_;
    std::vector<std::unique_ptr<BGElement>> upper_;
    std::vector<std::unique_ptr<BGPath>> paths_;
    std::vector<std::unique_ptr<BGWaypoint>> waypoints_;
    int32_t lastPathID_ = 0;
    math::Vec2 scroll_{0.0f, 0.0f};
    float zoom_ = 1.0f;
    bool tiled_ = true;
    int32_t editorKey_ = kDefaultEditorKey;
    bool tileRenderModeSwitch_ = true;
    std::string fileName_;
    ProgressHook progressHook_ = nullptr;
    void* progressUser_ = nullptr;
    math::Vec2 gridOrigin_{0.0f, 0.0f};
    math::Vec2 gridSize_{0.0f, 0.0f};
    bool layerJitter_ = false;
    // Last member: it goes first, while the elements its brushes hold still exist.
    std::unique_ptr<BGSceneEditor> editor_;
};

} // namespace background
