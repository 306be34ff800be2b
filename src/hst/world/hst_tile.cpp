/*
 * Resolves a floor tile's type name to its table record and derives the sprite, the walk cost and
 * the logic object from it. SetType and CreateLogic are separate steps: CreateLogic reads the
 * record SetType found, and SetType leaves an existing logic alone. The debug methods turn the
 * result into coloured overlay boxes.
 */
#include "hst/world/hst_tile.h"

#include "core/string_utils.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"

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
        sprite_.SetImage("");
        walkCost_ = 1.0f;
        return;
    }
    sprite_.Setup(typeInfo_->Sprite, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    walkCost_ = typeInfo_->WalkCost;
    if (typeInfo_->Logic.name != num::HashedName("req_level_min")) return;
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    const int32_t stageIndex = stage ? stage->Index : 0;
    // Overrides the record's cost while the stage is too early. With a parameter of 5, stage 4
    // gives 2.0 and stage 5 keeps the record's cost; without a stage the index counts as 0.
    if (stageIndex < num::ParseIntC(typeInfo_->Logic.value)) walkCost_ = kLockedTileCost;
}

void HSTTile::CreateLogic()
{
    logic_.reset();
    if (!typeInfo_ || typeInfo_->Logic.name.IsEmpty()) return;
    logic_.reset(HSTTileLogic::CreateFromName(typeInfo_->Logic.name.GetName(), this, typeInfo_->Logic.value));
}

std::vector<HSTTile::DebugBox> HSTTile::GetDebugBoxes(const math::Vec2& cameraOffset, float zoom) const
{
    std::vector<DebugBox> boxes;
    if (!level_) return boxes;
    const math::Vec2 min = (level_->GetTileCorner(x_, y_) - cameraOffset) * zoom;
    const math::Vec2 max = min + level_->GetTileSize() * zoom;
    if (walkCost_ <= 0.0f) {
        boxes.push_back({min, max, 0x64F02828u, true});
    } else if (typeName_ == "Preferred") {
        boxes.push_back({min, max, 0x642828F0u, true});
    } else if (!logic_) {
        boxes.push_back({min, max, 0xFF282828u, false});
    }
    // Independent of the chain above, so a tile of cost 0 whose type names a logic gets two boxes,
    // this one last.
    if (typeInfo_ && !typeInfo_->Logic.name.IsEmpty()) boxes.push_back({min, max, 0x6428F028u, true});
    return boxes;
}

void HSTTile::DebugDraw(const math::Vec2& cameraOffset, float zoom) const
{
    dd::Manager& dd = dd::Manager::GetInstance();
    for (const DebugBox& box : GetDebugBoxes(cameraOffset, zoom)) dd.AddBox2D(box.min, box.max, box.colour, box.fill);
}

} // namespace hst
