// Action lists as text: "go_prop[chair], play_anim[frontface_sit], %this, if_then[c, [emote[x]]]".
// The splitter every list reader uses, the reading of one item, and the list parser's walk over
// the items, which an actor drives through HSTActionListHost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hst {

class HSTAction;
class HSTActor;

// Items separated by "," or "|" at bracket depth 0 and outside double quotes, blanks trimmed,
// empty items dropped. Leading blanks and "[" are skipped, so "[a,b]" reads like "a,b"; a "]"
// closing more than was opened ends the list there ("a],b" gives a).
void SplitParamList(const std::string& text, std::vector<std::string>& out);

// keyword[parameters]: the parameters run from the first "[" to the last "]" (to the end
// without one). An item that begins with "[" keeps its keyword up to the next "[".
void SplitActionItem(std::string_view item, std::string& keyword, std::string& params);

enum class HSTActionItemKind {
    Action,      // keyword[parameters]
    Halt,        // "*halt*": clears the queue when it opens a list or a swap's part of it
    SwapToSet,   // @name: the next items start a new set on that actor
    SwapToFront, // %name: the next items append to a set at the front of that actor's queue
};

struct HSTActionItem {
    HSTActionItemKind kind = HSTActionItemKind::Action;
    std::string keyword;  // for a swap, the actor's name ("this" for the list's own actor)
    std::string params;
};

HSTActionItem ParseActionItem(std::string_view item);

// What the list parser needs of an actor, its level and its queue.
class HSTActionListHost {
public:
    virtual ~HSTActionListHost() = default;

    // The actor the list was given to.
    virtual HSTActor* GetSelf() = 0;
    // An actor of the level by name, the special actors included; null when there is none.
    virtual HSTActor* FindContextActor(const std::string& name) = 0;
    // A ready action for the context actor, or null when the keyword or its parameters are
    // refused (the host logs why).
    virtual HSTAction* CreateAction(const std::string& keyword, HSTActor* context, const std::string& params) = 0;
    virtual void ClearActionQueue(HSTActor* context) = 0;
    // False stops the list at once.
    virtual bool QueueActionSet(HSTActor* context, HSTAction* action, bool startsNewSet) = 0;
    virtual void AppendToActionSet(HSTActor* context, HSTAction* head, HSTAction* action) = 0;
    // Nested mode: links the action after the last action of the chain that begins at head.
    virtual void ChainAction(HSTAction* head, HSTAction* action) = 0;
};

// Creates the list's actions through the host and queues them (nested false) or, in nested
// mode, only chains the list's own actor's actions into one set. Answers the first action
// created for the list's own actor, or null.
HSTAction* AddActions(HSTActionListHost& host, const std::string& list, bool nested);

} // namespace hst
