/*
 * Creates tile logics by keyword from a registry that fills itself on first use, and passes each
 * new logic its keyword and its parameters.
 */
#include "hst/level/hst_tile_logic.h"

#include "hst/data/hst_config.h"

namespace hst {

HSTTileLogic::Factory::Registry& HSTTileLogic::GetRegistry()
{
    static Factory::Registry registry;
    static bool filled = false;
    if (!filled) {
        // Raised before the hook runs: Register calls GetRegistry again, and with the flag still
        // down that would recurse without end.
        filled = true;
        HSTConfig::Instance().RegisterTileLogics();
    }
    return registry;
}

void HSTTileLogic::Register(std::string_view keyword, Factory::Creator creator)
{
    Factory::Register(GetRegistry(), keyword, creator, true);
}

HSTTileLogic* HSTTileLogic::CreateFromName(std::string_view keyword, HSTTile* tile, const std::string& params)
{
    if (!tile) return nullptr;
    num::CreateFromNameLog log;
    log.level = util::Logger::MSG_ERROR;
    log.initFailed = "Unable to initialize object ";
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetRegistry(), keyword, tile); },
        [](HSTTileLogic& logic, std::string_view name) { logic.keyword_.Assign(std::string(name)); },
        [&](HSTTileLogic& logic) { return logic.Init(params); }, log);
}

} // namespace hst
