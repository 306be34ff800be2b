// What a tile does when an actor steps onto it, named by the tile type's Logic entry
// keyword[parameters]. The framework registers no keyword; the game adds its own through the
// configuration's hook.
#pragma once

#include <string>
#include <string_view>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"

namespace hst {

class HSTActor;
class HSTTile;

class HSTTileLogic {
public:
    using Factory = num::MetaFactory1<HSTTileLogic, HSTTile*>;

    explicit HSTTileLogic(HSTTile* tile) : tile_(tile) {}
    virtual ~HSTTileLogic() = default;
    HSTTileLogic(const HSTTileLogic&) = delete;
    HSTTileLogic& operator=(const HSTTileLogic&) = delete;

    // A new, initialised logic of the keyword bound to the tile, owned by the caller; null
    // (logged) for a null tile, an unknown keyword or parameters Init refuses.
    static HSTTileLogic* CreateFromName(std::string_view keyword, HSTTile* tile, const std::string& params);
    // The keywords, case-insensitive; built empty on first use, then the configuration's hook
    // runs once.
    static Factory::Registry& GetRegistry();
    // A keyword registered again takes the new creator, so the game can replace one.
    static void Register(std::string_view keyword, Factory::Creator creator);

    virtual bool Init(const std::string& params)
    {
        params_ = params;
        return true;
    }
    // Nothing in the framework calls these two; they are the game's to use.
    virtual void OnHook(int32_t argument) {}
    virtual void OnHook(int32_t first, int32_t second) {}
    virtual void DebugDraw(const math::Vec2& cameraOrigin, float zoom) {}
    virtual void OnActorEnter(HSTActor* actor) {}

    const num::HashedName& GetKeyword() const { return keyword_; }
    const std::string& GetParams() const { return params_; }
    HSTTile* GetTile() const { return tile_; }

protected:
    HSTTile* tile_;
    num::HashedName keyword_;
    std::string params_;
};

} // namespace hst
