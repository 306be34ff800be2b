// Image: what the rest of the engine draws. A named picture with a size in picture pixels that
// binds itself to a texture stage. A plain image takes its pixels from a Surface found by name
// through the resource manager; dynamic images and video images make their own textures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Surface;

class Image {
public:
    Image();
    // Drops the surface's reference while the resource manager still exists.
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Drops the current surface, then takes the surface of that name from the resource manager
    // (loading it when needed). False when there is none; the size then stays as it was.
    virtual bool Load(const std::string& name);
    // Holds one reference on the surface (dropping the one on a surface it replaces) and takes
    // its size: the texture's size in picture pixels, padding included.
    virtual void SetSurface(Surface* surface);
    // Per-frame update; true for still images.
    virtual bool Tick() { return true; }
    // Binds the picture to the stage; without a surface the stage is left empty. Always true.
    virtual bool Bind(int32_t stage);
    virtual Surface* GetSurface() { return surface_; }

    // A surface made for this image alone (not held by the resource manager): the image takes
    // it over, holds it like any other and deletes it with itself.
    void AdoptSurface(std::unique_ptr<Surface> surface);

    // The surface's depth (1 for flat pictures), or 0 without a surface.
    uint32_t GetDepth() const;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    void SetSize(uint32_t width, uint32_t height)
    {
        width_ = width;
        height_ = height;
    }

protected:
    // Drops the reference on the current surface and forgets it.
    void ReleaseSurface();

    std::string name_;
    uint32_t width_ = 256;
    uint32_t height_ = 256;
    Surface* surface_ = nullptr;

private:
    std::unique_ptr<Surface> ownedSurface_;
};
