/*
 * Builds particle systems from Lua files, saves them, runs and draws their groups, and lends
 * copies from a pool kept per file. Load runs the script and hands its state to LoadLua, which
 * fills the groups and rescales them when the file was made for another screen size. The cache
 * loads each file once into a master that is never lent; Acquire hands out clones of it, and
 * Release resets a clone and puts it back. A system's name ties it to its pool, so it must stay
 * unchanged while the system is lent out.
 */
#include "scene/part2d/part2d.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "core/log.h"
#include "core/quit_request.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"

namespace part2d {

namespace {

using SH = script::ScriptHelper;

int32_t Part2DScreenWidth()
{
    return static_cast<int32_t>(gfx::GetScreenWidth());
}

int32_t Part2DScreenHeight()
{
    return static_cast<int32_t>(gfx::GetScreenHeight());
}

} // namespace

Part2D::Part2D() : srcWidth(Part2DScreenWidth()), srcHeight(Part2DScreenHeight()) {}

Part2D::~Part2D() = default;

// ---- Files ----------------------------------------------------------------------------------

bool Part2D::Load(const std::string& path)
{
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "Particle system refused (not a data name): " << path;
        return false;
    }
    try {
        script::ScopedState state;
        if (!state.Get() || !SH::DoFile(state.Get(), path)) {
            LOG_MSG(MSG_ERROR) << "\t Error loading Particle system object " << path;
            return false;
        }
        // Set before the groups are read because LoadLua's warning quotes it. A script that runs
        // but yields no group still counts as loaded, since LoadLua's result is not used here.
        name = path;
        LoadLua(state.Get());
    } catch (const std::bad_alloc&) {
        // The exception may come after some groups were added; dropping them keeps a refused
        // system from being left half filled.
        groups_.clear();
        LOG_MSG(MSG_ERROR) << "Particle system " << path << " refused: out of memory";
        return false;
    }
    return true;
}

// Appends to the groups already present and returns true when the system holds any group
// afterwards, so an earlier group is enough for true.
bool Part2D::LoadLua(lua_State* L)
{
    if (!L) return false;
    const int32_t screenWidth = Part2DScreenWidth();
    const int32_t screenHeight = Part2DScreenHeight();
    const script::LuaObject systemTable = SH::GetGlobal(L, "System");
    srcWidth = screenWidth;
    srcHeight = screenHeight;
    if (systemTable.IsTable()) {
        srcWidth = SH::GetTableInt(systemTable, "SrcWidth", screenWidth);
        srcHeight = SH::GetTableInt(systemTable, "SrcHeight", screenHeight);
        // One bad dimension discards both, so the pair always belongs together: a width of 800
        // with a height of 0 on a 1920 by 1080 screen gives 1920 by 1080, and no rescaling.
        if (srcWidth <= 0 || srcHeight <= 0) {
            srcWidth = screenWidth;
            srcHeight = screenHeight;
        }
    }
    const Part2DRescale rescale(srcWidth, srcHeight, gfx::GetScreenWidth(), gfx::GetScreenHeight());
    const bool rescaled = (srcWidth != screenWidth || srcHeight != screenHeight) && rescale.IsActive();

    const script::LuaObject list = SH::GetGlobal(L, "Part2D");
    if (list.IsTable()) {
        size_t length = 0;
        {
            // The length can only be read with the table on the Lua stack; the inner block limits
            // the guard to that one push.
            script::LuaStackGuard guard(L);
            if (list.Push()) length = lua_objlen(L, -1);
        }
        // Limits the length before it is cast to int for the loop.
        if (length > static_cast<size_t>(kMaxFileGroups)) {
            LOG_MSG(MSG_WARNING) << "Particle system " << name << ": only the first " << kMaxFileGroups
                                 << " groups are read";
            length = kMaxFileGroups;
        }
        for (int i = 1; i <= static_cast<int>(length); ++i) {
            const script::LuaObject entry = list.GetByIndex(i);
            // An entry that is not a table is skipped without ending the loop, so later groups are
            // still read.
            if (!entry.IsTable()) continue;
            auto group = std::make_unique<Part2DGroup>(this);
            // A group that fails to load is freed at the end of this pass and leaves no gap in the
            // list.
            if (group->Load(entry, rescaled ? &rescale : nullptr)) groups_.push_back(std::move(group));
        }
    }
    return !groups_.empty();
}

