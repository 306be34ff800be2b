// The application's main camera: the renderer's camera behind the application's Camera
// interface, which the graphics layer cannot derive from without reaching up into app.
#pragma once

#include "app/app_services.h"
#include "graphics/abstract_camera.h"

namespace app {

class MainCamera : public Camera {
public:
    MainCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fovDegrees, float aspect,
               float nearZ, float farZ)
        : camera_(eye, target, up, fovDegrees, aspect, {nearZ, farZ})
    {
    }

    void SetClearColor(uint32_t argb) override { camera_.SetClearColor(argb); }
    void LookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up) override
    {
        camera_.LookAt(eye, target, up);
    }
    void SetProjection(float fovDegrees, float aspect, float nearZ, float farZ) override
    {
        camera_.SetProjection(fovDegrees, aspect, {nearZ, farZ});
    }
    // The renderer's camera takes the stencil flag before the depth flag.
    void ClearTarget(bool colour, bool depth, bool stencil, float depthValue, uint32_t stencilValue) override
    {
        camera_.ClearTarget(colour, stencil, depth, depthValue, stencilValue);
    }

    camera::FbCamera& Get() { return camera_; }

private:
    camera::FbCamera camera_;
};

} // namespace app
