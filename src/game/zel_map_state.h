// The game's map screen, registered as "map": the framework's map screen, with the achievement
// system left to the application, which runs it every frame on every screen.
#pragma once

#include "hst/hst_map_state.h"

class ZELMapState : public hst::HSTMapState {
public:
    using hst::HSTMapState::HSTMapState;

protected:
    void TickAchievements(float) override {}
};
