/*
 * Simulates rings of short-lived textured particles and builds a layered snowfall on top of them.
 * On each VFXSnow::Tick the shared wind moves first, then every layer moves its flakes, and then
 * the emitter clock offers dead slots to the spawn callback, which ends in RespawnFlake. Rendering
 * batches the live particles into quads and also records the visible rectangle. The flake update
 * reads that rectangle to find flakes that have left the view, so it works with the bounds of the
 * latest Render. Layers only point at the snow's wind, which therefore has to outlive them.
 */
#include "scene/vfx/vfx_snow.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "ui/sprite_set.h"

namespace vfx {

namespace {

// Keeps the emitter step above zero when the cycle is 0 or negative; otherwise the loop in Tick
// would not end.
constexpr float kCyclicFXMinStep = 0.0001f;
// Vertices that must still be free in the scratch buffer after a quad, or the batch is drawn
// before the next one is built.
constexpr uint32_t kCyclicFXFlushMargin = 12;
// Depth is also a divisor in the flake's life, so it has to stay well above zero.
constexpr float kVFXSnowMinDepth = 0.3f;
constexpr float kVFXSnowMinTick = 0.00001f;

// A negative count becomes 0, an empty ring, which Tick, Update and Render all skip.
int32_t CyclicFXClampCount(int32_t n)
{
    if (n > CyclicFX::kMaxParticles) {
        LOG_MSG(MSG_WARNING) << "Cyclic emitter: " << n << " particles asked, " << CyclicFX::kMaxParticles
                             << " made";
        return CyclicFX::kMaxParticles;
    }
    return std::max(n, 0);
}

} // namespace

// ---- CyclicFX ----

CyclicFX::CyclicFX(int32_t count)
{
    // White and opaque at all three keys, so the picture keeps its own colours until a ramp is
    // set.
    red_.SetThreeKeys(1.0f, 1.0f, 1.0f);
    green_.SetThreeKeys(1.0f, 1.0f, 1.0f);
    blue_.SetThreeKeys(1.0f, 1.0f, 1.0f);
    alpha_.SetThreeKeys(1.0f, 1.0f, 1.0f);
    AllocParticles(count);
}

CyclicFX::~CyclicFX() = default;

void CyclicFX::SetTexture(const std::string& name)
{
    // Cleared first, so that a refused name does not leave the previous picture's size behind.
    spriteSize_ = {0.0f, 0.0f};
    if (!name.empty() && !vfs::IsDataRelative(name)) {
        LOG_MSG(MSG_ERROR) << "Cyclic emitter: refused texture name " << name;
        sprite_.Setup("");
        return;
    }
    sprite_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    sprite_.GetSize(spriteSize_, 1.0f);
}

void CyclicFX::SetParticleCount(int32_t n)
{
    // Asking for the present count keeps the particles that are alive.
    if (n != count_) AllocParticles(n);
}

void CyclicFX::AllocParticles(int32_t n)
{
    count_ = CyclicFXClampCount(n);
    particles_.assign(static_cast<size_t>(count_), Particle{});
    // The cursor must stay below count_, and the new ring may be shorter than the old one. The
    // emitter clock is kept.
    nextSlot_ = 0;
    live_ = 0;
}

void CyclicFX::SetColorRamp(const math::Vec4& start, const math::Vec4& middle, const math::Vec4& end)
{
    red_.SetThreeKeys(start.x, middle.x, end.x);
    green_.SetThreeKeys(start.y, middle.y, end.y);
    blue_.SetThreeKeys(start.z, middle.z, end.z);
    alpha_.SetThreeKeys(start.w, middle.w, end.w);
}

num::ColorARGB CyclicFX::SampleColorRamp(float t) const
{
    return num::MakeColorARGB(red_.Sample(t), green_.Sample(t), blue_.Sample(t), alpha_.Sample(t));
}

void CyclicFX::Tick(float dt)
{
    // An empty ring would mean a division and a modulo by zero below.
    if (particles_.empty()) return;
    emitClock_ += dt;
    // Time between two offers: a cycle of 1 s with 100 slots gives one every 0.01 s.
    const float step = std::max(cycle_ / static_cast<float>(count_), kCyclicFXMinStep);
    // Written as a negation so that NaN enters the branch too. With 10 slots and a step of 0.1 the
    // limit is 2 s: a clock of 5.03 is cut to 0.03 + 1.0, which makes ten offers and leaves 0.03.
    if (!(emitClock_ < step * static_cast<float>(count_) * 2.0f)) {
        // A frame of more than a cycle (or a clock that does not compare): every slot gets
        // its chance once; more offers could not respawn anything more.
        emitClock_ = std::isfinite(emitClock_) ? std::fmod(emitClock_, step) + step * static_cast<float>(count_) : 0.0f;
    }
    while (emitClock_ > step) {
        emitClock_ -= step;
        Particle& particle = particles_[static_cast<size_t>(nextSlot_)];
        // A slot that is still alive uses up its turn, so the pace does not depend on how many are
        // dead. The callback has to set timer.remaining to 0 or more for the particle to live.
        if (!particle.IsAlive() && spawnCallback_) spawnCallback_(particle, *this, userValue_);
        nextSlot_ = (nextSlot_ + 1) % count_;
    }
}

void CyclicFX::Update(float dt)
{
    if (particles_.empty()) return;
    live_ = 0;
    for (Particle& particle : particles_) {
        if (!particle.IsAlive()) continue;
        // A particle whose time runs out here is still counted and moved this once; the next
        // Update skips it.
        particle.timer.Tick(dt);
        ++live_;
        particle.velocity.y += gravity_.y * dt;
        particle.position = particle.position + particle.velocity * dt;
        particle.rotation += particle.spin * dt;
    }
}

void CyclicFX::Render(const math::Vec2& scroll, float zoom)
{
    // live_ dates from the last Update, so particles spawned since then do not bring about a draw
    // by themselves.
    if (particles_.empty() || live_ == 0) return;
    // A sprite-set picture may come in late (a lazy set, or a set read again): take it, and its
    // size, once it is there. A name the set does not hold is dropped, so the look-up stops.
    if (!sprite_.HasImage() && !sprite_.name.empty() && sprite_.name.find('.') == std::string::npos) {
        // A zero time step looks the picture up without advancing its animation. Names with a dot
        // do not come here.
        sprite_.Load(0.0f);
        if (sprite_.HasImage()) sprite_.GetSize(spriteSize_, 1.0f);
    }
    // Stored before the early return below, so the flake update gets current bounds even when
    // nothing can be drawn. At zoom 2 the view is 0.5 wide and high; zoom must not be 0.
    viewMin_ = scroll;
    viewMax_ = scroll + math::Vec2{1.0f / zoom, 1.0f / zoom};
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !sprite_.HasImage()) return;
    const ui::SpriteInstance* instance = sprite_.GetInstance();
    if (additive_) graphics->SetAdditiveBlend(true);
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint32_t count = 0;
    // Draws the quads collected so far and starts again at the front of the scratch buffer.
    auto flush = [&]() {
        if (count == 0) return;
        sprite_.BindTexture(0);
        graphics->DrawVertex2D(vertices, count, gfx::PRIM_TRIANGLELIST);
        count = 0;
    };
    for (const Particle& particle : particles_) {
        if (!particle.IsAlive()) continue;
        const float t = particle.timer.GetProgress();
        const num::ColorARGB colour = SampleColorRamp(t);
        // A particle at 0.5 with scroll 0.25 and zoom 2 lands at 0.5 on the screen when the origin
        // is 0.
        const math::Vec2 centre = (origin_ + particle.position - scroll) * zoom;
        const math::Vec2 size{zoom * particle.sizeScale.x * spriteSize_.x, zoom * particle.sizeScale.y * spriteSize_.y};
        math::Vec2 uv0 = sprite_.uv1;
        math::Vec2 uv1 = sprite_.uv2;
        if (instance) {
            // An unbounded life (speed 0) shows the first frame.
            const float age = t * particle.life;
            // Progress times life is the age in seconds, which holds only while life equals the
            // timer's duration; RespawnFlake sets both.
            instance->GetUVAtTime(std::isfinite(age) ? age : 0.0f, uv0, uv1);
        }
        count += static_cast<uint32_t>(
            gfx::BuildRotatedQuad(centre, size, particle.rotation, uv0, uv1, colour, vertices + count));
        // Checked after every quad, so the next one always finds the margin free.
        if (count + kCyclicFXFlushMargin >= gfx::kScratchVertexCount) flush();
    }
    flush();
    if (additive_) graphics->SetAdditiveBlend(false);
}

