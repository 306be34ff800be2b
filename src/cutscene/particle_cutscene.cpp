/*
 * Runs particle groups whose settings are keyed on timelines. AdvanceTime turns elapsed time into
 * whole frames, and SetFrame samples the timelines into plain members that spawning, Update and
 * the debug view then read. New particles arrive through a callback that fills in speed, life and
 * spin before the group's source places them. Sources are made by type name through a registry and
 * point back to their group, so a group and its source belong together. Save and Load carry the
 * settings, timelines and source type through script tables.
 */
#include "cutscene/particle_cutscene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"

namespace cutscene {

using script::LuaObject;
using script::ScriptHelper;

namespace {

constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr int32_t kDefaultMaxC = 100;
// The path preview samples positions from frame 0 to 99, whatever frame the group is on.
constexpr int32_t kDebugPathFrames = 100;

// The flags are template parameters so that each combination is a separate function taking only
// the group, the form handed to Register below.
template <bool OnRim, bool Burst>
ParticleSource* MakeSphere(ParticleCutsceneGroup* group)
{
    return new ParticleSourceSphere(group, OnRim, Burst);
}

// Gives a unit normal, so {3, 4} becomes {-0.8, 0.6}. The negated test also catches a length that
// is not a number, and both that and zero length give a zero vector.
math::Vec2 Perpendicular(const math::Vec2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f)) return {0.0f, 0.0f};
    return {-v.y / length, v.x / length};
}

} // namespace

// ---- Sources ---------------------------------------------------------------------------------

ParticleSource::~ParticleSource() = default;

// The type name is enough to rebuild a source, since the factory function for that name supplies
// its flags.
bool ParticleSource::Save(script::WriteLua& writer)
{
    writer.BeginTable("Source");
    writer.WriteString("Type", typeName_);
    writer.EndTable();
    return true;
}

// There is nothing more to read: the group has already used the type name to choose the source.
bool ParticleSource::Load(const LuaObject&) { return true; }

// The caller owns the result, which is null for an unknown name.
ParticleSource* ParticleSource::Create(const std::string& typeName, ParticleCutsceneGroup* group)
{
    ParticleSource* source = ParticleCutsceneFactory::GetInstance().Create(typeName, group);
    if (!source) {
        LOG_MSG(MSG_ERROR) << "unable to create particle cutscene object " << typeName;
        return nullptr;
    }
    // Remembered because Save writes it and Clone creates the copy's source from it.
    source->typeName_ = typeName;
    return source;
}

void ParticleSource::GetTypeNames(std::vector<std::string>& out)
{
    // The registry is a hash; the names come out in their registration order.
    for (const char* name : {"sphere", "unit_sphere", "burst_sphere"}) {
        // A new type has to be added to this list as well as to the factory's constructor, or it
        // stays out of the names returned here.
        if (ParticleCutsceneFactory::GetInstance().GetRegistry().Find(name)) out.emplace_back(name);
    }
}

ParticleCutsceneFactory& ParticleCutsceneFactory::GetInstance()
{
    static ParticleCutsceneFactory factory;
    return factory;
}

ParticleCutsceneFactory::ParticleCutsceneFactory()
{
    // The first flag puts particles on the rim, the second sends them outward.
    Register("sphere", &MakeSphere<false, false>);
    Register("unit_sphere", &MakeSphere<true, false>);
    Register("burst_sphere", &MakeSphere<false, true>);
}

// The velocity must be set before this call, because the burst variant reads it. Size gives the
// half axes of the area around the origin.
void ParticleSourceSphere::Emit(vfx::CyclicFX::Particle& particle, const math::Vec2& origin, const math::Vec2& size)
{
    num::Random& random = num::GetRandom();
    const float a = random.RangeFloat(0.0f, 6.28f);
    // Equal radii look round on screen: x is corrected by the aspect.
    const float cx = std::cos(a) * gfx::GetHeightOverWidth();
    const float sy = std::sin(a);
    // The radius is drawn evenly, not the area, so particles lie denser towards the centre.
    const float r = onRim_ ? 1.0f : random.RangeFloat(0.0f, 1.0f);
    particle.position = {origin.x + size.x * cx * r, origin.y + size.y * sy * r};
    // Only the amount of each velocity component survives; the direction now points away from the
    // centre. An incoming {0, -2} gives no sideways motion and up to 2 vertically.
    if (burst_) particle.velocity = {cx * std::fabs(particle.velocity.x), sy * std::fabs(particle.velocity.y)};
}

