// The software cursor through the renderer: its picture is an Image drawn as one quad at the
// pointer, and the link hands the cursor manager pictures, the screen size, the render-state
// reset and PNG decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "platform/window_cursor.h"

class Image;

namespace gfx {

class CursorImageSprite : public CursorSprite {
public:
    CursorImageSprite();
    ~CursorImageSprite() override;

    // Loads the name as an image file through the resource manager (sprites of the sprite set
    // are not known here).
    void Setup(const std::string& imageOrSprite, const math::Vec2& uvMin, const math::Vec2& uvMax) override;
    bool HasImage() const override { return image_ != nullptr; }
    uint32_t GetImageWidth() const override;
    uint32_t GetImageHeight() const override;
    void SetUV(const math::Vec2& uvMin, const math::Vec2& uvMax) override;
    void SetPosition(const math::Vec2& position) override { position_ = position; }
    void Load(float frameSeconds) override;
    // One quad of the picture's pixel size (the UV rectangle's share of it) at the position.
    void Render() override;

    // Takes a picture made elsewhere (null drops the picture).
    void SetImage(std::unique_ptr<Image> image);
    const math::Vec2& GetPosition() const { return position_; }
    const math::Vec2& GetUVMin() const { return uvMin_; }
    const math::Vec2& GetUVMax() const { return uvMax_; }

private:
    std::unique_ptr<Image> image_;
    math::Vec2 position_;
    math::Vec2 uvMin_{0.0f, 0.0f};
    math::Vec2 uvMax_{1.0f, 1.0f};
};

// The cursor manager's link to the renderer. Sprite sets belong to the UI: the application's
// link adds them.
class RendererCursorLink : public CursorLink {
public:
    std::unique_ptr<CursorSprite> CreateSprite() override;
    void GetScreenSize(uint32_t& width, uint32_t& height) override;
    void ResetRenderStates() override;
    bool DecodePng(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                   std::vector<uint8_t>& rgba) override;
};

} // namespace gfx
