// The salon's script actions that move a customer group through its services: the mini-game of
// a service, the next service or item, logic and completion, seats, waiting for a free station,
// the coffee machine's patience pause, and the cash-out queue. Each is made by keyword through
// the framework's action factory (ZELConfig::RegisterActions) and, unless its comment says
// otherwise, does its work and finishes when it starts.
#pragma once

#include <cstdint>
#include <string>

#include "core/hashed_name.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_go.h"

namespace hst {
class HSTController;
class HSTWP;
}

class ZELCustomerGroup;

// "do_minigame[name]": the mini-game of the name with the difficulty suffix of the stage's place
// in its chapter, for the group using the action's prop; runs while the mini-game does.
class ZELDoMinigame : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
    void Tick(float frameTime) override;
    // A mini-game still running ends with the action.
    void OnFinish() override;

    // "_easy" for places 1 to 4 of a chapter, "_med" for 5 and 6, "_hard" from 7 on; "_med"
    // without a stage (index 0 or below).
    static const char* DifficultySuffix(int32_t stageIndex);
};

// "new_service[tag]" or "new_service[s:name]": the group's next service, or none and the way to
// pay.
class ZELNextService : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "next_item": the next item of the current service.
class ZELNextItem : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "set_logic[name]": the group's customer logic.
class ZELSetLogic : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "set_complete": the group's work is done (the first member speaks for it).
class ZELSetComplete : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "release_seats": the group leaves its table; before a full cash-out queue the queue does it
// once the customer has a place.
class ZELFreeSeats : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "wait_service_prop[state fragments]": waits until a table group at the group's station is
// free of the states; of the customers a free group seats, the one who has waited longest goes
// first.
class ZELWaitServiceProp : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
    void Tick(float frameTime) override;
    void OnFinish() override;

    const num::HashedName& GetServiceProp() const { return serviceProp_; }
    float GetTimeWaited() const { return waited_; }

private:
    // Whether a free table group at the station fits the acting customer's whole group.
    bool CanSitNow(const hst::HSTController& controller) const;
    // The leader's turn: claims a free table group at the station for her group, with its logic
    // and order, unless none is free or another customer has waited longer for one.
    bool TakeFreeStation(ZELCustomerGroup& group);

    num::HashedName serviceProp_;
    num::HashedNameList fragments_;
    float waited_ = 0.0f;
};

// "table_defer_if[state]": clicks the table of the action's prop for the player while its state
// holds the text; otherwise nothing.
class ZELTableDeferIf : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;
};

// "verify_catseat": false, which drops the rest of the chain, unless a member of the group using
// the action's prop sits on one of its seats.
class ZELVerifyCAtSeat : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "set_closest[names]": the nearest prop of the names becomes the object of this action and of
// those chained after it.
class ZELSetClosest : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "stop_patience_loss[seconds]": pauses every group's patience for 1 to 120 seconds.
class ZELPausePatience : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;

    // The text as seconds, within 1 .. 120; an empty or unreadable text is 1.
    static float ReadSeconds(const std::string& text);
};

// "wait_special": never finishes by itself; ended from outside.
class ZELWaitSpecial : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
};

// "go_cashier_cashout": into the least busy cashier queue, forward as places free, over to an
// empty queue when the group has waited longest, and waiting to pay once in line. Never
// finishes by itself: the payment replaces the customer's actions.
class ZELCashoutQueue : public hst::HSTGoto {
public:
    using HSTGoto::HSTGoto;
    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;
    void Tick(float frameTime) override;
    // Held where it stands until a queue spot is assigned.
    bool CanMove() const override { return IsQueued(); }

    bool IsQueued() const { return queued_ || inLine_; }
    bool IsInLine() const { return inLine_; }
    bool IsReleaseLater() const { return releaseLater_; }
    // The group's seats go when the customer takes a queue spot.
    void SetReleaseLater(bool on) { releaseLater_ = on; }
    hst::HSTWP* GetQueueSpot() const { return queueSpot_; }

private:
    // Whether the actor's group has spent longest in its state of the groups waiting behind a
    // first place.
    bool MayChangeQueue() const;

    hst::HSTWP* queueSpot_ = nullptr;
    bool inLine_ = false;
    bool queued_ = false;
    bool releaseLater_ = false;
};