// ---- Wind ----

VFXSnowWind::VFXSnowWind() { periodTimer.remaining = -1.0f; }

VFXSnowWind::~VFXSnowWind() = default;

void VFXSnowWind::SetDirection(const math::Vec2& v)
{
    const float length = v.Length();
    // For v = (0.3, 0.4) the base strength is 0.5, the calm strength 0.25, the jitter 0.1 and the
    // direction (0.6, 0.8).
    baseStrength = length;
    calmStrength = length / 2.0f;
    strengthJitter = 0.2f * length;
    baseDirection = v;
    baseDirection.Normalize();
    periodTimer.remaining = -1.0f;
}

void VFXSnowWind::Tick(float dt)
{
    periodTimer.Tick(dt);
    if (periodTimer.remaining < 0.0f) {
        num::Random& random = num::GetRandom();
        // A mean period of 8 s gives gusts of 4 to 16 s.
        const float period = random.RangeFloat(0.5f * meanPeriod, 2.0f * meanPeriod);
        periodTimer.duration = period;
        periodTimer.remaining = period;
        targetStrength = baseStrength + random.RangeFloat(-strengthJitter, strengthJitter);
        // The field is public, so it is brought into range before use. A share of 0.2 turns the
        // gust by up to 36 degrees either way.
        randomShare = std::clamp(randomShare, 0.0f, 1.0f);
        gustDirection = baseDirection;
        gustDirection.Rotate(random.RangeFloat(-randomShare * 180.0f, randomShare * 180.0f));
        gustDirection.Normalize();
    }
    const float t = periodTimer.GetProgress();
    // A trapezoid over the gust: 0 at both ends, 0.5 at t = 0.05, and 1 from t = 0.1 to 0.9. Each
    // gust so begins and ends at the calm strength, and a new target strength causes no jump.
    const float a = std::clamp((0.5f - std::fabs(t - 0.5f)) * 10.0f, 0.0f, 1.0f);
    wind = gustDirection * ((1.0f - a) * calmStrength + a * targetStrength);
}

