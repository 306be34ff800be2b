/*
 * Keeps one surface behind a drawable picture and balances its reference. New surfaces enter
 * through SetSurface, which releases the old one before counting the new; Load feeds it from the
 * resource manager, AdoptSurface from a surface the image then owns.
 */
#include "graphics/image.h"

#include "core/resman.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/surface.h"

Image::Image() = default;

Image::~Image()
{
    ReleaseSurface();
}

void Image::ReleaseSurface()
{
    if (!surface_) return;
    if (surface_ == ownedSurface_.get()) {
        ownedSurface_.reset();
    } else if (res::ResMan::IsAlive()) {
        // Once the resource manager is gone its surfaces are too.
        surface_->RemoveRef();
    }
    surface_ = nullptr;
}

bool Image::Load(const std::string& name)
{
    ReleaseSurface();
    name_ = name;
    // A resource of another type casts to null and counts as not found.
    Surface* surface = dynamic_cast<Surface*>(res::ResMan::GetInstance().GetResource(name));
    SetSurface(surface);
    return surface != nullptr;
}

void Image::SetSurface(Surface* surface)
{
    if (surface != surface_) {
        ReleaseSurface();
        surface_ = surface;
        if (surface_) surface_->AddRef();
    }
    if (surface_) {
        width_ = surface_->GetScaledWidth();
        height_ = surface_->GetScaledHeight();
    }
}

void Image::AdoptSurface(std::unique_ptr<Surface> surface)
{
    // Must run before the move: releasing the old surface compares it with ownedSurface_, which
    // the move overwrites.
    SetSurface(surface.get());
    ownedSurface_ = std::move(surface);
}

bool Image::Bind(int32_t stage)
{
    if (surface_) {
        surface_->Bind(stage);
    } else {
        gfx::gl::BindTexture(stage, 0);
    }
    return true;
}

uint32_t Image::GetDepth() const
{
    return surface_ ? surface_->GetDepth() : 0;
}
