/*
 * Reads named effect descriptions from a script table, builds playable parts from them and runs
 * those parts until they finish. Play looks up the description, lets the factory create the
 * matching part and passes it to Start, which puts it in the active list or, with a delay, in the
 * waiting list. Tick moves waiting parts over when their delay ends and removes finished ones. The
 * render passes pick active parts by layer. The system owns the parts, and callers hold handles
 * with an id, which stay harmless after the part is gone.
 */
#include "scene/vfx/vfx_system.h"

#include <algorithm>

#include "core/log.h"
#include "core/quit_request.h"
#include "core/scripthelper.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/sfx_score.h"
#include "scene/vfx/sfx_types.h"

namespace vfx {

// ---- VFXSystemData ------------------------------------------------------------------------

VFXSystemData& VFXSystemData::Instance()
{
    // Created and loaded on the first call, then kept until the process ends, as nothing deletes
    // it.
    static VFXSystemData* table = [] {
        auto* t = new VFXSystemData;
        t->LoadData();
        return t;
    }();
    return *table;
}

VFXSystemData::~VFXSystemData() = default;

bool VFXSystemData::LoadData(const std::string& path)
{
    const bool read = LoadTable(path, kTableName, true);
    // Closed whether or not the read succeeded; LoadObject has copied the values it needs into
    // records by then.
    CloseState();
    return read;
}

void VFXSystemData::LoadObject(const script::LuaObject& entry)
{
    using script::ScriptHelper;
    const std::string name = ScriptHelper::GetTableString(entry, "Name", "");
    // An entry without a name could not be looked up, so it makes no record.
    if (name.empty()) return;
    auto* info = new VFXSystemInfo;
    info->name.Assign(name);
    info->type.Assign(ScriptHelper::GetTableString(entry, "Type", ""));
    info->file = ScriptHelper::GetTableString(entry, "File", "");
    info->sound = ScriptHelper::GetTableString(entry, "Sound", "");
    info->particleCount = ScriptHelper::GetTableInt(entry, "P2DCount", 1);
    info->delay = ScriptHelper::GetTableFloat(entry, "Delay", 0.0f);
    info->spriteScale = ScriptHelper::GetTableFloat(entry, "SpriteScale", 1.0f);
    info->textTime = ScriptHelper::GetTableFloat(entry, "TextTime", 1.0f);
    info->textFloating = ScriptHelper::GetTableBool(entry, "TextFloating", true);
    info->spriteAdditive = ScriptHelper::GetTableBool(entry, "SpriteAdditive", false);
    // Splits the target into a name and a value; PlayOnBone acts on the name BONE and reads the
    // value as a list of parts.
    num::ParseNamedValue(ScriptHelper::GetTableString(entry, "Target", ""), info->target);
    info->layer.Assign(ScriptHelper::GetTableString(entry, "Layer", ""));
    info->ignoreScale = ScriptHelper::GetTableBool(entry, "IgnoreScale", false);
    AddRecord(name, info);
}

// ---- VFXSystemFactory ---------------------------------------------------------------------

namespace {

// Gives each part class a plain function of one signature, which the factory can store. A failed
// allocation yields null, and Play checks for that.
template <class Part>
SFXType* VFXSystemMakePart(VFXSystemInfo* info, float scale)
{
    return new (std::nothrow) Part(info, scale);
}

bool VFXSystemOnBG(const SFXType& part) { return part.IsBGLayer(); }
bool VFXSystemOnBack(const SFXType& part) { return part.IsBackLayer(); }
bool VFXSystemOnUI(const SFXType& part) { return part.IsUILayer(); }
// Takes whatever the other layers do not claim. Custom-layer parts are left out too, and none of
// the predicates above asks for them.
bool VFXSystemOnMain(const SFXType& part)
{
    return !part.IsUILayer() && !part.IsBGLayer() && !part.IsCustomLayer() && !part.IsBackLayer();
}

// Indexed by the TEXT_ values, so the order here has to follow that enum and not the order of
// creation in Init.
constexpr const char* kVFXSystemFontNames[VFXSystem::TEXT_SET_COUNT] = {"gamefont", "MediumFont", "smallfont",
                                                                         "BigFont2"};

} // namespace

VFXSystemFactory& VFXSystemFactory::Instance()
{
    static VFXSystemFactory factory;
    return factory;
}

VFXSystemFactory::VFXSystemFactory()
{
    // These names are matched with the Type field of a table entry, so a new kind of part needs a
    // line here before Play can create it.
    Register("P2D", &VFXSystemMakePart<SFXP2D>);
    Register("VIDEO", &VFXSystemMakePart<SFXVideo>);
    Register("SPRITE", &VFXSystemMakePart<SFXSprite>);
    Register("SOUND", &VFXSystemMakePart<SFXSound>);
}

// ---- EffectMan ----------------------------------------------------------------------------

EffectMan::~EffectMan() = default;

void EffectMan::Tick(float dt)
{
    for (auto& set : sets_) {
        // Asked before each set, so a quit requested during one set's tick keeps the rest from
        // running.
        if (util::QuitRequested()) return;
        set->Tick(dt);
    }
}

void EffectMan::Render(const math::Vec2& offset, float scale)
{
    renderOffset_ = offset;
    renderScale_ = scale;
    for (auto& set : sets_) set->Render(offset, scale);
}

void EffectMan::AddSet(SFXSet* set)
{
    // The set is handed over here, and a null one is ignored.
    if (set) sets_.emplace_back(set);
}

// ---- SpritePool ---------------------------------------------------------------------------

VFXSystem::SpritePool::~SpritePool() = default;

VFXSystem::SpritePool::PoolSprite* VFXSystem::SpritePool::Acquire()
{
    std::unique_ptr<PoolSprite> sprite;
    if (!free_.empty()) {
        // Takes the most recently freed sprite. Only the fields below are reset; the picture,
        // position and flip are left from the last use, so the caller has to set them.
        sprite = std::move(free_.back());
        free_.pop_back();
    } else {
        sprite = std::make_unique<PoolSprite>();
    }
    sprite->rotation = 0.0f;
    sprite->scale = 1.0f;
    sprite->loopsLeft = 1;
    sprite->fresh = true;
    active_.push_back(std::move(sprite));
    // The pointer is good for setting up the sprite, but not for keeping: once its loops are over,
    // the same object is given to another caller.
    return active_.back().get();
}

void VFXSystem::SpritePool::Tick(float dt)
{
    // Runs backwards, so erasing an entry does not make the loop skip one.
    for (size_t i = active_.size(); i-- > 0;) {
        PoolSprite& sprite = *active_[i];
        // A false result counts as the end of one pass through the animation.
        if (!sprite.sprite.Load(dt)) --sprite.loopsLeft;
        // A sprite is not released in its first tick, even if its animation ends there. It so gets
        // at least one render before it goes back to the pool.
        const bool drawnYet = !sprite.fresh;
        sprite.fresh = false;
        if (sprite.loopsLeft <= 0 && drawnYet) {
            free_.push_back(std::move(active_[i]));
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void VFXSystem::SpritePool::Render(const math::Vec2& offset, float zoom)
{
    for (auto& entry : active_) {
        ui::UISprite& sprite = entry->sprite;
        if (!sprite.HasImage()) continue;
        math::Vec2 size;
        // Worked out on every draw, because zoom and the entry's scale may change while the sprite
        // is active.
        sprite.GetSize(size, entry->scale * zoom);
        // Rotated drawing turns about the position, which is the sprite's centre.
        sprite.position = {(entry->position.x - offset.x) * zoom, (entry->position.y - offset.y) * zoom};
        sprite.size = size;
        sprite.rotation = entry->rotation;
        sprite.mirror = entry->flip;
        sprite.RenderRotated();
    }
}

void VFXSystem::SpritePool::ReleaseAll()
{
    // The sprites are kept for reuse and not destroyed.
    for (auto& sprite : active_) free_.push_back(std::move(sprite));
    active_.clear();
}

// ---- VFXSystem ----------------------------------------------------------------------------

VFXSystem& VFXSystem::Instance()
{
    static VFXSystem system;
    return system;
}

VFXSystem::VFXSystem(VFXSystemData* data) : data_(data ? data : &VFXSystemData::Instance()) { Init(); }

VFXSystem::~VFXSystem()
{
    Clear();
    // Clear leaves the waiting parts alone, so they are dropped separately here. For the same
    // reason they survive a Reset and still start later.
    delayed_.clear();
}

void VFXSystem::Init()
{
    numberSet_ = new NumberFXSet(this);
    numberSet_->Load(kNumberStyleFile, kNumberCount);
    // The set list takes the object over; numberSet_ stays as a plain pointer for direct access
    // and must be nulled when the sets are deleted.
    AddSet(numberSet_);

    // Created in the order gamefont, smallfont, MediumFont, BigFont2.
    for (int32_t which : {TEXT_GAMEFONT, TEXT_SMALLFONT, TEXT_MEDIUMFONT, TEXT_BIGFONT2}) {
        textSets_[which] =
            std::make_unique<SimpleTextSFX>(this, kVFXSystemFontNames[which], kTextLife, kTextCount, true);
        // The first three sets rise at twice the speed they were created with.
        if (which != TEXT_BIGFONT2) textSets_[which]->riseSpeed *= 2.0f;
    }
    // Has to follow the loop, since it builds on the doubled medium speed: if that went from 1 to
    // 2, BigFont2 gets 4.
    textSets_[TEXT_BIGFONT2]->riseSpeed = textSets_[TEXT_MEDIUMFONT]->riseSpeed * 2.0f;

    particleSet_ = new Part2DSFXSet(this);
    AddSet(particleSet_);
}

void VFXSystem::Clear()
{
    DeleteSets();
    // Running parts are destroyed here without the OnFinish call that Tick makes for finished
    // ones.
    active_.clear();
    for (auto& set : textSets_) set.reset();
    // Both objects went with DeleteSets above, so the plain pointers must not be used any more.
    numberSet_ = nullptr;
    particleSet_ = nullptr;
    spritePool_.ReleaseAll();
}

void VFXSystem::Reset()
{
    Clear();
    Init();
}

void VFXSystem::Tick(float dt)
{
    // Ticks the number and particle sets, which are in the set list; the text sets are held apart
    // and ticked below.
    EffectMan::Tick(dt);
    spritePool_.Tick(dt);
    for (int32_t which : {TEXT_GAMEFONT, TEXT_MEDIUMFONT, TEXT_SMALLFONT, TEXT_BIGFONT2}) {
        if (textSets_[which]) textSets_[which]->Tick(dt);
    }

    // At most one finished part leaves per tick; the parts behind it wait for the next one.
    for (auto it = active_.begin(); it != active_.end(); ++it) {
        SFXType& part = **it;
        if (part.IsDone()) {
            part.OnFinish();
            // Destroys the part and invalidates the iterator, so the loop has to end here.
            active_.erase(it);
            break;
        }
        // A delay below 0 means there is nothing left to wait for. A part that has started is
        // updated whatever its delay timer says.
        if (part.GetDelayTimer().remaining < 0.0f || part.IsStarted()) {
            part.Update(dt);
        } else {
            part.GetDelayTimer().remaining -= dt;
            if (part.GetDelayTimer().remaining < 0.0f) part.Start();
        }
    }

    // Backwards because of the erase. This comes after the loop over active parts, so a part
    // started here gets its first Update in the next tick.
    for (size_t i = delayed_.size(); i-- > 0;) {
        if (!delayed_[i]->TickDelay(dt)) continue;
        delayed_[i]->Start();
        active_.push_back(std::move(delayed_[i]));
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The predicate chooses the layer; within one layer, parts are drawn in the order in which they
// became active.
void VFXSystem::RenderParts(const math::Vec2& offset, float zoom, bool (*onLayer)(const SFXType&))
{
    for (auto& part : active_) {
        if (onLayer(*part)) part->Render(offset, zoom);
    }
}

void VFXSystem::Render(const math::Vec2& offset, float zoom)
{
    // Background and back parts come first, so the main ones cover them. The UI layer is not drawn
    // here and needs its own call to RenderUILayer.
    RenderPass(offset, zoom, 2);
    RenderMain(offset, zoom);
}

// Kind 0 draws the background layer, 1 the back layer and 2 both, in that order; other values draw
// nothing.
void VFXSystem::RenderPass(const math::Vec2& offset, float zoom, int32_t kind)
{
    if (kind == 0 || kind == 2) RenderParts(offset, zoom, &VFXSystemOnBG);
    if (kind == 1 || kind == 2) RenderParts(offset, zoom, &VFXSystemOnBack);
}

void VFXSystem::RenderMain(const math::Vec2& offset, float zoom)
{
    RenderParts(offset, zoom, &VFXSystemOnMain);
    // Pool sprites and score numbers have no pass of their own; they are drawn with the
    // unlayered parts so that they show at all.
    spritePool_.Render(offset, zoom);
    if (numberSet_) numberSet_->Render(offset, zoom);
    // Drawn without scroll or zoom, unlike the parts above. The fourth set, BigFont2, is drawn
    // with the UI layer.
    for (int32_t which : {TEXT_GAMEFONT, TEXT_MEDIUMFONT, TEXT_SMALLFONT}) {
        if (textSets_[which]) textSets_[which]->Render({0.0f, 0.0f}, 1.0f);
    }
}

void VFXSystem::RenderUILayer(const math::Vec2& offset, float zoom)
{
    RenderParts(offset, zoom, &VFXSystemOnUI);
    if (textSets_[TEXT_BIGFONT2]) textSets_[TEXT_BIGFONT2]->Render({0.0f, 0.0f}, 1.0f);
}

// Takes ownership of the part, which must not be null. A delay of 0 or less starts it at once.
SFXHandle VFXSystem::Start(SFXType* part, float delay)
{
    SFXHandle handle{part->GetId()};
    // Set before Start, so the part already knows its system when it begins.
    part->SetSystem(this);
    if (delay > 0.0f) {
        part->SetDelay(delay);
        delayed_.emplace_back(part);
    } else {
        active_.emplace_back(part);
        part->Start();
    }
    return handle;
}

SFXHandle VFXSystem::Play(const std::string& name, float scale, const math::Vec2& position, float delay, bool flip)
{
    VFXSystemInfo* info = data_->Find(name);
    // An unknown name gives an empty handle, which Find answers with null and IsDone with true.
    if (!info) return {};
    if (info->ignoreScale) scale = 1.0f;
    SFXType* part = VFXSystemFactory::Instance().Create(info->type.GetName(), info, scale);
    if (!part) return {};
    part->SetFlip(flip);
    part->SetPositions(position, {0.0f, 0.0f});
    return Start(part, delay);
}

SFXHandle VFXSystem::PlayScale1(const std::string& name, const math::Vec2& position, float delay, bool flip)
{
    return Play(name, 1.0f, position, delay, flip);
}

SFXHandle VFXSystem::PlayList(const num::HashedNameList& list, float scale, const math::Vec2& position, bool flip)
{
    SFXHandle last;
    // The negative delay starts each effect at once. Only the last handle is returned, so earlier
    // effects cannot be stopped through it, and it is empty if the last name fails.
    for (const num::HashedName& name : list) last = Play(name.GetName(), scale, position, -1.0f, flip);
    return last;
}

SFXHandle VFXSystem::PlayListScale1(const num::HashedNameList& list, const math::Vec2& position, bool flip)
{
    return PlayList(list, 1.0f, position, flip);
}

SFXHandle VFXSystem::PlayWeightedRandom(const num::IndexedNameList& list, float scale, const math::Vec2& position,
                                        bool flip)
{
    const num::IndexedName* pick = list.PickWeightedRandom();
    // No pick means nothing is played and the handle is empty.
    if (!pick) return {};
    return Play(pick->name.GetName(), scale, position, -1.0f, flip);
}

SFXHandle VFXSystem::PlayWeightedRandomScale1(const num::IndexedNameList& list, const math::Vec2& position,
                                              bool flip)
{
    return PlayWeightedRandom(list, 1.0f, position, flip);
}

SFXHandle VFXSystem::PlayOnBone(const std::string& name, float scale, const bones::VAnimInstance* instance,
                                float delay, bool flip)
{
    if (!instance) return {};
    // Looked up here just for the target; Play finds the record again by name.
    const VFXSystemInfo* info = data_->Find(name);
    if (!info) return {};
    static const num::HashedName kBone("BONE");
    // Without a BONE target the effect plays once, at the instance's own position.
    if (info->target.name.IsEmpty() || info->target.name != kBone) {
        return Play(name, scale, instance->position, delay, flip);
    }
    num::HashedNameList parts;
    num::SplitNames(info->target.value, parts);
    SFXHandle last;
    for (const num::HashedName& part : parts) {
        // Starts one copy for each listed part and keeps the handle of the last. An empty list
        // plays nothing.
        last = Play(name, scale, GetBonePosition(instance, part, scale), delay, flip);
    }
    return last;
}

SFXHandle VFXSystem::PlayOnBoneScale1(const std::string& name, const bones::VAnimInstance* instance, float delay,
                                      bool flip)
{
    return PlayOnBone(name, 1.0f, instance, delay, flip);
}

SFXHandle VFXSystem::PlayListOnBone(const num::HashedNameList& list, float scale,
                                    const bones::VAnimInstance* instance, float delay, bool flip)
{
    SFXHandle last;
    for (const num::HashedName& name : list) last = PlayOnBone(name.GetName(), scale, instance, delay, flip);
    return last;
}

SFXHandle VFXSystem::PlayListOnBoneScale1(const num::HashedNameList& list, const bones::VAnimInstance* instance,
                                          float delay, bool flip)
{
    return PlayListOnBone(list, 1.0f, instance, delay, flip);
}

math::Vec2 VFXSystem::GetBonePosition(const bones::VAnimInstance* instance, const num::HashedName& part,
                                      float scale) const
{
    if (!instance) return {0.0f, 0.0f};
    const math::Vec2 position = instance->position;
    const bones::VAnimInstance::PartData* found = instance->FindPart(part);
    // A part that is missing or was not drawn has no usable bounds, so the instance's position
    // stands in.
    if (!found || !found->drawn) return position;
    const math::Vec2 centre((found->drawnBounds[0] + found->drawnBounds[2]) * 0.5f,
                            (found->drawnBounds[1] + found->drawnBounds[3]) * 0.5f);
    // Scales the distance from the instance to the middle of the part: with the instance at 100,
    // the middle at 140 and scale 0.5, the result is 120.
    return {position.x + (centre.x - position.x) * scale, position.y + (centre.y - position.y) * scale};
}

SFXType* VFXSystem::Find(SFXHandle handle) const
{
    if (!handle) return nullptr;
    for (const auto& part : active_) {
        if (part->GetId() == handle.id) return part.get();
    }
    // Parts still waiting for their delay can be found too.
    for (const auto& part : delayed_) {
        if (part->GetId() == handle.id) return part.get();
    }
    return nullptr;
}

bool VFXSystem::IsDone(SFXHandle handle) const
{
    if (!handle) return true;
    for (const auto& part : active_) {
        if (part->GetId() == handle.id) return part->IsDone();
    }
    for (const auto& part : delayed_) {
        // A waiting part has not even begun, so it is not done.
        if (part->GetId() == handle.id) return false;
    }
    // An id in neither list belongs to a part that has been removed, which counts as done.
    return true;
}

void VFXSystem::Stop(SFXHandle handle)
{
    if (!handle) return;
    for (auto& part : active_) {
        // An active part is only told to stop; it stays in the list until a later Tick finds it
        // done and calls OnFinish.
        if (part->GetId() == handle.id) part->Stop();
    }
    // A waiting part is removed outright and never starts.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [&](const std::unique_ptr<SFXType>& part) { return part->GetId() == handle.id; }),
                   delayed_.end());
}

bool VFXSystem::IsPlaying(const num::HashedName& name) const
{
    if (name.IsEmpty()) return false;
    // Only active parts count; one still waiting in delayed_ is not reported as playing.
    for (const auto& part : active_) {
        const VFXSystemInfo* info = part->GetInfo();
        if (info && info->name == name) return true;
    }
    return false;
}

bool VFXSystem::IsAnyPlaying(const num::HashedNameList& list) const
{
    if (list.empty()) return false;
    for (const auto& part : active_) {
        const VFXSystemInfo* info = part->GetInfo();
        // Compares name hashes, so one pass over the active parts is enough for the whole list.
        if (info && list.ContainsHash(info->name.GetHash())) return true;
    }
    return false;
}

void VFXSystem::ResetFonts()
{
    for (int32_t which : {TEXT_GAMEFONT, TEXT_SMALLFONT, TEXT_MEDIUMFONT, TEXT_BIGFONT2}) {
        if (textSets_[which]) textSets_[which]->ResetFont();
    }
}

SimpleTextSFX* VFXSystem::GetTextSet(int32_t which) const
{
    // The result is null for an index out of range, and also between Clear and the next Init.
    return which >= 0 && which < TEXT_SET_COUNT ? textSets_[which].get() : nullptr;
}

} // namespace vfx
