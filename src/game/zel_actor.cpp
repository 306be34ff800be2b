/*
 * Draws, stores and applies an actor's look. Init lets the framework fill in the actor's record,
 * picks a first hair colour and remembers the record's name. Colours pass from a list, filled on
 * first need, through PickHairColor to SetHairColor, which also feeds the hue shader. Morph looks
 * up a second record and copies its part suffixes, while the remembered base name stays fixed.
 */
#include "game/zel_actor.h"

#include "core/log.h"
#include "core/random.h"
#include "game/zel_data.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/hst_actor_tables.h"

namespace {

constexpr const char* kZELHueShader = "ZELChangeHue";
constexpr const char* kZELBlendColor = "blend_color";

} // namespace

ZELActor::ZELActor(hst::HSTLevel* level) : HSTActor(level)
{
    if (Graphics* graphics = Graphics::GetInstance()) hueShader_.reset(graphics->GetShaderPackage(kZELHueShader));
}

ZELActor::~ZELActor() = default;

bool ZELActor::Init(const std::string& data)
{
    if (!HSTActor::Init(data)) return false;
    // The pick looks colours up by info_.Name, so it has to come after the framework's Init.
    PickHairColor(false, false);
    baseRecord_ = info_.Name;
    return true;
}

void ZELActor::PickHairColor(bool useNewColors, bool avoidCurrent)
{
    std::vector<num::ColorARGB>& colors = useNewColors ? newHairColors_ : hairColors_;
    // A filled list is kept, so the table is asked again only while the list is empty.
    if (colors.empty()) ZELHairColorData::Get().GetColorsForActor(info_.Name.GetName(), colors, useNewColors);
    if (colors.empty()) return;

    const auto draw = [&colors] { return colors[static_cast<size_t>(num::Rand15()) % colors.size()]; };
    num::ColorARGB pick = draw();
    if (avoidCurrent && colors.size() >= 2) {
        // The retries are bounded because a list may hold one colour twice. With two different
        // colours, all six draws hit the current one about once in 64 picks, and it then stays.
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
    // The name is built on the base record, so suffixes don't pile up: base "anna" with "wet"
    // gives "anna_wet", and a later "dry" gives "anna_dry".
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
        // Groups are only added, without duplicates; those gained in an earlier morph remain.
        if (!info_.Groups.ContainsHash(alias.GetHash())) info_.Groups.push_back(alias);
    }
    info_.SkinPost = record->SkinPost;
    info_.HairPost = record->HairPost;
    info_.TopPost = record->TopPost;
    info_.LegsPost = record->LegsPost;
    SetAnimation(anim_.currentAnimation.GetName(), true, true);
    return true;
}
