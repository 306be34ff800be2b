// What every editable scene shares: the editor's save, load and clear slots, and the list of
// the objects placed in it. The list may be walked while its objects add or remove objects:
// changes made during a walk wait until the walk ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_base.h"
#include "core/math_vector.h"

namespace editor {

// How the list reaches an element; a scene's element type specialises what its own member
// functions spell differently. Only the operations a scene calls need to exist.
template <class T>
struct SceneObjectTraits {
    static void Tick(T& obj, float frameTime) { obj.Tick(frameTime); }
    static bool IsVisible(const T& obj, const math::Vec2& scroll, float zoom, float bound)
    {
        return obj.IsVisible(scroll, zoom, bound);
    }
    static void Render(T& obj, const math::Vec2& scroll, float zoom) { obj.Render(scroll, zoom); }
    static void DebugDraw(T& obj, const math::Vec2& scroll, float zoom) { obj.DebugDraw(scroll, zoom); }
    static bool Contains(const T& obj, const math::Vec2& point) { return obj.ContainsPoint(point); }
    static bool ShouldRemove(T& obj) { return obj.ShouldRemove(); }
};

template <class T, class Traits = SceneObjectTraits<T>>
class SceneObjectList {
public:
    using RemoveCallback = void (*)(T* obj, void* user);

    SceneObjectList() { objects_.reserve(100); }
    ~SceneObjectList()
    {
        DeleteObjects();
        DropPending();
    }
    SceneObjectList(const SceneObjectList&) = delete;
    SceneObjectList& operator=(const SceneObjectList&) = delete;

    // Deletes the objects it drops; a list that only points at objects kept elsewhere does not.
    bool IsOwning() const { return owning_; }
    void SetOwning(bool owning) { owning_ = owning; }
    // The point search and the debug pass answer nothing while picking is off.
    bool IsPickingEnabled() const { return picking_; }
    void SetPickingEnabled(bool on) { picking_ = on; }

    size_t Size() const { return objects_.size(); }
    bool Empty() const { return objects_.empty(); }
    T* At(size_t index) const { return objects_[index]; }
    const std::vector<T*>& Objects() const { return objects_; }
    auto begin() const { return objects_.begin(); }
    auto end() const { return objects_.end(); }
    size_t PendingSize() const { return pending_.size(); }
    T* PendingAt(size_t index) const { return pending_[index]; }
    size_t PendingRemovalSize() const { return removals_.size(); }
    bool Contains(const T* obj) const { return std::find(objects_.begin(), objects_.end(), obj) != objects_.end(); }

    // Walks nest: only the outermost one's end carries out the parked changes, so an object's
    // tick that walks the list again does not flush under the outer walk.
    bool IsWalking() const { return walking_ > 0; }
    void BeginWalk() { ++walking_; }
    // Ends a walk; the outermost end appends the parked additions, then carries out the parked
    // removals in order.
    void FlushPending()
    {
        if (walking_ == 0) return;
        if (--walking_ > 0) return;
        for (T* obj : pending_) objects_.push_back(obj);
        pending_.clear();
        std::vector<Removal> removals;
        removals.swap(removals_);
        for (const Removal& removal : removals) RemoveObject(removal.obj, removal.destroy);
    }

    // Appends the parked additions now, in the middle of a walk; the walk goes on and parks
    // whatever comes after. Parked removals wait for its end.
    void CommitPending()
    {
        for (T* obj : pending_) objects_.push_back(obj);
        pending_.clear();
    }

    // A null object is ignored; during a walk the object waits at the end of the parked additions.
    void AddObject(T* obj)
    {
        if (!obj) return;
        (IsWalking() ? pending_ : objects_).push_back(obj);
    }

    // False for a null object or one the list does not hold. During a walk the removal is parked
    // (the object is still visited by the walk); otherwise it goes at once, deleted when the list
    // owns its objects and destroy is set.
    bool RemoveObject(T* obj, bool destroy)
    {
        if (!obj) return false;
        auto found = std::find(objects_.rbegin(), objects_.rend(), obj);
        if (found == objects_.rend()) return false;
        if (IsWalking()) {
            removals_.push_back({obj, destroy});
            return true;
        }
        objects_.erase(std::next(found).base());
        if (owning_ && destroy) delete obj;
        return true;
    }

    // Each object's tick, last object first.
    void TickObjects(float frameTime)
    {
        BeginWalk();
        // A tick may empty the list (a scene cleared from inside a walk).
        for (size_t i = objects_.size(); i-- > 0;) {
            if (i < objects_.size()) Traits::Tick(*objects_[i], frameTime);
        }
        FlushPending();
    }

    // Deletes, last first, every object whose remove test holds, whatever the owning flag says;
    // the callback hears of each first.
    void RemoveFlaggedObjects(RemoveCallback callback = nullptr, void* user = nullptr)
    {
        BeginWalk();
        for (size_t i = objects_.size(); i-- > 0;) {
            if (i >= objects_.size()) continue;
            T* obj = objects_[i];
            if (!Traits::ShouldRemove(*obj)) continue;
            if (callback) callback(obj, user);
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
            delete obj;
        }
        FlushPending();
    }

    // The visible objects, first first, so later ones draw over earlier ones.
    void RenderObjects(const math::Vec2& scroll, float zoom)
    {
        BeginWalk();
        for (size_t i = 0; i < objects_.size(); ++i) {
            if (Traits::IsVisible(*objects_[i], scroll, zoom, 1.0f)) Traits::Render(*objects_[i], scroll, zoom);
        }
        FlushPending();
    }

    void DebugDrawObjects(const math::Vec2& scroll, float zoom)
    {
        if (!picking_) return;
        BeginWalk();
        for (size_t i = 0; i < objects_.size(); ++i) Traits::DebugDraw(*objects_[i], scroll, zoom);
        FlushPending();
    }

    // The first object holding the point; a negative direction searches from the top (last)
    // object down.
    T* FindObjectAt(const math::Vec2& point, int32_t direction) const
    {
        if (!picking_) return nullptr;
        if (direction < 0) {
            for (size_t i = objects_.size(); i-- > 0;) {
                if (Traits::Contains(*objects_[i], point)) return objects_[i];
            }
            return nullptr;
        }
        for (T* obj : objects_) {
            if (Traits::Contains(*obj, point)) return obj;
        }
        return nullptr;
    }

    // Deletes every object when owning and empties the list. The parked additions and removals
    // go as well: an addition left behind would come back on the next flush, a removal would
    // point at a deleted object.
    void DeleteObjects()
    {
        std::vector<T*> objects;
        objects.swap(objects_);
        if (owning_) {
            for (T* obj : objects) delete obj;
        }
        DropPending();
    }

    // Moves the objects out without deleting them (a scene keeping its contents aside).
    std::vector<T*> TakeObjects()
    {
        std::vector<T*> objects;
        objects.swap(objects_);
        return objects;
    }

private:
    struct Removal {
        T* obj = nullptr;
        bool destroy = false;
    };

    void DropPending()
    {
        std::vector<T*> pending;
        pending.swap(pending_);
        if (owning_) {
            for (T* obj : pending) delete obj;
        }
        removals_.clear();
    }

    std::vector<T*> objects_;
    std::vector<T*> pending_;
    std::vector<Removal> removals_;
    bool owning_ = true;
    bool picking_ = true;
    int32_t walking_ = 0;
};

} // namespace editor
