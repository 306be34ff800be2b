/*
 * Turns a list's text into actions in three steps: the text is cut into items, each item is read
 * as an action or an instruction, and AddActions walks the items in order and drives the host. The
 * walk carries the current actor and a start-of-set flag from item to item, so an instruction
 * decides where the items after it go. Bracketed text stays whole inside its item, so a nested
 * list reaches CreateAction uncut, as parameters.
 */
#include "hst/world/hst_action_list.h"

#include "core/log.h"
#include "core/named_set.h"

namespace hst {

namespace {

void TrimTrailingBlanks(std::string& item)
{
    while (!item.empty() && item.back() == ' ') item.pop_back();
}

} // namespace

// text must not be an element of out, because out is emptied before text is read. Quotes stay in
// the items; they only switch off separators and bracket counting.
void SplitParamList(const std::string& text, std::vector<std::string>& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '[')) ++i;

    std::string item;
    int depth = 0;
    bool quoted = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (item.empty() && c == ' ') continue;
        if ((c == ',' || c == '|') && depth == 0 && !quoted) {
            if (item.empty()) continue;
            TrimTrailingBlanks(item);
            out.push_back(std::move(item));
            // A moved-from string has an unspecified value, so it is cleared before the next item
            // is built in it.
            item.clear();
            continue;
        }
        if (!quoted) {
            if (c == '[') ++depth;
            // In "[a,b]" the opening bracket was skipped before the loop, so the closing one takes
            // depth to -1 and ends the list. In "c,[x,y]" depth is 1 at the second comma, which
            // therefore stays in the item "[x,y]".
            if (c == ']' && --depth < 0) break;
        }
        item += c;
    }
    TrimTrailingBlanks(item);
    if (!item.empty()) out.push_back(std::move(item));
}

void SplitActionItem(std::string_view item, std::string& keyword, std::string& params)
{
    params.clear();
    const size_t open = item.find('[');
    if (open == std::string_view::npos) {
        keyword.assign(item);
        return;
    }
    size_t paramsStart = open + 1;
    if (open == 0) {
        const size_t next = item.find('[', 1);
        if (next == std::string_view::npos) {
            keyword.assign(item);
            return;
        }
        paramsStart = next + 1;
    }
    // "go_prop[chair]" has its bracket at 7, so the keyword is the first 7 characters and the
    // parameters are 8 to 12. "[a]b[c]" uses the bracket at 4 and gives "[a]b" and "c".
    keyword.assign(item.substr(0, paramsStart - 1));
    size_t close = item.rfind(']');
    if (close == std::string_view::npos) close = item.size();
    // A quoted "]" can stand before the "[": the parameters are then empty, not a range
    // running backwards.
    if (close > paramsStart) params.assign(item.substr(paramsStart, close - paramsStart));
}

HSTActionItem ParseActionItem(std::string_view item)
{
    HSTActionItem out;
    SplitActionItem(item, out.keyword, out.params);
    static constexpr uint32_t kHaltHash = num::HashName("*halt*");
    // Only the keyword is compared, so parameters after it do not stop the item from being a halt.
    if (num::HashName(out.keyword) == kHaltHash) {
        out.kind = HSTActionItemKind::Halt;
    } else if (!out.keyword.empty() && (out.keyword[0] == '@' || out.keyword[0] == '%')) {
        out.kind = out.keyword[0] == '%' ? HSTActionItemKind::SwapToFront : HSTActionItemKind::SwapToSet;
        out.keyword.erase(0, 1);
    }
    return out;
}

HSTAction* AddActions(HSTActionListHost& host, const std::string& list, bool nested)
{
    std::vector<std::string> items;
    SplitParamList(list, items);

    HSTActor* const self = host.GetSelf();
    HSTActor* context = self;
    bool first = true;
    bool appending = false;
    HSTAction* appendHead = nullptr;
    HSTAction* result = nullptr;
    for (const std::string& text : items) {
        const HSTActionItem item = ParseActionItem(text);
        switch (item.kind) {
        case HSTActionItemKind::Halt:
            if (first) {
                host.ClearActionQueue(context);
            } else {
                LOG_MSG(MSG_BADDATA)
                    << "*halt* special instruction must be the first item in the series of actions. Ignoring.";
            }
            continue;
        case HSTActionItemKind::SwapToSet:
        case HSTActionItemKind::SwapToFront:
            appending = item.kind == HSTActionItemKind::SwapToFront;
            // The next action made for the new actor opens a set of its own, and a halt is
            // accepted again until then.
            first = true;
            appendHead = nullptr;
            context = host.FindContextActor(item.keyword);
            // Tested after the search, so "this" means the list's own actor whatever the level
            // finds under that name.
            if (item.keyword == "this") context = self;
            if (!context) {
                LOG_MSG(MSG_BADDATA) << "Actor context swap to " << item.keyword
                                     << " failed because the actor could not be found.";
                context = self;
            }
            continue;
        case HSTActionItemKind::Action:
            break;
        }

        if (nested && context != self) continue;
        HSTAction* action = host.CreateAction(item.keyword, context, item.params);
        // A refused action leaves first as it was, so the next one that is created still opens the
        // set.
        if (!action) continue;
        if (!result && context == self) result = action;
        if (nested) {
            // Chained whenever it is not the head: after a swap back to this actor the set
            // goes on rather than leaving the action unowned.
            if (action != result) host.ChainAction(result, action);
        } else if (appending) {
            host.AppendToActionSet(context, appendHead, action);
            // In "%bob, a, b" a is appended with a null head and b with a as its head.
            if (!appendHead) appendHead = action;
        } else if (!host.QueueActionSet(context, action, first)) {
            return result;
        }
        first = false;
    }
    return result;
}

} // namespace hst