bool Part2D::Save(script::WriteLua& writer)
{
    // Groups were fitted to the screen on loading, so the file must name the current screen as its
    // source. An 800 by 600 system loaded at 1600 by 1200 is saved as 1600 by 1200, and loading it
    // again on that screen rescales nothing.
    srcWidth = Part2DScreenWidth();
    srcHeight = Part2DScreenHeight();
    writer.BeginTable("Part2D");
    for (const auto& group : groups_) group->Save(writer);
    writer.EndTable(false);
    writer.BeginTable("System");
    writer.WriteUInt("SrcWidth", static_cast<uint32_t>(srcWidth));
    writer.WriteUInt("SrcHeight", static_cast<uint32_t>(srcHeight));
    writer.EndTable(false);
    return true;
}

bool Part2D::SaveFile(const std::string& path)
{
    // The new name stays even when the save then fails.
    name = path;
    script::WriteLua writer;
    if (!writer.Open(path)) return false;
    Save(writer);
    // A file that did not reach the disk whole is a failed save.
    if (!writer.Close()) {
        LOG_MSG(MSG_ERROR) << "Particle system not saved whole: " << path;
        return false;
    }
    return true;
}

// ---- Groups ---------------------------------------------------------------------------------

Part2DGroup* Part2D::CreateGroup()
{
    // The system owns the group; the returned pointer is valid until the group is deleted or the
    // list is cleared.
    auto* group = new Part2DGroup(this);
    groups_.emplace_back(group);
    // The sixth group is the first to log this, and it is still created.
    if (groups_.size() > 5) {
        LOG_MSG(MSG_ERROR) << "You're creating a VERY VERY big particle system. Are you sure you know what you're doing?";
    }
    group->SetCapacity(100);
    return group;
}

void Part2D::DeleteGroup(Part2DGroup* group)
{
    // Matches by address, so null or a group of another system changes nothing.
    auto it = std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
    if (it != groups_.end()) groups_.erase(it);
}

Part2DGroup* Part2D::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetGroupCount()) return nullptr;
    return groups_[static_cast<size_t>(index)].get();
}

void Part2D::AddGroup(Part2DGroup* group)
{
    if (group) groups_.emplace_back(group);
}

// ---- Per frame ------------------------------------------------------------------------------

bool Part2D::Tick(float dt)
{
    for (const auto& group : groups_) {
        // Asked before each group, so a quit request skips the remaining groups; the return value
        // still only tells whether the system has groups.
        if (util::QuitRequested()) break;
        group->Tick(dt);
    }
    return !groups_.empty();
}

void Part2D::Render(const math::Vec2& offset, float zoom, const math::Vec2& unusedPosition, float unusedScale)
{
    (void)unusedPosition;
    (void)unusedScale;
    Part2DBatch batch;
    RenderInto(batch, offset, zoom);
}

void Part2D::RenderInto(Part2DBatch& batch, const math::Vec2& offset, float zoom)
{
    for (const auto& group : groups_) group->RenderInto(batch, offset, zoom, scale);
}

void Part2D::RenderAll(const std::vector<Part2D*>& systems, const math::Vec2& offset, float zoom)
{
    // One batch is shared by all plain systems in the list, where Render makes a new one for each
    // call.
    Part2DBatch batch;
    for (Part2D* system : systems) {
        if (!system) continue;
        // A system that draws itself its own way keeps its own Render.
        if (typeid(*system) == typeid(Part2D)) {
            system->RenderInto(batch, offset, zoom);
        } else {
            // What the batch holds must be drawn before this system draws itself, or the list's
            // order would be lost: for plain, custom, plain, the first has to reach the screen
            // before the custom one.
            batch.Flush();
            system->Render(offset, zoom);
        }
    }
}

bool Part2D::Generate(float dt, const math::Vec2& from, const math::Vec2& span, bool all)
{
    bool generated = false;
    for (const auto& group : groups_) {
        // Secondary groups are passed over and do not count in the result. Every other group gets
        // its call, even after one has already generated.
        if (!group->isSecondary && group->Generate(dt, from, span, all)) generated = true;
    }
    return generated;
}

