// Actions that show something without changing the game: emote bubbles, attention marks, the
// glow, visual effects, floating texts, sounds and the music volume. Each one does its work in
// OnStart and finishes there.
#pragma once

#include "hst/world/hst_action.h"

// "emote", "emote_noheart": emote name, timeout. The bubble goes to the actor's customer group,
// else to the actor.
class HSTEmote : public hst::HSTAction {
public:
    HSTEmote(hst::HSTActor* actor, bool noHearts) : HSTAction(actor), noHearts_(noHearts) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool noHearts_;
};

// "emote_end": the group's or the actor's bubble closes.
class HSTEmoteStop : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "glow": seconds; below 0.01 (or none) it is half a second.
class HSTGlow : public hst::HSTAction {
public:
    static constexpr float kDefaultSeconds = 0.5f;
    static constexpr float kShortest = 0.01f;

    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "set_attention": object name; empty clears the level's attention mark.
class HSTSetAttention : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "alert", "prop_alert" (show) and "stop_alert", "prop_stop_alert": x offset, y offset. The
// "emote_prompt" bubble goes to the target prop, else to the actor.
class HSTAlert : public hst::HSTAction {
public:
    static constexpr const char* kEmote = "emote_prompt";
    static constexpr float kSizeFactor = 0.7f;

    HSTAlert(hst::HSTActor* actor, bool show) : HSTAction(actor), show_(show) {}
    bool OnStart() override;

private:
    bool show_;
};

// "play_fx", "play_prop_fx": effect name, "1", node name. With "1" the effect plays on the
// first member of the customer group at the target prop (at the member's attach node when one
// is named); "play_prop_fx" on a target prop plays it there.
class HSTActionVFX : public hst::HSTAction {
public:
    HSTActionVFX(hst::HSTActor* actor, bool atProp) : HSTAction(actor), atProp_(atProp) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool atProp_;
};

// "stop_fx", "stop_prop_fx": effect name, "1". The actor's effect of that name always stops.
class HSTActionStopVFX : public hst::HSTAction {
public:
    HSTActionStopVFX(hst::HSTActor* actor, bool atProp) : HSTAction(actor), atProp_(atProp) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool atProp_;
};

// "floater": text key, r, g, b, a (whole numbers, each taken modulo 256).
class HSTDoFloater : public hst::HSTAction {
public:
    static constexpr const char* kNeedsFiveMessage = "floater[text, r, g, b, a] needs 5 params";

    using HSTAction::HSTAction;
    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

// "play_sound": a sound effect of the audio manager, not looped.
class HSTActionSFX : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "loop_sound": one more reference to the named loop.
class HSTLoopSound : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "stop_sound": one reference of the named loop fewer.
class HSTStopSound : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "scale_music_volume": factor 0..1 of the player's music setting, given to the audio back end;
// the setting itself stays.
class HSTScaleMusicVolume : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};
