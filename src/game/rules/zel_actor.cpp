#include "game/rules/zel_actor.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "graphics/graphics.h"
#include "graphics/draw2d.h"
#include "graphics/shader.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_seated_draw.h"
#include "hst/data/hst_stage_table.h"

namespace {

constexpr const char* kZELHueShader = "ZELChangeHue";
constexpr const char* kZELBlurShader = "diffuse_blur";
constexpr const char* kZELBlendColor = "blend_color";
constexpr const char* kZELAddDiffuse = "add_diffuse";
constexpr const char* kZELHeartSprites[3] = {"emote_heart_low", "emote_heart_half", "emote_heart"};

// The staff bed of the later rooms; actors near it draw in front of it.
constexpr const char* kZELBedLate = "env6_facilitator_zelbed";
constexpr const char* kZELBedEarly = "env5_facilitator_zelbed";
constexpr int32_t kZELBedColumns = 2;
constexpr int32_t kZELBedRows = 8;
constexpr float kZELBedSortRaise = 10.0f;

// A heart is a fifth of the wait; the row is centred on 2.5 hearts spaced at 0.75 widths.
constexpr float kZELHeartFraction = 0.2f;
constexpr float kZELHeartRowStart = -1.875f;
constexpr float kZELHeartSpacing = 0.75f;

const num::HashedName& ZELHairPart(int32_t i)
{
    static const num::HashedName parts[3] = {num::HashedName("hair"), num::HashedName("hair01"),
                                             num::HashedName("hairback")};
    return parts[i];
}

// Poses whose customers get their bubble beside them.
bool ZELSideBubblePose(const std::string& pose)
{
    for (const char* side : {"sitting", "reclining", "pool", "mud"}) {
        if (pose == side) return true;
    }
    return false;
}

// The pose word of the actor's pose suffix ("_sitting" -> "sitting").
std::string ZELPoseWord(const std::string& suffix)
{
    size_t first = 0;
    while (first < suffix.size() && suffix[first] == '_') ++first;
    return suffix.substr(first);
}

bool ZELIsZero(const math::Vec2& v) { return v.x == 0.0f && v.y == 0.0f; }

} // namespace

void ZELShaderHook::Begin()
{
    if (shader) shader->Begin();
}

void ZELShaderHook::End()
{
    if (shader) shader->End();
}

ZELActor::ZELActor(hst::HSTLevel* level) : HSTActor(level), hairHook_(std::make_unique<ZELShaderHook>())
{
    if (Graphics* graphics = Graphics::GetInstance()) {
        hueShader_.reset(graphics->GetShaderPackage(kZELHueShader));
        blurShader_.reset(graphics->GetShaderPackage(kZELBlurShader));
    }
}

ZELActor::~ZELActor()
{
    // The parts must not call into the hook once it is gone.
    ApplyHairColor(body_, nullptr);
}

bool ZELActor::Init(const std::string& data)
{
    if (blurShader_) {
        blurShader_->SetParameter("outline_size", 1.5f);
        blurShader_->SetParameter("outline_color", math::Vec4(0.0f, 0.0f, 0.0f, 0.9f));
        blurShader_->SetParameter("alpha_mul", 5.0f);
    }
    spawnX_ = 0;
    spawnY_ = 0;
    if (!HSTActor::Init(data)) return false;
    PickHairColor(false, false);
    baseRecord_ = info_.Name;

    const hst::HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    if (stage) {
        for (const num::IndexedName& entry : stage->Actors) {
            if (entry.name.GetHash() != info_.Name.GetHash()) continue;
            const hst::HSTLevel::WaypointList& points = level_->GetWaypointList(num::HashedName("BASIC"));
            for (auto it = points.rbegin(); it != points.rend(); ++it) {
                if (*it && (*it)->GetIndex() == entry.index) {
                    spawnX_ = (*it)->GetTileX();
                    spawnY_ = (*it)->GetTileY();
                    break;
                }
            }
            break;
        }
    }

    if (const ZELAnchorOffsetInfo* anchors =
            ZELAnchorOffsets::Get().Find(info_.Name.GetHash(), num::HashedName("frontface").GetHash(), -1)) {
        initAnchorB_ = anchorB_ = anchors->offsetB;
        initAnchorH_ = anchorH_ = anchors->offsetH;
    }
    return true;
}

