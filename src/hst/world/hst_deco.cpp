/*
 * Draws one piece of scenery from a table record as a sprite, a VAnim, a video entry or a stream,
 * with an optional shadow and a coloured outline while it is tagged. Init chooses the record and
 * builds the visuals, Tick loads and advances them, and Render places them at the tile's foot,
 * updates the bounding box and then draws the children of its render group. The outline pass calls
 * Render again with drawingSolid_ set, which keeps that from recursing. Children are borrowed from
 * the level, so DropChild has to be called before one of them is deleted.
 */
#include "hst/world/hst_deco.h"

#include <utility>

#include "core/log.h"
#include "core/vfs.h"
#include "cutscene/vfx_entry_cache.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "graphics/theora_stream.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_util.h"
#include "scene/bones/vanim_instance.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr num::ColorARGB kDecoHighlightColour = 0xFF333333;
constexpr const char* kDecoVideoKind = "video";
// The stream's first picture is waited for this many times, this long each, before it is shown.
constexpr uint32_t kDecoStreamWaitMs = 10;
// Together at most 25 * 10 = 250 ms for one stream.
constexpr int32_t kDecoStreamWaitTries = 25;
// The sprite's foot is the tile's foot point (half a tile across, a tile down) scaled by this:
// the scenery's pictures were drawn for that placement.
constexpr float kDecoSpriteFootFactor = 1.0f / 0.587f;

// The defaults of a record, for a decoration whose Init found none.
const HSTDecoInfo& NoDecoInfo()
{
    // Built on first use and kept until the program ends, so references to it stay valid.
    static const HSTDecoInfo none;
    return none;
}

// The outline pass without its shader: vertex colour, texture alpha.
void ApplyDecoSilhouetteStage()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // With the colour from the vertices and only the alpha from the texture, the picture becomes a
    // flat shape in the colour given to SetColor. The stage stays set until BlendState(0) is
    // applied.
    graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
    graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
    graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
    graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
}

// Names in the group table go through the controller's references before objects are looked up;
// without a controller they are used as they stand.
std::string ResolveDecoRef(const HSTController* controller, const std::string& name)
{
    return controller ? controller->GetRefValue(name) : name;
}

} // namespace

// Finds the group for the name and returns its child objects in table order, flagging each as
// extra. The result is empty when no group matches or when base isn't the object the group's base
// name resolves to. Children that aren't in the level's list are logged and left out; a child
// named twice appears twice.
std::vector<HSTObj*> GatherRenderGroup(HSTObj& base, const num::HashedName& name)
{
    std::vector<HSTObj*> members;
    HSTLevel* level = base.GetLevel();
    const HSTController* controller = level ? level->GetController() : nullptr;
    const HSTRenderGroupInfo* group = HSTRenderGroupData::Instance().FindGroupFor(name, controller);
    if (!group) return members;
    const HSTObjList& objects = level->GetObjects();
    // Only the base object gathers the group.
    if (FindObjectByName(objects, ResolveDecoRef(controller, group->BaseObject.GetName())) != &base) return members;
    for (const num::HashedName& child : group->ChildObjects) {
        HSTObj* obj = FindObjectByName(objects, ResolveDecoRef(controller, child.GetName()));
        LOG_MSG(MSG_COMMENT) << "RenderGroup " << group->Name.GetName() << " -> " << child.GetName()
                             << (obj ? "found" : " not found");
        if (!obj) continue;
        // Drawing itself as its own child would never end.
        if (obj == &base) {
            LOG_MSG(MSG_BADDATA) << "RenderGroup " << group->Name.GetName() << " lists its base object "
                                 << base.GetData() << " among its children; skipped";
            continue;
        }
        obj->SetExtraFlag(true);
        members.push_back(obj);
    }
    return members;
}

HSTDeco::HSTDeco(HSTLevel* level) : HSTObj(level)
{
    type_.Assign("deco");
    // Any object that asks for clicks comes before scenery.
    clickPriority_ = -1.0f;
}

