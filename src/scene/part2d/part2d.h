// Particle systems: a set of particle groups read from one ".p2d" file and drawn in 2D screen
// space, and the process-wide cache that parses each file once, keeps it as a master and lends
// out clones from a pool per file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "scene/part2d/part2d_forces.h"
#include "scene/part2d/part2d_group.h"

namespace script {
class WriteLua;
}

namespace part2d {

class Part2D {
public:
    // Groups read from one file, at most; the rest are dropped with a log line.
    static constexpr int32_t kMaxFileGroups = 16;

    Part2D();
    virtual ~Part2D();
    Part2D(const Part2D&) = delete;
    Part2D& operator=(const Part2D&) = delete;

    // ---- Files ----
    // Reads a file into a freshly constructed system; false (logged) when it does not run.
    virtual bool Load(const std::string& path);
    // Reads "System" and "Part2D" from an open state; true when the system then has a group.
    bool LoadLua(lua_State* L);
    bool Save(script::WriteLua& writer);
    bool SaveFile(const std::string& path);

    // ---- Groups ----
    Part2DGroup* CreateGroup();
    // A group not in the list is ignored.
    void DeleteGroup(Part2DGroup* group);
    // The group, or null outside 0..count - 1.
    Part2DGroup* GetGroup(int32_t index) const;
    int32_t GetGroupCount() const { return static_cast<int32_t>(groups_.size()); }
    // Appends a group built elsewhere; takes ownership.
    void AddGroup(Part2DGroup* group);

    // ---- Per frame ----
    // False only when the system has no groups.
    virtual bool Tick(float dt);
    // Every group draws at (position x scale - offset) x zoom; the last two are not used.
    virtual void Render(const math::Vec2& offset, float zoom, const math::Vec2& unusedPosition = {0.0f, 0.0f},
                        float unusedScale = 1.0f);
    // The same drawing into a batch shared with other systems.
    void RenderInto(Part2DBatch& batch, const math::Vec2& offset, float zoom);
    // Draws the systems (nulls skipped) in order as each one's Render would, groups of one
    // picture and blending running on from one system into the next as one draw.
    static void RenderAll(const std::vector<Part2D*>& systems, const math::Vec2& offset, float zoom);
    // Every non-secondary group emits over dt in the rectangle from..from + span.
    virtual bool Generate(float dt, const math::Vec2& from, const math::Vec2& span, bool all);
    void EmitAt(const math::Vec2& point);
    void KillParticles();
    // Stores the tint; every group rebuilds its colour ramp.
    void SetColor(const math::Vec4& tint);
    bool HasParticles() const;
    // Target's groups become copies of ours (settings, forces, death rules) with fresh pools;
    // a null target is made. Returns the target.
    Part2D* CloneInto(Part2D* target) const;

    const std::string& GetFileName() const { return name; }
    void SetFileName(const std::string& fileName) { name = fileName; }

    std::string name;
    math::Vec2 position{0.0f, 0.0f};
    math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool flip = false;
    float scale = 1.0f;
    int32_t srcWidth;
    int32_t srcHeight;

protected:
    std::vector<std::unique_ptr<Part2DGroup>> groups_;
};

// The process-wide lender of particle systems, one pool per file. Tests may install their own.
class Part2DCache : public num::Installable<Part2DCache> {
public:
    struct PART_CACHE {
        Part2D master;
        uint32_t poolSize = 0;
        std::vector<std::unique_ptr<Part2D>> free;
        bool valid = false;
    };

    Part2DCache() = default;
    virtual ~Part2DCache();
    Part2DCache(const Part2DCache&) = delete;
    Part2DCache& operator=(const Part2DCache&) = delete;

    // A system of that file the caller owns until Release, or null. poolSize 0 keeps the
    // element's own; preloadOnly fills the pool and returns null.
    virtual Part2D* Acquire(const std::string& name, uint32_t poolSize = 0, bool preloadOnly = false);
    // Gives a system back (particles killed, tint white); null is ignored; a name the cache
    // does not hold destroys the system.
    virtual void Release(Part2D* system);
    // Destroys every element; systems lent out stay valid.
    virtual void Clear();
    PART_CACHE* CreateNewElement(const std::string& name, uint32_t poolSize);

    // The element of a name, or null.
    PART_CACHE* FindElement(const std::string& name) const;

private:
    num::NamedSet<PART_CACHE*> elements_;
};

} // namespace part2d