bool ZELActor::RaiseNearBed(const char* bedName)
{
    hst::HSTProp* bed = level_->FindClosestProp(*this, {num::HashedName(bedName)});
    if (!bed) return false;
    if (std::abs(bed->GetTileX() - tileX_) > kZELBedColumns || std::abs(bed->GetTileY() - tileY_) > kZELBedRows)
        return false;
    sortOffset_ += kZELBedSortRaise;
    return true;
}

void ZELActor::Tick(float frameTime)
{
    const float keptSort = sortOffset_;
    const hst::HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    const bool self = info_.Groups.ContainsHash(num::HashedName("self").GetHash());
    if (stage && self) {
        const int32_t index = stage->Index;
        // The later rooms have the new bed; a few late levels go back to the old room.
        if (index > 50) RaiseNearBed(kZELBedLate);
        if ((index >= 41 && index <= 50) || (index >= 73 && index <= 75)) RaiseNearBed(kZELBedEarly);
    }
    HSTActor::Tick(frameTime);
    sortOffset_ = keptSort;

    // Cleaners with nothing to do go back where they came in; standing in the spawn's row or
    // column counts as being there.
    if (!current_ && queue_.empty() && !self && level_ && !level_->IsInCutscene() &&
        info_.Groups.ContainsHash(num::HashedName("cleaner").GetHash()) && tileX_ != spawnX_ && tileY_ != spawnY_) {
        AddActions("go_spawn", nullptr, false, "zel_actor");
    }
}

void ZELActor::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (hueShader_ && hairColor_ != 0) ApplyHairColor(body_, hueShader_.get());
    HSTActor::Render(cameraOffset, zoom);
    hst::HSTCustomerGroup* group = GetCustomerGroup();
    if (group && body_.HasAnimation()) {
        const bool lyingFacing = LeavesHeartsToController();
        // The hearts are drawn once a frame, on the last whole drawing: each drawing would lay
        // another outline over them. A seated party's re-draws over its table draw the bodies
        // again, the first member's whole.
        const hst::SeatedDraw draw = hst::GetSeatedDraw();
        const bool drawnLater = draw == hst::SeatedDraw::kLevel && hst::RedrawsOverTable(*group, *this);
        // The controller draws the hearts of lying customers after their whole group.
        if (!lyingFacing && draw != hst::SeatedDraw::kOverTableClipped && !drawnLater && ShowsGroupHearts()) {
            DrawPatienceHearts(cameraOffset, zoom);
        }
    }
    if (overlay_) overlay_->Render(cameraOffset, zoom);
}

void ZELActor::OnHighlightPass(bool drawing)
{
    // Without it the shader tinted the dark highlight colour itself, and hair under the pointer
    // turned black.
    if (hueShader_) hueShader_->SetParameter(kZELAddDiffuse, drawing ? 1.0f : 0.0f);
}

void ZELActor::DrawGlow(const math::Vec2& cameraOffset, float zoom)
{
    // Bound to the hair, the hue shader took over from the outline's shader for those parts:
    // the rim round the hair came out in the hair's own colour and thickened it.
    ApplyHairColor(body_, nullptr);
    HSTActor::DrawGlow(cameraOffset, zoom);
    if (hueShader_ && hairColor_ != 0) ApplyHairColor(body_, hueShader_.get());
}

bool ZELActor::ShowsGroupHearts() const
{
    // The hearts are the group's: one row over its first visible member, or a pair seated side
    // by side shows two rows laid over each other.
    hst::HSTCustomerGroup* group = GetCustomerGroup();
    if (!group) return false;
    for (const auto& member : group->GetMembers()) {
        if (member.actor && member.actor->IsVisible()) return member.actor == this;
    }
    return true;
}

bool ZELActor::LeavesHeartsToController() const
{
    return ZELPoseWord(anim_.poseSuffix) == "bed" &&
           (anim_.facing == num::HashedName("backface") || anim_.facing == num::HashedName("frontface"));
}

std::vector<ZELActor::HeartDraw> ZELActor::LayoutPatienceHearts(float patienceLeft, int32_t hearts)
{
    std::vector<HeartDraw> row;
    for (int32_t i = 0; i < hearts; ++i) {
        HeartDraw heart;
        heart.offsetWidths = kZELHeartRowStart + static_cast<float>(i) * kZELHeartSpacing;
        if (i == hearts - 1) {
            const float h = (patienceLeft - static_cast<float>(hearts - 1) * kZELHeartFraction) * 5.0f;
            // A hair under a threshold counts as on it: 0.45 left of three hearts is a quarter.
            const float edge = h + 1e-4f;
            if (edge < 0.25f) {
                heart.sprite = kHeartLow;
                // Blinks ever faster as the heart empties.
                const float blink = std::fmod(std::max(4.0f * h, 0.0f), 0.05f) / 0.05f;
                heart.alpha = static_cast<uint32_t>(std::clamp(255.0f * blink, 0.0f, 255.0f));
            } else if (edge < 0.5f) {
                heart.sprite = kHeartHalf;
            }
        }
        row.push_back(heart);
    }
    return row;
}

