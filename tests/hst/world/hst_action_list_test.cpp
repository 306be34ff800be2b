// Action lists as text: the splitter, the reading of one item, and the list parser's walk (halt,
// context swaps, queue and nested mode) over a host that records what it is asked.
#include "hst/world/hst_action_list.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace hst;
using testsupport::LogCapture;

// Flattens a split result so that one string comparison covers the number, order and text of the
// items. An empty vector gives "", which is what the blank rows expect.
std::string Joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : " ; ") + item;
    return out;
}

// The rows fix how brackets and quotes steer the split. A pair around the whole list is taken off,
// so "[a,b]" gives a and b, while "[x,y]" standing among other items stays one item with its
// brackets. A "]" that closes nothing ends the list, which is why "a],b" loses its b. A quote or
// bracket left open keeps later separators inside the item: "a[b,c" stays whole.
TEST(HSTActionListSplit, ItemsEndAtSeparatorsOutsideBracketsAndQuotes)
{
    struct Case {
        const char* text;
        const char* items;  // joined with " ; "
    };
    const Case cases[] = {
        {" a , b| c,, [x,y] ", "a ; b ; c ; [x,y]"},
        {"[a,b]", "a ; b"},
        {"a],b", "a"},
        {"  [ [a] , b", "a"},
        {"a ,  ,| b  ", "a ; b"},
        {"", ""},
        {"   ", ""},
        {"dialog[\"Hi, you|there\", 3], wait", "dialog[\"Hi, you|there\", 3] ; wait"},
        {"say[\"]\"], wait", "say[\"]\"] ; wait"},
        {"\"a|b", "\"a|b"},
        {"if_then[c, [emote[x], wait[1]]] | wait[2]", "if_then[c, [emote[x], wait[1]]] ; wait[2]"},
        {"play_anim[frontface_[x]],wait", "play_anim[frontface_[x]] ; wait"},
        {"a[b,c", "a[b,c"},
    };
    // Starts filled and is shared by the rows, so a splitter that appended to its output instead
    // of replacing it would fail on the first row.
    std::vector<std::string> items{"stale"};
    for (const Case& c : cases) {
        SplitParamList(c.text, items);
        EXPECT_EQ(Joined(items), c.items) << c.text;
    }
}

// Parameters start at a "[" that follows some text and keep their inner brackets: "[x]y[z]" has
// keyword "[x]y" and parameter "z", and "[x,y]" is a keyword alone. A missing "]" is tolerated, as
// "wait[1" shows. The "@" and "%" marks are dropped from the keyword and survive as the kind,
// whereas the halt word is matched in either case and keeps its spelling.
TEST(HSTActionListSplit, ItemsGiveKeywordParametersAndKind)
{
    struct Case {
        const char* item;
        HSTActionItemKind kind;
        const char* keyword;
        const char* params;
    };
    using K = HSTActionItemKind;
    const Case cases[] = {
        {"wait", K::Action, "wait", ""},
        {"wait[3]", K::Action, "wait", "3"},
        {"play_anim[frontface_[x]]", K::Action, "play_anim", "frontface_[x]"},
        {"if_then[c, [emote[x]]]", K::Action, "if_then", "c, [emote[x]]"},
        {"wait[1", K::Action, "wait", "1"},
        {"wait[]", K::Action, "wait", ""},
        {"[x]y[z]", K::Action, "[x]y", "z"},
        {"[x,y]", K::Action, "[x,y]", ""},
        // A quoted "]" before the "[": no parameters rather than a backwards range.
        {"a\"]\"[b", K::Action, "a\"]\"", ""},
        {"*halt*", K::Halt, "*halt*", ""},
        {"*HALT*", K::Halt, "*HALT*", ""},
        {"@bob", K::SwapToSet, "bob", ""},
        {"%this", K::SwapToFront, "this", ""},
        {"@", K::SwapToSet, "", ""},
    };
    for (const Case& c : cases) {
        const HSTActionItem item = ParseActionItem(c.item);
        EXPECT_EQ(item.kind, c.kind) << c.item;
        EXPECT_EQ(item.keyword, c.keyword) << c.item;
        EXPECT_EQ(item.params, c.params) << c.item;
    }
}

// Actors and actions are handles over the labels of this host; it writes every call it gets.
class RecordingHost : public HSTActionListHost {
public:
    HSTActor* GetSelf() override { return Actor("self"); }
    // One name is known, so "@bob" and "%bob" take the failed swap path.
    HSTActor* FindContextActor(const std::string& name) override
    {
        return name == "ann" ? Actor("ann") : nullptr;
    }
    HSTAction* CreateAction(const std::string& keyword, HSTActor* context, const std::string& params) override
    {
        // Returns before anything is recorded, so an item that cannot be created leaves no entry
        // in calls.
        if (keyword == "xyz") return nullptr;
        // The handle returned below is the address of this string. Adding at the end of a deque
        // leaves its other elements in place, so earlier handles stay valid as the list grows; a
        // vector could move them.
        labels.push_back(keyword + "(" + params + ")");
        Record(labels.back() + "@" + Label(context));
        return reinterpret_cast<HSTAction*>(&labels.back());
    }
    void ClearActionQueue(HSTActor* context) override { Record("clear " + Label(context)); }
    // Refuses one label after recording it, which lets a row show that a refused item ends the
    // walk: in "wait[1], interrupt_prop[no], wait[2]" the last wait is never created.
    bool QueueActionSet(HSTActor*, HSTAction* action, bool startsNewSet) override
    {
        Record(startsNewSet ? "queue new" : "queue cont");
        return Label(action) != "interrupt_prop(no)";
    }
    void AppendToActionSet(HSTActor*, HSTAction* head, HSTAction*) override
    {
        // The head is null for the first item after a "%" swap, and "-" stands for that in the
        // record.
        Record("append to " + (head ? Label(head) : std::string("-")));
    }
    void ChainAction(HSTAction* head, HSTAction*) override { Record("chain after " + Label(head)); }

