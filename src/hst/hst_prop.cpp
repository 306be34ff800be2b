#include "hst/hst_prop.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "hst/hst_action.h"
#include "hst/hst_actor.h"
#include "hst/hst_bubble.h"
#include "hst/hst_config.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_level.h"
#include "hst/hst_prop_action.h"
#include "hst/hst_prop_tables.h"
#include "scene/bones/vanim_instance.h"

namespace hst {

// ---- HSTProp ------------------------------------------------------------------------------

void HSTProp::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!visible_) return;
    if (logic_) logic_->RenderBelow(cameraOffset, zoom);
    if (anim_.HasAnimation()) {
        // Pictures stand on the bottom centre of the tile, as actors and decorations do.
        anim_.position = position_ + math::Vec2(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());
        anim_.Render(cameraOffset, zoom);
    }
    if (logic_) logic_->Render(cameraOffset, zoom);
    if (running_) running_->Render(cameraOffset, zoom);
}

void HSTProp::RenderOverlay(const math::Vec2& cameraOffset, float zoom)
{
    if (running_) running_->RenderOverlay(cameraOffset, zoom);
}

void HSTProp::PlayFX(const std::string& name, float, float)
{
    const num::HashedName fx(name);
    if (fx.IsEmpty() || std::find(playingFX_.begin(), playingFX_.end(), fx) != playingFX_.end()) return;
    playingFX_.push_back(fx);
}

void HSTProp::StopFX(const std::string& name)
{
    const num::HashedName fx(name);
    playingFX_.erase(std::remove(playingFX_.begin(), playingFX_.end(), fx), playingFX_.end());
}

void HSTProp::GetScreenBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    const math::Vec2& offset = level_->GetCameraOffset();
    const float zoom = level_->GetZoom();
    outMin = (position_ + boxMin_ - offset) * zoom;
    outMax = (position_ + boxMax_ - offset) * zoom;
}

} // namespace hst
