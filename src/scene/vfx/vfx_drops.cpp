/*
 * Runs a stream of falling drops and the scene element that holds it. Tick turns elapsed time into
 * spawns, moves each active record through its fall and then its splash, and frees the record for
 * reuse. Render sorts the active records into drop and splash quads and draws each kind as a
 * batch; the sizes it works out are read again by the next Tick. SetAssets has to run before drops
 * can show, since it loads the sprites and particle templates and builds the records. BGDropFX
 * forwards scene calls to the effect and takes its box from the effect's bounds.
 */
#include "scene/vfx/vfx_drops.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/quit_request.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "scene/background/bg_scene.h"
#include "scene/part2d/part2d.h"
#include "scene/part2d/part2d_group.h"
#include "ui/sprite_set.h"

namespace vfx {

namespace {

// A path shorter than this counts as a single point, because normalizing it would give no usable
// direction.
constexpr float kVFXDropsSamePoint = 0.0001f;
// Room kept free in the scratch vertex buffer: a quad drawn as two separate triangles takes six
// vertices.
constexpr uint32_t kVFXDropsFlushMargin = 6;

// A data name that stays inside the data folder; the rest is refused with a log line.
bool VFXDropsNameUsable(const std::string& name)
{
    // An empty name just means that the asset is not wanted, so it gets no log line.
    if (name.empty()) return false;
    if (vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_ERROR) << "Drops: refused file name " << name;
    return false;
}

bool VFXDropsFinite(const math::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A sprite-set picture may come in late (a lazy set, or a set read again after the effect was
// made): take it, and its size, once it is there. Only sprite-set names are looked up again;
// a name the set does not hold is dropped by the sprite, so the look-up stops.
void VFXDropsReadySprite(ui::UISprite& sprite, math::Vec2& size)
{
    if (!sprite.HasImage() && !sprite.name.empty() && sprite.name.find('.') == std::string::npos) {
        sprite.Load(0.0f);
    }
    // The size is read only while both parts are still zero, so a size already known is kept.
    if (sprite.HasImage() && size.x == 0.0f && size.y == 0.0f) sprite.GetSize(size);
}

} // namespace

VFXDrops::VFXDrops(int32_t) {}

VFXDrops::~VFXDrops() = default;

// The "Frequency" key is the time between two drops, not a rate: 0.25 gives four drops for each
// unit of time. Values are read with defaults first, then passed through SetAssets and SetPath so
// that they meet the same checks as values set from code.
void VFXDrops::LoadFromTable(const script::LuaObject& table)
{
    using SH = script::ScriptHelper;
    name_ = SH::GetTableString(table, "VFXName", "VFXDrop");
    const std::string dropSprite = SH::GetTableString(table, "DropSprite", "");
    const std::string splashSprite = SH::GetTableString(table, "SplashSprite", "");
    const std::string dropPart = SH::GetTableString(table, "DropPart", "");
    const std::string splashPart = SH::GetTableString(table, "SplashPart", "");
    const math::Vec2 from = SH::GetTableVec2(table, "From", {0.5f, 0.0f});
    const math::Vec2 to = SH::GetTableVec2(table, "To", {0.5f, 1.0f});
    const float acceleration = SH::GetTableFloat(table, "Acceleration", 1.0f);
    const float frequency = SH::GetTableFloat(table, "Frequency", 1.0f);
    const float randomDelay = SH::GetTableFloat(table, "RandomDelay", 0.0f);
    const math::Vec2 wiggle = SH::GetTableVec2(table, "WiggleZone", {0.0f, 0.0f});
    SetAssets(dropSprite, splashSprite, dropPart, splashPart);
    SetPath(from, to, acceleration, frequency);
    // The delay and the wiggle zone do not pass through SetPath, so non-finite values are replaced
    // by zero here before they can reach the spawn clock or a drop's position.
    randomDelay_ = std::isfinite(randomDelay) ? randomDelay : 0.0f;
    wiggleZone_ = VFXDropsFinite(wiggle) ? wiggle : math::Vec2{0.0f, 0.0f};
}

// Keys left out here come back as the defaults of LoadFromTable: empty names, no delay and no
// wiggle. A default changed there must be matched by the conditions here.
void VFXDrops::Save(script::WriteLua& writer) const
{
    writer.WriteString("VFXName", name_);
    if (dropSprite_.HasImage()) writer.WriteString("DropSprite", dropSprite_.name);
    if (splashSprite_.HasImage()) writer.WriteString("SplashSprite", splashSprite_.name);
    if (!dropParticlesName_.empty()) writer.WriteString("DropPart", dropParticlesName_);
    if (!splashParticlesName_.empty()) writer.WriteString("SplashPart", splashParticlesName_);
    writer.WriteVec2("From", from_);
    writer.WriteVec2("To", to_);
    writer.WriteFloat("Acceleration", acceleration_);
    writer.WriteFloat("Frequency", interval_);
    if (randomDelay_ > 0.0f) writer.WriteFloat("RandomDelay", randomDelay_);
    if (wiggleZone_.x > 0.0f || wiggleZone_.y > 0.0f) writer.WriteVec2("WiggleZone", wiggleZone_);
}

// Each argument is checked on its own, and a refused one leaves the earlier value in place. The
// direction is then worked out from the stored points, so it matches the path even when only one
// of them changed.
void VFXDrops::SetPath(const math::Vec2& from, const math::Vec2& to, float acceleration, float interval)
{
    // Points that do not compare would make drops that never arrive.
    if (VFXDropsFinite(from)) from_ = from;
    if (VFXDropsFinite(to)) to_ = to;
    if (acceleration > 0.0f && std::isfinite(acceleration)) acceleration_ = acceleration;
    if (interval > 0.0f && std::isfinite(interval)) interval_ = interval;
    const math::Vec2 delta = to_ - from_;
    if (delta.Length() < kVFXDropsSamePoint) {
        // With start and target on the same spot the drop still needs a way to move. Its first
        // step along +y takes it away from the target, which TickDrop reads as arrival, so it
        // splashes there.
        direction_ = {0.0f, 1.0f};
    } else {
        direction_ = delta;
        direction_.Normalize();
    }
}

// Replaces sprites, particle templates and records together and restarts the spawn clock, so drops
// in flight disappear.
void VFXDrops::SetAssets(const std::string& dropSprite, const std::string& splashSprite,
                         const std::string& dropParticles, const std::string& splashParticles)
{
    dropSprite_.Setup(VFXDropsNameUsable(dropSprite) ? dropSprite : std::string(), {0.0f, 0.0f}, {1.0f, 1.0f});
    splashSprite_.Setup(VFXDropsNameUsable(splashSprite) ? splashSprite : std::string(), {0.0f, 0.0f},
                        {1.0f, 1.0f});
    // The names are kept even if loading fails below, so Save writes them back and CopyFrom can
    // try them again.
    dropParticlesName_ = dropParticles;
    splashParticlesName_ = splashParticles;
    // Zero marks a size that is not known yet; Render fills it in once the picture is there.
    dropSize_ = {0.0f, 0.0f};
    splashSize_ = {0.0f, 0.0f};
    dropSprite_.GetSize(dropSize_);
    splashSprite_.GetSize(splashSize_);
    // Tick may run before the first Render, so the draw sizes start out as the unzoomed ones.
    dropDrawSize_ = dropSize_;
    splashDrawSize_ = splashSize_;

    // The records hold clones of the old template: they go with it.
    drops_.clear();
    activeCount_ = 0;
    dropParticles_.reset();
    splashParticles_.reset();
    // Gives null for an unusable name or a failed load; the rest of the code tests for null and
    // runs without that system.
    auto loadSystem = [](const std::string& name) -> std::unique_ptr<part2d::Part2D> {
        if (!VFXDropsNameUsable(name)) return nullptr;
        auto system = std::make_unique<part2d::Part2D>();
        if (!system->Load(name)) return nullptr;
        return system;
    };
    // Both templates must be in place before records are added below, because AddRecord clones the
    // splash template at that moment.
    dropParticles_ = loadSystem(dropParticles);
    splashParticles_ = loadSystem(splashParticles);
    spawnClock_ = 0.0f;
    nextDelay_ = 0.0f;
    while (drops_.size() < kMinRecords) AddRecord();
}

// Copies the settings but not the drops in flight. The particle systems are loaded again by name,
// so the two effects share none.
void VFXDrops::CopyFrom(const VFXDrops& other)
{
    // Going on with itself as the source would throw away the running drops in SetAssets.
    if (&other == this) return;
    name_ = other.name_;
    SetAssets(other.dropSprite_.name, other.splashSprite_.name, other.dropParticlesName_, other.splashParticlesName_);
    SetPath(other.from_, other.to_, other.acceleration_, other.interval_);
    wiggleZone_ = other.wiggleZone_;
    randomDelay_ = other.randomDelay_;
}

// Frees the records but keeps them, with their cloned systems, for reuse. The spawn clock and the
// shared trail particles are left as they are.
void VFXDrops::ResetDrops()
{
    for (Drop& drop : drops_) {
        drop.active = false;
        if (drop.splashParticles) drop.splashParticles->KillParticles();
    }
    activeCount_ = 0;
}

void VFXDrops::GetBounds(math::Vec2& lo, math::Vec2& hi) const
{
    const math::Vec2 a = to_ + wiggleZone_;
    const math::Vec2 b = from_ - wiggleZone_;
    lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
    hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
    // Sprites are centred on their point, so half a sprite sticks out on each side. The axes are
    // taken separately: a 0.1 x 0.3 drop and a 0.2 x 0.1 splash widen the box by 0.1 and 0.15.
    const math::Vec2 half{std::max(dropSize_.x, splashSize_.x) * 0.5f, std::max(dropSize_.y, splashSize_.y) * 0.5f};
    lo = lo - half;
    hi = hi + half;
}

void VFXDrops::DrawOutline(const math::Vec2& scroll, float zoom) const
{
    dd::Manager& debug = dd::Manager::GetInstance();
    const math::Vec2 from = (from_ - scroll) * zoom;
    const math::Vec2 to = (to_ - scroll) * zoom;
    const math::Vec2 wiggle = wiggleZone_ * zoom;
    constexpr num::ColorARGB kPathColour = 0xC800FF00u;
    constexpr num::ColorARGB kZoneColour = 0x6400FF00u;
    // The radius is five pixels expressed as a fraction of the screen width.
    debug.AddCircle2D(from, 5.0f * gfx::GetInvScreenWidth(), kPathColour);
    debug.AddLine2D(from, to, kPathColour);
    if (wiggleZone_.x > 0.0f || wiggleZone_.y > 0.0f) {
        // The zone is a half-extent, so each box reaches one wiggle to both sides of its point,
        // the same range SpawnDrop draws from.
        debug.AddBox2D(from - wiggle, from + wiggle, kZoneColour);
        debug.AddBox2D(to - wiggle, to + wiggle, kZoneColour);
    }
}

// Adding to the vector can move the records, so no pointer or reference to a Drop may be held
// across this call.
void VFXDrops::AddRecord()
{
    Drop drop;
    if (splashParticles_) drop.splashParticles.reset(splashParticles_->CloneInto(nullptr));
    drops_.push_back(std::move(drop));
}

// Takes the first free record, or adds one when all are busy. At the record limit the spawn is
// skipped silently.
void VFXDrops::SpawnDrop()
{
    Drop* record = nullptr;
    // The count spares a search through a full list; it has to match the number of records with
    // active set.
    if (activeCount_ < static_cast<int32_t>(drops_.size())) {
        for (Drop& drop : drops_) {
            if (!drop.active) {
                record = &drop;
                break;
            }
        }
    }
    if (!record) {
        if (drops_.size() >= kMaxRecords) return;
        AddRecord();
        // The pointer is taken after the record is added, since growing the vector may have moved
        // the others.
        record = &drops_.back();
    }
    record->active = true;
    ++activeCount_;
    num::Random& random = num::GetRandom();
    // One offset serves both ends, so each path stays parallel to the shared direction. With both
    // points at x 0.5 and an offset of 0.05, the drop starts and lands at x 0.55.
    math::Vec2 wiggle{0.0f, 0.0f};
    if (wiggleZone_.x > 0.0f) wiggle.x = random.RangeFloat(-wiggleZone_.x, wiggleZone_.x);
    if (wiggleZone_.y > 0.0f) wiggle.y = random.RangeFloat(-wiggleZone_.y, wiggleZone_.y);
    record->position = from_ + wiggle;
    record->start = record->position;
    record->target = to_ + wiggle;
    // Direction and acceleration are copied into the record, so a later SetPath affects new drops
    // and not those already falling.
    record->direction = direction_;
    record->speed = 0.0f;
    record->acceleration = acceleration_;
    record->animationTime = 0.0f;
    record->loops = 0;
    const float splashLength = splashSprite_.GetFrameTime();
    record->splashTimer.duration = splashLength;
    record->splashTimer.remaining = splashLength;
    record->splashing = false;
}

// Moves one drop through its two phases: falling until it passes the target, then splashing until
// both the sprite timer and the particles have run out. The tick that lands the drop ends there,
// so the splash starts to age on the next one.
void VFXDrops::TickDrop(Drop& drop, float dt)
{
    if (!drop.splashing) {
        if (const ui::SpriteInstance* instance = dropSprite_.GetInstance()) {
            // The sprite instance is shared, while the clock and cycle count live in the drop, so
            // each drop is at its own point of the animation.
            instance->Advance(drop.loops, drop.animationTime, dt, dropSprite_.looping);
        }
        // The trail goes into one system shared by all drops, so landing does not remove it. Tick
        // advances that system once per frame.
        if (dropParticles_) dropParticles_->Generate(dt, drop.position - dropDrawSize_ * 0.5f, dropDrawSize_, true);
        const math::Vec2 before = drop.target - drop.position;
        // Speed is raised before it is used: with acceleration 1 and steps of 0.1, the first step
        // moves 0.01 and the second 0.02.
        drop.speed += drop.acceleration * dt;
        drop.position = drop.position + drop.direction * (drop.speed * dt);
        const math::Vec2 after = drop.target - drop.position;
        // Arrival is noticed when a step leaves the drop farther from the target than before. From
        // 0.01 away, a step of 0.03 ends 0.02 past it and lands. A step of 0.015 ends 0.005 past
        // it, which is nearer, so the landing comes on the next tick. The strict comparison keeps
        // a step of zero length from counting.
        if (after.x * after.x + after.y * after.y > before.x * before.x + before.y * before.y) {
            drop.position = drop.target;
            // The splash sprite uses the same clock fields, so they must start again from zero.
            drop.animationTime = 0.0f;
            drop.loops = 0;
            drop.splashing = true;
            if (drop.splashParticles) {
                for (int32_t g = 0; g < drop.splashParticles->GetGroupCount(); ++g) {
                    part2d::Part2DGroup* group = drop.splashParticles->GetGroup(g);
                    const int32_t count = group->GetCapacity();
                    for (int32_t i = 0; i < count; ++i) {
                        // The burst tries to fill each group to its capacity and moves on to the
                        // next group at the first refusal.
                        if (!group->SpawnParticle(drop.position)) break;
                    }
                }
            }
        }
        return;
    }

    bool done = true;
    if (drop.splashTimer.remaining >= 0.0f) {
        drop.splashTimer.Tick(dt);
        if (drop.splashTimer.remaining >= 0.0f) {
            done = false;
            if (const ui::SpriteInstance* instance = splashSprite_.GetInstance()) {
                instance->Advance(drop.loops, drop.animationTime, dt, splashSprite_.looping);
            }
        }
    }
    if (drop.splashParticles) {
        drop.splashParticles->Tick(dt);
        // Particles may outlast the splash sprite, and the sprite may outlast them; the record is
        // held until both are finished.
        if (!done || drop.splashParticles->HasParticles()) return;
        drop.splashParticles->KillParticles();
    } else if (!done) {
        return;
    }
    drop.active = false;
    // Balances the increment in SpawnDrop; together with ResetDrops this keeps the count equal to
    // the active records.
    --activeCount_;
}

void VFXDrops::Tick(float dt)
{
    // A step that does not compare would stop the spawn clock for good.
    if (!std::isfinite(dt)) return;
    spawnClock_ += dt;
    if (interval_ > 0.0f) {
        int32_t spawned = 0;
        // Time left over is carried on. With interval 0.5, no delay and a clock of 1.2, two drops
        // spawn and 0.2 remains. With a delay of 0.3 the threshold is 0.8, so one drop spawns and
        // 0.7 remains.
        while (nextDelay_ + interval_ < spawnClock_) {
            if (spawned == kMaxSpawnsPerTick) {
                // A frame far longer than the interval: the rest of it is let go.
                spawnClock_ = nextDelay_ + interval_;
                break;
            }
            SpawnDrop();
            spawnClock_ -= interval_;
            ++spawned;
        }
        // A new delay is drawn only after a spawn, so the threshold stays fixed while the effect
        // waits for the next drop.
        if (spawned > 0) nextDelay_ = randomDelay_ > 0.0f ? num::GetRandom().RangeFloat(0.0f, randomDelay_) : 0.0f;
    }
    for (Drop& drop : drops_) {
        // Every drop may carry a splash system: a quit is not held up by thousands of them.
        if (util::QuitRequested()) return;
        if (drop.active) TickDrop(drop, dt);
    }
    if (dropParticles_) dropParticles_->Tick(dt);
}

void VFXDrops::Render(const math::Vec2& scroll, float zoom)
{
    VFXDropsReadySprite(dropSprite_, dropSize_);
    VFXDropsReadySprite(splashSprite_, splashSize_);
    // These zoomed sizes are also what TickDrop uses to place trail particles until the next
    // Render.
    dropDrawSize_ = dropSize_ * zoom;
    splashDrawSize_ = splashSize_ * zoom;
    // Trails go first and splash particles follow in the loop, so the sprite quads flushed at the
    // end are drawn after both.
    if (dropParticles_) dropParticles_->Render(scroll, zoom);
    const bool dropImage = dropSprite_.HasImage();
    const bool splashImage = splashSprite_.HasImage();
    // Placed in the scene's units like every other element: a zoomed scene (a level) moves
    // them with its picture, where they were placed and inside their element's box.
    for (Drop& drop : drops_) {
        if (!drop.active) continue;
        if (!drop.splashing) {
            // Quads are collected rather than drawn one by one, so a single texture bind can serve
            // many drops.
            if (dropImage) dropQuads_.push_back({(drop.position - scroll) * zoom, drop.animationTime});
            continue;
        }
        if (drop.splashParticles) drop.splashParticles->Render(scroll, zoom);
        // A record can stay active for its particles alone; the splash sprite stops once its timer
        // is below zero.
        if (drop.splashTimer.remaining >= 0.0f && splashImage) {
            splashQuads_.push_back({(drop.target - scroll) * zoom, drop.animationTime});
        }
    }
    FlushQuads(dropQuads_, dropSprite_, dropDrawSize_);
    FlushQuads(splashQuads_, splashSprite_, splashDrawSize_);
}

void VFXDrops::FlushQuads(std::vector<Quad>& quads, const ui::UISprite& sprite, const math::Vec2& size)
{
    const ui::SpriteInstance* instance = sprite.GetInstance();
    Graphics* graphics = Graphics::GetInstance();
    // Only sprite-set sprites are drawn; a plain image draws nothing.
    if (quads.empty() || !instance || !graphics) {
        // The lists are members, so without this the undrawn quads would pile up from frame to
        // frame.
        quads.clear();
        return;
    }
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint32_t count = 0;
    auto flush = [&]() {
        if (count == 0) return;
        sprite.BindTexture(0);
        // Additive blending is switched on just around the draw call, so it does not carry over to
        // whatever is drawn next.
        if (sprite.additive) graphics->SetAdditiveBlend(true);
        graphics->DrawVertex2D(vertices, count, gfx::PRIM_TRIANGLELIST);
        if (sprite.additive) graphics->SetAdditiveBlend(false);
        count = 0;
    };
    for (const Quad& quad : quads) {
        math::Vec2 uv0;
        math::Vec2 uv1;
        instance->GetUVAtTime(quad.time, uv0, uv1);
        // Swapping the horizontal texture edges flips the picture without moving the quad.
        if (sprite.mirror) std::swap(uv0.x, uv1.x);
        count += static_cast<uint32_t>(
            gfx::BuildQuad(quad.centre - size * 0.5f, size, uv0, uv1, sprite.colour, vertices + count));
        // Flushes while the next quad would still fit. With a buffer of 600 vertices this happens
        // at 594.
        if (count + kVFXDropsFlushMargin >= gfx::kScratchVertexCount) flush();
    }
    flush();
    quads.clear();
}

} // namespace vfx

namespace background {

BGDropFX::BGDropFX(BGScene* scene) : BGElement(scene, kCustom) { SetCustomType(kTypeWord); }

BGDropFX::~BGDropFX() = default;

bool BGDropFX::Register()
{
    return CustomComponentFactory::Instance().Register(
        kTypeWord, [](BGScene* scene) { return std::make_unique<BGDropFX>(scene); }, kBrushName);
}

void BGDropFX::Render(const math::Vec2& scroll, float zoom) { drops_.Render(scroll, zoom); }

void BGDropFX::DrawEditor(const math::Vec2& scroll, float zoom)
{
    BGElement::DrawEditor(scroll, zoom);
    drops_.DrawOutline(scroll, zoom);
}

void BGDropFX::Tick(float dt) { drops_.Tick(dt); }

// The base loads first because UpdateExtent then replaces the position and size with the box of
// the drops.
void BGDropFX::Load(const script::LuaObject& table)
{
    BGElement::Load(table);
    drops_.LoadFromTable(table);
    // The element's box follows the drops, so the scene culls it where they fall.
    UpdateExtent();
}

// Both parts write into the same table, as Load reads both from one table.
void BGDropFX::Save(script::WriteLua& writer)
{
    BGElement::Save(writer);
    drops_.Save(writer);
}

// Position and size are results here, not inputs: the drops are placed by their path, so moving
// the effect means changing the path.
void BGDropFX::UpdateExtent()
{
    math::Vec2 lo;
    math::Vec2 hi;
    drops_.GetBounds(lo, hi);
    position_ = lo;
    size_ = hi - lo;
    BGElement::UpdateExtent();
}

void BGDropFX::ReloadImages() { drops_.ResetDrops(); }

std::string BGDropFX::GetResourceName() const { return drops_.GetName(); }

void BGDropFX::CopyFrom(const BGElement& other)
{
    BGElement::CopyFrom(other);
    // An element of another kind passes on its base fields and leaves the drops unchanged.
    if (const auto* drops = dynamic_cast<const BGDropFX*>(&other)) drops_.CopyFrom(drops->drops_);
}

} // namespace background