    // Reads a handle back as the string it points to. It must be a non-null handle made by this
    // host; the handles are not real actors or actions and must not be used as such.
    static std::string Label(const void* handle) { return *static_cast<const std::string*>(handle); }

    std::string calls;
    std::deque<std::string> labels;  // stable addresses for the handles

private:
    HSTActor* Actor(const std::string& name)
    {
        // A name other than "self" gives ann, so callers have to filter names first, as
        // FindContextActor does.
        std::string* found = name == "self" ? &self_ : &ann_;
        return reinterpret_cast<HSTActor*>(found);
    }
    void Record(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }

    std::string self_ = "self";
    std::string ann_ = "ann";
};

// A swap starts a new series, so *halt* counts as first again after "@ann" and the next action is
// queued as new. The result is the first action made for self: "@ann, wait[1], wait[2], @this,
// wait[3]" gives wait(3), and "@ann, wait[1]" gives null. In nested mode the items for another
// actor are not created at all, and the rest are chained after the first one. A swap to an unknown
// actor goes to self, so "@ann, wait[1], %bob, wait[2]" still creates wait(2).
TEST(HSTActionListParse, ItemsAreQueuedSwappedHaltedOrChainedAsTheListSays)
{
    struct Case {
        const char* list;
        bool nested;
        const char* calls;
        const char* result;  // "" for null
        const char* log;     // "" for none
    };
    const char* haltLate = "*halt* special instruction must be the first item in the series of actions. Ignoring.";
    const char* noBob = "Actor context swap to bob failed because the actor could not be found.";
    const Case cases[] = {
        {"wait[1], wait[2] | wait[3]", false,
         "wait(1)@self; queue new; wait(2)@self; queue cont; wait(3)@self; queue cont", "wait(1)", ""},
        {"*halt*, wait[1]", false, "clear self; wait(1)@self; queue new", "wait(1)", ""},
        {"wait[1], *halt*", false, "wait(1)@self; queue new", "wait(1)", haltLate},
        // An item that is not created leaves the list's start where it was.
        {"xyz, *HALT*, wait[1]", false, "clear self; wait(1)@self; queue new", "wait(1)", ""},
        {"@bob, wait[1], wait[2]", false, "wait(1)@self; queue new; wait(2)@self; queue cont", "wait(1)", noBob},
        {"@ann, wait[1], wait[2], @this, wait[3]", false,
         "wait(1)@ann; queue new; wait(2)@ann; queue cont; wait(3)@self; queue new", "wait(3)", ""},
        {"wait[1], @ann, *halt*, wait[2]", false,
         "wait(1)@self; queue new; clear ann; wait(2)@ann; queue new", "wait(1)", ""},
        {"%this, wait[1], wait[2]", false,
         "wait(1)@self; append to -; wait(2)@self; append to wait(1)", "wait(1)", ""},
        {"wait[1], %ann, wait[2], wait[3]", false,
         "wait(1)@self; queue new; wait(2)@ann; append to -; wait(3)@ann; append to wait(2)", "wait(1)", ""},
        {"wait[1], interrupt_prop[no], wait[2]", false,
         "wait(1)@self; queue new; interrupt_prop(no)@self; queue cont", "wait(1)", ""},
        {"@ann, wait[1]", false, "wait(1)@ann; queue new", "", ""},
        {"xyz", false, "", "", ""},
        {"wait[1], @ann, wait[2], %this, wait[3]", true,
         "wait(1)@self; wait(3)@self; chain after wait(1)", "wait(1)", ""},
        {"[wait[1], wait[2], wait[3]]", true,
         "wait(1)@self; wait(2)@self; chain after wait(1); wait(3)@self; chain after wait(1)", "wait(1)", ""},
        {"@ann, wait[1], %bob, wait[2]", true, "wait(2)@self", "wait(2)", noBob},
    };
    testsupport::ScopedLogCapture capture;
    for (const Case& c : cases) {
        RecordingHost host;
        // Messages of the row before would otherwise satisfy or spoil this row's log check.
        LogCapture::Clear();
        // The result points into this row's host, so it has to be read before the host goes out of
        // scope at the end of the pass.
        HSTAction* result = AddActions(host, c.list, c.nested);
        EXPECT_EQ(host.calls, c.calls) << c.list;
        EXPECT_EQ(result ? RecordingHost::Label(result) : std::string(), c.result) << c.list;
        if (*c.log) {
            EXPECT_TRUE(LogCapture::Contains(c.log)) << c.list << "\n" << LogCapture::Text();
        } else {
            // A row without an expected message rejects bad-data messages of whatever wording, not
            // just the two named above.
            EXPECT_FALSE(LogCapture::Contains("[MSG_BADDATA]")) << c.list << "\n" << LogCapture::Text();
        }
    }
}

} // namespace
