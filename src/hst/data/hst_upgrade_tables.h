// The salon's upgrades: what the player can buy, when, for how much, and what each replaces,
// hides and affects; and the named effects they apply.
#pragma once

#include <cstdint>
#include <string>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTUpgradeInfo {
    num::HashedName Name;
    int32_t AvailableFromIndex = 1;
    int32_t AvailableUntilIndex = 1;
    int32_t Cost = 100;
    std::string UpgradeDesc;
    std::string UpgradeImage;
    num::NamedValueList ReplaceProp;
    num::HashedNameList ReplaceUpgrade;
    num::NamedValueList ReplaceDeco;
    num::HashedNameList HideProp;
    num::HashedNameList HideDeco;
    num::HashedName LocalEffect;
    num::HashedNameList GlobalEffect;
    num::HashedNameList ShowTagObjects;
    num::NamedValueList Logic;
};

class HSTUpgradeData : public HSTDataTable<HSTUpgradeData, HSTUpgradeInfo> {
public:
    static constexpr const char* kFile = "infos/upgrades.lua";
    static constexpr const char* kTable = "Upgrades";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// A named effect of upgrades: whom and what it affects, where, and how.
struct HSTUpgradeEffectInfo {
    num::HashedName Name;
    num::HashedNameList AffectsWho;
    num::HashedName AffectsWhere;
    num::HashedName AffectsWhat;
    std::string AffectsHow;
};

// Not built at start-up: its first reader builds it.
class HSTUpgradeEffectData : public HSTDataTable<HSTUpgradeEffectData, HSTUpgradeEffectInfo> {
public:
    static constexpr const char* kFile = "infos/upgradeeffects.lua";
    static constexpr const char* kTable = "UpgradeEffects";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