void ParticleSourceSphere::DebugDraw(const math::Vec2& viewPosition, float scale, const math::Vec2& size)
{
    if (!group_) return;
    const math::Vec2 centre = (group_->GetScreenPos() - viewPosition) * scale;
    dd::Manager::GetInstance().AddCircle2D(centre, 1.0f, 0xFFFF0000u, false, size * scale);
}

// Tests a circle whose radius is the length of the size vector, so a size of {3, 4} reaches 5 from
// the centre. This is wider than the ellipse that DebugDraw shows.
bool ParticleSourceSphere::HitTest(const math::Vec2& point)
{
    if (!group_) return false;
    const math::Vec2 d = point - group_->GetScreenPos();
    const math::Vec2& size = group_->GetSize();
    return std::sqrt(d.x * d.x + d.y * d.y) < std::sqrt(size.x * size.x + size.y * size.y);
}

// ---- Group -----------------------------------------------------------------------------------

ParticleCutsceneGroup::ParticleCutsceneGroup(ParticleSystem* owner, const math::Vec2* ownerOffset)
    : CyclicFX(0), source_(ParticleSource::Create("sphere", this)), owner_(owner), ownerOffset_(ownerOffset)
{
    // One slot is offered every 1 / MaxC seconds.
    cycle_ = 1.0f;
    // The callback carries this object's address as an integer and Spawn casts it back, so the
    // group has to stay at the same address while the callback is set.
    SetSpawnCallback(&ParticleCutsceneGroup::Spawn, reinterpret_cast<uintptr_t>(this));
    // SetFrame, Save and Load look timelines up by these exact names. Load uses the results for
    // Texture and Size without a null test, so those two must stay registered.
    timelines_.AddTimeline("Pos", new TimelineVec2Key, 0xFFFFFF00u);
    timelines_.AddTimeline("Texture", new TimelineStringKey, 0xFFFFFF00u);
    timelines_.AddTimeline("Size", new TimelineVec2Key, 0xFFFF0000u);
    timelines_.AddTimeline("Lifespan", new TimelineVec2Key, 0xFFFF00FFu);
    timelines_.AddTimeline("ColorStart", new TimelineVec4Key, 0xFFFFFFFFu);
    timelines_.AddTimeline("ColorMid", new TimelineVec4Key, 0xFFFFFFFFu);
    timelines_.AddTimeline("ColorEnd", new TimelineVec4Key, 0xFFFFFFFFu);
    timelines_.AddTimeline("PartSize", new TimelineVec2Key, 0xFFFF00FFu);
    timelines_.AddTimeline("Gravity", new TimelineVec2Key, 0xFFFF64FFu);
    timelines_.AddTimeline("Direction", new TimelineFloatKey, 0xFFFF00FFu);
    timelines_.AddTimeline("InitialForce", new TimelineFloatKey, 0xFFFF8080u);
    timelines_.AddTimeline("DirRandom", new TimelineFloatKey, 0xFF80F4FFu);
}

ParticleCutsceneGroup::~ParticleCutsceneGroup() = default;

// Time short of a whole frame is carried over: a step of 2.5 frame lengths advances two frames and
// keeps half a length for the next call.
void ParticleCutsceneGroup::AdvanceTime(float dt)
{
    frameTime_ += dt;
    // Written as a negation so that a time that is not a number lands here too and is reset,
    // instead of spoiling every later sum.
    if (!(frameTime_ > kFrameLength)) {
        if (!std::isfinite(frameTime_)) frameTime_ = 0.0f;
        return;
    }
    // A huge or broken step must not spin: whole frames are counted at once.
    const double frames = std::floor(static_cast<double>(frameTime_) / kFrameLength);
    // An infinite time or more than a million frames counts as a single frame, and the backlog is
    // dropped.
    if (!std::isfinite(frameTime_) || frames > 1.0e6) {
        frameTime_ = 0.0f;
        SetFrame(frame_ < std::numeric_limits<int32_t>::max() ? frame_ + 1 : frame_);
        return;
    }
    int32_t steps = 0;
    while (frameTime_ > kFrameLength) {
        frameTime_ -= kFrameLength;
        ++steps;
    }
    // Timelines are sampled once, at the final frame, so frames passed within one step are not
    // evaluated. The sum stops at the largest integer instead of wrapping.
    SetFrame(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(frame_) + steps, std::numeric_limits<int32_t>::max())));
}

