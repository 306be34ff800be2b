/*
 * Gives a tile its type, walking cost and logic. SetType must come before CreateLogic, which reads
 * the type record found there.
 */
#include "hst/hst_tile.h"

#include "core/string_utils.h"
#include "hst/hst_level.h"
#include "hst/hst_scenery_tables.h"
#include "hst/hst_stage_table.h"

namespace hst {

namespace {

// Walked at this cost until the stage of the logic's parameter.
constexpr float kLockedTileCost = 2.0f;

} // namespace

void HSTTile::SetType(const std::string& name)
{
    typeName_ = name;
    typeInfo_ = HSTTileData::Instance().Find(name);
    if (!typeInfo_) {
        walkCost_ = 1.0f;
        return;
    }
    walkCost_ = typeInfo_->WalkCost;
    if (typeInfo_->Logic.name != num::HashedName("req_level_min")) return;
    // The cost is settled here, for the stage current at this call; no stage counts as index 0.
    // With parameter 5, index 3 costs 2.0 and index 5 keeps the table's WalkCost.
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    const int32_t stageIndex = stage ? stage->Index : 0;
    if (stageIndex < num::ParseIntC(typeInfo_->Logic.value)) walkCost_ = kLockedTileCost;
}

void HSTTile::CreateLogic()
{
    logic_.reset();
    if (!typeInfo_ || typeInfo_->Logic.name.IsEmpty()) return;
    logic_.reset(HSTTileLogic::CreateFromName(typeInfo_->Logic.name.GetName(), this, typeInfo_->Logic.value));
}

} // namespace hst