void ZELActor::DrawPatienceHearts(const math::Vec2& cameraOffset, float zoom)
{
    // Set up on first use: actors that never wait never load the pictures.
    if (hearts_[kHeartFull].name.empty()) {
        for (size_t i = 0; i < hearts_.size(); ++i) hearts_[i].Setup(kZELHeartSprites[i]);
    }
    const float scale = zoom * 0.5f;
    for (ui::UISprite& heart : hearts_) heart.size = heart.GetRectSize() * scale;
    const float w = hearts_[kHeartFull].size.x;
    hst::HSTCustomerGroup* group = GetCustomerGroup();
    if (!group || !body_.HasAnimation()) return;
    const float left = 1.0f - group->GetPatience().GetProgress();
    const int32_t count = group->GetPatienceHearts();
    math::Vec2 node;
    GetAttachNodePosition(hst::HSTActorAnim::ATTACH_BUBBLE, hst::HSTActorAnim::ATTACH_TOP, node);
    const math::Vec2 nodeScreen(node.x * gfx::GetInvScreenWidth(), node.y * gfx::GetInvScreenHeight());
    // The row hangs from the bubble anchor (where the group's bubble points), over the head.
    const math::Vec2 base = (position_ + nodeScreen - cameraOffset) * zoom;
    Graphics* graphics = Graphics::GetInstance();
    // A row that stood here last frame is likely to stand here next frame too: its outlines
    // are worth keeping. A blinking heart changes every frame and is never kept.
    const bool still = base.x == heartRowAt_.x && base.y == heartRowAt_.y && w == heartRowWidth_;
    heartRowAt_ = base;
    heartRowWidth_ = w;
    bool first = true;
    for (const HeartDraw& draw : LayoutPatienceHearts(left, count)) {
        ui::UISprite& sprite = hearts_[static_cast<size_t>(draw.sprite)];
        sprite.position = math::Vec2(base.x + draw.offsetWidths * w, base.y);
        sprite.colour = (draw.alpha << 24) | 0x00FFFFFFu;
        // The row's box, for what must keep clear of it (the mouse's bubble).
        Vertex2D quad[6];
        gfx::BuildQuad(sprite.position, sprite.size, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), 0, quad);
        for (const Vertex2D& v : quad) {
            const math::Vec2 p(v.x, v.y);
            heartsLow_ = first ? p : math::Vec2(std::min(heartsLow_.x, p.x), std::min(heartsLow_.y, p.y));
            heartsHigh_ = first ? p : math::Vec2(std::max(heartsHigh_.x, p.x), std::max(heartsHigh_.y, p.y));
            first = false;
        }
        // The outline pass first, then the heart itself over it.
        if (blurShader_ && graphics) DrawHeartOutline(sprite, still && draw.alpha == 255);
        sprite.Render();
    }
}

bool ZELActor::GetHeartRowBounds(math::Vec2& low, math::Vec2& high) const
{
    if (!(heartsLow_.x < heartsHigh_.x && heartsLow_.y < heartsHigh_.y)) return false;
    low = heartsLow_;
    high = heartsHigh_;
    return true;
}

void ZELActor::DrawHeartOutline(ui::UISprite& sprite, bool keep)
{
    // The device may draw an earlier outline of the same heart at the same part-pixel place
    // instead of running the passes again.
    Vertex2D quad[6];
    gfx::BuildQuad(sprite.position, sprite.size, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), sprite.colour, quad);
    math::Vec2 low(quad[0].x, quad[0].y), high = low;
    for (const Vertex2D& v : quad) {
        low = math::Vec2(std::min(low.x, v.x), std::min(low.y, v.y));
        high = math::Vec2(std::max(high.x, v.x), std::max(high.y, v.y));
    }
    Shader::Picture picture;
    picture.key = sprite.name;
    picture.at = low;
    picture.size = high - low;
    picture.colour = sprite.colour;
    picture.keep = keep;
    const math::Vec2 place = sprite.position;
    blurShader_->DrawPicture(picture, [&](const math::Vec2& shift) {
        sprite.position = math::Vec2(place.x + shift.x * gfx::GetInvScreenWidth(), place.y + shift.y * gfx::GetInvScreenHeight());
        sprite.Render();
        sprite.position = place;
    });
}

