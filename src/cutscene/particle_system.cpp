/*
 * Plays a list of particle groups as one timed entry, with a clock for the entry and a frame clock
 * in each group. Ticking feeds the same dt to both and then moves the particles; drawing also
 * measures the length from the groups' keys. The entry owns its groups through raw pointers and
 * each group points back at offset_, so the groups must not outlive the entry. An attached editor
 * takes over the keys and holds the clocks still except on forced ticks. Loading borrows the
 * shared native size while the groups read their data.
 */
#include "cutscene/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "cutscene/particle_cutscene.h"
#include "graphics/draw2d.h"

namespace cutscene {

namespace {

using PSH = script::ScriptHelper;

constexpr int32_t kPartKeyL = 76;
constexpr int32_t kPartKeyP = 80;
constexpr int32_t kPartKeyR = 82;

// Whole frames of the 30-a-second grid in a time, truncated; times beyond the frame range
// stop at its ends.
int32_t PartFrameOf(float seconds)
{
    // Truncation goes toward zero: with 1/30 s frames, 0.05 s is 1.5 frames and gives 1, and -0.05
    // s gives -1.
    const double frames = std::trunc(static_cast<double>(seconds) / static_cast<double>(kCutsceneFrameLength));
    // Positive infinity stops at the largest frame; negative infinity and NaN both fail the
    // comparison and give 0. The clamp below keeps the cast in range, since casting a larger
    // double to int32_t is undefined.
    if (!std::isfinite(frames)) return frames > 0.0 ? std::numeric_limits<int32_t>::max() : 0;
    return static_cast<int32_t>(std::clamp(frames, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

} // namespace

ParticleSystem::~ParticleSystem()
{
    // The editor goes first: it holds the groups' timelines.
    editor_.reset();
    // editor_ is null by now, so this only deletes the groups and resets the play state.
    Clear();
}

void ParticleSystem::DeleteGroups()
{
    for (ParticleCutsceneGroup* group : groups_) delete group;
    groups_.clear();
}

// The groups are deleted before the editor refreshes, so it rebuilds its lists from an empty
// entry. length_ is not touched here; the next Render brings it to 0.
bool ParticleSystem::Clear()
{
    DeleteGroups();
    if (editor_) editor_->RefreshLists();
    time_ = 0.0f;
    looping_ = true;
    paused_ = true;
    return true;
}

// Timelines advance before the particles update, so particles born in this tick use the values of
// the new frame.
void ParticleSystem::Tick(float dt, bool force)
{
    if (force || (!editor_ && !paused_)) {
        time_ += dt;
        for (ParticleCutsceneGroup* group : groups_) group->AdvanceTime(dt);
    }
    // Particles keep emitting and moving while the timelines stand still.
    for (ParticleCutsceneGroup* group : groups_) group->Update(dt);
    if (editor_) editor_->Tick(dt);
}

void ParticleSystem::Render(const math::Vec2& offset, float scale)
{
    for (ParticleCutsceneGroup* group : groups_) group->Render(offset, scale);
    if (editor_) editor_->Render(offset, scale);
    // Measured again on each draw, so keys changed in the editor count at once. Groups ending at
    // frames 45 and 90 give 90; no groups give 0.
    int32_t length = 0;
    for (ParticleCutsceneGroup* group : groups_) length = std::max(length, group->GetTimelines().GetLastFrame());
    length_ = length;
}

void ParticleSystem::DebugRender(const math::Vec2& offset, float scale)
{
    for (ParticleCutsceneGroup* group : groups_) group->DebugDraw(offset, scale, true);
}

bool ParticleSystem::Save(script::WriteLua& writer)
{
    writer.BeginTable("ParticleCutscene");
    writer.BeginTable("Settings");
    writer.WriteInt("Looping", looping_ ? 1 : 0);
    writer.WriteUInt("NativeWidth", gfx::GetScreenWidth());
    writer.WriteUInt("NativeHeight", gfx::GetScreenHeight());
    writer.EndTable();
    writer.BeginTable("Particles");
    // Each group becomes an unnamed table in list order, which LoadState reads back by index.
    for (ParticleCutsceneGroup* group : groups_) {
        writer.BeginTable(nullptr);
        group->Save(writer);
        writer.EndTable();
    }
    writer.EndTable();
    writer.EndTable(false);
    return true;
}

// Groups are added to those already in the list; nothing is cleared here. Without a
// "ParticleCutscene" table it returns false and changes nothing.
bool ParticleSystem::LoadState(lua_State* state)
{
    const script::LuaObject root = PSH::GetGlobal(state, "ParticleCutscene");
    if (!root.IsTable()) return false;
    const script::LuaObject settings = root.GetByName("Settings");
    if (settings.IsTable()) {
        // The loaded copy too: an entry handed out again keeps looping as its file says.
        looping_ = loadedLooping_ = PSH::GetTableBool(settings, "Looping", false);
        nativeWidth_ = PSH::GetTableInt(settings, "NativeWidth", static_cast<int32_t>(gfx::GetScreenWidth()));
        nativeHeight_ = PSH::GetTableInt(settings, "NativeHeight", static_cast<int32_t>(gfx::GetScreenHeight()));
    }
    // Positions are converted from the screen the file names, and a file that names none was
    // made for the current screen (the defaults above), never for whatever size the last UI
    // cutscene left: saving writes the current screen, so what is saved loads back unchanged.
    const UINativeSize shared = GetUINativeSize();
    // Width and height fall back separately: a file with width 0 and height 720 is read with the
    // current screen's width and 720.
    const int32_t fromWidth = settings.IsTable() && nativeWidth_ > 0 ? nativeWidth_ : static_cast<int32_t>(gfx::GetScreenWidth());
    const int32_t fromHeight =
        settings.IsTable() && nativeHeight_ > 0 ? nativeHeight_ : static_cast<int32_t>(gfx::GetScreenHeight());
    // The native size is shared with the UI cutscenes, so it is put back after the loop; a return
    // added in between would leave this file's size behind.
    GetUINativeSize() = {static_cast<float>(fromWidth), static_cast<float>(fromHeight)};
    const script::LuaObject particles = root.GetByName("Particles");
    if (particles.IsTable()) {
        // Counting may run one past the limit, which is how an excess is noticed without walking a
        // huge table: 64 groups stop at 64, while 65 or 1000 both stop at 65 and are cut to 64.
        int32_t count = 0;
        while (count <= kMaxGroups && !particles.GetByIndex(count + 1).IsNil()) ++count;
        if (count > kMaxGroups) {
            LOG_MSG(MSG_BADDATA) << "Particle cutscene " << name_ << " has more than " << kMaxGroups
                                 << " groups; keeping the first " << kMaxGroups;
            count = kMaxGroups;
        }
        for (int32_t i = 1; i <= count; ++i) {
            // The group keeps the address of offset_, not a copy, so it follows this entry's
            // offset.
            auto* group = new ParticleCutsceneGroup(this, &offset_);
            if (group->Load(particles.GetByIndex(i))) {
                groups_.push_back(group);
            } else {
                // A group that fails to load is dropped and the later ones move up, so list
                // positions can differ from the file's indices.
                delete group;
            }
        }
    }
    GetUINativeSize() = shared;
    if (editor_) editor_->SetSystem(this);
    return true;
}

void ParticleSystem::OnMouseButton(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseButton(a, b);
}

void ParticleSystem::OnMouseDown(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseDown(a, b);
}

void ParticleSystem::OnMouseUp(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseUp(a, b);
}

void ParticleSystem::OnMouseMove(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseMove(a, b);
}

void ParticleSystem::OnMouseWheel(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseWheel(a, b);
}

void ParticleSystem::OnKeyDown(int32_t key)
{
    // An open editor receives every key, so the play keys below work only without one.
    if (editor_) {
        editor_->OnKeyDown(key);
        return;
    }
    switch (key) {
    case kPartKeyL: looping_ = !looping_; break;
    case kPartKeyP: paused_ = !paused_; break;
    case kPartKeyR: SetTime(0.0f); break;
    default: break;
    }
}

void ParticleSystem::OnKeyUp(int32_t key)
{
    if (editor_) editor_->OnKeyUp(key);
}

// time_ keeps the exact seconds while the groups land on a whole frame: 0.05 s stays 0.05 here and
// is frame 1 there. The pause state does not change.
void ParticleSystem::SetTime(float seconds)
{
    time_ = seconds;
    const int32_t frame = PartFrameOf(seconds);
    for (ParticleCutsceneGroup* group : groups_) group->JumpToFrame(frame);
}

void ParticleSystem::ToggleEditor()
{
    if (editor_) {
        editor_.reset();
        time_ = 0.0f;
        return;
    }
    // The creator may return null; the entry then carries on without an editor.
    editor_ = ParticleEditorCreator::Instance().Create(*this);
    if (editor_) editor_->SetFrame(GetCurrentFrame());
}

void ParticleSystem::ResetObjects()
{
    time_ = 0.0f;
    for (ParticleCutsceneGroup* group : groups_) group->SetFrame(0);
}

// Each cloned group is tied to the copy and the copy's offset_; with this entry's address it would
// dangle once this entry is deleted. Time and pause state start at their defaults.
VFXEntry* ParticleSystem::Clone() const
{
    auto* copy = new ParticleSystem;
    copy->looping_ = looping_;
    for (ParticleCutsceneGroup* group : groups_) copy->groups_.push_back(group->Clone(copy, &copy->offset_));
    return copy;
}

// Moves only the groups; time_ stays as it was.
void ParticleSystem::ApplyFrame(int32_t frame)
{
    for (ParticleCutsceneGroup* group : groups_) group->SetFrame(frame);
}

ParticleCutsceneGroup* ParticleSystem::GroupAtPoint(const math::Vec2& point) const
{
    // Where shapes overlap, the group earliest in the list wins.
    for (ParticleCutsceneGroup* group : groups_) {
        if (group->HitTest(point)) return group;
    }
    return nullptr;
}

// The search compares addresses only, so an unknown pointer is never dereferenced. After a match
// the caller's pointer is dead.
void ParticleSystem::RemoveGroup(ParticleCutsceneGroup* group)
{
    const auto found = std::find(groups_.begin(), groups_.end(), group);
    if (found == groups_.end()) return;
    delete *found;
    groups_.erase(found);
}

} // namespace cutscene
