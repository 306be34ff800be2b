/*
 * Runs one layer of a particle effect: it reads the layer's settings from a Lua table, keeps a
 * fixed pool of particle slots, and spawns, ages and draws them. Load and CopyTo fill the
 * settings, then build the colour ramp and the pool, which spawning and drawing both need.
 * Generate and the emitter feed SpawnParticle; Tick applies forces, moves and retires particles,
 * and hands each dead one to the death rule and the trigger group. RenderInto turns the live slots
 * into quads in a batch that several groups can share. Slots are counted against one process-wide
 * total, so pool size may change only through SetCapacity.
 */
#include "scene/part2d/part2d_group.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "scene/part2d/part2d.h"
#include "scene/part2d/part2d_forces.h"
#include "ui/sprite_set.h"

namespace part2d {

namespace {

using SH = script::ScriptHelper;

// A colour component as "%f" writes it, except the values it would write as inf or nan, which
// would stop the saved file from loading: those become expressions Lua reads back as the same.
std::string Part2DColorText(float value)
{
    if (std::isnan(value)) return "0/0";
    if (std::isinf(value)) return value > 0.0f ? "1e999" : "-1e999";
    // The longest finite float needs 47 characters here (a sign, 39 digits, the point and 6
    // decimals), so 64 never truncates.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return buffer;
}

// The array length of a table (its "#"), capped.
int32_t Part2DGroupListLength(const script::LuaObject& table, int32_t cap, const char* what)
{
    lua_State* L = table.GetState();
    if (!L || !table.IsTable()) return 0;
    script::LuaStackGuard guard(L);
    if (!table.Push()) return 0;
    const size_t length = lua_objlen(L, -1);
    // Compared as size_t before narrowing, so a length beyond int32_t cannot wrap to a small or
    // negative count.
    if (length > static_cast<size_t>(cap)) {
        LOG_MSG(MSG_WARNING) << "Particle group: only the first " << cap << " entries of \"" << what << "\" are read";
        return cap;
    }
    return static_cast<int32_t>(length);
}

// A colour key: a table of four numbers, anything else white.
math::Vec4 Part2DGroupColorKey(const script::LuaObject& entry)
{
    const math::Vec4 white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!entry.IsTable()) return white;
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const script::LuaObject value = entry.GetByIndex(i + 1);
        // One bad component discards the whole key: { 1, 0, 0 } has no fourth number and gives
        // opaque white, not red.
        if (!value.IsNumber()) return white;
        c[i] = value.GetFloat();
    }
    return {c[0], c[1], c[2], c[3]};
}

math::Vec4 Part2DGroupMultiply(const math::Vec4& a, const math::Vec4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

num::ColorARGB Part2DGroupPack(const math::Vec4& c)
{
    return num::MakeColorARGB(c.x, c.y, c.z, c.w);
}

// Changed only by SetCapacity and the destructor, each time by a group's capacity_, so a group
// gives back exactly what it took.
std::atomic<int64_t> g_totalSlots{0};

// The name of the file a group came from, for log lines.
std::string Part2DGroupFile(const Part2D* system)
{
    return system && !system->GetFileName().empty() ? system->GetFileName() : std::string("(unnamed)");
}

// Null for a still picture as well as for no instance, so callers test one pointer to skip the
// animation clock and the frame lookup.
ui::SpriteInstance* Part2DGroupAnimation(const ui::UISprite& sprite)
{
    ui::SpriteInstance* instance = sprite.GetInstance();
    return instance && instance->frameCount > 1 ? instance : nullptr;
}

} // namespace

// The pool starts empty, so nothing can spawn until SetCapacity runs. The name uses the owner's
// group count at this moment: an owner with two groups gives GROUP_3, a null owner GROUP_1.
Part2DGroup::Part2DGroup(Part2D* owner) : system_(owner)
{
    std::fill(std::begin(colorRamp_), std::end(colorRamp_), 0xFFFFFFFFu);
    const int32_t before = owner ? owner->GetGroupCount() : 0;
    name_ = "GROUP_" + std::to_string(before + 1);
}

// Only the count is given back here; the unique_ptr frees the slots themselves.
Part2DGroup::~Part2DGroup()
{
    g_totalSlots -= capacity_;
}

int64_t Part2DGroup::GetTotalSlots()
{
    return g_totalSlots.load();
}

// ---- File -----------------------------------------------------------------------------------

