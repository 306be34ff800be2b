// A piece of scenery placed on a tile: one record of the decoration table shown as a sprite, a
// vertex animation, a looping video entry or a video stream (any of them together), with an
// optional shadow below. It can draw the other objects of its render group in its own place and
// carry a coloured outline (the mark) for a while.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/world/hst_obj.h"
#include "ui/ui_sprite.h"

class TheoraStream;

namespace bones {
class VAnimInstance;
}

namespace cutscene {
class VFXEntry;
}

namespace hst {

struct HSTDecoInfo;

// The objects of the render group whose base object, resolved through the controller's name
// table, is base: each gets the render-group-member flag. Empty unless base is that object.
std::vector<HSTObj*> GatherRenderGroup(HSTObj& base, const num::HashedName& name);

class HSTDeco : public HSTObj {
public:
    // The outline colour of a mark.
    static constexpr num::ColorARGB kMarkColour = 0xFFFFD7B9;
    // The outline's offset in screen units when no outline shader is available.
    static constexpr float kMarkFallbackWidth = 0.008f;

    // Typed "deco" from the start, so that the level's decoration look-ups find one made
    // directly as well as one made by the object factory.
    explicit HSTDeco(HSTLevel* level);
    ~HSTDeco() override;

    // Takes the record of that name (false when the table has none) and sets up every kind it
    // names; the shadow and the first record's name stay over later calls.
    bool Init(const std::string& data) override;
    void Tick(float frameTime) override;
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void RenderShadow(const math::Vec2& cameraOffset, float zoom) override;
    // The children's overlays; the decoration has none of its own.
    void RenderOverlay(const math::Vec2& cameraOffset, float zoom) override;
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) override;
    // Where the sprite or a part of the animation is; streams and video entries are never hit.
    bool ContainsPoint(const math::Vec2& point) const override;
    void SetColor(num::ColorARGB color) override;
    // The outline around the silhouette, drawn before the body while the mark is set.
    virtual void RenderSolidColor(const math::Vec2& cameraOffset, float zoom);

    // A new main picture by sprite or file name; the record keeps its own for the next Init.
    virtual void SetImage(const std::string& name);
    // The name SetImage was last given, whether or not a picture of that name exists.
    const std::string& GetImage() const { return image_; }
    // Marks the decoration with the outline: a duration of 0 lasts until cleared, a positive one
    // until more than that many seconds have been ticked.
    void SetTagged(bool tagged, float duration);
    bool IsTagged() const { return tagged_; }
    const math::Counter& GetTagTimer() const { return tagTimer_; }

    // The record's sort offset; then, when this decoration is the base object of its render
    // group, gathers the group's children (found in the level) and takes them out of the level's
    // own drawing.
    void InitializeSortOffset();
    void ClearVisuals();
    void SetupVAnim(const std::string& name);
    void SetupVideo(const std::string& name);
    // The stream of a data name; a name that could leave the data folder is refused.
    void SetupStream(const std::string& name);
    // The level calls it for every object that goes, so no child pointer outlives its object.
    void DropChild(const HSTObj* obj);

    const HSTDecoInfo* GetInfo() const { return info_; }
    const num::HashedName& GetName() const { return name_; }
    const ui::UISprite& GetSprite() const { return sprite_; }
    const ui::UISprite& GetShadowSprite() const { return shadowSprite_; }
    bones::VAnimInstance* GetVAnim() const { return vanim_.get(); }
    TheoraStream* GetStream() const { return stream_.get(); }
    cutscene::VFXEntry* GetVideo() const { return video_; }
    const std::vector<HSTObj*>& GetChildren() const { return children_; }
    // "vanim", "stream", "video" or "sprite": the first kind the decoration has, in that order.
    const char* GetKindWord() const;

protected:
    // Draws the sprite with its texture corners exchanged when the record flips it; the
    // rectangle is put back after, so the mirroring never accumulates over frames.
    void RenderSprite(bool flipped);
    void RenderStream(const math::Vec2& cameraOffset, float zoom, const math::Vec2& anchor);
    void ReleaseVideo();

    const HSTDecoInfo* info_ = nullptr;
    std::string image_;
    ui::UISprite sprite_;
    ui::UISprite shadowSprite_;
    std::unique_ptr<bones::VAnimInstance> vanim_;
    std::unique_ptr<TheoraStream> stream_;
    // On loan from the entry cache: given back, never deleted.
    cutscene::VFXEntry* video_ = nullptr;
    bool tagged_ = false;
    math::Counter tagTimer_;
    num::HashedName name_;
    bool drawingSolid_ = false;
    // Not owned: the level owns them and tells this decoration when one goes.
    std::vector<HSTObj*> children_;
};

} // namespace hst