// The video entry is a plain pointer from the shared cache, so it has to be handed back by
// ClearVisuals; no member destructor would do that.
HSTDeco::~HSTDeco()
{
    ClearVisuals();
    children_.clear();
    sprite_.Release();
    shadowSprite_.Release();
}

// May be called again to switch to another record. For unknown data it returns false with data_
// already changed, while info_ and the visuals stay those of the earlier record. info_ points at
// the table's own record, not at a copy.
bool HSTDeco::Init(const std::string& data)
{
    drawingSolid_ = false;
    data_ = data;
    const HSTDecoInfo* info = HSTDecoData::Instance().Find(data);
    if (!info) return false;
    info_ = info;
    // FindDecosByName keeps finding the decoration by its first record's name.
    if (name_.IsEmpty()) name_ = info->Name;
    sortOffset_ = info->SortOffset;
    // Clears what an earlier record set up, since the steps below run only for the fields this
    // record fills in.
    ClearVisuals();
    if (!info->Sprite.empty()) sprite_.Setup(info->Sprite, {0.0f, 0.0f}, {1.0f, 1.0f});
    if (!info->VAnim.empty()) SetupVAnim(info->VAnim);
    if (!info->Cutscene.empty()) SetupVideo(info->Cutscene);
    if (!info->OGV.empty()) SetupStream(info->OGV);
    if (!info->ShadowSprite.empty()) shadowSprite_.Setup(info->ShadowSprite, {0.0f, 0.0f}, {1.0f, 1.0f});
    InitializeSortOffset();
    return true;
}

void HSTDeco::ClearVisuals()
{
    vanim_.reset();
    ReleaseVideo();
    stream_.reset();
    // The name goes with the picture, or the next Tick would load it again for a record that
    // has no sprite.
    sprite_.Release();
    sprite_.name.clear();
}

void HSTDeco::ReleaseVideo()
{
    if (!video_) return;
    cutscene::VFXEntryCache::Instance().ReleaseEntry(video_);
    // Set to null so that a second call can't release the same entry twice.
    video_ = nullptr;
}

// The animation is stored only once SetAnimation has succeeded, so an unknown name leaves vanim_
// null and Render skips it.
void HSTDeco::SetupVAnim(const std::string& name)
{
    vanim_.reset();
    auto anim = std::make_unique<bones::VAnimInstance>();
    if (!anim->SetAnimation(name)) return;
    anim->loop = true;
    anim->MarkAdditiveParts();
    vanim_ = std::move(anim);
}

void HSTDeco::SetupVideo(const std::string& name)
{
    ReleaseVideo();
    video_ = cutscene::VFXEntryCache::Instance().GetEntry(kDecoVideoKind, name);
    if (video_) video_->SetLooping(true);
}

// Opens a looping stream and ticks it once, so that it has already been advanced before the first
// Render. A name outside the data folder, missing graphics or a failed creation leaves stream_
// null.
void HSTDeco::SetupStream(const std::string& name)
{
    stream_.reset();
    if (!vfs::IsDataRelative(name)) {
        LOG_MSG(MSG_BADDATA) << "Decoration " << data_ << ": video " << name
                             << " lies outside the data folder; it shows no video";
        return;
    }
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    stream_.reset(graphics->CreateTheoraImage(name));
    if (!stream_) return;
    stream_->WaitForFrames(kDecoStreamWaitMs, kDecoStreamWaitTries);
    stream_->SetPaused(false);
    stream_->SetLoop(true, -1.0f, -1.0f);
    stream_->Tick();
}

