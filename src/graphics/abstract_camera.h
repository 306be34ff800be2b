// Cameras bracket the drawing of a frame: begin the scene, load the view and projection into the
// device, set the viewport, clear the target; end the scene and present it. Everything this
// engine draws is pre-transformed 2D, so both matrices stay the identity: LookAt and
// SetProjection keep the eye, the basis and the projection settings for whoever copies them,
// but do not shape the matrices.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math_vector.h"
#include "graphics/graphics.h"

namespace camera {

class AbstractCamera;

// Moves a camera each frame; the camera owns it.
class CameraController {
public:
    virtual ~CameraController() = default;
    virtual void Update(AbstractCamera& camera, float dt) = 0;
};

class AbstractCamera {
public:
    // nearFar: x near, y far.
    AbstractCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fieldOfView,
                   float aspect, const math::Vec2& nearFar);
    virtual ~AbstractCamera();
    AbstractCamera(const AbstractCamera&) = delete;
    AbstractCamera& operator=(const AbstractCamera&) = delete;

    virtual bool Begin(bool clear) = 0;
    virtual bool End() = 0;
    // Eye, direction, up and projection settings; not the clear colour nor the viewport.
    virtual void CopyFrom(const AbstractCamera& other);
    virtual void Update(float dt);

    // A target equal to the eye leaves a zero forward vector (and so a zero right vector).
    void LookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up);
    void SetProjection(float fieldOfView, float aspect, const math::Vec2& nearFar);
    void ClearViewport() { viewport_.reset(); }

    const math::Matrix4& GetView() const { return view_; }
    const math::Matrix4& GetProjection() const { return projection_; }
    const math::Matrix4& GetViewProjection() const { return viewProjection_; }
    const math::Matrix4& GetInverseViewProjection() const { return inverseViewProjection_; }
    const math::Matrix4& GetInverseView() const { return inverseView_; }
    const math::Matrix4& GetInverseProjection() const { return inverseProjection_; }
    const math::FrustumPlanes& GetFrustum() const { return frustum_; }
    const math::Vec3& GetEye() const { return eye_; }
    const math::Vec3& GetForward() const { return forward_; }
    const math::Vec3& GetUp() const { return up_; }
    const math::Vec3& GetRight() const { return right_; }
    float GetFieldOfView() const { return fieldOfView_; }
    float GetAspect() const { return aspect_; }
    const math::Vec2& GetNearFar() const { return nearFar_; }
    num::ColorARGB GetClearColor() const { return clearColor_; }
    void SetClearColor(num::ColorARGB argb) { clearColor_ = argb; }
    // Null until a viewport is set.
    const gfx::Viewport* GetViewport() const { return viewport_.get(); }
    void SetController(std::unique_ptr<CameraController> controller) { controller_ = std::move(controller); }

protected:
    void UpdateMatrices();

    std::unique_ptr<gfx::Viewport> viewport_;

private:
    math::Matrix4 view_ = math::Matrix4::Identity();
    math::Vec3 eye_;
    math::Vec3 forward_;
    math::Vec3 up_;
    math::Vec3 right_;
    math::Matrix4 projection_ = math::Matrix4::Identity();
    float fieldOfView_ = 0.0f;
    float aspect_ = 0.0f;
    math::Vec2 nearFar_;
    math::FrustumPlanes frustum_;
    math::Matrix4 viewProjection_ = math::Matrix4::Identity();
    math::Matrix4 inverseViewProjection_ = math::Matrix4::Identity();
    math::Matrix4 inverseView_ = math::Matrix4::Identity();
    math::Matrix4 inverseProjection_ = math::Matrix4::Identity();
    num::ColorARGB clearColor_ = 0xFF000000u;
    std::unique_ptr<CameraController> controller_;
};

// The camera that drives the process-wide Graphics object. Without one, Begin fails and the
// other operations do nothing.
class FbCamera : public AbstractCamera {
public:
    // The aspect passed in is replaced by the 2D layer's screen width / height.
    FbCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fieldOfView, float aspect,
             const math::Vec2& nearFar);

    // False when the scene cannot begin. With clear false nothing is cleared.
    bool Begin(bool clear) override;
    bool End() override;
    virtual bool Present();

    void SetViewport(uint32_t width, uint32_t height, uint32_t x, uint32_t y, float minZ, float maxZ);
    // Note the order: target, stencil, depth. False without a Graphics object.
    bool ClearTarget(bool clearTarget, bool clearStencil, bool clearDepth, float depth, uint32_t stencil);
};

} // namespace camera
