// The background editor's element brushes (decals, particle systems, soft bodies, bipeds and
// vertex animations: one unplaced element follows the pointer until a click places it and the
// next one of the same name is made) and the tile brush that paints and resizes the tile layer.
#pragma once

#include <memory>
#include <string>

#include "editor/bg_editor.h"
#include "ui/ui_sprite.h"

namespace background {

class BGElement;

class ElementBrush : public editor::EditorBrush {
public:
    explicit ElementBrush(BGEditor* owner);
    ~ElementBrush() override;

    // Makes the first element and opens the brush's list; called once after construction.
    void Start();

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;
    void OnEnterKey() override { OnRelease(); }
    bool OnRightUp(const math::Vec2& position) override;
    bool OnKey(const input::KeyState& key) override;
    void Rotate(float step) override;
    void NudgeX(float step) override;
    void AdjustIntensity(float delta) override;
    void OnPicked(const std::string& name) override;

    virtual void UpdateElement(const math::Vec2& position);
    virtual void Refile();
    virtual void CreateElement(const std::string& name);
    virtual void SetElement(std::unique_ptr<BGElement> element);
    virtual void PickElement();
    virtual bool MotionIsLive() { return false; }
    virtual bool NeedsMotion() { return false; }
    virtual void SyncFromElement() {}

    BGElement* GetElement() const { return element_; }
    float GetRotation() const { return rotation_; }
    float GetLayer() const { return layer_; }
    bool IsMotionDrag() const { return motionDrag_; }
    const math::Vec2& GetMotion() const { return motion_; }

protected:
    // A new element of the brush's kind for the scene.
    virtual std::unique_ptr<BGElement> MakeElement() = 0;
    // Whether a placed element may be taken over by this brush (Alt-click).
    virtual bool TakesKind(const BGElement& element) const = 0;
    virtual void OpenList() = 0;
    virtual void RebuildHelp() {}
    // Takes the held element out of the scene and deletes it.
    void DropElement();
    // Lets go of the held element: one taken over from the scene goes back to where it stood
    // when it was taken and stays there; an unplaced one is dropped.
    void LetGo();
    BGEditor& Editor() const { return *static_cast<BGEditor*>(owner_); }

    BGScene& scene_;
    BGElement* element_ = nullptr;
    float rotation_ = 0.0f;
    float layer_ = 1.0f;
    math::Vec2 lastPosition_{0.0f, 0.0f};
    math::Vec2 motionStart_{0.0f, 0.0f};
    math::Vec2 motion_{0.0f, 0.0f};
    bool motionDrag_ = false;
    // The held element was placed before the brush took it over (Alt-click), and where it stood.
    bool taken_ = false;
    math::Vec2 takenPosition_{0.0f, 0.0f};
    math::Vec2 takenMotion_{0.0f, 0.0f};
};

class DecalBrush : public ElementBrush {
public:
    static constexpr int32_t kKindCount = 6;
    explicit DecalBrush(BGEditor* owner) : ElementBrush(owner) {}

    void CreateElement(const std::string& name) override;
    bool MotionIsLive() override;
    bool NeedsMotion() override;
    void SyncFromElement() override;
    void OnShiftDrag(const math::Vec2& movement) override;
    void OnShiftKey() override;
    void OnCtrlKey() override;
    void AdjustIntensity(float delta) override;

    int32_t GetDecalKind() const { return decalKind_; }
    bool IsAdditive() const { return additive_; }
    // The element kind that a decal kind of the brush makes, and back (-1 for none).
    static int32_t ElementKindOf(int32_t decalKind);
    static int32_t DecalKindOf(int32_t elementKind);

protected:
    std::unique_ptr<BGElement> MakeElement() override;
    bool TakesKind(const BGElement& element) const override;
    void OpenList() override;
    void RebuildHelp() override;

private:
    int32_t decalKind_ = 0;
    bool additive_ = false;
};

class PartBrush : public ElementBrush {
public:
    explicit PartBrush(BGEditor* owner) : ElementBrush(owner) {}
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnShiftDrag(const math::Vec2& movement) override;
    void AdjustIntensity(float delta) override;

protected:
    std::unique_ptr<BGElement> MakeElement() override;
    bool TakesKind(const BGElement& element) const override;
    void OpenList() override;
    void RebuildHelp() override;
};

class SoftbodyBrush : public ElementBrush {
public:
    explicit SoftbodyBrush(BGEditor* owner) : ElementBrush(owner) {}
    void OnShiftDrag(const math::Vec2& movement) override;
    void OnShiftKey() override;
    void AdjustIntensity(float delta) override;

protected:
    std::unique_ptr<BGElement> MakeElement() override;
    bool TakesKind(const BGElement& element) const override;
    void OpenList() override;
    void RebuildHelp() override;

private:
    bool additive_ = false;
};

class BipedBrush : public ElementBrush {
public:
    explicit BipedBrush(BGEditor* owner) : ElementBrush(owner) {}
    void OnCtrlKey() override;

protected:
    std::unique_ptr<BGElement> MakeElement() override;
    bool TakesKind(const BGElement& element) const override;
    void OpenList() override;
    void RebuildHelp() override;
};

class VAnimBrush : public ElementBrush {
public:
    explicit VAnimBrush(BGEditor* owner) : ElementBrush(owner) {}
    void OnShiftDrag(const math::Vec2& movement) override;
    void OnCtrlKey() override;
    void AdjustIntensity(float delta) override;

protected:
    std::unique_ptr<BGElement> MakeElement() override;
    bool TakesKind(const BGElement& element) const override;
    void OpenList() override;
    void RebuildHelp() override;
};

// 2: paints tiles with the picked image (a tile, a column, a row or all), M switches to
// resizing the grid at its edges.
class BackgroundBrush : public editor::EditorBrush {
public:
    enum Placement : int32_t { kSingle = 0, kColumn = 1, kRow = 2, kAll = 3 };

    explicit BackgroundBrush(BGEditor* owner);
    // Opens the picture list.
    void Start();

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnPicked(const std::string& image) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2& position) override;
    void NudgeX(float step) override;
    void OnCtrlKey() override;
    bool OnKey(const input::KeyState& key) override;

    int32_t GetFlipMode() const { return flipMode_; }
    int32_t GetPlacement() const { return placement_; }
    bool IsPaintMode() const { return paintMode_; }

private:
    // The tile under the pointer; false when outside the grid.
    bool TileUnderPointer(int32_t& column, int32_t& row) const;
    // Adds (count 1) or removes (count -1) a column or row at an edge, keeping the tiles' places.
    void ResizeAtEdge(int32_t key, int32_t count);

    BGScene& scene_;
    ui::UISprite preview_;
    int32_t flipMode_ = 0;
    int32_t placement_ = kSingle;
    bool paintMode_ = true;
};

} // namespace background
