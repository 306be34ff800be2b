// 7 in the background editor: places drops effects made from the templates of
// "infos/vfx_drops.lua". A new effect follows the pointer; a click fixes its origin, the next its
// destination (Shift keeps the path straight), and in the third step the pointer sets frequency
// (x, Ctrl for finer steps) and gravity (y, Shift for larger ones) until a click leaves the
// effect in the scene and starts the next one. Left and Right pick the template, Up/Down and
// PgUp/PgDown the layer, a right release deletes the element under the pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_brush.h"

namespace background {
class BGDropFX;
class BGScene;
} // namespace background

namespace vfx {
class VFXDrops;
}

namespace editor {

class VFXDropBrush : public EditorBrush {
public:
    static constexpr const char* kCollectionFile = "infos/vfx_drops.lua";
    static constexpr const char* kCollectionTable = "VFXDropCollection";
    // More templates than anyone picks through with two keys are left out.
    static constexpr size_t kMaxTemplates = 256;

    // scene: the scene the effects go to; null makes a brush that places nothing.
    VFXDropBrush(EditorMain* owner, background::BGScene* scene);
    ~VFXDropBrush() override;

    // The maker the background editor registers as "Drops": the brush with the collection read.
    static std::unique_ptr<EditorBrush> Make(EditorMain& owner);

    // Replaces the templates by those of the collection file; false (logged) when it cannot run.
    bool LoadSet(const std::string& path);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void Tick(float dt) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2& position) override;
    bool OnKey(const input::KeyState& key) override;
    // Left and Right in the background editor: the previous or next template.
    void Rotate(float step) override;
    // Held arrows and the wheel would race through the templates: the keys above step once.
    void NudgeX(float) override {}
    void DrawHelp() override;

    void TemplateStep(int32_t step);
    void LayerStep(float delta);
    // The pointer moved to p (screen position; world the same point in the scene).
    void OnPointerMove(const math::Vec2& p, const math::Vec2& world);
    void Click();
    void DeleteAt(const math::Vec2& world);

    int32_t GetStep() const { return step_; }
    const math::Vec2& GetOrigin() const { return origin_; }
    const math::Vec2& GetDestination() const { return destination_; }
    float GetFrequency() const { return frequency_; }
    float GetGravity() const { return gravity_; }
    float GetLayer() const { return layer_; }
    size_t GetTemplateCount() const { return templates_.size(); }
    const vfx::VFXDrops* GetTemplate(size_t index) const;
    size_t GetTemplateIndex() const { return templateIndex_; }
    // The effect being placed, null when none (or when the scene no longer holds it).
    background::BGDropFX* GetCurrent();

private:
    void UpdatePath();
    void RefreshHelp();
    // Takes the effect being placed out of the scene and deletes it.
    void DropCurrent();

    int32_t step_ = 0;
    math::Vec2 origin_{0.0f, 0.0f};
    math::Vec2 destination_{0.0f, 0.0f};
    float frequency_ = 1.0f;
    float gravity_ = 1.0f;
    float layer_ = 1.0f;
    std::vector<std::unique_ptr<vfx::VFXDrops>> templates_;
    background::BGDropFX* current_ = nullptr;
    size_t templateIndex_ = 0;
    background::BGScene* scene_ = nullptr;
    math::Vec2 lastPointer_{-1.0f, -1.0f};
};

} // namespace editor