// Replaces the sprite's picture alone; the record, its scale and the other visuals stay.
void HSTDeco::SetImage(const std::string& name)
{
    image_ = name;
    sprite_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

// A duration of 0 tags without a time limit, because Tick counts down only when the duration isn't
// 0.
void HSTDeco::SetTagged(bool tagged, float duration)
{
    tagged_ = tagged;
    tagTimer_.duration = duration;
    tagTimer_.remaining = duration;
}

// Depends on info_ and on the level's object list as it is now: a child added later is missed
// until this runs again. The old list is dropped first, so repeated calls don't pile up children.
void HSTDeco::InitializeSortOffset()
{
    sortOffset_ = (info_ ? *info_ : NoDecoInfo()).SortOffset;
    children_.clear();
    if (info_) children_ = GatherRenderGroup(*this, info_->Name);
}

void HSTDeco::DropChild(const HSTObj* obj)
{
    // Removes every occurrence, which matters when the group names a child twice; an object that
    // is no child changes nothing.
    std::erase(children_, obj);
}

void HSTDeco::Tick(float frameTime)
{
    HSTObj::Tick(frameTime);
    sprite_.Load(frameTime);
    shadowSprite_.Load(frameTime);
    if (video_) video_->Tick(frameTime, false);
    if (vanim_) vanim_->Update(frameTime);
    if (stream_) {
        // A level that stands still (dt 0) holds its televisions too.
        stream_->SetPaused(frameTime <= 0.0f);
        stream_->Tick();
    }
    if (tagged_ && tagTimer_.duration != 0.0f) {
        tagTimer_.Tick(frameTime);
        // SetTagged also zeroes the timer, so the countdown stops with the tag.
        if (tagTimer_.remaining < 0.0f) SetTagged(false, 0.0f);
    }
}

// A flipped draw swaps the texture corners and puts them back afterwards; left swapped, the next
// call would swap them back and the picture would alternate between draws.
void HSTDeco::RenderSprite(bool flipped)
{
    if (!flipped) {
        sprite_.Render();
        return;
    }
    const math::Vec2 uv1 = sprite_.uv1;
    const math::Vec2 uv2 = sprite_.uv2;
    sprite_.uv1 = uv2;
    sprite_.uv2 = uv1;
    sprite_.Render();
    sprite_.uv1 = uv1;
    sprite_.uv2 = uv2;
}

void HSTDeco::RenderStream(const math::Vec2& cameraOffset, float zoom, const math::Vec2& anchor)
{
    const HSTDecoInfo& info = info_ ? *info_ : NoDecoInfo();
    math::Vec2 frame;
    stream_->GetScreenSize(frame);
    const math::Vec2 size = frame * zoom * info.Scale;
    const math::Vec2 at = (position_ + anchor - cameraOffset) * zoom - math::Vec2(size.x * 0.5f, size.y);
    math::Vec2 uv0(0.0f, 0.0f);
    math::Vec2 uv1(stream_->GetUMax(), stream_->GetVMax());
    if (info.IsFlipped) std::swap(uv0, uv1);
    if (Graphics* graphics = Graphics::GetInstance()) {
        Vertex2D* vertices = gfx::GetScratchVertices();
        const int count = gfx::BuildQuad(at, size, uv0, uv1, color_, vertices);
        graphics->SetTexture(0, stream_.get());
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }
    // The box leaves out the zoom and is centred on 0: the same frame at scale 0.5 reaches from
    // (-0.1, -0.05) to (0.1, 0.05).
    boxMax_ = frame * 0.5f * info.Scale;
    boxMin_ = -boxMax_;
}

// Draws whichever visuals exist in the order sprite, video, stream, VAnim. Each one overwrites the
// box, so the last one drawn decides it.
void HSTDeco::Render(const math::Vec2& cameraOffset, float zoom)
{
    const HSTDecoInfo& info = info_ ? *info_ : NoDecoInfo();
    // The outline is drawn first so that the picture covers its middle and leaves a rim showing.
    if (tagged_ && !drawingSolid_) RenderSolidColor(cameraOffset, zoom);
    SetTile(tileX_, tileY_);
    const math::Vec2 anchor(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());

    if (sprite_.HasImage()) {
        sprite_.GetSize(sprite_.size, info.Scale * zoom);
        // Bottom centre on the scaled foot point. For a tile of 0.1 by 0.1 the anchor (0.05, 0.1)
        // becomes about (0.085, 0.170); a 0.2 by 0.3 sprite at position (1, 1), zoom 1 and no
        // camera offset starts at about (0.985, 0.870).
        sprite_.position = (position_ - cameraOffset) * zoom - math::Vec2(sprite_.size.x * 0.5f, sprite_.size.y) +
                           anchor * kDecoSpriteFootFactor * zoom;
        math::Vec2 half;
        sprite_.GetSize(half, info.Scale * 0.5f);
        boxMax_ = half;
        boxMin_ = -half;
        RenderSprite(info.IsFlipped);
        // The highlight is a second draw over the first. It is left out of the outline pass, where
        // restoring color_ would spoil the mark colour for the copies still to come.
        if (highlighted_ && !drawingSolid_) {
            HSTUtil::ApplyBrightenStage();
            sprite_.SetColor(kDecoHighlightColour);
            RenderSprite(info.IsFlipped);
            sprite_.SetColor(color_);
            HSTUtil::BlendState(0).Apply();
        }
    }

    if (video_) {
        // Takes the sprite size set above, so the sprite block has to come first. That size
        // includes the zoom, and dividing by zoom removes it: a height of 0.3 at zoom 2 gives
        // 0.15, then 0.075.
        const math::Vec2 lift(0.0f, sprite_.size.y * 0.5f);
        const math::Vec2 at = position_ - lift / zoom + anchor / zoom;
        video_->SetPlacementOffset(at - math::Vec2(0.5f, 0.5f));
        video_->Render(cameraOffset, zoom);
        math::Vec2 maskMin;
        math::Vec2 maskMax;
        video_->GetBounds(boxMin_, boxMax_, maskMin, maskMax);
        video_->SetMirrored(info.IsFlipped);
        boxMin_ -= at;
        boxMax_ -= at;
    }

    if (stream_) RenderStream(cameraOffset, zoom, anchor);

    if (vanim_) {
        vanim_->scale = math::Vec2(info.Scale, info.Scale);
        // Unlike the sprite, the animation stands on the plain foot point, without
        // kDecoSpriteFootFactor.
        vanim_->position = position_ + anchor;
        vanim_->flipped = info.IsFlipped;
        vanim_->Render(cameraOffset, zoom);
        vanim_->GetBounds(boxMin_, boxMax_);
        // Made relative to the object's position, as the other visuals keep their boxes relative
        // too.
        boxMin_ -= position_;
        boxMax_ -= position_;
        if (highlighted_ && !drawingSolid_) {
            HSTUtil::ApplyBrightenStage();
            vanim_->SetPartColor(kDecoHighlightColour);
            vanim_->Render(cameraOffset, zoom);
            vanim_->SetPartColor(color_);
            HSTUtil::BlendState(0).Apply();
        }
    }

    // Without this return each of the eight outline copies would draw all the children again.
    if (drawingSolid_) return;
    for (HSTObj* child : children_) child->Render(cameraOffset, zoom);
}

// Draws nothing unless both pictures are loaded. The shadow is centred on the unscaled foot point,
// while its height comes from sprite_.position, so it is where the latest Render put the sprite.
void HSTDeco::RenderShadow(const math::Vec2& cameraOffset, float zoom)
{
    if (!shadowSprite_.HasImage() || !sprite_.HasImage()) return;
    const HSTDecoInfo& info = info_ ? *info_ : NoDecoInfo();
    const math::Vec2 anchor(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());
    shadowSprite_.GetSize(shadowSprite_.size, info.Scale * zoom);
    shadowSprite_.position.x = ((position_ + anchor - cameraOffset) * zoom).x - shadowSprite_.size.x * 0.5f;
    shadowSprite_.position.y = sprite_.position.y;
    shadowSprite_.Render();
}

// The decoration has no overlay of its own and passes the call on to its children.
void HSTDeco::RenderOverlay(const math::Vec2& cameraOffset, float zoom)
{
    for (HSTObj* child : children_) child->RenderOverlay(cameraOffset, zoom);
}

void HSTDeco::RenderSolidColor(const math::Vec2& cameraOffset, float zoom)
{
    Shader* shader = HSTUtil::GetSolidColorShader();
    drawingSolid_ = true;
    // Streams and video entries have no silhouette to outline.
    const bool outlined = vanim_ || (sprite_.HasImage() && !stream_ && !video_);
    if (outlined) {
        // The shift goes into the camera offset and is multiplied by zoom in Render: three pixels
        // at zoom 1, six at zoom 2.
        const float ox = shader ? 3.0f * gfx::GetInvScreenWidth() : kMarkFallbackWidth;
        const float oy = shader ? 3.0f * gfx::GetInvScreenHeight() : kMarkFallbackWidth;
        const math::Vec2 steps[8] = {{-ox, 0.0f}, {ox, 0.0f}, {0.0f, -oy}, {0.0f, oy},
                                     {-ox, -oy},  {ox, oy},   {ox, -oy},   {-ox, oy}};
        const auto drawCopies = [&] {
            for (const math::Vec2& step : steps) Render(cameraOffset + step, zoom);
        };
        if (shader) {
            shader->Begin();
            shader->SetParameter("solid_color", num::ColorFromARGB(kMarkColour));
            drawCopies();
            shader->End();
        } else {
            // Without the shader, additive blending is switched off for the copies, as it would
            // mix the mark colour with the background instead of covering it. The sprite's own
            // setting is saved and restored.
            ApplyDecoSilhouetteStage();
            if (vanim_) {
                vanim_->additive = false;
                vanim_->SetPartColor(kMarkColour);
            }
            const bool additive = sprite_.additive;
            sprite_.additive = false;
            sprite_.SetColor(kMarkColour);
            drawCopies();
            if (vanim_) {
                vanim_->additive = false;
                vanim_->SetPartColor(color_);
            }
            sprite_.additive = additive;
            sprite_.SetColor(color_);
            HSTUtil::BlendState(0).Apply();
        }
    }
    drawingSolid_ = false;
}

// Turns the level point into screen coordinates the way Render does, since the sprite keeps its
// position and size in those. A sprite with an image decides alone, even on a miss; a decoration
// showing just a video or stream is never hit.
bool HSTDeco::ContainsPoint(const math::Vec2& point) const
{
    const math::Vec2 screen = (point - level_->GetCameraOffset()) * level_->GetZoom();
    if (sprite_.HasImage()) return sprite_.HitTest(screen, false, 0.0f);
    if (vanim_ && vanim_->HasAnimation()) return vanim_->PartAtPoint(screen) != nullptr;
    return false;
}

// color_ is kept as well because Render restores it after a highlight and RenderStream puts it
// into its vertices; a video entry isn't tinted.
void HSTDeco::SetColor(num::ColorARGB color)
{
    color_ = color;
    sprite_.SetColor(color);
    if (vanim_) vanim_->SetPartColor(color);
}

// Names the first visual found in this order; "sprite" is also the answer when there is none.
const char* HSTDeco::GetKindWord() const
{
    if (vanim_) return "vanim";
    if (stream_) return "stream";
    if (video_) return "video";
    return "sprite";
}

void HSTDeco::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    if (!IsDebugFlagOn(DRAW_DECO_DEBUG)) return;
    HSTObj::DebugDraw(cameraOffset, zoom);
    FontManager::GetInstance().PrintfCentered((position_ - cameraOffset) * zoom, "%s:%s", GetKindWord(),
                                              data_.c_str());
}

} // namespace hst