bool Part2DGroup::Load(const script::LuaObject& table, const Part2DRescale* rescale)
{
    // Cutting here means requested_ also receives the cut value, so a file asking for 30000 is
    // saved again with 20000. A direct SetCapacity(30000) keeps 30000 in requested_.
    int32_t maxC = SH::GetTableInt(table, "MaxC", 100);
    if (maxC > kMaxCapacity) {
        LOG_MSG(MSG_WARNING) << "Particle system " << Part2DGroupFile(system_) << ": group capacity " << maxC
                             << " cut to " << kMaxCapacity;
        maxC = kMaxCapacity;
    }
    // A missing key overwrites the field with the default given here, which can differ from the
    // member's initial value: lockRect starts as true in a new group but becomes false when the
    // file does not mention it.
    additive = SH::GetTableBool(table, "Additive", false);
    lockRect = SH::GetTableBool(table, "LockRect", false);
    lockSize = SH::GetTableBool(table, "LockSize", false);
    renderDebug = SH::GetTableBool(table, "RenderDebug", false);
    fuzzyBirth = SH::GetTableVec2(table, "FuzzyBirth", math::Vec2(0.0f, 0.0f));
    sizeFromMin = SH::GetTableVec2(table, "SizeFromMin", math::Vec2(0.0f, 0.0f));
    sizeFromMax = SH::GetTableVec2(table, "SizeFromMax", math::Vec2(0.0f, 0.0f));
    sizeToMin = SH::GetTableVec2(table, "SizeToMin", math::Vec2(0.1f, 0.01f));
    sizeToMax = SH::GetTableVec2(table, "SizeToMax", math::Vec2(0.1f, 0.01f));
    lifespan = SH::GetTableVec2(table, "Lifespan", math::Vec2(0.4f, 1.0f));
    minSpeed = SH::GetTableVec2(table, "MinSpeed", math::Vec2(0.0f, 0.0f));
    maxSpeed = SH::GetTableVec2(table, "MaxSpeed", math::Vec2(0.1f, 0.01f));
    offset = SH::GetTableVec2(table, "Offset", math::Vec2(0.0f, 0.0f));
    minSpeedMag = SH::GetTableFloat(table, "MinSpeedMag", -1.0f);
    stretchSpeed = SH::GetTableFloat(table, "StretchSpeed", 0.0f);
    genRate = SH::GetTableFloat(table, "GenRate", 1.0f / 60.0f);
    isSecondary = SH::GetTableBool(table, "IsSecondary", false);
    fuzzyLife = SH::GetTableBool(table, "FuzzyLife", false);
    triggerIndex = SH::GetTableInt(table, "TriggerIndex", -1);
    const std::string imageName = SH::GetTableString(table, "Image", "");
    if (!imageName.empty()) SetImage(imageName);

    const script::LuaObject forceList = table.GetByName("Forces");
    const int32_t forceCount = Part2DGroupListLength(forceList, kMaxFileForces, "Forces");
    for (int32_t i = 1; i <= forceCount; ++i) {
        // The group already owns the returned force. Null means that this entry was skipped; the
        // entries after it are still read.
        P2DForce* force = CreateForceFromTable(forceList.GetByIndex(i));
        if (force && rescale) force->Rescale(*rescale);
    }

    colors.clear();
    const script::LuaObject colorList = table.GetByName("Color");
    const int32_t colorCount = Part2DGroupListLength(colorList, kMaxFileColors, "Color");
    for (int32_t i = 1; i <= colorCount; ++i) colors.push_back(Part2DGroupColorKey(colorList.GetByIndex(i)));

    dieRule_.reset(ReadPartDie(table.GetByName("PartDie"), system_));

    // Sorted first, so that the range test and the clamps below can treat x as the shorter life.
    if (lifespan.y < lifespan.x) std::swap(lifespan.x, lifespan.y);
    // Particles that never die would keep their system (and its frame cost) for ever.
    if (!(lifespan.x >= 0.0f && lifespan.y <= kMaxLifespan)) {
        LOG_MSG(MSG_WARNING) << "Particle system " << Part2DGroupFile(system_) << ": lifespan (" << lifespan.x << ", "
                             << lifespan.y << ") kept within 0.." << kMaxLifespan << " s";
        // The test above is written as a negation so that NaN fails it too. x is settled first
        // because it is the lower bound for y: (-2, 1000) becomes (0, 600), and a NaN pair also
        // ends as (0, 600).
        lifespan.x = std::isfinite(lifespan.x) ? std::clamp(lifespan.x, 0.0f, kMaxLifespan) : 0.0f;
        lifespan.y = std::isfinite(lifespan.y) ? std::clamp(lifespan.y, lifespan.x, kMaxLifespan) : kMaxLifespan;
    }
    if (rescale) {
        // Only horizontal components go through the rescale; the y values stay as the file gives
        // them.
        sizeFromMin.x = rescale->Extent(sizeFromMin.x);
        sizeFromMax.x = rescale->Extent(sizeFromMax.x);
        sizeToMin.x = rescale->Extent(sizeToMin.x);
        sizeToMax.x = rescale->Extent(sizeToMax.x);
        minSpeed.x = rescale->Extent(minSpeed.x);
        maxSpeed.x = rescale->Extent(maxSpeed.x);
        offset.x = rescale->Extent(offset.x);
    }
    // Has to follow the reading of the colour keys, since the ramp is computed from them.
    // SetCapacity then drops any particles of an earlier pool. Load returns true even if that pool
    // stays empty.
    RebuildColorRamp();
    SetCapacity(maxC);
    return true;
}

