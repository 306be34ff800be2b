#include "game/zel_config.h"

#include "game/zel_profile.h"

hst::HSTProfile* ZELConfig::CreateProfile()
{
    return new ZELProfile;
}
