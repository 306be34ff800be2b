// Where a line of text may break, by language: Latin-script languages break at blanks and after
// hyphens, Russian the same with letters of any script, Japanese by the kinsoku rules. One rule
// is active at a time; the language set-up chooses it (lang::Rules::SetLanguage).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lang {

// Texts are UTF-16; positions are code-unit indices. Indices outside the text read as code 0.
class RuleData {
public:
    virtual ~RuleData() = default;
    // The position at which a line from start that could reach end at most should break: the
    // last position after start (down to start + 1) where CanBreakAt is true, else end.
    int FindBreak(const std::u16string& text, int start, int end) const;
    // Whether a line may break just before the character at index.
    virtual bool CanBreakAt(const std::u16string& text, int index) const = 0;
};

class Rule_GenericLatin : public RuleData {
public:
    bool CanBreakAt(const std::u16string& text, int index) const override;
};

class Rule_GenericRussian : public RuleData {
public:
    bool CanBreakAt(const std::u16string& text, int index) const override;
};

class Rule_KinsokuShori : public RuleData {
public:
    Rule_KinsokuShori();
    bool CanBreakAt(const std::u16string& text, int index) const override;
    const std::vector<std::u16string>& GetExceptions() const { return exceptions_; }

private:
    // Words that may not be split from the ideograph before them.
    std::vector<std::u16string> exceptions_;
};

// The holder of the current rule.
class Rules {
public:
    static Rules& GetInstance();
    // Tests only: no rule, as at start-up.
    static void ResetForTests();

    // Replaces the rule by the one of the language (names compared without regard to case:
    // "japanese" kinsoku, "russian" Russian, any other Latin) and stores the language number.
    void SetLanguage(const std::string& language);
    // The current rule's FindBreak; end when no rule is set.
    int FindBreak(const std::u16string& text, int start, int end) const;
    // Null before the first SetLanguage.
    const RuleData* GetRule() const { return rule_.get(); }

private:
    std::unique_ptr<RuleData> rule_;
};

// Character classes of the rules, explicit so that no C locale decides them.
bool IsAsciiLetter(char16_t c);
bool IsDigit(char16_t c);
// Alphabetic in Unicode (letters of the alphabets, syllabaries and ideographs of the BMP).
bool IsUnicodeAlpha(char16_t c);

} // namespace lang