bool Part2DGroup::Save(script::WriteLua& writer)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Image", image_);
    // The asked-for count, not capacity_: a group whose pool was refused for lack of room still
    // saves its full size.
    writer.WriteInt("MaxC", requested_);
    writer.WriteInt("Additive", additive ? 1 : 0);
    writer.WriteInt("LockRect", lockRect ? 1 : 0);
    writer.WriteInt("LockSize", lockSize ? 1 : 0);
    writer.WriteVec2("FuzzyBirth", fuzzyBirth);
    writer.WriteVec2("SizeFromMin", sizeFromMin);
    writer.WriteVec2("SizeFromMax", sizeFromMax);
    writer.WriteVec2("SizeToMin", sizeToMin);
    writer.WriteVec2("SizeToMax", sizeToMax);
    writer.WriteVec2("Lifespan", lifespan);
    writer.WriteVec2("MinSpeed", minSpeed);
    writer.WriteVec2("MaxSpeed", maxSpeed);
    writer.WriteVec2("Offset", offset);
    writer.WriteFloat("StretchSpeed", stretchSpeed);
    writer.WriteFloat("MinSpeedMag", minSpeedMag);
    writer.WriteFloat("GenRate", genRate);
    writer.WriteInt("IsSecondary", isSecondary ? 1 : 0);
    writer.WriteInt("TriggerIndex", triggerIndex);
    // Left out when false, which Load reads back as false through its default.
    if (fuzzyLife) writer.WriteInt("FuzzyLife", 1);
    if (!colors.empty()) {
        writer.BeginTable("Color");
        for (const math::Vec4& c : colors) {
            writer.PrintfIndented("{ %s, %s, %s, %s }, ", Part2DColorText(c.x).c_str(), Part2DColorText(c.y).c_str(),
                                  Part2DColorText(c.z).c_str(), Part2DColorText(c.w).c_str());
        }
        writer.EndTable();
    }
    if (dieRule_) {
        writer.BeginTable("PartDie");
        writer.WriteString("Type", dieRule_->GetTypeName());
        writer.WriteInt("Group", dieRule_->group);
        // The rule holds a percentage and the file a fraction: 25 is written as 0.25.
        writer.WriteFloat("Probability", static_cast<float>(dieRule_->percent) / 100.0f);
        writer.EndTable();
    }
    if (!forces_.empty()) {
        writer.BeginTable("Forces");
        for (const auto& force : forces_) force->Save(writer);
        writer.EndTable();
    }
    writer.EndTable();
    return true;
}

// ---- Pool -----------------------------------------------------------------------------------

void Part2DGroup::SetCapacity(int32_t count)
{
    requested_ = count > 0 ? count : 0;
    // The old pool is freed and uncounted before the limit is tested, so a group does not compete
    // with itself. With 1,990,000 slots in use, 20,000 of them here, asking for 20,000 again fits;
    // counting the old ones would give 2,010,000 and a refusal. The zeroed fields also leave a
    // valid empty group on each early return below.
    particles_.reset();
    g_totalSlots -= capacity_;
    capacity_ = 0;
    liveCount_ = 0;
    searchStart_ = 0;
    int32_t wanted = std::min(requested_, kMaxCapacity);
    if (wanted < requested_) {
        LOG_MSG(MSG_WARNING) << "Particle system " << Part2DGroupFile(system_) << ": group capacity " << requested_
                             << " cut to " << kMaxCapacity;
    }
    if (wanted == 0) return;
    if (g_totalSlots.load() + wanted > kMaxTotalSlots) {
        LOG_MSG(MSG_ERROR) << "Particle system " << Part2DGroupFile(system_) << ": no room for " << wanted
                           << " more particles (" << kMaxTotalSlots << " in all); the group stays empty";
        return;
    }
    // The nothrow form returns null instead of throwing, which lets the group carry on empty.
    particles_.reset(new (std::nothrow) Particle[static_cast<size_t>(wanted)]);
    if (!particles_) {
        LOG_MSG(MSG_ERROR) << "Particle system " << Part2DGroupFile(system_) << ": out of memory for " << wanted
                           << " particles; the group stays empty";
        return;
    }
    // Set only once the allocation has succeeded, so a capacity above zero implies a pool to
    // index. Loops bounded by capacity_ alone, as in KillParticles, rely on that.
    capacity_ = wanted;
    g_totalSlots += capacity_;
}

