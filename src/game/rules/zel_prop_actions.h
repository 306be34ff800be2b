// The game's prop actions: steps of a prop's own action lists, each done when it starts.
#pragma once

#include "hst/level/hst_prop_action.h"

// "clean_seats" / "dirty_seats": every seat of the prop's table group shows its clean or its
// dirty picture; a dirtied seat calls for the player's attention, except during a cutscene.
class ZELPropSeatDirtyClean : public hst::HSTPropAction {
public:
    ZELPropSeatDirtyClean(hst::HSTProp* prop, bool clean) : HSTPropAction(prop), clean_(clean) {}
    bool OnStart() override;
    bool IsClean() const { return clean_; }

private:
    bool clean_;
};

// "provide_customer[item]": the customer group using the prop receives the item.
class ZELPropProvideCustomer : public hst::HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "stop_patience_loss[seconds]": no customer loses patience for 1 to 120 seconds; the coffee
// machine shows it.
class ZELPropStopPatienceLoss : public hst::HSTPropAction {
public:
    static constexpr float kMinSeconds = 1.0f;
    static constexpr float kMaxSeconds = 120.0f;

    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "table_defer_if[state]": while the prop's table is in a state containing the text, the player's
// click on the table is made for them.
class ZELPropTableDeferIf : public hst::HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "verify_catseat": the rest of the list runs only while a member of the group using the prop
// sits at one of its table group's seats.
class ZELPropVerifyCAtSeat : public hst::HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};
