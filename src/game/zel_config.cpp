#include "game/zel_config.h"

#include "game/zel_game_ui.h"
#include "game/zel_profile.h"

hst::HSTProfile* ZELConfig::CreateProfile()
{
    return new ZELProfile;
}

hst::HSTGameUI* ZELConfig::CreateGameUI(hst::HSTLevel* level)
{
    return new ZELGameUI(level);
}