// Clears the slots without calling PassOn, so neither the death rule nor the trigger group reacts.
// The pool and its share of the total stay.
void Part2DGroup::KillParticles()
{
    for (int32_t i = 0; i < capacity_; ++i) {
        particles_[i].alive = false;
        particles_[i].dying = false;
    }
    liveCount_ = 0;
    searchStart_ = 0;
}

// Searches from the last slot handed out to the end, then wraps to the front: with 4 slots and a
// start of 2, the order is 2, 3, 0, 1. The slot is not reserved; the caller must mark it alive and
// raise liveCount_, or the next search returns it again.
int32_t Part2DGroup::FindFreeSlot()
{
    if (liveCount_ >= capacity_) return -1;
    for (int32_t i = searchStart_; i < capacity_; ++i) {
        if (!particles_[i].alive) return searchStart_ = i;
    }
    for (int32_t i = 0; i < searchStart_; ++i) {
        if (!particles_[i].alive) return searchStart_ = i;
    }
    return -1;
}

// ---- Spawning -------------------------------------------------------------------------------

Particle* Part2DGroup::SpawnParticle(const math::Vec2& point)
{
    const int32_t slot = FindFreeSlot();
    if (slot < 0) return nullptr;
    num::Random& random = num::GetRandom();
    Particle& p = particles_[slot];
    const math::Vec2 jitter = random.RangeVec2(-fuzzyBirth, fuzzyBirth);
    p.position = point + offset + jitter;
    p.birthSize = random.RangeVec2(sizeFromMin, sizeFromMax);
    // Stored as a difference so that drawing only adds a share of it: birth 0.2 and end 0.05 give
    // -0.15, hence 0.125 halfway through life. A locked size has no difference.
    p.sizeDelta = lockSize ? math::Vec2(0.0f, 0.0f) : random.RangeVec2(sizeToMin, sizeToMax) - p.birthSize;
    // Slots are reused, so the state left by the previous particle has to be reset.
    p.animationTime = 0.0f;
    p.alive = true;
    p.dying = false;
    float life;
    // With Lifespan (1, 3) and FuzzyBirth (3, 4) the extent is 5; a jitter of (1.5, 2) has length
    // 2.5 and gives 3 + 0.5 * (1 - 3) = 2 seconds. The extent test below also prevents a division
    // by zero.
    const float fuzzyExtent = fuzzyBirth.Length();
    if (fuzzyLife && fuzzyExtent > 0.0f) {
        // Born at the centre lives longest, at the edge of the spawn rectangle shortest.
        life = lifespan.y + (jitter.Length() / fuzzyExtent) * (lifespan.x - lifespan.y);
    } else {
        life = random.RangeFloat(lifespan.x, lifespan.y);
    }
    p.life.duration = life;
    p.life.remaining = life;
    math::Vec2 velocity = random.RangeVec2(minSpeed, maxSpeed);
    if (system_ && system_->flip) velocity.x = -velocity.x;
    p.direction = velocity;
    const float magnitude = velocity.Length();
    p.speed = magnitude;
    // Raises the speed without touching the direction: velocity (0.03, 0.04) with a minimum of 0.2
    // moves at 0.2 along (0.6, 0.8).
    if (minSpeedMag > 0.0f) p.speed = std::max(minSpeedMag, p.speed);
    // A particle almost at rest has no usable direction, yet its quad is built along one. This
    // stand-by normalises to about (0.6, 0.8); the speed is not changed by it.
    if (magnitude <= 0.001f) p.direction = math::Vec2(1.0f, 1.3333334f);
    p.direction.Normalize();
    // Copying x into both the birth size and the difference keeps width and height equal for the
    // whole life, not just at birth.
    if (lockRect) {
        p.birthSize.y = p.birthSize.x;
        p.sizeDelta.y = p.sizeDelta.x;
    }
    ++liveCount_;
    return &p;
}

// Overrides the direction and speed that SpawnParticle drew, so minSpeedMag has no effect here:
// velocity (3, 4) gives speed 5 along (0.6, 0.8), or (-0.6, 0.8) in a flipped system.
Particle* Part2DGroup::SpawnWithVelocity(const math::Vec2& point, const math::Vec2& velocity)
{
    Particle* p = SpawnParticle(point);
    if (!p) return nullptr;
    p->direction = velocity;
    if (system_ && system_->flip) p->direction.x = -p->direction.x;
    p->speed = p->direction.Length();
    // A zero velocity cannot be normalised; the diagonal only orients the quad, as the speed
    // remains zero.
    if (p->speed <= 0.0f) p->direction = math::Vec2(1.0f, 1.0f);
    p->direction.Normalize();
    return p;
}