void ParticleCutsceneGroup::JumpToFrame(int32_t frame)
{
    // Dropping the leftover time gives the new frame its full length.
    frameTime_ = 0.0f;
    SetFrame(frame);
}

void ParticleCutsceneGroup::SetFrame(int32_t frame)
{
    // Stored before sampling because UpdateColors reads the member and not the parameter.
    frame_ = frame;
    timelines_.GetVec2("Pos", frame, position_);
    timelines_.GetVec2("Size", frame, size_);
    timelines_.GetVec2("Lifespan", frame, lifespan_);
    timelines_.GetVec2("PartSize", frame, partSize_);
    timelines_.GetFloat("Direction", frame, direction_);
    timelines_.GetFloat("InitialForce", frame, initialForce_);
    timelines_.GetFloat("DirRandom", frame, dirRandom_);
    timelines_.GetVec2("Gravity", frame, gravity_);
    // The image is set again only when the lookup reports a name.
    if (timelines_.GetString("Texture", frame, textureName_)) SetImage(textureName_);
    UpdateColors();
}

void ParticleCutsceneGroup::UpdateColors()
{
    // Opaque white is used wherever a lookup leaves its colour unwritten.
    math::Vec4 start{1.0f, 1.0f, 1.0f, 1.0f};
    math::Vec4 mid = start;
    math::Vec4 end = start;
    timelines_.GetVec4("ColorStart", frame_, start);
    timelines_.GetVec4("ColorMid", frame_, mid);
    timelines_.GetVec4("ColorEnd", frame_, end);
    SetColorRamp(start, mid, end);
}

// An unknown type leaves the group without a source, so it spawns nothing, but the name is kept
// for Save to write back. The returned pointer still belongs to the group.
ParticleSource* ParticleCutsceneGroup::SetSource(const std::string& typeName)
{
    source_.reset(ParticleSource::Create(typeName, this));
    if (source_) unknownSourceType_.reset();
    else unknownSourceType_ = typeName;
    return source_.get();
}

void ParticleCutsceneGroup::SetTexture(const std::string& name)
{
    textureName_ = name;
    SetImage(name);
}

void ParticleCutsceneGroup::SetLifespan(float rate, const math::Vec2& pair)
{
    // The pair may come in either order; the shorter life is stored first.
    lifespan_ = {std::min(pair.x, pair.y), std::max(pair.x, pair.y)};
    const double count = static_cast<double>(lifespan_.y) * rate;
    // Slots cover the longest life at the given rate, so a life of 2 seconds at 50 per second
    // needs 100. Clamping comes before the cast because converting an out-of-range double to an
    // integer is undefined.
    AllocParticles(std::isfinite(count) ? static_cast<int32_t>(std::clamp(count, 0.0, 2147483647.0)) : 0);
    editorCycle_ = lifespan_.y;
}

void ParticleCutsceneGroup::AllocParticles(int32_t count)
{
    CyclicFX::AllocParticles(count);
    // Emission timing starts afresh with the new set of slots.
    emitClock_ = 0.0f;
}

void ParticleCutsceneGroup::Spawn(Particle& particle, CyclicFX&, uintptr_t user)
{
    reinterpret_cast<ParticleCutsceneGroup*>(user)->SpawnParticle(particle);
}

// Velocity and life have to be filled in before the source's Emit, which may rewrite the velocity.
// Without a source the particle is left as it is.
void ParticleCutsceneGroup::SpawnParticle(Particle& particle)
{
    if (!source_) return;
    num::Random& random = num::GetRandom();
    particle.birthTime = util::Timer::GetInstance().GetElapsed();
    // The x part of the particle size is the starting size for both axes; y is the size at the end
    // of life, which Update blends towards.
    particle.sizeScale = {partSize_.x, partSize_.x};
    // 0 degrees points up the screen, 90 to the left.
    const float angle = (direction_ + random.RangeFloat(-dirRandom_, dirRandom_)) * kDegToRad;
    // Speed varies by a fifth either way: a force of 10 gives 8 to 12. With direction 90 and no
    // random spread, the velocity is then {-speed, 0}.
    const float speed = random.RangeFloat(0.8f * initialForce_, 1.2f * initialForce_);
    particle.velocity = {-std::sin(angle) * speed, -std::cos(angle) * speed};
    particle.life = random.RangeFloat(lifespan_.x, lifespan_.y);
    if (rotating_) {
        particle.spin = random.RangeFloat(rotationSpeed_.x, rotationSpeed_.y);
    } else {
        // Rotation is cleared as well as spin, so a group that does not rotate shows its particles
        // upright.
        particle.rotation = 0.0f;
        particle.spin = 0.0f;
    }
    particle.timer.duration = particle.life;
    particle.timer.remaining = particle.life;
    source_->Emit(particle, position_, size_);
    if (squareSize_) particle.sizeScale.x = particle.sizeScale.y;
}

