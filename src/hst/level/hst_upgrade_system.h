// Bought upgrades at work: the effect records of "infos/upgradeeffects.lua" change the copies of
// data that actors, customer groups and prop states keep for themselves (never the tables), the
// upgrades on offer at a stage are listed, and the upgrade replacing a prop or decoration is found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"

namespace hst {

class HSTActor;
class HSTObj;
class HSTProp;
struct HSTCustomerGroupInfo;
struct HSTPropStateInfo;
struct HSTUpgradeEffectInfo;
class HSTUpgradeEffectData;
struct HSTUpgradeInfo;

class HSTUpgradeSystem {
public:
    enum class Operation { kAdd, kSubtract, kMultiply, kDivide, kReplace };
    struct Expression {
        Operation operation = Operation::kReplace;
        std::string operand;
    };

    // Created empty on first use; lives for the rest of the run.
    static HSTUpgradeSystem& Instance();

    HSTUpgradeSystem() = default;
    virtual ~HSTUpgradeSystem() = default;
    HSTUpgradeSystem(const HSTUpgradeSystem&) = delete;
    HSTUpgradeSystem& operator=(const HSTUpgradeSystem&) = delete;

    // The upgrade table's entries, in its order, on offer at the stage index; with notOwned the
    // current profile's own upgrades are left out.
    virtual void GetAvailableUpgrades(int32_t stageIndex, std::vector<const HSTUpgradeInfo*>& out, bool notOwned);
    // The first upgrade not owned yet whose ReplaceProp (ReplaceDeco for a decoration) names the
    // object's data, or reveals it through a "new" entry; null for anything else.
    virtual const HSTUpgradeInfo* FindUpgradeFor(const HSTObj* object, int32_t stageIndex);
    virtual void ApplyCustomerEffects(HSTCustomerGroupInfo& group);
    virtual void ApplyPropStateEffects(HSTPropStateInfo& state);
    virtual void ApplyActorEffects(HSTActor* actor);
    // The effects localEffect1, localEffect2, ... up to the first missing number go onto the
    // group alone: no where or who test, and the active list stays as it is.
    virtual void ApplyLocalEffects(HSTCustomerGroupInfo& group, const std::string& localEffect);
    // On: the numbered effects of the name join the active list, once however often it is
    // called. Off: they leave it.
    virtual void SetGlobalEffect(const std::string& name, bool on);
    virtual void ClearEffects() { active_.clear(); }
    virtual void RevertActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor);
    virtual void ApplyActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor);
    virtual void ApplyCustomerEffect(const HSTUpgradeEffectInfo& effect, HSTCustomerGroupInfo& group);
    virtual void ApplyPropStateEffect(const HSTUpgradeEffectInfo& effect, HSTPropStateInfo& state);
    // The active effects, in their order, of the kind where whose AffectsWho is empty or names who.
    virtual void FindEffects(std::vector<const HSTUpgradeEffectInfo*>& out, const std::string& where,
                             const std::string& who);

    // One form per field type. Unsupported operations are logged (BADDATA) and change nothing.
    virtual void ProcessEffect(float& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(std::string& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(int32_t& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(num::NamedValue& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(num::IndexedNameList& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(num::NamedValueList& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(num::HashedNameList& field, const std::string& expression, bool reverse);
    virtual void ProcessEffect(num::HashedName& field, const std::string& expression, bool reverse);

    // Entry points of the objects that take effects on themselves.
    // The prop's own copy of its current state record takes the effects.
    void ApplyPropStateEffect(HSTProp* prop);
    void ApplyActorEffect(HSTActor* actor) { ApplyActorEffects(actor); }

    // Owned upgrades of the table without a "select" entry in their Logic.
    static int32_t CountOwnedUpgrades();
    // "add ", "sub " and "scale " (exactly so) add, subtract and multiply by the rest; reversed
    // they undo it. Anything else replaces with the whole expression.
    static Expression ParseEffectExpression(const std::string& expression, bool reverse);

    const std::vector<const HSTUpgradeEffectInfo*>& GetActiveEffects() const { return active_; }

protected:
    // The effect records; the process-wide table unless a test brings its own.
    virtual const HSTUpgradeEffectData& GetEffectTable() const;

private:
    void ProcessActorEffect(const HSTUpgradeEffectInfo& effect, HSTActor* actor, bool reverse);

    std::vector<const HSTUpgradeEffectInfo*> active_;
};

} // namespace hst