// The result is already mirrored for a flipped system, and SpawnWithVelocity mirrors its argument
// again, so chaining the two turns x back.
math::Vec2 Part2DGroup::RandomVelocity() const
{
    math::Vec2 velocity = num::GetRandom().RangeVec2(minSpeed, maxSpeed);
    if (system_ && system_->flip) velocity.x = -velocity.x;
    return velocity;
}

bool Part2DGroup::Generate(float dt, const math::Vec2& from, const math::Vec2& span, bool all)
{
    ReadySprite();
    // Written as a negation so that a NaN rate is refused along with zero and negative ones; the
    // loop below needs subtraction to bring the timer down. Time is not collected while the group
    // cannot emit.
    if (!HasDrawable() || !particles_ || !(genRate > 0.0f)) return false;
    generationTimer_ += dt;
    if (!std::isfinite(generationTimer_)) generationTimer_ = 0.0f;
    bool spawned = false;
    int32_t attempts = 0;
    // With 0.055 s collected and a genRate of 0.02, two particles are due and 0.015 s carries over
    // to the next call. A timer exactly equal to genRate waits.
    while (generationTimer_ > genRate) {
        if (attempts >= capacity_) {
            // One call fills the pool at most; the time beyond that is dropped so that a long
            // frame or a tiny GenRate cannot keep the loop (or the next calls) busy.
            generationTimer_ = std::fmod(generationTimer_, genRate);
            break;
        }
        generationTimer_ -= genRate;
        ++attempts;
        const math::Vec2 point = num::GetRandom().RangeVec2(from, from + span);
        if (SpawnParticle(point)) spawned = true;
        // Only one interval has been used up; the rest stays in generationTimer_, so later calls
        // work through the backlog one particle at a time.
        if (!all) return true;
    }
    return spawned;
}

// ---- Per frame ------------------------------------------------------------------------------

bool Part2DGroup::HasDrawable() const
{
    return sprite_.GetImage() != nullptr;
}

void Part2DGroup::ReadySprite()
{
    if (image_.empty() || sprite_.GetImage() != nullptr) return;
    if (ui::UISprite::GetDeferAllLoading() || ui::UISprite::GetDeferSpriteSetLoading()) return;
    // A picture file that failed to load is not read again every frame.
    const bool spriteSetName = image_.find('.') == std::string::npos;
    // A name without a dot is taken as a sprite-set name and looked up on each call until it has a
    // picture. A name with a dot, such as "foam.png", is tried again only if its loading was
    // deferred.
    if (!spritePending_ && !spriteSetName) return;
    spritePending_ = false;
    SetImage(image_);
}

// Runs the death rule before the trigger. The index is checked on each call against the current
// group count, and a group naming itself is ignored. The direction is passed as the velocity, so a
// particle that died at speed 5 along (0.6, 0.8) starts its successor at about speed 1.
void Part2DGroup::PassOn(const Particle& particle)
{
    if (dieRule_) dieRule_->OnDeath(particle);
    if (triggerIndex < 0 || !system_ || triggerIndex >= system_->GetGroupCount()) return;
    Part2DGroup* target = system_->GetGroup(triggerIndex);
    if (target && target != this) target->SpawnWithVelocity(particle.position, particle.direction);
}

bool Part2DGroup::Tick(float dt)
{
    ReadySprite();
    if (liveCount_ <= 0 || !HasDrawable() || !particles_) return false;
    const math::Vec2 origin = system_ ? system_->position : math::Vec2(0.0f, 0.0f);
    // Forces get the whole pool, dead slots included, because live ones are scattered through it.
    // They run before the ageing loop, so a particle they mark as dying is retired in this same
    // tick.
    for (const auto& force : forces_) force->Apply(origin, particles_.get(), capacity_, dt);
    const ui::SpriteInstance* animation = Part2DGroupAnimation(sprite_);
    const float cycle = animation ? animation->GetCycleLength() : 0.0f;
    for (int32_t i = 0; i < capacity_; ++i) {
        Particle& p = particles_[i];
        if (!p.alive) continue;
        p.life.Tick(dt);
        if (p.life.remaining < 0.0f) p.dying = true;
        // Dying particles still make this last move, so the death rule and the trigger see the
        // final position.
        p.position += p.direction * (dt * p.speed);
        if (animation) {
            p.animationTime += dt;
            // Wrapping keeps the remainder: 5.1 s in a 2 s cycle becomes 1.1 s. The cycle test
            // avoids fmod by zero, which would give NaN.
            if (cycle > 0.0f && p.animationTime >= cycle) p.animationTime = std::fmod(p.animationTime, cycle);
        }
        if (p.dying) {
            // The slot is released and uncounted before PassOn, so a rule that spawns into this
            // group finds room even if the pool was full. A particle born in a later slot is still
            // aged in this pass; one in this slot or an earlier one waits for the next tick.
            p.alive = false;
            p.dying = false;
            --liveCount_;
            // A copy: a rule feeding this group may reuse the freed slot before the trigger reads it.
            const Particle dead = p;
            PassOn(dead);
        }
    }
    return true;
}

