// The word filter for text the player types: whole words and fragments from the word lists of
// "scripts/swear.lua" are replaced.
//
//   Swear = {
//     { From = { "darn", "d?rn" }, FromSubstr = "heck", To = "-" },  -- whole words, fragments
//     { From = { "blast" } },                                        -- fragments anywhere
//   }
//
// Only the first two entries filter; "?" in a pattern matches any one character and A-Z match
// without regard to case.
#pragma once

#include <string>
#include <vector>

namespace lang {

class Swear {
public:
    struct Entry {
        std::vector<std::u16string> words;
        std::vector<std::u16string> fragments;
        std::u16string replacement;
    };

    static constexpr const char* kScript = "scripts/swear.lua";

    // Loads kScript on the first call.
    static Swear& GetInstance();
    // Tests only: the next GetInstance loads the script again.
    static void ResetForTests();

    // Appends the entries of a word-list script; false (logged) when it does not run.
    bool Load(const std::string& path);

    // Writes source with unwanted words replaced to output. While the player still types
    // (final false) the last word, not yet ended by a blank, is left alone.
    void Filter(const std::u16string& source, std::u16string& output, bool final) const;

    // Same length, and each character equal after folding A-Z, or "?" in the pattern.
    static bool WildEqual(std::u16string_view text, std::u16string_view pattern);
    // The first position at or after start where the pattern matches; npos when none does.
    static size_t WildSearch(std::u16string_view text, std::u16string_view pattern, size_t start = 0);

    const std::vector<Entry>& GetEntries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace lang
