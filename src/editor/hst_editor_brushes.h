// The level editor's brushes: tiles, waypoints, props, actors, decorations and the background
// picture. Each switches one developer debug flag on while it lives and gives it back after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "editor/editor_brush.h"

namespace hst {

class HSTEditor;
class HSTLevel;
class HSTObj;
class HSTTextSelect;
class HSTTile;
class HSTWP;

class HSTEditorBrush : public editor::EditorBrush {
public:
    // flag: the debug flag kept on while the brush lives; negative for none.
    HSTEditorBrush(HSTEditor* owner, int32_t flag);
    ~HSTEditorBrush() override;

protected:
    HSTEditor* Editor() const;
    HSTLevel* Level() const;
    // The level's tile under the mouse; null off the grid.
    HSTTile* TileUnderMouse() const;
    // The tile's corner on screen.
    math::Vec2 TileAnchor(const HSTTile& tile, const math::Vec2& cameraOffset, float zoom) const;
    void DrawTileBox(const HSTTile& tile, const math::Vec2& cameraOffset, float zoom, num::ColorARGB colour,
                     bool fill = false) const;

private:
    int32_t flag_ = -1;
    uint8_t savedFlag_ = 0;
};

class HSTTileBrush : public HSTEditorBrush {
public:
    explicit HSTTileBrush(HSTEditor* owner);
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnPicked(const std::string& name) override { typeName_ = name; }
    void OnEnterKey() override { OpenList(); }
    void OnPress() override;
    bool OnRightUp(const math::Vec2&) override;
    const std::string& GetTypeName() const { return typeName_; }

private:
    void OpenList();
    std::string typeName_;
};

class HSTWaypointBrush : public HSTEditorBrush {
public:
    explicit HSTWaypointBrush(HSTEditor* owner);
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnKey(const input::KeyState& key) override;
    void OnPress() override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2&) override;
    int32_t GetKind() const { return kind_; }
    HSTWP* GetMoving() const { return moving_; }

private:
    // The waypoint whose tile holds the pointer, in the lists that allow picking, kinds in order.
    HSTWP* WaypointUnderPointer(int32_t* kindOut = nullptr);
    HSTWP* moving_ = nullptr;
    int32_t kind_ = 0;
    num::HashedName kindName_;
};

// What the prop, actor and decoration brushes share: place, move, layer, hide and delete.
class HSTObjectBrush : public HSTEditorBrush {
public:
    static constexpr float kHoverInterval = 0.008333f;

    // typeName: "deco", "prop" or "actor".
    HSTObjectBrush(HSTEditor* owner, const char* typeName, int32_t flag);
    ~HSTObjectBrush() override;

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void Tick(float dt) override;
    void OnPress() override;
    bool OnRightUp(const math::Vec2&) override;
    void NudgeX(float step) override;
    void NudgeY(float step) override;
    bool OnKey(const input::KeyState& key) override;
    void OnPicked(const std::string& name) override;
    void OnEnterKey() override;
    virtual void CreateObject();

    HSTObj* GetHeld() const { return held_; }
    HSTObj* GetHover() const { return hover_; }
    bool IsMoving() const { return moving_; }
    const std::vector<HSTObj*>& GetHidden() const { return hidden_; }

protected:
    bool IsOfType(const HSTObj& obj) const;
    // The topmost object of the brush's type under the pointer, by the level's drawing order.
    HSTObj* TopmostUnderPointer(const HSTObj* except) const;
    // A moved object goes back to its tile and offsets; a new one goes.
    void ReleaseHeld();
    // Moves the held object one place later (+1) or earlier (-1) among the objects of its depth.
    void Relayer(int32_t step);
    // The panel title and data table of the brush's kind.
    virtual const char* ListTitle() const = 0;
    virtual std::vector<std::string> ListNames() const = 0;
    // The level's object of the brush's kind that the new object is made as.
    const char* ObjectTypeName() const;
    virtual bool AddsOnCreate() const { return true; }

    num::HashedName type_;
    HSTObj* held_ = nullptr;
    std::string infoName_;
    int32_t savedTileX_ = 0;
    int32_t savedTileY_ = 0;
    bool moving_ = false;
    HSTObj* hover_ = nullptr;
    float savedYOffset_ = 0.0f;
    float savedXOffset_ = 0.0f;
    math::Counter hoverCounter_{kHoverInterval};
    std::vector<HSTObj*> hidden_;
    float frameTime_ = 0.0f;
};

class HSTDecoBrush : public HSTObjectBrush {
public:
    explicit HSTDecoBrush(HSTEditor* owner);

protected:
    const char* ListTitle() const override { return "Decos"; }
    std::vector<std::string> ListNames() const override;
};

class HSTPropBrush : public HSTObjectBrush {
public:
    static constexpr int32_t kGroupCount = 25;

    explicit HSTPropBrush(HSTEditor* owner);
    void CreateObject() override;
    bool OnKey(const input::KeyState& key) override;
    void OnEnterKey() override;
    virtual void ChangeGroup(int32_t step);

    const std::string& GetGroupName() const { return groupName_; }
    // Process-wide: the next prop brush starts on the same group.
    static int32_t GetGroupIndex();
    static void SetGroupIndex(int32_t index);

protected:
    const char* ListTitle() const override { return "Props"; }
    std::vector<std::string> ListNames() const override;

private:
    std::string groupName_;
    HSTTextSelect* list_ = nullptr;
};

class HSTActorBrush : public HSTObjectBrush {
public:
    explicit HSTActorBrush(HSTEditor* owner);

protected:
    const char* ListTitle() const override { return "Actors"; }
    std::vector<std::string> ListNames() const override;
    bool AddsOnCreate() const override { return false; }
};

class HSTBackgroundBrush : public HSTEditorBrush {
public:
    static constexpr const char* kSpriteList = "backgrounds/sprites.lua";

    explicit HSTBackgroundBrush(HSTEditor* owner);
    void Render(const math::Vec2&, float) override {}
    void OnPicked(const std::string& name) override;
};

} // namespace hst
