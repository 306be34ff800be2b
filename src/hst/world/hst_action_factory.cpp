/*
 * Turns action keywords into action objects through one registry that is built on first use.
 * GetActionFactory is the gate: it creates the registry, fills it with the framework's keywords
 * from the family maps and then runs the configuration's hook once, so lookups, creations and late
 * registrations all meet a filled table. The registry and the hook mark live in one function-local
 * state that ResetActionFactoryForTests can clear.
 */
#include "hst/world/hst_action_factory.h"

#include <memory>

#include "core/log.h"
#include "hst/data/hst_config.h"
#include "hst/world/hst_action_families.h"

namespace hst {

// The array's size is fixed by kFrameworkActionCount: a new keyword needs the count raised with
// it, and a count that is too high leaves empty keywords at the end.
const std::array<std::string_view, kFrameworkActionCount> kFrameworkActionKeywords = {
    "~~endcsline", "reset", "if_then", "if_then_else", "in_group", "go_wp", "go_pos", "go_rel_pos",
    "go_exit", "go_here", "go_cashier", "go_prop", "go_spawn", "go_actor", "spawn_wp", "spawn_exit",
    "remove_actor", "hide_actor", "show_actor", "force_show_gamescreen_ui", "glow", "set_attention",
    "activate_obj", "reset_oneshot", "give_item", "drop_item", "verify_item", "set_state",
    "copy_state", "set_prop_state", "add_patience", "remove_patience", "check_patience", "add_score",
    "set", "set_random", "set_walk_speed", "in_group_set", "check_flag", "check_notflag", "set_flag",
    "unset_flag", "trigger_event_progress", "wait_timer", "wait_counter", "sync_group", "sync",
    "emote", "emote_noheart", "emote_end", "dialog", "dialog_img", "dialogl", "dialoglt", "dialogrt",
    "dialogr", "branch_dialog", "trigger_tip", "end_tip", "end_dialog", "set_customer",
    "set_all_customers", "working", "service", "paying", "wait", "wait_click", "wait_prop_state",
    "check_prop_state", "wait_random", "play_anim", "play_anim_async", "loop_anim",
    "loop_anim_random", "play_sound", "loop_sound", "stop_sound", "loop_anim_time", "play_fx",
    "play_prop_fx", "stop_fx", "stop_prop_fx", "interrupt_prop", "do_random", "do", "pause_logic",
    "resume_logic", "show_continue", "hide_continue", "continue", "inc_achieve_counter",
    "check_has_seat", "check_inv_full", "queue_item_pickup", "queue_item_pickup_once",
    "dequeue_item_pickup", "spawn_pos", "prop_alert", "prop_stop_alert", "alert", "stop_alert",
    "delete", "create", "select_output", "force_flip_animation", "temp_upgrade", "floater",
    "set_deco_image", "set_prop_shader", "verify_cneed", "scale_music_volume",
    "reset_event_countdown", "pause_event_countdown", "resume_event_countdown",
    "temp_sortoffset_set", "temp_sortoffset_restore", "prop_exists",
};

namespace {

struct ActionFactoryState {
    std::unique_ptr<HSTActionFactory::Registry> registry;
    bool hookPending = true;
};

ActionFactoryState& FactoryState()
{
    static ActionFactoryState state;
    return state;
}

void BuildFrameworkKeywords(HSTActionFactory::Registry& registry)
{
    registry.SetOwnsEntries(true);
    registry.SetCaseInsensitive(true);
    // Twice as many buckets as keywords, 234 for 117, leaves room for those the hook adds.
    registry.InitBuckets(kFrameworkActionCount * 2);
    HSTActionCreatorMap creators;
    AddFlowActionCreators(creators);
    AddGoActionCreators(creators);
    AddRefActionCreators(creators);
    AddObjectActionCreators(creators);
    AddDialogActionCreators(creators);
    AddPresentActionCreators(creators);
    AddScoreActionCreators(creators);
    AddWorkActionCreators(creators);
    // The table decides what is registered. A keyword that no family provides still takes its
    // place, with a null creator, and a family's creator whose keyword is not in the table is left
    // out.
    for (std::string_view keyword : kFrameworkActionKeywords) {
        auto it = creators.find(keyword);
        HSTActionFactory::Register(registry, keyword, it == creators.end() ? nullptr : it->second, false);
    }
}

} // namespace

HSTActionFactory::Registry& GetActionFactory()
{
    ActionFactoryState& state = FactoryState();
    if (!state.registry) {
        // Filling works on the registry passed in; going through RegisterAction here would run the
        // hook on a half-filled table.
        state.registry = std::make_unique<HSTActionFactory::Registry>();
        BuildFrameworkKeywords(*state.registry);
    }
    if (state.hookPending) {
        // RegisterAction calls GetActionFactory again, so a mark still set during the hook would
        // start the hook over without end.
        state.hookPending = false;
        HSTConfig::Instance().RegisterActions();
    }
    return *state.registry;
}

void RegisterAction(std::string_view keyword, HSTActionFactory::Creator creator)
{
    HSTActionFactory::Register(GetActionFactory(), keyword, creator, true);
}

bool IsActionName(std::string_view keyword)
{
    const HSTActionFactory::MetaData* entry = GetActionFactory().Find(keyword);
    // The creator is tested too, because a framework keyword may be registered without one.
    return entry && entry->creator;
}

HSTAction* CreateActionByKeyword(std::string_view keyword, HSTActor* actor)
{
    if (!actor) return nullptr;
    HSTAction* action = HSTActionFactory::Create(GetActionFactory(), keyword, actor);
    if (!action) LOG_MSG(MSG_BADDATA) << "Unable to create object " << keyword;
    return action;
}

void ResetActionFactoryForTests()
{
    ActionFactoryState& state = FactoryState();
    // References obtained earlier from GetActionFactory dangle after this.
    state.registry.reset();
    state.hookPending = true;
}

} // namespace hst
