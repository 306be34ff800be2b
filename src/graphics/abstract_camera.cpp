/*
 * Keeps a camera's basis and projection settings and brackets a frame on the shared Graphics
 * object. LookAt and SetProjection store their inputs and end in UpdateMatrices, which refreshes
 * what is derived from the two matrices. A frame runs Begin, drawing, End, then Present; a
 * viewport set earlier reaches the device only in Begin.
 */
#include "graphics/abstract_camera.h"

#include "core/log.h"
#include "graphics/draw2d.h"

namespace camera {

namespace {

// Takes a copy because Normalize works in place, so callers can pass temporaries.
math::Vec3 Normalised(math::Vec3 v)
{
    v.Normalize();
    return v;
}

} // namespace

AbstractCamera::AbstractCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up,
                               float fieldOfView, float aspect, const math::Vec2& nearFar)
{
    LOG_MSG(MSG_INIT) << "Camera created";
    LookAt(eye, target, up);
    SetProjection(fieldOfView, aspect, nearFar);
}

AbstractCamera::~AbstractCamera()
{
    LOG_MSG(MSG_COMMENT) << "Camera Destroyed";
}

void AbstractCamera::LookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up)
{
    eye_ = eye;
    forward_ = Normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    up_ = Normalised(up);
    // The given up need not be perpendicular to forward: right comes from it first, then up is
    // rebuilt from forward and right. Forward (0,0,1) with up (0,1,0) gives right (1,0,0). An up
    // parallel to forward has no cross product to give a right vector.
    right_ = Normalised(up_.Cross(forward_));
    up_ = Normalised(forward_.Cross(right_));
    UpdateMatrices();
}

void AbstractCamera::SetProjection(float fieldOfView, float aspect, const math::Vec2& nearFar)
{
    projection_.SetIdentity();
    fieldOfView_ = fieldOfView;
    aspect_ = aspect;
    nearFar_ = nearFar;
    UpdateMatrices();
}

// Must follow any change to either matrix; the product comes before its own inverse.
void AbstractCamera::UpdateMatrices()
{
    viewProjection_.MultiplyTo(view_, projection_);
    inverseViewProjection_ = viewProjection_.Inverse();
    inverseView_ = view_.Inverse();
    inverseProjection_ = projection_.Inverse();
    frustum_.Extract(view_, projection_, false, true);
}

void AbstractCamera::CopyFrom(const AbstractCamera& other)
{
    const math::Vec3& eye = other.eye_;
    const math::Vec3& forward = other.forward_;
    // LookAt wants a point, not a direction, so the target is rebuilt one forward vector ahead of
    // the eye.
    LookAt(eye, {eye.x + forward.x, eye.y + forward.y, eye.z + forward.z}, other.up_);
    SetProjection(other.fieldOfView_, other.aspect_, other.nearFar_);
}

void AbstractCamera::Update(float dt)
{
    if (controller_) controller_->Update(*this, dt);
}

// ---- FbCamera ----

FbCamera::FbCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fieldOfView,
                   float aspect, const math::Vec2& nearFar)
    : AbstractCamera(eye, target, up, fieldOfView, aspect, nearFar)
{
    // The 2D layer answers 1 while it has no screen size, where W / H would divide by zero.
    SetProjection(GetFieldOfView(), gfx::GetWidthOverHeight(), nearFar);
}

// After false nothing has been loaded or cleared, so the caller should skip drawing and End.
bool FbCamera::Begin(bool clear)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !graphics->BeginScene()) return false;
    graphics->SetTransform(gfx::TRANSFORM_VIEW, GetView());
    graphics->SetTransform(gfx::TRANSFORM_PROJECTION, GetProjection());
    if (viewport_) graphics->SetViewport(*viewport_);
    ClearTarget(clear, clear, clear, 1.0f, 0);
    return true;
}

bool FbCamera::End()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return false;
    graphics->EndScene();
    return true;
}

bool FbCamera::Present()
{
    Graphics* graphics = Graphics::GetInstance();
    return graphics && graphics->Present();
}

void FbCamera::SetViewport(uint32_t width, uint32_t height, uint32_t x, uint32_t y, float minZ, float maxZ)
{
    // Allocated once and then overwritten, so a pointer from GetViewport stays good until
    // ClearViewport.
    if (!viewport_) viewport_ = std::make_unique<gfx::Viewport>();
    viewport_->x = x;
    viewport_->y = y;
    viewport_->width = width;
    viewport_->height = height;
    viewport_->minZ = minZ;
    viewport_->maxZ = maxZ;
}

bool FbCamera::ClearTarget(bool clearTarget, bool clearStencil, bool clearDepth, float depth, uint32_t stencil)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return false;
    // Clear takes depth before stencil, the reverse of this method's own flags.
    graphics->Clear(GetClearColor(), depth, stencil, clearTarget, clearDepth, clearStencil);
    return true;
}

} // namespace camera