bool ZELActor::SetAnimation(const std::string& name, bool loop, bool force, const std::string& extraName)
{
    if (!extraName.empty()) utilityProp_ = num::HashedName(extraName);
    else utilityProp_ = num::HashedName();
    const bool played = HSTActor::SetAnimation(name, loop, force, std::string());
    UpdateTextures();
    UpdateAnchors();
    return played;
}

void ZELActor::ApplyTextureEntries(const void* recordPtr, const std::string& key, const char* because)
{
    const auto& record = *static_cast<const ZELAnimModInfo*>(recordPtr);
    // Repeated keys are stored as key, key_, key__ ...
    for (std::string entry = key;; entry += '_') {
        auto it = record.modifiers.find(entry);
        if (it == record.modifiers.end()) break;
        if (bones::VAnimInstance::PartData* part = body_.FindPart(num::HashedName(it->second.first))) {
            part->imageOverride = it->second.second;
        }
        LOG_MSG(MSG_COMMENT) << "Add replacement -> " << entry << " to " << it->second.second << because << key;
    }
}

void ZELActor::UpdateTextures()
{
    const ZELAnimModInfo* record = ZELAnimModData::Get().Find(anim_.currentAnimation);
    if (!record) return;
    if (!utilityProp_.GetName().empty()) {
        ApplyTextureEntries(record, utilityProp_.GetName(), " because of utility prop: ");
    }
    ZELCustomerGroup* group = g_LastServedGroup.group;
    if (!group) return;
    const std::vector<std::string>& needs = group->GetNeeds();
    for (auto it = needs.rbegin(); it != needs.rend(); ++it) {
        auto override = record->overrides.find(*it);
        if (override != record->overrides.end() && !overriding_) {
            LOG_MSG(MSG_COMMENT) << "Override animation -> " << anim_.currentAnimation.GetName() << " to "
                                 << override->second << " because of item needed: " << override->second;
            // A copy: the record is not touched, but the request may replace the group's lists.
            const std::string next = override->second;
            overriding_ = true;
            SetAnimation(next, anim_.loop, true);
            overriding_ = false;
            return;
        }
        ApplyTextureEntries(record, *it, " because of item needed: ");
    }
    if (needs.empty() && !group->GetServed().empty()) {
        ApplyTextureEntries(record, group->GetServed().back(), " because of item received: ");
    }
}

void ZELActor::UpdateAnchors()
{
    const std::string pose = ZELPoseWord(anim_.poseSuffix);
    const int32_t poseHash = pose.empty() ? -1 : num::HashedName("_" + pose).GetHash();
    if (const ZELAnchorOffsetInfo* anchors =
            ZELAnchorOffsets::Get().Find(info_.Name.GetHash(), anim_.facing.GetHash(), poseHash)) {
        anchorB_ = anchors->offsetB;
        anchorH_ = anchors->offsetH;
    } else {
        anchorB_ = initAnchorB_;
        anchorH_ = initAnchorH_;
    }
}

void ZELActor::ShowBubble(const std::vector<std::string>& content)
{
    if (bubble_) return;
    dialog_.reset();
    bubble_.reset(hst::HSTConfig::Instance().CreateBubble(level_));
    if (!bubble_) return;
    if (auto* bubble = dynamic_cast<ZELBubble*>(bubble_.get()); bubble && ZELSideBubblePose(ZELPoseWord(anim_.poseSuffix))) {
        bubble->SetSideMode(true, anim_.facing != num::HashedName("leftface"));
    }
    bubble_->ShowOrder(content, true, std::string());
}

void ZELActor::ReplaceBubble(hst::HSTBubble* bubble)
{
    HSTActor::ReplaceBubble(bubble);
    auto* game = dynamic_cast<ZELBubble*>(bubble);
    if (game && ZELSideBubblePose(ZELPoseWord(anim_.poseSuffix))) {
        game->SetSideMode(true, anim_.facing != num::HashedName("leftface"));
        game->SetState(hst::HSTBubble::kStateOpening);
    }
}

bool ZELActor::GetAttachNodePosition(int32_t kind, int32_t index, math::Vec2& out)
{
    // Without a table anchor the framework's head-top rule keeps the bubble off the feet.
    if (kind == hst::HSTActorAnim::ATTACH_BUBBLE && !ZELIsZero(anchorB_)) {
        const float zoom = level_ && level_->GetZoom() != 0.0f ? level_->GetZoom() : 1.0f;
        out = anchorB_ * info_.Scale * 0.586f / zoom;
        if (body_.flipped) out.x = -out.x;
        return true;
    }
    return HSTActor::GetAttachNodePosition(kind, index, out);
}

