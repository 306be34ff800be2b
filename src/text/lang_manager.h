// The installed languages and what the text layer must know of each: base language, the
// character set its fonts open with, extra line spacing, line-height method and whether it is
// east-Asian. The languages are the compiled files in "localization"; the settings come from
// the per-language tables of the font script's "FONTS".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/named_set.h"

namespace lang {

class LangManager {
public:
    struct LangInfo {
        std::string name;         // lower-cased file base name
        std::string baseLanguage; // the language whose fonts and rules this one uses
        std::string file;         // the path as listed
        int32_t charSet = -1;     // -1 until the settings are read, then 1 or the data's
        int32_t lineSpace = 0;
        bool eastAsia = false;
        int32_t heightMethod = 0;
    };

    // Windows character-set numbers chosen for east-Asian base languages.
    static constexpr int32_t kCharSetDefault = 1;
    static constexpr int32_t kCharSetShiftJis = 128;
    static constexpr int32_t kCharSetHangul = 129;
    static constexpr int32_t kCharSetGb2312 = 134;
    static constexpr int32_t kCharSetBig5 = 136;
    static constexpr int32_t kEastAsiaLineSpace = 2;

    // Built on first use from the language files the file system lists.
    static LangManager& GetInstance();
    // Tests only: forget the set (the next GetInstance builds it again) and the font script.
    static void ResetForTests();

    // The font script read for the settings ("fonts/fonts.lua" until set); an empty name keeps
    // the previous one. Takes effect for a set built afterwards.
    static void SetFontScript(const std::string& path);
    static const std::string& GetFontScript();

    LangManager();
    ~LangManager();
    LangManager(const LangManager&) = delete;
    LangManager& operator=(const LangManager&) = delete;

    // Builds the set from language file paths in list order; the first of a name stays in
    // the set, every one joins the ordered list.
    void Build(const std::vector<std::string>& files);

    // Unknown names: the name itself, character set 1, line space 0, height method 0, false.
    std::string GetBaseLanguage(const std::string& language) const;
    int32_t GetCharSet(const std::string& language) const;
    int32_t GetLineSpace(const std::string& language) const;
    int32_t GetHeightMethod(const std::string& language) const;
    bool IsEastAsia(const std::string& language) const;

    // Case-insensitive membership.
    bool IsKnown(const std::string& language) const;
    const LangInfo* Find(const std::string& language) const;
    // Every entry in the order of the file list.
    const std::vector<LangInfo*>& GetLanguages() const { return ordered_; }

private:
    // False when the language has no entry in a readable "FONTS" table.
    bool ReadSettings(LangInfo& info);
    void Resolve(const std::vector<LangInfo*>& unresolved);

    num::NamedSet<LangInfo*> set_;
    std::vector<std::unique_ptr<LangInfo>> owned_;
    std::vector<LangInfo*> ordered_;
};

} // namespace lang
