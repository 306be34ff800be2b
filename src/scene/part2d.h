// Particle systems as the UI sees them: a system of particle groups, and a process-wide cache
// that lends systems out by file name. Until the particle subsystem is in, the installed cache
// is a null one that lends nothing; tests install recording caches through Install.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/math_vector.h"

namespace part2d {

// One group of a particle system: a pool of at most its capacity ("MaxC") particles.
class Part2DGroup {
public:
    explicit Part2DGroup(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity) {}
    virtual ~Part2DGroup();

    int32_t GetCapacity() const { return capacity_; }
    int32_t GetLiveCount() const { return liveCount_; }
    // Takes a free particle from the pool and starts it at the position; nothing when the pool
    // is used up.
    virtual void SpawnParticle(const math::Vec2& position);
    // Every particle dies.
    virtual void KillAll() { liveCount_ = 0; }

protected:
    int32_t capacity_;
    int32_t liveCount_ = 0;
};

// A particle system: its groups and the file it was loaded from.
class Part2D {
public:
    Part2D();
    virtual ~Part2D();
    Part2D(const Part2D&) = delete;
    Part2D& operator=(const Part2D&) = delete;

    // Reads a particle file; false (logged) when it cannot be had.
    virtual bool Load(const std::string& fileName);
    // Emits over the rectangle for one frame.
    virtual void Generate(float dt, const math::Vec2& position, const math::Vec2& size, bool flag);
    // Advances every group.
    virtual void Tick(float dt);
    // Draws every group.
    virtual void Render(const math::Vec2& offset, float zoom, const math::Vec2& position, float scale);

    // The group, or null outside 0..count - 1.
    Part2DGroup* GetGroup(int32_t index) const;
    int32_t GetGroupCount() const { return static_cast<int32_t>(groups_.size()); }
    // Takes ownership.
    void AddGroup(Part2DGroup* group);
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    // Kills the particles of every group and resets the colour and transform.
    virtual void Reset();

protected:
    std::vector<std::unique_ptr<Part2DGroup>> groups_;
    std::string fileName_;
};

// The process-wide lender of particle systems, one pool per file.
class Part2DCache : public num::Installable<Part2DCache> {
public:
    virtual ~Part2DCache();

    // An instance of the particle system of that file, or null. The null cache gives none.
    virtual Part2D* Acquire(const std::string& fileName);
    // Gives an instance back: its particles are killed, colour and transform reset.
    virtual void Release(Part2D* instance);
};

} // namespace part2d
