/*
 * Replaces unwanted words in UTF-16 text by pattern lists read from a Lua script. GetInstance
 * creates one shared filter under a lock and has Load append the script's entries, with
 * ReadPatterns turning Lua values into pattern lists. Filter edits a copy of the source, first
 * whole words between blanks, then fragments, and both steps compare through WildEqual. Loading
 * has to come first: without entries the text passes through unchanged.
 */
#include "text/swear.h"

#include <memory>
#include <mutex>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"

namespace lang {

namespace {

std::mutex g_swearLock;
std::unique_ptr<Swear> g_swear;

// Only A-Z are folded; any other code unit comes back unchanged, so accented or Cyrillic letters
// must match exactly.
char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// A string gives one pattern; a list gives its non-empty strings in order.
std::vector<std::u16string> ReadPatterns(const script::LuaObject& value)
{
    std::vector<std::u16string> out;
    if (value.IsString()) {
        // A lone string is stored even when empty, unlike a list item, so the loops that use the
        // patterns skip empty ones themselves.
        out.push_back(num::ToWString(value.GetString()));
    } else if (value.IsTable()) {
        const int count = script::ListLength(value, "swear word patterns");
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject item = value.GetByIndex(i);
            if (!item.IsString()) continue;
            std::u16string pattern = num::ToWString(item.GetString());
            if (!pattern.empty()) out.push_back(std::move(pattern));
        }
    }
    return out;
}

// Replaces every match of each pattern. The search goes on after the inserted replacement, so
// a replacement that matches its own pattern cannot loop; empty patterns match nothing.
void ReplaceFragments(std::u16string& text, const std::vector<std::u16string>& patterns,
                      const std::u16string& replacement)
{
    for (const std::u16string& pattern : patterns) {
        if (pattern.empty()) continue;
        size_t at = Swear::WildSearch(text, pattern, 0);
        while (at != std::u16string::npos) {
            // A "?" stands for exactly one code unit, so the matched stretch is as long as the
            // pattern. Each pattern starts again at 0 and can therefore match inside an earlier
            // pattern's replacement.
            text.replace(at, pattern.size(), replacement);
            at = Swear::WildSearch(text, pattern, at + replacement.size());
        }
    }
}

} // namespace

Swear& Swear::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_swearLock);
    if (!g_swear) {
        g_swear = std::make_unique<Swear>();
        // The result is not checked: when the script fails, the instance stays without entries and
        // later calls do not try again.
        g_swear->Load(kScript);
    }
    return *g_swear;
}

void Swear::ResetForTests()
{
    // Declared before the lock and so destroyed after it: the old filter is freed once the mutex
    // is released. References from earlier GetInstance calls dangle from then on.
    std::unique_ptr<Swear> old;
    std::lock_guard<std::mutex> lock(g_swearLock);
    old.swap(g_swear);
}

bool Swear::Load(const std::string& path)
{
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load swear words " << path << "!";
        return false;
    }
    {
        const script::LuaObject list = script::ScriptHelper::GetGlobal(state.Get(), "Swear");
        const int count = script::ListLength(list, path);
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject item = list.GetByIndex(i);
            if (!item.IsTable()) continue;
            Entry entry;
            entry.words = ReadPatterns(item.GetByName("From"));
            entry.fragments = ReadPatterns(item.GetByName("FromSubstr"));
            entry.replacement = num::ToWString(script::ScriptHelper::GetTableString(item, "To", "-"));
            // An entry without From patterns is dropped together with its fragments and the next
            // one moves up, which matters because Filter picks entries by position.
            if (!entry.words.empty()) entries_.push_back(std::move(entry));
        }
    }
    return true;
}

bool Swear::WildEqual(std::u16string_view text, std::u16string_view pattern)
{
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == u'?') continue;
        if (Fold(text[i]) != Fold(pattern[i])) return false;
    }
    return true;
}

size_t Swear::WildSearch(std::u16string_view text, std::u16string_view pattern, size_t start)
{
    // start is checked before the subtraction because sizes are unsigned: with 3 characters and
    // start 5, 3 - 5 would wrap to a huge number and pass the length test.
    if (pattern.empty() || start > text.size() || pattern.size() > text.size() - start) return std::u16string::npos;
    for (size_t at = start; at + pattern.size() <= text.size(); ++at) {
        if (WildEqual(text.substr(at, pattern.size()), pattern)) return at;
    }
    return std::u16string::npos;
}

void Swear::Filter(const std::u16string& source, std::u16string& output, bool final) const
{
    output = source;
    if (entries_.empty()) return;
    const Entry& first = entries_[0];

    // Whole words of the first entry, split at blanks only; the plural s is allowed.
    size_t start = 0;
    for (;;) {
        const size_t blank = output.find(u' ', start);
        size_t end = blank;
        // With no blank left, the rest counts as a word only when final is set; otherwise its
        // length becomes 0 and this loop passes over it.
        if (blank == std::u16string::npos) end = final ? output.size() : start;
        const size_t length = end - start;
        if (length >= 2) {
            const std::u16string_view word(output.data() + start, length);
            for (const std::u16string& pattern : first.words) {
                if (pattern.empty()) continue;
                // For the pattern "darn", "Darns" has 4 + 1 characters, ends in s and matches in
                // its first 4, so the whole word goes, s included.
                const bool plural = length == pattern.size() + 1 && Fold(word.back()) == u's' &&
                                    WildEqual(word.substr(0, length - 1), pattern);
                if (WildEqual(word, pattern) || plural) {
                    output.replace(start, length, first.replacement);
                    // Go on after the replacement: it is never itself taken for a word.
                    end = start + first.replacement.size();
                    // The replacement has made word a dangling view and length out of date, so no
                    // further pattern may be tested here.
                    break;
                }
            }
        }
        if (blank == std::u16string::npos) break;
        // Steps over the blank. In "a darn b" with the replacement "-", the word at 2 becomes "-",
        // end is 3 and the next word starts at 4.
        start = end + 1;
        if (start > output.size()) break;
    }

    ReplaceFragments(output, first.fragments, first.replacement);
    // The second entry's words count as fragments; its own fragments are not used.
    if (entries_.size() > 1) ReplaceFragments(output, entries_[1].words, entries_[1].replacement);
}

} // namespace lang
