/*
 * Keeps an ordered list of placeholders with their values and fills them into texts. Set builds
 * the full placeholder once, so Apply only has to run ReplaceAll for each stored pair over a copy
 * of the source. The order of first setting decides the result when one value contains another
 * variable's placeholder.
 */
#include "text/text_variables.h"

#include "core/str_man.h"
#include "core/string_utils.h"

namespace lang {

namespace {

constexpr size_t kReserved = 10;

char16_t Upper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

TextVariables::TextVariables(std::u16string prefix, std::u16string suffix)
    : prefix_(std::move(prefix)), suffix_(std::move(suffix))
{
    variables_.reserve(kReserved);
}

void TextVariables::Set(const std::u16string& name, const std::u16string& value, bool emphasise)
{
    // The name is put in upper case before the comparison, so "score" and "SCORE" set the same
    // variable.
    std::u16string placeholder = prefix_ + num::ToUpperCopyW(name) + suffix_;
    std::u16string stored = emphasise ? kEmphasis + value + kEmphasis : value;
    for (auto& variable : variables_) {
        if (variable.first == placeholder) {
            // Replaced in place, so the variable keeps its position in the order of Apply.
            variable.second = std::move(stored);
            return;
        }
    }
    variables_.emplace_back(std::move(placeholder), std::move(stored));
}

void TextVariables::SetFromKey(const std::string& name, const std::string& key, bool emphasise)
{
    Set(num::ToWString(name), StrMan::GetTextOrDefault(key, std::string()), emphasise);
}

void TextVariables::Apply(const std::u16string& source, std::u16string& output) const
{
    output = source;
    // Each pass covers the whole text, including values put in before: if A has the value "%B%"
    // and B was set later, B's value ends up in the text.
    for (const auto& [placeholder, value] : variables_) ReplaceAll(output, placeholder, value);
}

int TextVariables::ReplaceAll(std::u16string& text, const std::u16string& placeholder, const std::u16string& value)
{
    // An empty placeholder would match at every position and insert the value without end. The -1
    // tells this refusal from 0, nothing found.
    if (placeholder.empty() || placeholder == value) return -1;
    int count = 0;
    size_t start = 0;
    for (;;) {
        const long at = FindNoCase(text, placeholder, start);
        if (at < 0) break;
        const auto position = static_cast<size_t>(at);
        text.replace(position, placeholder.size(), value);
        // With "10" for "%A%", "%A%-%A%" becomes "10-%A%", the search goes on at 2, finds 3 and
        // ends with "10-10" and a count of 2.
        start = position + value.size();
        ++count;
    }
    return count;
}

long TextVariables::FindNoCase(const std::u16string& text, const std::u16string& placeholder, size_t start)
{
    if (start >= text.size() || placeholder.size() > text.size()) return -1;
    // The bound keeps at + i inside the text; when too little text is left after start, the loop
    // does not run.
    for (size_t at = start; at + placeholder.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < placeholder.size() && Upper(text[at + i]) == Upper(placeholder[i])) ++i;
        if (i == placeholder.size()) return static_cast<long>(at);
    }
    return -1;
}

} // namespace lang