void ParticleCutsceneGroup::Update(float dt)
{
    if (particles_.empty()) return;
    origin_ = GetOwnerOffset();
    Tick(dt);
    sprite_.Load(dt);
    live_ = 0;
    for (Particle& particle : particles_) {
        // Negative remaining time marks a slot as not in use. The test comes before the timer
        // ticks, so a particle that runs out during this step is still moved and counted once.
        if (particle.timer.remaining < 0.0f) continue;
        particle.timer.Tick(dt);
        const float progress = particle.timer.GetProgress();
        // Gravity changes the velocity before the position uses it: from rest, with gravity 10 and
        // a step of 0.1, the velocity becomes 1 and the particle moves 0.1.
        particle.velocity = particle.velocity + gravity_ * dt;
        particle.position = particle.position + particle.velocity * dt;
        particle.rotation += particle.spin * dt;
        if (!uniformSize_) {
            // Blends in a straight line, so sizes 1 and 3 give 2 at progress 0.5. With uniform
            // size the particle keeps the size it got at spawning.
            const float size = partSize_.x + (partSize_.y - partSize_.x) * progress;
            particle.sizeScale = {size, size};
        }
        ++live_;
    }
}

// Saving can change the group: empty Pos, Size and Texture timelines gain a key at frame 0, and
// later sampling then reads those keys.
bool ParticleCutsceneGroup::Save(script::WriteLua& writer)
{
    writer.WriteString("Name", name_);
    writer.WriteInt("MaxC", count_);
    writer.WriteVec2("Lifespan", lifespan_);
    writer.WriteInt("UniformSize", uniformSize_ ? 1 : 0);
    writer.WriteInt("SquareSize", squareSize_ ? 1 : 0);
    writer.WriteInt("IsAdditive", additive_ ? 1 : 0);
    writer.WriteInt("Rotating", rotating_ ? 1 : 0);
    // Static values become keys at frame 0, so the file plays back what the editor showed.
    TimelineAbstractBase* pos = timelines_.FindTimeline("Pos");
    if (pos && pos->IsEmpty()) timelines_.SetVec2Key("Pos", 0, position_);
    TimelineAbstractBase* size = timelines_.FindTimeline("Size");
    if (size && size->IsEmpty()) timelines_.SetVec2Key("Size", 0, size_);
    TimelineAbstractBase* texture = timelines_.FindTimeline("Texture");
    // An empty name gets no key, so a group without a texture is saved without one.
    if (texture && texture->IsEmpty() && !textureName_.empty()) timelines_.SetStringKey("Texture", 0, textureName_);
    writer.BeginTable("Timeline");
    timelines_.Save(writer);
    writer.EndTable();
    if (source_) {
        source_->Save(writer);
    } else if (unknownSourceType_) {
        // Has the same shape as the table a source writes, so a type not registered here survives
        // loading and saving.
        writer.BeginTable("Source");
        writer.WriteString("Type", *unknownSourceType_);
        writer.EndTable();
    }
    return true;
}