Part2DBatch::Part2DBatch() : vertices_(gfx::GetScratchVertices()) {}

Part2DBatch::~Part2DBatch()
{
    Flush();
}

// Does not advance count_: until the caller reports its vertices through Added, another call
// returns the same place.
Vertex2D* Part2DBatch::Room(Image* image, bool additive)
{
    if (count_ > 0 && (image != image_ || additive != additive_ || count_ + 6 > gfx::kScratchVertexCount)) Flush();
    // Set only after the possible Flush, which has to draw the older quads with their own picture
    // and blending.
    image_ = image;
    additive_ = additive;
    return vertices_ + count_;
}

void Part2DBatch::Flush()
{
    if (count_ == 0) return;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics) {
        if (additive_) graphics->SetAdditiveBlend(true);
        if (image_) graphics->SetTexture(0, image_);
        graphics->DrawVertex2D(vertices_, count_, gfx::PRIM_TRIANGLELIST);
        if (additive_) graphics->SetAdditiveBlend(false);
    }
    // Cleared even when there was no Graphics to draw with: those quads are dropped and cannot
    // pile up past the end of the scratch array.
    count_ = 0;
}

// Nothing need be flushed by hand: the local batch draws what it holds when it is destroyed on
// return. It uses the shared scratch vertices, so do not call this while another batch still holds
// quads.
bool Part2DGroup::Render(const math::Vec2& renderOffset, float scale, float systemScale)
{
    Part2DBatch batch;
    return RenderInto(batch, renderOffset, scale, systemScale);
}

bool Part2DGroup::RenderInto(Part2DBatch& batch, const math::Vec2& renderOffset, float scale, float systemScale)
{
    ReadySprite();
    if (liveCount_ <= 0 || !HasDrawable() || !particles_) return false;
    if (!Graphics::GetInstance()) return false;
    if (renderDebug) DebugDraw(renderOffset, scale);
    const ui::SpriteInstance* animation = Part2DGroupAnimation(sprite_);
    const bool flipped = system_ && system_->flip;
    Image* image = sprite_.GetImage();
    for (int32_t i = 0; i < capacity_; ++i) {
        const Particle& p = particles_[i];
        if (!p.alive) continue;
        const float t = p.life.GetProgress();
        const math::Vec2 size = (p.birthSize + p.sizeDelta * t) * (scale * systemScale);
        const math::Vec2 centre = (p.position * systemScale - renderOffset) * scale;
        // The stretch is added to the already scaled height: stretchSpeed 0.5, speed 20 and height
        // 30 give (10 + 30) / 2 = 20 each way from the centre. A negative speed shortens the quad
        // instead.
        const float halfLength = (stretchSpeed * p.speed + size.y) * 0.5f;
        const math::Vec2 axis = p.direction * halfLength;
        // Compared as a float first: a life read as NaN must not reach the integer conversion.
        const float rampAt = t * static_cast<float>(kRampSize);
        // Progress 0.5 picks entry 128; progress 1 would give 256, one past the end, so it is held
        // at 255. NaN fails the first comparison and picks entry 0.
        const int32_t index = rampAt > 0.0f ? (rampAt < static_cast<float>(kRampSize) ? static_cast<int32_t>(rampAt)
                                                                                      : kRampSize - 1)
                                            : 0;
        math::Vec2 uv0(0.01f, 0.01f);
        math::Vec2 uv1(0.99f, 0.99f);
        if (animation) animation->GetUVAtTime(p.animationTime, uv0, uv1);
        // Swapped after the frame lookup, so the current animation frame is mirrored in place.
        if (flipped) std::swap(uv0.x, uv1.x);
        batch.Added(static_cast<uint32_t>(gfx::BuildLineQuad(centre - axis, centre + axis, size.x * 0.5f,
                                                             colorRamp_[index], uv0, uv1, batch.Room(image, additive))));
    }
    return true;
}

