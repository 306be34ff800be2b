// The string table: text keys to localised UTF-16 texts read from compiled language files,
// and the current language number.
//
// A language file is the tag "bcol" followed by records up to the end of the file, each
// { u32 K, K UTF-16LE units of key, u32 T, T UTF-16LE units of text }, little-endian, with
// K and T below 4096.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/named_set.h"

namespace lang {

// Number of entries of the language list (see GetLanguageIndex).
inline constexpr int32_t kLanguageCount = 19;

// The position of the first language of the list english, danish, dutch, french, german,
// italian, japanese, korean, portuguese, polish, spanish, swedish, russian, indonesian,
// indonesian, tagalog, malay, thai, vietnamese that is a case-insensitive prefix of name;
// 0 when none is ("english_uk" gives 0, "germany" 4).
int32_t GetLanguageIndex(std::string_view name);
// The list name at an index, or an empty text outside 0..kLanguageCount-1.
const char* GetLanguageName(int32_t index);

// The current language number, 0 until a language is set. The line-break rules store it
// when the language changes; FormatNumber reads it.
int32_t GetCurrentLanguageIndex();
void SetCurrentLanguageIndex(int32_t index);
// SetCurrentLanguageIndex(GetLanguageIndex(name)).
void SetCurrentLanguage(std::string_view name);

// One text of the table.
struct StrEntry {
    std::u16string text;
    std::string key;
};

// Keys hash case-insensitively; two keys with the same hash are the same key, and the first
// text added for a key wins.
class StrMan : public num::NamedSet<StrEntry*> {
public:
    // Key and text lengths of a record must stay below this many UTF-16 units.
    static constexpr uint32_t kMaxUnits = 4096;
    // Told the length of the longest text after a file was read (the font layer sizes its
    // scratch buffer by it).
    using LongestTextListener = void (*)(int32_t length);

    static StrMan& GetInstance();
    // Tests only: drop the table and everything it was set up with.
    static void ResetForTests();

    StrMan();
    ~StrMan() override;

    // The text of the key, else the default. An empty key gives the default.
    std::u16string Lookup(std::string_view key, const std::u16string& defaultText = std::u16string()) const;
    // Lookup of a wide key converted to UTF-8.
    std::u16string LookupW(const std::u16string& key, const std::u16string& defaultText = std::u16string()) const;

    // The key's text, else the alternative key's text, else the alternative key itself (or the
    // key itself when there is no alternative).
    std::u16string GetTextWithAltKey(const std::string& key, const std::string& altKey) const;

    // Adds a text unless the key or the text is empty or the key already holds one (the text
    // is cut at its first NUL). False when nothing was added.
    bool AddText(const std::string& key, const std::u16string& text);

    // Reads one language file (through the file system) into the table; keys already present
    // keep their texts. False when the file is missing or not a language file; a file damaged
    // midway keeps the records before the damage and still answers true (logged).
    bool AddLangBin(const std::string& path);
    // The same for a file's bytes already in memory; name is for the log.
    bool AddLangData(const std::string& name, const uint8_t* data, size_t size);

    // Makes path the current language file and reads it, unless it is already the current file
    // (case-insensitive) and force is off. The table is emptied first unless append is on and
    // the file is a different one. With an extra folder set, the file of the same name in it
    // is read after. Answers whether the language file itself was read.
    bool LoadLanguage(const std::string& path, bool force = false, bool append = false);
    // Reads the current file again from scratch; nothing happens when none is loaded.
    void Reload();
    // Sets the extra folder (e.g. "moregames_loc/") and reads the current file's name in it.
    void AddExtraLangFile(const std::string& prefix);
    // Deletes every entry and forgets the current file and the extra folder.
    void Clear();

    const std::string& GetCurrentFile() const { return currentFile_; }
    const std::string& GetExtraPrefix() const { return extraPrefix_; }
    void SetLongestTextListener(LongestTextListener listener) { longestTextListener_ = listener; }

    // The key's text; else the default when it is not empty; else the key itself. An empty
    // key gives an empty text.
    static std::string GetTextA(const std::string& key, const std::string& defaultText = std::string());
    static std::u16string GetTextOrDefault(const std::string& key, const std::string& defaultText = std::string());

    // The key's text (or the key itself when the table has none) with its "%PARAM%" markers
    // replaced in order by the texts of the parameter keys (a parameter without a text stands
    // for itself). Stops at the first empty parameter text or when no marker is left.
    static std::u16string GetTextFormattedList(const std::string& key, const std::vector<std::string>& params);
    // The same with count parameters given in the call; parameters past the ones given are
    // not read.
    template <typename... Params>
    static std::u16string GetTextFormatted(const std::string& key, int count, const Params&... params)
    {
        std::vector<std::string> list;
        list.reserve(sizeof...(Params));
        (list.emplace_back(ParamText(params)), ...);
        if (count < 0) count = 0;
        if (static_cast<size_t>(count) < list.size()) list.resize(static_cast<size_t>(count));
        return GetTextFormattedList(key, list);
    }

private:
    static std::string ParamText(const char* p) { return p ? std::string(p) : std::string(); }
    static std::string ParamText(const std::string& p) { return p; }
    static std::string ParamText(std::string_view p) { return std::string(p); }

    std::string currentFile_;
    std::string extraPrefix_;
    LongestTextListener longestTextListener_ = nullptr;
};

} // namespace lang
