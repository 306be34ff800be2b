// One playing vertex animation: time, per-part frame choice, draw order and drawing. A plain
// value class embedded in its owners; parts are public so owners can hide, recolour or
// re-texture them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace bones {

struct VAnimData;
struct VAnimObject;

// The alpha byte of an ARGB colour as 0..1.
float ColorToAlpha(num::ColorARGB colour);

// Called around the drawing of one part (set by the owner, not owned).
class VAnimRenderHook {
public:
    virtual ~VAnimRenderHook() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

class VAnimInstance {
public:
    // Parts above these do not fit the shared scratch arrays and are not drawn.
    static constexpr int32_t kMaxDrawIndices = 120000;
    static constexpr int32_t kMaxDrawVertices = 20000;

    struct PartData {
        std::string imageOverride;  // drawn instead of the frame textures when set
        bool visible = true;
        bool drawn = false;
        num::HashedName currentImage;
        ui::UISprite sprite;
        num::ColorARGB colour = 0xFFFFFFFFu;
        bool additive = false;
        const VAnimObject* object = nullptr;
        float sort = 0.0f;
        std::string textureSuffix;  // replaces the instance's suffix for this part when set
        float drawnBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // min x, min y, max x, max y
        VAnimRenderHook* renderHook = nullptr;
    };

    // Objects of this type are attach nodes: points that follow the animation (an effect or a
    // bubble hangs there) and are never drawn.
    static constexpr const char* kAttachNodeType = "node";

    // An attach node of the current animation. Its position is the mean of the object's
    // vertices in the instance's space (like position, before the camera); it is known only
    // once a Render has placed it.
    struct AttachNode {
        const VAnimObject* object = nullptr;
        math::Vec2 position{0.0f, 0.0f};
        bool placed = false;
    };

    VAnimInstance();
    ~VAnimInstance();
    VAnimInstance(const VAnimInstance&) = delete;
    VAnimInstance& operator=(const VAnimInstance&) = delete;
    VAnimInstance(VAnimInstance&& other) noexcept;
    VAnimInstance& operator=(VAnimInstance&& other) noexcept;

    // Switches to the named animation ("" for none); true when the cache found it.
    bool SetAnimation(const std::string& name);
    // Advances time; false without data or when time left [0, duration] in this step.
    bool Update(float dt);
    void Render(const math::Vec2& offset, float zoom);
    float GetDuration() const;
    bool IsFinished() const { return GetDuration() <= time; }
    bool HasAnimation() const { return data != nullptr; }
    void SetRotation(float degrees);
    float GetRotation() const { return rotation; }
    // Maps a point of the animation's space (screen units) to the screen.
    void TransformPoint(math::Vec2& p) const;
    void UpdateBounds();
    void GetBounds(math::Vec2& outMin, math::Vec2& outMax);
    void GetDrawnBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    PartData* FindPart(const num::HashedName& name) const;
    PartData* PartAtPoint(const math::Vec2& point) const;
    // The attach node of that name in the current animation; null when it has none.
    const AttachNode* FindAttachNode(const num::HashedName& name) const;
    void MarkAdditiveParts();
    void SetPartColor(num::ColorARGB colour);
    void LoadTextures();
    void DebugDraw(const math::Vec2& offset, float zoom) const;
    // The frame drawn at the current time: clamped to the data's last frame.
    int32_t GetFrameIndex() const;

    VAnimData* data = nullptr;
    std::vector<std::unique_ptr<PartData>> parts;
    std::vector<AttachNode> attachNodes;  // in object order
    std::string animationName;
    math::Vec2 position{0.0f, 0.0f};
    math::Vec2 scale{1.0f, 1.0f};
    float time = 0.0f;
    float lastStep = 0.0f;
    float speed = 1.0f;
    bool additive = false;
    bool flipped = false;
    bool loop = true;
    bool interpolate = false;
    math::Vec2 boundsMin{0.0f, 0.0f};
    math::Vec2 boundsMax{1.0f, 1.0f};
    math::Vec2 drawnBoundsMin{0.0f, 0.0f};
    math::Vec2 drawnBoundsMax{0.0f, 0.0f};
    int32_t loopCount = 0;
    float rotation = 0.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    std::string textureSuffix;
    int32_t missingImages = 0;

private:
    void ReleaseData();
    void PlaceAttachNodes(int32_t frame, float fraction);
};

} // namespace bones