void Part2DGroup::DebugDraw(const math::Vec2& renderOffset, float scale)
{
    if (liveCount_ <= 0) return;
    const math::Vec2 origin = system_ ? system_->position : math::Vec2(0.0f, 0.0f);
    // The centre of the area where a particle spawned at the system's position would appear. The
    // box reaches fuzzyBirth each way because that is the range of the birth jitter.
    const math::Vec2 c = (origin + offset - renderOffset) * scale;
    for (const auto& force : forces_) force->DebugDraw(c);
    dd::Manager::GetInstance().AddBox2D(c - fuzzyBirth * scale, c + fuzzyBirth * scale, 0xFFFF0000u);
}

// ---- Settings -------------------------------------------------------------------------------

void Part2DGroup::RebuildColorRamp()
{
    // The system's tint is multiplied into the stored colours, so a change to it shows only after
    // another rebuild.
    const math::Vec4 tint = system_ ? system_->color : math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(colors.size(), kRampSize));
    if (n == 0) {
        std::fill(std::begin(colorRamp_), std::end(colorRamp_), Part2DGroupPack(tint));
        return;
    }
    // Capping n at the ramp size keeps k at 1 or more. Three keys give k = 85: entries 0 to 84
    // blend from the first key towards the second, 85 to 169 from the second towards the third,
    // and 170 to 255 hold the third. Each blend stops one step short, because the next run starts
    // with the exact key.
    const int32_t k = kRampSize / n;
    int32_t at = 0;
    for (int32_t j = 0; j + 1 < n; ++j) {
        const math::Vec4 a = Part2DGroupMultiply(colors[static_cast<size_t>(j)], tint);
        const math::Vec4 b = Part2DGroupMultiply(colors[static_cast<size_t>(j + 1)], tint);
        const math::Vec4 step = math::Vec4::Scale(math::Vec4::Subtract(b, a), 1.0f / static_cast<float>(k));
        for (int32_t i = 0; i < k; ++i) {
            math::Vec4 c = a;
            c += math::Vec4::Scale(step, static_cast<float>(i));
            colorRamp_[at++] = Part2DGroupPack(c);
        }
    }
    // The last key fills its own run and whatever the division left at the end.
    const num::ColorARGB last = Part2DGroupPack(Part2DGroupMultiply(colors[static_cast<size_t>(n - 1)], tint));
    while (at < kRampSize) colorRamp_[at++] = last;
}

void Part2DGroup::CopyTo(Part2DGroup& other) const
{
    other.additive = additive;
    other.lockRect = lockRect;
    other.lockSize = lockSize;
    other.fuzzyBirth = fuzzyBirth;
    other.sizeFromMin = sizeFromMin;
    other.sizeFromMax = sizeFromMax;
    other.sizeToMin = sizeToMin;
    other.sizeToMax = sizeToMax;
    other.minSpeed = minSpeed;
    other.maxSpeed = maxSpeed;
    other.minSpeedMag = minSpeedMag;
    other.stretchSpeed = stretchSpeed;
    other.genRate = genRate;
    other.isSecondary = isSecondary;
    other.fuzzyLife = fuzzyLife;
    other.triggerIndex = triggerIndex;
    other.lifespan = lifespan;
    other.offset = offset;
    if (!image_.empty()) {
        other.image_ = image_;
        other.sprite_ = sprite_;
        // A master read while loading was deferred has no picture yet: nor has the copy.
        other.spritePending_ = spritePending_;
    }
    // Colours, and the forces below, are added after those the target already has; they do not
    // replace them.
    other.colors.insert(other.colors.end(), colors.begin(), colors.end());
    other.dieRule_.reset(ClonePartDie(dieRule_.get(), other.system_));
    // The ramp is rebuilt, not copied, because it contains the tint of the target's own system. It
    // must come after the keys are inserted.
    other.RebuildColorRamp();
    // Passes on the asked-for count, so a copy of a group whose pool was refused still tries for
    // the full size.
    other.SetCapacity(requested_);
    for (const auto& force : forces_) other.forces_.emplace_back(force->Clone());
}

void Part2DGroup::SetSizeRange(const math::Vec2& fromMin, const math::Vec2& fromMax, const math::Vec2& toMin,
                               const math::Vec2& toMax)
{
    sizeFromMin = fromMin;
    sizeFromMax = fromMax;
    sizeToMin = toMin;
    sizeToMax = toMax;
}

// Sets the range of birth velocities and the lowest birth speed; it creates no P2DForce.
void Part2DGroup::SetInitialForce(const math::Vec2& min, const math::Vec2& max, float minMagnitude)
{
    minSpeed = min;
    maxSpeed = max;
    minSpeedMag = minMagnitude;
}

