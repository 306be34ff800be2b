/*
 * Keeps the settled state of soft bodies by name, so that a body can start from stored points
 * instead of simulating its start-up. Load fills the entries from a Lua script, and Store adds to
 * them in memory from a body that has been simulated. Apply copies an entry back into a body that
 * is already built, since it looks points up through the body's grid. Each entry has separate
 * point and force data for fixed and unfixed bodies, and the body's fixed flag picks the half that
 * Apply and Store use.
 */
#include "scene/vfx/sfx_softbody_cache.h"

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace vfx {

namespace {

using SoftbodyCacheSH = script::ScriptHelper;

// One record per element in order; an element that is not a table empties the list and ends
// it. Tables without a cell ("x" or "y" -1) are skipped.
void SoftbodyCacheReadPoints(const script::LuaObject& list, std::vector<SFXSoftbodyCache::PointRecord>& out,
                             const std::string& what)
{
    if (!list.IsTable()) return;
    for (const script::LuaObject& element : script::ListEntries(list, script::kMaxListEntries, what)) {
        if (!element.IsTable()) {
            out.clear();
            return;
        }
        SFXSoftbodyCache::PointRecord record;
        record.column = SoftbodyCacheSH::GetTableInt(element, "x", -1);
        record.row = SoftbodyCacheSH::GetTableInt(element, "y", -1);
        // Only -1 is filtered here; any other cell outside the grid is dropped in Apply, where
        // GetPoint returns null.
        if (record.column == -1 || record.row == -1) continue;
        record.lastPosition = SoftbodyCacheSH::GetTableVec2(element, "LastPos", {0.0f, 0.0f});
        record.position = SoftbodyCacheSH::GetTableVec2(element, "Pos", {0.0f, 0.0f});
        record.speed = SoftbodyCacheSH::GetTableVec2(element, "Speed", {0.0f, 0.0f});
        out.push_back(record);
    }
}

void SoftbodyCacheReadForces(const script::LuaObject& list, std::vector<std::unique_ptr<num::ParamSet>>& out,
                             const std::string& what)
{
    if (!list.IsTable()) return;
    for (const script::LuaObject& element : script::ListEntries(list, script::kMaxListEntries, what)) {
        // Every element adds a set, even one that gives only empty text, because Apply pairs
        // states with forces by index and a skipped element would shift the rest.
        out.push_back(std::make_unique<num::ParamSet>(SoftbodyCacheSH::ToStringOr(element, "")));
    }
}

} // namespace

SFXSoftbodyCache::SFXSoftbodyCache() = default;

SFXSoftbodyCache::~SFXSoftbodyCache() = default;

void SFXSoftbodyCache::Clear() { entries_.Clear(); }

bool SFXSoftbodyCache::Load(const std::string& fileName)
{
    // Clearing comes before any check, so a failed load leaves the cache empty rather than holding
    // the previous file's entries.
    Clear();
    if (!vfs::IsDataRelative(fileName)) {
        LOG_MSG(MSG_ERROR) << "Soft-body cache name refused: " << fileName;
        return false;
    }
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !SoftbodyCacheSH::DoFile(L, fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load script " << fileName << "!";
        return false;
    }
    const script::LuaObject table = SoftbodyCacheSH::GetGlobal(L, "SoftbodyCache");
    if (!table.IsTable()) return false;

    const int32_t width = SoftbodyCacheSH::GetTableInt(table, "Width", 0);
    const int32_t height = SoftbodyCacheSH::GetTableInt(table, "Height", 0);
    // Apply adds the stored displacements without rescaling them, so both dimensions must equal
    // the current screen's.
    if (width == 0 || height == 0 || static_cast<uint32_t>(width) != gfx::GetScreenWidth() ||
        static_cast<uint32_t>(height) != gfx::GetScreenHeight()) {
        LOG_MSG(MSG_FATAL) << "Failed to load " << fileName
                           << " cache for this platform (screen resolution mismatch), please run rivirar.exe "
                              "/w=### /h=### to recreate";
        return false;
    }

    const script::LuaObject list = SoftbodyCacheSH::GetField(table, "Entries");
    for (const script::LuaObject& entry : script::ListEntries(list, script::kMaxListEntries, fileName)) {
        if (!entry.IsTable()) continue;
        auto info = std::make_unique<SbdCacheInfo>();
        info->name = SoftbodyCacheSH::GetTableString(entry, "Name", "");
        if (info->name.empty()) continue;
        SoftbodyCacheReadPoints(SoftbodyCacheSH::GetField(entry, "FixedData"), info->fixedData, fileName);
        SoftbodyCacheReadPoints(SoftbodyCacheSH::GetField(entry, "UnfixedData"), info->unfixedData, fileName);
        SoftbodyCacheReadForces(SoftbodyCacheSH::GetField(entry, "FixedForces"), info->fixedForces, fileName);
        SoftbodyCacheReadForces(SoftbodyCacheSH::GetField(entry, "UnfixedForces"), info->unfixedForces, fileName);
        // An entry with force states but no points is dropped, since Apply needs points before it
        // looks at forces.
        if (info->fixedData.empty() && info->unfixedData.empty()) continue;
        // A name already present keeps its first entry.
        if (entries_.Add(info->name, info.get())) info.release();
    }
    return !entries_.IsEmpty();
}

bool SFXSoftbodyCache::Apply(const std::string& name, SFXSoftbody& body)
{
    const SbdCacheInfo* info = entries_.Find(name);
    if (!info) return false;
    const std::vector<PointRecord>& data = body.fixed ? info->fixedData : info->unfixedData;
    const auto& states = body.fixed ? info->fixedForces : info->unfixedForces;
    // False tells the caller that nothing was applied, which also happens when only the other half
    // of the entry is filled.
    if (data.empty()) return false;
    for (const PointRecord& record : data) {
        SFXSoftbody::Point* p = body.GetPoint(record.column, record.row);
        if (!p || p->pinned) continue;
        // Only the displacement from rest is taken, so the state follows a body whose rest
        // position differs from the stored one. With a stored rest x of 90, a stored x of 95 and a
        // rest x of 100 now, the point goes to 105.
        p->position = p->initialPosition + (record.position - record.lastPosition);
        p->velocity = record.speed;
    }
    // With a different number of forces the pairing by index would not hold, so the forces keep
    // their current state while the points stay restored.
    if (!states.empty() && states.size() == body.forces.size()) {
        for (size_t i = 0; i < states.size(); ++i) body.forces[i]->ReadState(*states[i]);
    }
    return true;
}

void SFXSoftbodyCache::Store(const std::string& name, const SFXSoftbody& body)
{
    SbdCacheInfo* info = entries_.Find(name);
    if (!info) {
        auto made = std::make_unique<SbdCacheInfo>();
        made->name = name;
        if (!entries_.Add(name, made.get())) return;
        info = made.release();
    }
    std::vector<PointRecord>& data = body.fixed ? info->fixedData : info->unfixedData;
    auto& states = body.fixed ? info->fixedForces : info->unfixedForces;
    // The first state stored for a half is kept. A fixed and an unfixed body of the same name can
    // still each fill their own half of one entry.
    if (!data.empty()) return;
    for (const SFXSoftbody::Point& p : body.points) {
        // Apply leaves pinned points alone, so they need no record.
        if (p.pinned) continue;
        data.push_back({p.column, p.row, p.initialPosition, p.position, p.velocity});
    }
    // A body without free points leaves the data empty; its force states are not added twice.
    states.clear();
    for (const auto& force : body.forces) {
        auto state = std::make_unique<num::ParamSet>();
        force->WriteState(*state);
        states.push_back(std::move(state));
    }
}

} // namespace vfx
