// One cell of a level's floor grid: its type, what walking onto it costs and whether the level
// has closed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/math_vector.h"
#include "hst/level/hst_tile_logic.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTActor;
class HSTLevel;
struct HSTTileInfo;

class HSTTile {
public:
    HSTTile(HSTLevel* level, int32_t x, int32_t y) : level_(level), x_(x), y_(y) {}
    HSTTile(const HSTTile&) = delete;
    HSTTile& operator=(const HSTTile&) = delete;

    HSTLevel* GetLevel() const { return level_; }
    int32_t GetX() const { return x_; }
    int32_t GetY() const { return y_; }

    const std::string& GetTypeName() const { return typeName_; }
    void SetTypeName(const std::string& name) { typeName_ = name; }
    // Takes the name and its record of the tile table; the sprite shows the record's picture
    // (none for an unknown name) and the walk cost follows the record (1.0 for an unknown
    // name), and for a "req_level_min" logic also the current stage.
    void SetType(const std::string& name);
    // SetType with the tile's own name, as the walk cost may depend on the stage.
    void RefreshType() { SetType(std::string(typeName_)); }
    // Null when the type name is not in the tile table.
    const HSTTileInfo* GetTypeInfo() const { return typeInfo_; }

    float GetWalkCost() const { return walkCost_; }
    void SetWalkCost(float cost) { walkCost_ = cost; }
    bool IsBlocked() const { return blocked_; }
    void SetBlocked(bool blocked) { blocked_ = blocked; }
    bool IsWalkable() const { return walkCost_ > 0.0f && !blocked_; }

    const ui::UISprite& GetSprite() const { return sprite_; }

    // The grid overlay's boxes for this tile, in drawing order: a filled box for a closed
    // (cost 0 or less) or "Preferred" tile, else an outline unless a logic object lives here;
    // then a filled box when the type names a logic.
    struct DebugBox {
        math::Vec2 min;
        math::Vec2 max;
        num::ColorARGB colour = 0;
        bool fill = false;
    };
    std::vector<DebugBox> GetDebugBoxes(const math::Vec2& cameraOffset, float zoom) const;
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) const;

    // The tile owns its logic; null when its type names none.
    HSTTileLogic* GetLogic() const { return logic_.get(); }
    void SetLogic(std::unique_ptr<HSTTileLogic> logic) { logic_ = std::move(logic); }
    // A new logic from the type record's Logic entry (keyword[parameters]) in place of the one
    // before; none when the record names none or the logic cannot be made (logged).
    void CreateLogic();
    // An actor stepped onto the tile: its logic hears of it.
    void NotifyLogic(HSTActor* actor)
    {
        if (logic_) logic_->OnActorEnter(actor);
    }

private:
    HSTLevel* level_;
    int32_t x_;
    int32_t y_;
    std::string typeName_;
    const HSTTileInfo* typeInfo_ = nullptr;
    float walkCost_ = 1.0f;
    bool blocked_ = false;
    std::unique_ptr<HSTTileLogic> logic_;
    ui::UISprite sprite_;
};

} // namespace hst
