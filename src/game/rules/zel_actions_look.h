// The script actions that change how a customer looks ("set_hair_color", "new_hair_color",
// "new_hair_style", "morph") and the tutorial's bubbles over an actor
// ("tutorial_customer_request", "tutorial_customer_cash"). Each does its work when it starts and
// finishes there; the acting actor must be a salon actor for the look actions.
#pragma once

#include "hst/world/hst_action.h"

// "set_hair_color[name]": the colour of that name from the hair-colour table.
class ZELSetHairColor : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "new_hair_color": a colour of the actor's new-colour list, other than the current one when it can.
class ZELNewHairColor : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "new_hair_style": the other of the actor's two hair styles.
class ZELNewHairStyle : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "morph[suffix]": the look of the actor's base record + "_" + suffix, the base record without one.
class ZELMorph : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "tutorial_customer_request[item, ...]": an order bubble with up to four items' pictures and
// the coin; a name containing "teach" shows its picture at the head, without the coin.
class ZELTutorialRequestItem : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "tutorial_customer_cash": the payment bubble.
class ZELTutorialCashEmote : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};
