// The hair steamer the player drags beside a hair-cut station, and the floor tile that opens the
// sliding doors when someone steps on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_tile_logic.h"

class Shader;

namespace hst {
class HSTCustomerGroup;
}

// "hair_steamer_mechanic[x, y, flipped, ...]": a movable device with a few places to stand,
// the first (by tile row) its home. Dropped beside a station whose customer waits for it, a
// staff member brings it into use and the customer gets "env1_hair_steamer" when it is done.
class ZELHairSteamerMechanic : public hst::HSTPropLogic {
public:
    struct Spot {
        int32_t x = 0;
        int32_t y = 0;
        bool flipped = false;
    };

    explicit ZELHairSteamerMechanic(hst::HSTProp* prop);
    ~ZELHairSteamerMechanic() override;

    // Fails (logged) unless the parameters are a positive multiple of three numbers.
    bool Init(const std::string& params) override;
    // Gives the picture the steamer's own mirroring and colour, which a state change resets.
    void RenderBelow(const math::Vec2& camera, float zoom) override;
    // While dragged: the places it may go, ghosted; while in use: its highlight.
    void Render(const math::Vec2& camera, float zoom) override;
    bool IsClickable() const override { return !busy_ && !dragging_; }
    void OnStateChanged(const num::HashedName& state) override;
    // The start of a drag; refused while in use or already dragged.
    bool OnPointerPress(const math::Vec2& world) override;
    void OnPointerMove(const math::Vec2& world) override;
    // The drop: on a client at a station that wants it, or on nobody near such a station, the
    // steamer is put to use; otherwise it goes back.
    void OnPointerRelease(const math::Vec2& world) override;
    // Back to where the drag began, as it was; nobody is sent to it.
    void OnPointerCancel() override;

    // The spot with the smallest |x - a| + |y - b|, the earlier one on a tie; 0 without spots.
    static size_t NearestSpot(const std::vector<Spot>& spots, int32_t a, int32_t b);

    const std::vector<Spot>& GetSpots() const { return spots_; }
    size_t GetSpotIndex() const { return spotIndex_; }
    bool IsBusy() const { return busy_; }
    bool IsDragging() const { return dragging_; }
    bool IsMirrored() const { return mirrored_; }
    // The group being steamed while it is still in the level; null otherwise.
    hst::HSTCustomerGroup* GetCustomerGroup() const;

protected:
    // Hands the steamer's item to the group once the steaming is over.
    virtual bool ProvideItem(hst::HSTCustomerGroup& group, const num::HashedName& item);

private:
    // The tile under a world point where the prop's position would be; false without a level.
    bool TileUnder(const math::Vec2& world, int32_t& x, int32_t& y) const;
    void PlaceOnTile(int32_t x, int32_t y, bool mirrored);
    void SetMirrored(bool mirrored);
    // The spot nearest the group's hair-cut station, never the home spot; 0 when she sits at none.
    size_t SpotBesideStationOf(const hst::HSTCustomerGroup& group) const;
    // True when a station nearby wants the steamer and someone comes to use it; with a client
    // given, only when she is the one at that station.
    bool StartSteaming(const hst::HSTCustomerGroup* client);
    void DrawProp(Shader* shader, const math::Vec2& camera, float zoom);

    std::unique_ptr<Shader> ghost_;
    std::vector<Spot> spots_;
    math::Vec2 grabOffset_;
    int32_t savedX_ = 0;
    int32_t savedY_ = 0;
    float savedSort_ = 0.0f;
    // The sort value it was made with; beside a station it stands one step over the client.
    float baseSort_ = 0.0f;
    bool savedMirrored_ = false;
    size_t spotIndex_ = 0;
    bool busy_ = false;
    bool dragging_ = false;
    bool drawing_ = false;
    bool mirrored_ = false;
    // Groups are held by serial: the controller deletes a group that leaves.
    uint32_t groupSerial_ = 0;
};

// "sliding_door_trigger[door names]": every actor stepping on the tile opens the doors.
class ZELSlidingDoorTriggerLogic : public hst::HSTTileLogic {
public:
    using HSTTileLogic::HSTTileLogic;

    // Keeps the props of the names (instance names too) whose logic is "sliding_door".
    bool Init(const std::string& params) override;
    void DebugDraw(const math::Vec2& cameraOrigin, float zoom) override;
    void OnActorEnter(hst::HSTActor* actor) override;

    // The doors still in the level.
    std::vector<hst::HSTProp*> GetDoors() const;

private:
    std::vector<uint32_t> doors_;
};
