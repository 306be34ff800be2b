// The game's save store: the framework's store as it is.
#pragma once

#include "hst/hst_game_rms.h"

class ZELGameRMS : public hst::HSTGameRMS {
public:
    using HSTGameRMS::HSTGameRMS;
};
