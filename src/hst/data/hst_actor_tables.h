// The people of a level: how actors look and move, the bone rigs their looks are built on, the
// kinds of customer group that visit the salon, and the texts a group runs at each moment of
// its visit.
#pragma once

#include <cstdint>
#include <string>

#include "hst/data/hst_data_table.h"

namespace hst {

// Four kinds of record are declared here, each with a table class that fills it from its own Lua
// file. The first call of a table's Instance() builds and loads it, and the base passes the Lua
// entries to ParseEntry one at a time. Records refer to each other by hashed name, not by pointer,
// so a link such as BoneRig has to be resolved by a lookup. A reload deletes the old records, so
// no record pointer may be kept across Load.
struct HSTActorInfo {
    num::HashedName Name;
    num::HashedNameList Groups;
    float WalkSpeed = 1.0f;
    num::HashedName BoneRig;  // a record of HSTBoneRigData
    std::string SkinPost;
    std::string HairPost;
    std::string TopPost;
    std::string LegsPost;
    num::NamedValueList Logic;
    float Scale = 1.0f;
    bool CanSave = false;
    num::HashedName FootstepsSound;
    float AnimationSpeedScale = 1.0f;
    bool DisableShadow = false;
};

struct HSTBoneRigInfo {
    num::HashedName Name;
    std::string BaseAnim;
    std::string HeadAnim;
    num::HashedNameList SkinGroup;
    num::HashedNameList HairGroup;
    num::HashedNameList TopGroup;
    num::HashedNameList LegsGroup;
    // Filled from text of the form name[a,b|c]; that one item gives a record with the name and
    // three texts, because comma and bar both split.
    NameListRecords FloaterNodes;
    NameListRecords DialogNodes;
    NameListRecords BubbleNodes;
};

struct HSTCustomerGroupInfo {
    num::HashedName Name;
    int32_t MinSize = 1;
    int32_t MaxSize = 1;  // not checked against MinSize
    num::HashedNameList Likes;
    num::HashedNameList Dislikes;
    num::HashedNameList Produces;
    float WaitCycle = 10.0f;
    float WorkCycle = 10.0f;
    num::HashedNameList Actors;
    num::HashedNameList Requests;
    num::HashedNameList RequiresProp;
    num::IndexedNameList ServiceProps;
    num::IndexedNameList Logic;
    int32_t LowPatienceThreshold = 2;
    std::string Icon;
    float TipScale = 1.0f;
};

// The texts are stored as read; customer groups interpret them.
struct HSTCustomerLogicInfo {
    num::HashedName Name;
    // A std::string starts out empty, so a moment without a text shows up as empty text and needs
    // no null check.
    std::string OnStart;
    std::string OnStartTakeout;
    std::string OnArrive;
    std::string OnPresent;
    std::string OnFullOrderDelivered;
    std::string OnWorking;
    std::string OnWorkDone;
    std::string OnPay;
    std::string OnFailure;
    std::string OnComplete;
    std::string OnServe;
    std::string OnClean;
    std::string OnCollect;
};

// Passing the class itself as Derived lets the base find kFile and kTable at compile time and
// gives this table a static instance of its own.
class HSTActorData : public HSTDataTable<HSTActorData, HSTActorInfo> {
public:
    // Has to be public: the base's Load and the table registry both read it from outside the
    // class.
    static constexpr const char* kFile = "infos/actors.lua";
    static constexpr const char* kTable = "Actors";

    // Must stay reachable from the base, whose Instance() creates the table as a local static.
    HSTActorData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

class HSTBoneRigData : public HSTDataTable<HSTBoneRigData, HSTBoneRigInfo> {
public:
    static constexpr const char* kFile = "infos/bonerigs.lua";
    static constexpr const char* kTable = "BoneRigs";

    HSTBoneRigData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

class HSTCustomerGroupData : public HSTDataTable<HSTCustomerGroupData, HSTCustomerGroupInfo> {
public:
    static constexpr const char* kFile = "infos/customers.lua";
    static constexpr const char* kTable = "Customers";

    HSTCustomerGroupData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

class HSTCustomerLogicData : public HSTDataTable<HSTCustomerLogicData, HSTCustomerLogicInfo> {
public:
    static constexpr const char* kFile = "infos/customerlogic.lua";
    static constexpr const char* kTable = "CustomerLogic";

    HSTCustomerLogicData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
