// The salon's stations and fixtures: props, the states they pass through, and the prop menu's
// choices.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTPropInfo {
    num::HashedName Name;
    std::string BaseAnim;
    num::NamedValue ActiveLogic;  // logic[parameter]
    num::NamedValueList States;    // never empty in a kept record
    bool IsFlipped = false;
    num::HashedName AccessDir;
    num::HashedName GrantItem;
    int32_t Slot = 0;
    float ClickPriority = 2.0f;  // fixed for three props, see HSTPropData
    float SortOffset = 0.0f;
    float Scale = 1.0f;
    bool HideDuringCutscene = false;
    std::string ShadowSprite;
    num::NamedValue WidgetAnchor;  // anchor[anchor], "RightBottom[RightBottom]" by default
    bool UseVAnimCollision = false;
    float BubbleOffsetX = 0.0f;
    float BubbleOffsetY = 0.0f;
    std::string UniqueActivationAnim;
};

// The first two kept props of one slot, in file order; null where there are fewer.
struct HSTPropList {
    const HSTPropInfo* first = nullptr;
    const HSTPropInfo* second = nullptr;
};

struct HSTPropStateInfo {
    num::HashedName Name;
    std::string OnActivate;
    std::string OnUse;
    std::string OnAnimationComplete;
    std::string OnActivateComplete;
    float ActivationTime = -1.0f;
    bool CanInterrupt = false;
    std::string ActivationAnim;
    std::string WaitAnim;
    std::string ServiceAnim;
    num::HashedName Target;
    std::string PropAnim;
    std::string OnEnterState;
    std::string OnClick;
    std::string OnVacate;
    std::string ActivationSFX;
    std::string ServiceSFX;
};

struct HSTPropMenuInfo {
    num::HashedName Name;
    int32_t Slot = 0;
    int32_t AvailableFromIndex = 0;
    int32_t AvailableUntilIndex = 0;
    num::NamedValueList AffectsProvides;
    std::vector<int32_t> AlsoAffectsSlots;
    num::NamedValueList ExplicitAffectsOrders;
};

// Props without states are dropped with a message; "env5_roseflower" and "env5_pinkflower" click
// at priority 2798 and "env5_cash_register" at 1, whatever their entries say. While loading the
// table maps each slot number to its first two kept props.
class HSTPropData : public HSTDataTable<HSTPropData, HSTPropInfo> {
public:
    static constexpr const char* kFile = "infos/props.lua";
    static constexpr const char* kTable = "Props";

    HSTPropData() = default;

    // Empties the slot map, then reads the file.
    void Load() override;

    // The first two props of a slot; a pair of nulls for a slot no prop has.
    HSTPropList GetSlotProps(int32_t slot) const;
    const std::map<int32_t, HSTPropList>& GetSlotMap() const { return SlotProps; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::map<int32_t, HSTPropList> SlotProps;
};

class HSTPropStateData : public HSTDataTable<HSTPropStateData, HSTPropStateInfo> {
public:
    static constexpr const char* kFile = "infos/propstates.lua";
    static constexpr const char* kTable = "PropStates";

    HSTPropStateData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

class HSTPropMenuData : public HSTDataTable<HSTPropMenuData, HSTPropMenuInfo> {
public:
    static constexpr const char* kFile = "infos/propmenu.lua";
    static constexpr const char* kTable = "PropMenu";

    void Load() override;
    // The kept entries in file order (the record set has none).
    const std::vector<const HSTPropMenuInfo*>& GetEntriesInFileOrder() const { return fileOrder_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<const HSTPropMenuInfo*> fileOrder_;
};

} // namespace hst
