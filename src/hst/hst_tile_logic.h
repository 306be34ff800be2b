// What a tile does when an actor steps onto it, named by the tile type's Logic. The least form:
// the framework's walkers tell it of every arrival; the kinds come with the level's tile logics.
#pragma once

namespace hst {

class HSTActor;
class HSTTile;

class HSTTileLogic {
public:
    explicit HSTTileLogic(HSTTile* tile) : tile_(tile) {}
    virtual ~HSTTileLogic() = default;
    HSTTileLogic(const HSTTileLogic&) = delete;
    HSTTileLogic& operator=(const HSTTileLogic&) = delete;

    virtual void OnActorEnter(HSTActor* actor) {}

    HSTTile* GetTile() const { return tile_; }

protected:
    HSTTile* tile_;
};

} // namespace hst