void Part2DGroup::SetImage(const std::string& imageName)
{
    if (imageName.empty()) return;
    // Recorded before the checks, so a refused or failed name is still what GetImageName returns
    // and Save writes.
    image_ = imageName;
    if (!vfs::IsDataRelative(imageName)) {
        LOG_MSG(MSG_ERROR) << "Particle image refused (not a data name): " << imageName;
        sprite_.SetImage("");
        return;
    }
    sprite_.SetImage(imageName);
    sprite_.uv1 = math::Vec2(0.0f, 0.0f);
    sprite_.uv2 = math::Vec2(1.0f, 1.0f);
    // Pending only if loading was deferred at this moment. A file that simply failed leaves this
    // false, which stops ReadySprite from reading it again.
    spritePending_ = sprite_.GetImage() == nullptr &&
                     (ui::UISprite::GetDeferAllLoading() || ui::UISprite::GetDeferSpriteSetLoading());
}

// Settings, colours and forces stay as they are, and an empty name also keeps the current picture.
void Part2DGroup::Reset(int32_t count, const std::string& imageName)
{
    RebuildColorRamp();
    SetCapacity(count);
    SetImage(imageName);
}

// ---- Forces and death rule ------------------------------------------------------------------

P2DForce* Part2DGroup::CreateForce(const std::string& typeWord)
{
    // The group owns the new force and the caller only borrows it. The pointer survives growth of
    // the list, since the list holds unique_ptrs, but not DeleteForce or the end of the group.
    P2DForce* force = CreateForceByWord(typeWord);
    if (force) forces_.emplace_back(force);
    return force;
}

P2DForce* Part2DGroup::CreateForceFromTable(const script::LuaObject& table)
{
    if (!table.IsTable()) return nullptr;
    P2DForce* force = CreateForce(SH::GetTableString(table, "Type", "Linear"));
    if (!force) return nullptr;
    // CreateForce has already put the force in the list, so a failed load must remove it there,
    // which also destroys it.
    if (!force->Load(table)) {
        DeleteForce(force);
        return nullptr;
    }
    return force;
}

// Matches by address and ignores a pointer that is not in the list. The other forces keep their
// order, which is the order Tick applies them in.
void Part2DGroup::DeleteForce(P2DForce* force)
{
    auto it = std::find_if(forces_.begin(), forces_.end(), [force](const auto& f) { return f.get() == force; });
    if (it != forces_.end()) forces_.erase(it);
}

void Part2DGroup::SetDieRule(PartDie* rule)
{
    dieRule_.reset(rule);
}

// ---- Emitter --------------------------------------------------------------------------------

void Part2DEmitter::Tick(float dt)
{
    if (!system) return;
    timer += dt;
    // A negative interval never emits.
    if (interval < 0.0f || !(timer > interval)) return;
    // In mode 1 a group of 100 slots with 30 alive gets 70 spawns. SpawnParticle adds the group's
    // own offset and birth jitter to the point given here.
    const auto emit = [this]() {
        for (int32_t g = 0; g < system->GetGroupCount(); ++g) {
            Part2DGroup* group = system->GetGroup(g);
            if (!group) continue;
            const int32_t spawns = mode == 1 ? group->GetCapacity() - group->GetLiveCount() : 1;
            for (int32_t i = 0; i < spawns; ++i) {
                group->SpawnParticle(system->position + num::GetRandom().RangeVec2(offsetMin, offsetMax));
            }
        }
    };
    if (mode == 1) {
        // Filling the pools once is all any backlog can ask for.
        timer = 0.0f;
        emit();
        return;
    }
    if (interval == 0.0f) {
        // No interval to wait for: one emission per tick rather than an endless catch-up.
        timer = 0.0f;
        emit();
        return;
    }
    // One particle per group per interval passed. Past the largest pool every further emission
    // would find the pools full, so a long backlog costs no more than that.
    const double due = std::floor(static_cast<double>(timer) / static_cast<double>(interval));
    int32_t largest = 0;
    for (int32_t g = 0; g < system->GetGroupCount(); ++g) {
        if (const Part2DGroup* group = system->GetGroup(g)) largest = std::max(largest, group->GetCapacity());
    }
    // With an interval of 0.01 s, a 5 s backlog and a largest pool of 100, about 500 emissions are
    // due but only 101 are made; fmod keeps just the part of an interval left over. The finite
    // test covers an infinite or NaN timer, which restarts at zero.
    if (!std::isfinite(due) || due > static_cast<double>(largest) + 1.0) {
        timer = std::isfinite(timer) ? std::fmod(timer, interval) : 0.0f;
        for (int32_t i = 0; i <= largest; ++i) emit();
        return;
    }
    // A timer of 0.035 with an interval of 0.01 emits three times and keeps 0.005. The limit above
    // bounds the passes and keeps the interval large enough, relative to the timer, for each float
    // subtraction to lower it.
    while (timer > interval) {
        timer -= interval;
        emit();
    }
}

} // namespace part2d