bool ParticleCutsceneGroup::Load(const LuaObject& table)
{
    name_ = ScriptHelper::GetTableString(table, "Name", "");
    int32_t maxC = ScriptHelper::GetTableInt(table, "MaxC", kDefaultMaxC);
    if (maxC < 0 || maxC > kMaxParticles) {
        // Values are pulled to the nearest limit, so -5 becomes 0, and the log shows both numbers.
        const int32_t clamped = std::clamp(maxC, 0, kMaxParticles);
        LOG_MSG(MSG_BADDATA) << "Particle group " << name_ << ": MaxC " << maxC << " out of range, " << clamped
                             << " used";
        maxC = clamped;
    }
    AllocParticles(maxC);
    // Set directly and not through SetLifespan, which would replace the slot count just taken from
    // MaxC.
    lifespan_ = ScriptHelper::GetTableVec2(table, "Lifespan", {0.5f, 1.0f});
    uniformSize_ = ScriptHelper::GetTableInt(table, "UniformSize", 0) != 0;
    squareSize_ = ScriptHelper::GetTableInt(table, "SquareSize", 0) != 0;
    additive_ = ScriptHelper::GetTableInt(table, "IsAdditive", 0) != 0;
    // Rotation is on when the entry is absent, while the other switches default to off.
    rotating_ = ScriptHelper::GetTableInt(table, "Rotating", 1) != 0;
    timelines_.Load(table.GetByName("Timeline"));
    const LuaObject source = table.GetByName("Source");
    // Without a Source table the group keeps the source it has, which is the sphere for a newly
    // built group.
    if (source.IsTable()) {
        SetSource(ScriptHelper::GetTableString(source, "Type", ""));
        if (source_) source_->Load(source);
    }
    // Texture and size take their frame 0 values at once; the other sampled members wait for the
    // next SetFrame.
    if (!timelines_.FindTimeline("Texture")->IsEmpty()) timelines_.GetString("Texture", 0, textureName_);
    if (!timelines_.FindTimeline("Size")->IsEmpty()) timelines_.GetVec2("Size", 0, size_);
    SetImage(textureName_);
    return true;
}

// The caller owns the copy. Going through the constructor gives it its own spawn callback and
// registered timelines, and it starts with fresh particle slots, not the live particles.
ParticleCutsceneGroup* ParticleCutsceneGroup::Clone(ParticleSystem* owner, const math::Vec2* ownerOffset) const
{
    auto* group = new ParticleCutsceneGroup(owner, ownerOffset);
    group->name_ = name_;
    group->AllocParticles(count_);
    group->lifespan_ = lifespan_;
    group->uniformSize_ = uniformSize_;
    group->squareSize_ = squareSize_;
    group->additive_ = additive_;
    group->rotating_ = rotating_;
    // A source points to its group, so the copy needs its own, made from the type name and bound
    // to the new group.
    group->source_.reset(source_ ? ParticleSource::Create(source_->GetTypeName(), group) : nullptr);
    group->unknownSourceType_ = unknownSourceType_;
    group->timelines_.CloneTimelines(timelines_);
    return group;
}

void ParticleCutsceneGroup::DebugDraw(const math::Vec2& viewPosition, float scale, bool selected)
{
    dd::Manager& debug = dd::Manager::GetInstance();
    if (selected && source_) source_->DebugDraw(viewPosition, scale, size_);
    const math::Vec2 centre = (GetScreenPos() - viewPosition) * scale;
    // The fan shows the launch spread: a direction of 90 with a random part of 15 opens from 75 to
    // 105 degrees, as long as the initial force.
    debug.AddFan2D(centre, initialForce_ * scale, direction_ - dirRandom_, direction_ + dirRandom_, 0xFFFF0000u, true,
                   0x28FFFFFFu);
    TimelineVec2Key* pos = timelines_.GetVec2Timeline("Pos");
    TimelineVec2Key* size = timelines_.GetVec2Timeline("Size");
    if (!pos || !size) return;
    const math::Vec2 offset = GetOwnerOffset();
    math::Vec2 lastCentre;
    math::Vec2 lastLeft;
    math::Vec2 lastRight;
    for (int32_t i = 0; i < kDebugPathFrames; ++i) {
        const math::Vec2 p = pos->Evaluate(i);
        // Motion towards the next frame gives the sideways direction. Where the position rests the
        // normal is zero, and the side lines fall onto the centre line.
        const math::Vec2 along = Perpendicular(pos->Evaluate(i + 1) - p);
        const math::Vec2 s = size->Evaluate(i);
        // Uses the same aspect correction on x as Emit, so the band matches where particles
        // appear.
        const math::Vec2 side{along.x * s.x * gfx::GetHeightOverWidth(), along.y * s.y};
        const math::Vec2 c = (p + offset - viewPosition) * scale;
        const math::Vec2 left = (p + side + offset - viewPosition) * scale;
        const math::Vec2 right = (p - side + offset - viewPosition) * scale;
        // The first sample has no predecessor to join to, so 100 samples make 99 segments.
        if (i > 0) {
            debug.AddLine2D(lastCentre, c, 0xFF00FF00u);
            debug.AddLine2D(lastLeft, left, 0xFF009B00u);
            debug.AddLine2D(lastRight, right, 0xFF009B00u);
        }
        lastCentre = c;
        lastLeft = left;
        lastRight = right;
    }
}

} // namespace cutscene