// ---- Snow layer ----

VFXSnowPart::VFXSnowPart(const std::string& textureName, int32_t count)
    : CyclicFX(count), textureName_(textureName)
{
    // The layer passes itself as the user value, and SpawnFlake casts it back. Emitters cannot be
    // copied, so the pointer stays right for the layer's lifetime.
    SetSpawnCallback(&VFXSnowPart::SpawnFlake, reinterpret_cast<uintptr_t>(this));
    ownWind_ = std::make_unique<VFXSnowWind>();
    wind_ = ownWind_.get();
    SetDistance(1.0f, 1.0f);
    SetTexture(textureName);
}

VFXSnowPart::~VFXSnowPart() = default;

void VFXSnowPart::SpawnFlake(Particle& particle, CyclicFX&, uintptr_t user)
{
    reinterpret_cast<VFXSnowPart*>(user)->RespawnFlake(particle);
}

// A wind passed in stays the caller's and must live as long as the layer uses it.
void VFXSnowPart::SetWind(VFXSnowWind* wind) { wind_ = wind ? wind : ownWind_.get(); }

void VFXSnowPart::SetDistance(float a, float b)
{
    // The two depths may come in either order.
    depthMin_ = std::clamp(std::min(a, b), kVFXSnowMinDepth, 1.0f);
    depthMax_ = std::clamp(std::max(a, b), kVFXSnowMinDepth, 1.0f);
    // Half the middle depth plus 0.5: a range of 0.3 to 0.5 has its middle at 0.4 and gives a grey
    // of 0.7. The colour changes at once for live flakes, but their size only at their next
    // respawn.
    const float grey = std::clamp(((depthMax_ - depthMin_) / 2.0f + depthMin_) * 0.5f + 0.5f, 0.5f, 1.0f);
    const math::Vec4 colour{grey, grey, grey, 1.0f};
    SetColorRamp(colour, colour, colour);
}

void VFXSnowPart::ScatterAll()
{
    for (Particle& flake : particles_) RespawnFlake(flake);
    // Cleared only after the loop, because RespawnFlake reads it to choose the starting place.
    scatter_ = false;
}

void VFXSnowPart::RespawnFlake(Particle& flake)
{
    num::Random& random = num::GetRandom();
    const float w = wind_ ? wind_->wind.x : 0.0f;
    // One depth value sets size, fall speed, life and spin together, so near flakes look bigger
    // and move faster.
    const float d = random.RangeFloat(depthMin_, depthMax_);
    flake.sizeScale = {d, d};
    if (scatter_) {
        flake.position.x = random.RangeFloat(0.0f, 1.0f);
        flake.position.y = random.RangeFloat(0.0f, 1.0f);
    } else if (std::fabs(w) > 0.001f && random.RangeFloat(0.0f, 1.0f) < std::fabs(w) * 0.6f + 0.2f) {
        // In from the side the wind blows from.
        flake.position.y = random.RangeFloat(0.0f, 1.0f);
        // The chance of a side entry is 0.6 |w| + 0.2: a wind of 0.5 sends in about half the
        // flakes this way.
        flake.position.x = w > 0.0f ? 0.0f : 1.0f;
    } else {
        flake.position.x = random.RangeFloat(0.0f, 1.0f);
        // Positions are centres, so a full flake height above the top edge keeps it hidden at
        // first.
        flake.position.y = -(spriteSize_.y * d);
    }
    flake.velocity.y = speed_ * d;
    // Fall speed times life is always 5 screen heights: speed 0.5 at depth 0.5 falls 0.25 per
    // second for 20 s. Speed 0 gives an endless life.
    flake.life = 5.0f / (speed_ * d);
    flake.spin = d * 90.0f;
    if (random.RangeInt(0, 1) == 0) flake.spin = -flake.spin;
    flake.birthTime = util::Timer::GetInstance().GetElapsed();
    flake.timer.duration = flake.life;
    // This brings the slot to life, since IsAlive looks only at the remaining time.
    flake.timer.remaining = flake.life;
}

