/*
 * Makes mini-games from table records and keeps their started and finished marks. Create goes from
 * name to record to type to registered creator and then fills in the name, which Start needs to
 * look the record up again. Finish stamps the shared last-service time and, when a customer and a
 * controller are known, the last served group.
 */
#include "game/zel_minigame.h"

#include "core/log.h"
#include "game/zel_customer.h"
#include "game/zel_data.h"
#include "game/zel_level.h"
#include "hst/hst_controller.h"
#include "hst/hst_level.h"

ZELMinigame::Factory::Registry& ZELMinigame::GetFactory()
{
    // The games add their types as they come; none is built in.
    static Factory::Registry registry;
    return registry;
}

void ZELMinigame::RegisterType(std::string_view type, Factory::Creator creator)
{
    if (type.empty() || !creator) return;
    Factory::Register(GetFactory(), type, creator, true);
}

ZELMinigame* ZELMinigame::Create(const std::string& name, hst::HSTLevel* level)
{
    if (name.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame: name not specified";
        return nullptr;
    }
    const ZELMinigameInfo* record = ZELMinigameData::Get().Find(name);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": minigame not found";
        return nullptr;
    }
    if (record->type.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": type not specified";
        return nullptr;
    }
    ZELMinigame* game = Factory::Create(GetFactory(), record->type);
    if (!game) {
        LOG_MSG(MSG_BADDATA) << "Failed to create minigame \"" << name << "\": type \"" << record->type
                             << "\" not found";
        return nullptr;
    }
    // The caller owns the returned game; its customer is not set here.
    game->name_ = name;
    game->type_ = record->type;
    game->level_ = level;
    return game;
}

bool ZELMinigame::Start()
{
    started_ = false;
    finished_ = false;
    if (!ZELMinigameData::Get().Find(name_)) return false;
    started_ = true;
    return true;
}

void ZELMinigame::Finish()
{
    // A game that never started is not marked finished, yet the service time below is still
    // stamped.
    if (started_) finished_ = true;
    g_LastServiceTime = level_ ? level_->GetNow() : 0.0f;
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!customer_ || !controller) return;
    // The group becomes null when the controller finds none or it is of another type.
    g_LastServedGroup.group = dynamic_cast<ZELCustomerGroup*>(controller->FindCustomerGroupOfActor(customer_));
    g_LastServedGroup.time = g_LastServiceTime;
}