void Part2D::EmitAt(const math::Vec2& point)
{
    for (const auto& group : groups_) {
        if (!group->isSecondary) group->SpawnParticle(point);
    }
}

void Part2D::KillParticles()
{
    for (const auto& group : groups_) group->KillParticles();
}

void Part2D::SetColor(const math::Vec4& tint)
{
    // Stored first because the groups are passed no tint when they rebuild their ramps.
    color = tint;
    for (const auto& group : groups_) group->RebuildColorRamp();
}

bool Part2D::HasParticles() const
{
    return std::any_of(groups_.begin(), groups_.end(), [](const auto& g) { return g->GetLiveCount() > 0; });
}

// Copies the name and the groups; the target's tint, scale and source size stay as they are.
// Without a target a new system is made, which the caller owns. A given target loses its old
// groups first.
Part2D* Part2D::CloneInto(Part2D* target) const
{
    if (!target) target = new Part2D;
    else target->groups_.clear();
    target->name = name;
    for (const auto& group : groups_) {
        // The copy is built with the target as its system, so it does not refer back to the one
        // being cloned.
        auto copy = std::make_unique<Part2DGroup>(target);
        group->CopyTo(*copy);
        target->groups_.push_back(std::move(copy));
    }
    return target;
}

// ---- Cache ----------------------------------------------------------------------------------

Part2DCache::~Part2DCache() = default;

Part2DCache::PART_CACHE* Part2DCache::FindElement(const std::string& name) const
{
    return elements_.Find(vfs::CacheKey(name));
}

Part2DCache::PART_CACHE* Part2DCache::CreateNewElement(const std::string& name, uint32_t poolSize)
{
    auto element = std::make_unique<PART_CACHE>();
    if (element->master.Load(name)) {
        element->valid = true;
        element->poolSize = poolSize;
        for (uint32_t i = 0; i < poolSize; ++i) element->free.emplace_back(element->master.CloneInto(nullptr));
    } else {
        LOG_MSG(MSG_WARNING) << "Attempt to cache invalid part2d file " << name << " ! ";
    }
    // Kept when invalid too, so that the file is tried (and the warning logged) once. Every
    // spelling of the file shares the element.
    const std::string key = vfs::CacheKey(name);
    PART_CACHE* stored = element.get();
    // When the key is already taken, the new element is freed on return and the stored one is
    // used. Ownership is let go only after Add has succeeded.
    if (!elements_.Add(key, stored)) return elements_.Find(key);
    element.release();
    return stored;
}

// Null does not always mean failure: a preload fills the pool and returns null as well. A poolSize
// of 0 keeps the size set earlier.
Part2D* Part2DCache::Acquire(const std::string& name, uint32_t poolSize, bool preloadOnly)
{
    try {
        PART_CACHE* element = FindElement(name);
        if (!element) element = CreateNewElement(name, poolSize);
        if (!element || !element->valid) return nullptr;
        if (poolSize != 0) element->poolSize = poolSize;
        if (element->free.empty()) {
            // Refills only an empty pool, by at least one. With a size of 5 and nothing given
            // back, the sixth request makes five clones, lends one and leaves four.
            const uint32_t fill = std::max<uint32_t>(1, element->poolSize);
            while (element->free.size() < fill) element->free.emplace_back(element->master.CloneInto(nullptr));
        }
        if (preloadOnly) return nullptr;
        // The caller holds the system from here until it passes it to Release.
        Part2D* system = element->free.front().release();
        element->free.erase(element->free.begin());
        return system;
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Particle system " << name << " not lent: out of memory";
        return nullptr;
    }
}

void Part2DCache::Release(Part2D* system)
{
    if (!system) return;
    PART_CACHE* element = FindElement(system->name);
    // With no valid pool under its name, for instance after Clear, a lent system has nowhere to
    // return to and is deleted.
    if (!element || !element->valid) {
        delete system;
        return;
    }
    // The reset happens here because Acquire hands out pooled systems as they are.
    system->KillParticles();
    system->SetColor(math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    for (int32_t g = 0; g < system->GetGroupCount(); ++g) system->GetGroup(g)->SetGenerationTimer(0.0f);
    element->free.emplace_back(system);
}

void Part2DCache::Clear()
{
    // Systems still lent out are not in the pools, so they survive this and stay usable by their
    // holders.
    elements_.Clear();
}

} // namespace part2d