void VFXSnowPart::Update(float dt)
{
    if (dt < kVFXSnowMinTick) return;
    live_ = 0;
    const math::Vec2 w = wind_ ? wind_->wind : math::Vec2{0.0f, 0.0f};
    for (Particle& flake : particles_) {
        if (!flake.IsAlive()) continue;
        flake.timer.Tick(dt);
        const math::Vec2 half{spriteSize_.x * flake.sizeScale.x * 0.5f, spriteSize_.y * flake.sizeScale.y * 0.5f};
        // A side exit counts only downwind, so a flake that has just entered on the windward side
        // is not taken for one that left.
        const bool outRight = w.x > 0.0f && viewMax_.x < flake.position.x - half.x;
        const bool outLeft = w.x < 0.0f && viewMin_.x > flake.position.x + half.x;
        const bool outBottom = viewMax_.y < flake.position.y - half.y;
        if (outRight || outLeft || outBottom) {
            // Happens even while emit is off, which stops only the refilling of slots whose time
            // ran out. The respawned flake is first moved and counted in the next update.
            RespawnFlake(flake);
            continue;
        }
        ++live_;
        flake.position = flake.position + flake.velocity * dt;
        // Near flakes drift more.
        flake.position = flake.position + math::Vec2{flake.sizeScale.x * w.x, flake.sizeScale.y * w.y} * dt;
        flake.rotation += flake.spin * dt;
    }
}

// ---- Snow ----

VFXSnow::VFXSnow() = default;

VFXSnow::~VFXSnow() = default;

void VFXSnow::AddLayer(const std::string& textureName, int32_t count, const math::Vec2& depthRange)
{
    if (textureName.empty()) return;
    if (layers_.size() >= kMaxLayers) {
        LOG_MSG(MSG_WARNING) << "Snow: no more than " << kMaxLayers << " layers; " << textureName << " left out";
        return;
    }
    if (count < 1) count = defaultFlakeCount;
    auto layer = std::make_unique<VFXSnowPart>(textureName, count);
    layer->SetDistance(depthRange.x, depthRange.y);
    layer->SetWind(&wind);
    // The speed must be set before the scatter: a new layer has speed 0, and flakes respawned with
    // that would hang still with an endless life.
    layer->SetSpeed(speed_);
    if (preScatter) layer->ScatterAll();
    layers_.push_back(std::move(layer));
}

void VFXSnow::RemoveLayer(int32_t index)
{
    if (index < 0 || index >= GetLayerCount()) return;
    // Layers behind this one move down by one index.
    layers_.erase(layers_.begin() + index);
}

VFXSnowPart* VFXSnow::GetLayer(int32_t index) const
{
    if (index < 0 || index >= GetLayerCount()) return nullptr;
    return layers_[static_cast<size_t>(index)].get();
}

void VFXSnow::SetSpeed(float speed)
{
    // A value that does not compare stops the fall.
    speed_ = speed > 0.0f ? std::min(speed, 1.0f) : 0.0f;
    // Flakes in the air keep their old velocity; the new speed is read when they respawn.
    for (const auto& layer : layers_) layer->SetSpeed(speed_);
}

void VFXSnow::Tick(float dt)
{
    // The wind goes first, so all layers see the same value this frame.
    wind.Tick(dt);
    for (const auto& layer : layers_) {
        // Update comes before the emitter clock, so slots that die in this frame can be refilled
        // in it.
        layer->Update(dt);
        if (emit) layer->Tick(dt);
    }
}

void VFXSnow::Render(const math::Vec2& scroll, float zoom)
{
    // Later layers are drawn over earlier ones.
    for (const auto& layer : layers_) layer->Render(scroll, zoom);
}

} // namespace vfx
