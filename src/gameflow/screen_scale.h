// Two services about the size of the picture. ScreenScale lays the frame out and draws it at
// one size (the layout) into an off-screen surface, then stretches that surface over a window
// of another size. ScreenResolutionData is the table of named target resolutions
// ("infos/resolutions.lua") with the play-area settings of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/state_holder.h"
#include "graphics/abstract_camera.h"

class ImageCache;

namespace gameflow {

// The camera of the drawing into the surface: identity matrices, the layout viewport.
class ScreenScaleCamera : public camera::AbstractCamera {
public:
    ScreenScaleCamera();
    ~ScreenScaleCamera() override;
    // Loads the two matrices and the viewport into the renderer; clears nothing.
    bool Begin(bool clear) override;
    bool End() override;

    void SetViewport(const gfx::Viewport& viewport);
};

class ScreenScale {
public:
    static ScreenScale& Instance();

    ScreenScale() = default;
    ~ScreenScale();
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;

    // Stores the sizes, takes the surface and makes the layout the renderer's screen size.
    void Init(int32_t windowWidth, int32_t windowHeight, int32_t layoutWidth, int32_t layoutHeight);
    // Starts drawing into the surface; false while drawing, without a surface or when the
    // surface refuses.
    bool BeginDraw();
    void EndDraw();
    // Stretches the surface over the window.
    void Present();
    // Gives the surface back (application shut-down).
    void Release();
    bool OnDeviceLost();
    bool OnDeviceReset();
    // The output the surface is stretched over changed size (full screen <-> window, resize):
    // the next Present, and a re-creation after a loss, cover the new size. The layout and the
    // surface stay; while a surface exists the renderer's screen size is the layout's again.
    void SetWindowSize(int32_t windowWidth, int32_t windowHeight);

    // The scaled path is active while a surface exists.
    bool IsActive() const { return surface_ != nullptr; }
    ImageCache* GetSurface() const { return surface_; }
    int32_t GetWindowWidth() const { return windowWidth_; }
    int32_t GetWindowHeight() const { return windowHeight_; }
    int32_t GetLayoutWidth() const { return layoutWidth_; }
    int32_t GetLayoutHeight() const { return layoutHeight_; }
    float GetUVExtentX() const { return uvExtentX_; }
    float GetUVExtentY() const { return uvExtentY_; }
    int32_t GetTextureWidth() const { return textureWidth_; }
    int32_t GetTextureHeight() const { return textureHeight_; }
    bool IsDrawing() const { return drawing_; }
    bool IsLost() const { return lost_; }
    ScreenScaleCamera& GetCamera() { return camera_; }

    // Tests: surface given back, everything as constructed.
    void ResetForTests();

private:
    void ApplyViewport();

    ImageCache* surface_ = nullptr;
    int32_t windowWidth_ = 1;
    int32_t windowHeight_ = 1;
    int32_t layoutWidth_ = 1;
    int32_t layoutHeight_ = 1;
    float uvExtentX_ = 0.0f;
    float uvExtentY_ = 0.0f;
    int32_t textureWidth_ = 1;
    int32_t textureHeight_ = 1;
    bool drawing_ = false;
    ScreenScaleCamera camera_;
    bool lost_ = false;
};

struct ScreenResolutionInfo {
    num::HashedName name;
    int32_t width = -1;
    int32_t height = -1;
    num::HashedNameList uiVariants;  // "UIPostCat"
    float playspaceOffsetX = 0.0f;   // pixels
    float playspaceOffsetY = 0.0f;
    float playspaceScale = 1.0f;
    num::HashedNameList platforms;
};

class ScreenResolutionData : public script::StateDataAbstract<ScreenResolutionInfo> {
public:
    static constexpr const char* kFileName = "infos/resolutions.lua";
    static constexpr const char* kTableName = "Resolutions";

    // Built and loaded from kFileName on first call.
    static ScreenResolutionData& Instance();

    ScreenResolutionData() = default;

    // Reads kFileName afresh.
    void Load() override;
    bool LoadFile(const std::string& path);

    // The entry that fits the size best: nearest aspect ratio first, then the fewest pixels
    // off, then the earliest entry. With required platforms, an entry qualifies only when every
    // platform it names is required. Null when none qualifies.
    const ScreenResolutionInfo* FindBestResolution(int32_t width, int32_t height,
                                                   const num::HashedNameList& requiredPlatforms) const;

    // The entries in file order.
    const std::vector<ScreenResolutionInfo*>& GetEntries() const { return ordered_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<ScreenResolutionInfo*> ordered_;
};

} // namespace gameflow
