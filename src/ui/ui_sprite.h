// UISprite: the value type that holds and draws one picture, either an image file loaded
// through the graphics layer or an (animated) sprite of the global sprite set. It keeps the UV
// rectangle, place, size, rotation, colour and blend flags of one quad, draws itself plainly,
// rotated, clipped, tiled or about a pivot, and hit-tests against its box and an alpha mask.
//
// Copies are safe in any order: an owned image and a hit mask are shared by reference count,
// and every copy holds its own reference on a sprite-set instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"

class Image;
class AlphaMask;

namespace ui {

struct SpriteInstance;

class UISprite {
public:
    UISprite();
    ~UISprite();
    UISprite(const UISprite& other);
    UISprite& operator=(const UISprite& other);

    // ---- Process-wide switches ----
    // No image at all is loaded while set (a background scene being built).
    static void SetDeferAllLoading(bool on);
    static bool GetDeferAllLoading();
    // Sprite-set images are not loaded while set (the game's loading function).
    static void SetDeferSpriteSetLoading(bool on);
    static bool GetDeferSpriteSetLoading();
    // Whether the device wants half-texel UV insetting (off here: GL samples texel centres).
    static void SetDeviceUVInset(bool on);
    static bool GetDeviceUVInset();

    // ---- Setting the picture ----
    // A sprite-set name, an image file name ("x.png") or "" (empties the sprite).
    void SetImage(const std::string& name);
    // The usual fill: image, its unscaled size, a UV rectangle (when any number given is 0 or
    // more) and the additive flag. False for an empty name.
    bool Setup(const std::string& name, const math::Vec2& uv1 = {-1.0f, -1.0f},
               const math::Vec2& uv2 = {-1.0f, -1.0f}, bool additive = false);
    // Prefers a sprite-set sprite named like the file's base name; false when no image results.
    bool SetImageFromPath(const std::string& path, bool additive, bool buildMask);
    // SetImage with the stored name when the reload mark is set.
    void ReloadImage();
    // Drops the instance reference or the owned image, and the hit mask.
    void Release();
    // Makes the sprite ready to draw and advances its animation; the instance's advance answer
    // (false for plain images).
    bool Load(float frameTime);
    // Sprite-set sprite: takes the instance's current image again. Plain image: frees the mask.
    void Reload();
    // Makes the texture exist on the device; with mark it is flagged as held by the UI.
    void PreloadTexture(bool mark);

    // ---- Place, colour, time ----
    // The scale is not used.
    void SetTransform(const math::Vec2& pos, const math::Vec2& sz, float rot, float scale, num::ColorARGB col);
    void SetColor(num::ColorARGB col) { colour = col; }
    void SetTime(float seconds) { animTime = seconds; }
    // Current frame of a sprite-set sprite (0 without an instance).
    int32_t GetFrame() const;
    // Seconds of one animation cycle (1 for a plain image).
    float GetFrameTime() const;

    // ---- Sizes and UV ----
    // Screen units; nothing written without an image.
    void GetSize(math::Vec2& out, float scale = 1.0f) const;
    // Absolute size at scale 1; zero without an image.
    math::Vec2 GetRectSize() const;
    // The rectangle to draw: inset when that applies, u exchanged when mirrored.
    void GetUV(math::Vec2& outUV1, math::Vec2& outUV2) const;
    // The resource name of the current image's surface, else of the image, else the name.
    std::string GetImageName() const;
    void BindTexture(int32_t stage) const;

    // ---- Hit tests ----
    bool BuildHitMask();
    void FreeHitMask();
    // Rebuilds a mask the graphics layer marked stale, when the device is ready.
    void UpdateHitMask();
    bool HitTest(const math::Vec2& point, bool rotated, float marginFactor = 0.0f) const;
    bool HitTestMask(const math::Vec2& point, bool rotated, float radius) const;

    // ---- Drawing (each answers whether it drew) ----
    bool Render();
    bool RenderRotated();
    bool Draw(bool forceRotated = false);
    bool RenderClipped(const math::Vec2& clipMin, const math::Vec2& clipMax);
    // tileSize null: the sprite's own size.
    bool RenderTiled(const math::Vec2& areaMin, const math::Vec2& areaMax, const math::Vec2* tileSize = nullptr);
    bool RenderOrbit(const math::Vec2& pivot, bool rotated, bool facePivot, float angleOffset);
    bool RenderFullScreen();

    // ---- State ----
    // The image drawn now: the instance's current image, or the sprite's own.
    Image* GetImage() const;
    SpriteInstance* GetInstance() const;
    AlphaMask* GetHitMask() const;
    bool OwnsImage() const { return ownedImage_ != nullptr; }
    bool HasImage() const { return GetImage() != nullptr; }

    std::string name;                    // what the sprite was set from
    math::Vec2 uv1{0.0f, 0.0f};          // (u0, v0)
    math::Vec2 uv2{1.0f, 1.0f};          // (u1, v1)
    math::Vec2 uvInset{0.0f, 0.0f};
    math::Vec2 position{0.0f, 0.0f};     // top-left; the centre for rotated drawing
    math::Vec2 size{0.0f, 0.0f};
    num::ColorARGB colour = 0xFFFFFFFFu;
    float rotation = 0.0f;               // degrees
    bool additive = false;
    bool noFilter = false;
    bool inset = true;
    bool forceInset = false;
    bool mirror = false;                 // exchanges u0 and u1 at drawing
    bool flipXApplied = false;           // mirroring the owner has applied to the UV rectangle
    bool flipYApplied = false;
    bool reloadMark = false;
    float animTime = 0.0f;
    bool paused = false;
    bool looping = true;
    uint32_t frameCounter = 0;

private:
    // Drops the instance reference and the owned image (not the mask).
    void DropPicture();
    // The instance when it still belongs to the set's current generation.
    SpriteInstance* LiveInstance() const;
    void TakeInstance(SpriteInstance* instance);
    bool DrawVertices(const void* vertices, uint32_t count);
    bool RenderQuadClipped(const math::Vec2& pos, const math::Vec2& sz, const math::Vec2& clipMin,
                           const math::Vec2& clipMax, void* out, uint32_t& count) const;

    std::shared_ptr<Image> ownedImage_;
    SpriteInstance* instance_ = nullptr;
    uint32_t instanceGeneration_ = 0;
    std::shared_ptr<AlphaMask> hitMask_;
};

} // namespace ui