void ZELActor::RefreshPartNames()
{
    HSTActor::RefreshPartNames();
    if (body_.HasAnimation()) ApplyHairStyle(body_, hairStyle_);
}

void ZELActor::ApplyHairColor(bones::VAnimInstance& body, Shader* shader)
{
    ApplyHairColor(body, *hairHook_, shader);
}

void ZELActor::ApplyHairColor(bones::VAnimInstance& body, ZELShaderHook& hook, Shader* shader)
{
    hook.shader = shader;
    for (int32_t i = 0; i < 3; ++i) {
        if (bones::VAnimInstance::PartData* part = body.FindPart(ZELHairPart(i))) {
            part->renderHook = shader ? &hook : nullptr;
        }
    }
}

void ZELActor::ApplyHairStyle(bones::VAnimInstance& body, int32_t style)
{
    struct Swap {
        const char* part;
        const char* one;
        const char* two;
    };
    static const Swap swaps[] = {
        {"hair", "hair01", "hair02"},         {"hair01", "hair01", "hair02"},
        {"hairtie", "hairtie01", "hairtie02"}, {"hairtie02", "hairtie01", "hairtie02"},
        {"hairback", "hairback01", "hairback02"},
    };
    for (const Swap& swap : swaps) {
        bones::VAnimInstance::PartData* part = body.FindPart(num::HashedName(swap.part));
        if (!part) continue;
        const std::string from = style != 0 ? swap.one : swap.two;
        const std::string to = style != 0 ? swap.two : swap.one;
        std::string name = !part->imageOverride.empty() ? part->imageOverride : part->currentImage.GetName();
        const size_t at = name.find(from);
        if (at == std::string::npos) continue;
        name.replace(at, from.size(), to);
        part->imageOverride = name;
    }
}

void ZELActor::PickHairColor(bool useNewColors, bool avoidCurrent)
{
    std::vector<num::ColorARGB>& colors = useNewColors ? newHairColors_ : hairColors_;
    if (colors.empty()) ZELHairColorData::Get().GetColorsForActor(info_.Name.GetName(), colors, useNewColors);
    if (colors.empty()) return;

    const auto draw = [&colors] { return colors[static_cast<size_t>(num::Rand15()) % colors.size()]; };
    num::ColorARGB pick = draw();
    if (avoidCurrent && colors.size() >= 2) {
        for (int32_t i = 0; i < kHairColorRetries && pick == hairColor_; ++i) pick = draw();
    }
    SetHairColor(pick);
}

void ZELActor::SetHairColor(num::ColorARGB color)
{
    hairColor_ = color;
    if (hueShader_) hueShader_->SetParameter(kZELBlendColor, num::ColorFromARGB(color));
}

void ZELActor::ToggleHairStyle()
{
    hairStyle_ = hairStyle_ == 0 ? 1 : 0;
    RefreshPartNames();
}

bool ZELActor::Morph(const std::string& suffix)
{
    const std::string name = suffix.empty() ? baseRecord_.GetName() : baseRecord_.GetName() + "_" + suffix;
    const hst::HSTActorInfo* record = hst::HSTActorData::Instance().Find(name);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "No actor record " << name << " to morph " << info_.Name.GetName()
                             << " into";
        return false;
    }
    if (const hst::HSTBoneRigInfo* rig = hst::HSTBoneRigData::Instance().Find(record->BoneRig)) {
        ApplyRigParts("Skin", rig->SkinGroup, record->SkinPost, !record->SkinPost.empty());
        ApplyRigParts("Hair", rig->HairGroup, record->HairPost, !record->HairPost.empty());
        ApplyRigParts("Top", rig->TopGroup, record->TopPost, !record->TopPost.empty());
        ApplyRigParts("Legs", rig->LegsGroup, record->LegsPost, !record->LegsPost.empty());
    }
    for (const num::HashedName& alias : record->Groups) {
        if (!info_.Groups.ContainsHash(alias.GetHash())) info_.Groups.push_back(alias);
    }
    info_.SkinPost = record->SkinPost;
    info_.HairPost = record->HairPost;
    info_.TopPost = record->TopPost;
    info_.LegsPost = record->LegsPost;
    SetAnimation(anim_.currentAnimation.GetName(), true, true);
    return true;
}
