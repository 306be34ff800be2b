// Named values filled into localised texts: a variable's placeholder is prefix + its name in
// upper case + suffix ("%SCORE%" with "%" on both sides), and Apply replaces every placeholder.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lang {

class TextVariables {
public:
    // Encloses an emphasised value; the text layout shows it highlighted.
    static constexpr char16_t kEmphasis = u'\u00A3';

    TextVariables(std::u16string prefix, std::u16string suffix);

    // Sets a variable (a later Set of the same placeholder replaces its value).
    void Set(const std::u16string& name, const std::u16string& value, bool emphasise = false);
    // The value is the key's localised text, or the key itself when the table has none.
    void SetFromKey(const std::string& name, const std::string& key, bool emphasise = false);
    // source with every placeholder replaced, variable by variable in the order first set.
    void Apply(const std::u16string& source, std::u16string& output) const;

    // Replaces every occurrence (letters a-z without regard to case), never looking inside an
    // inserted value. The count, or -1 when the placeholder is empty or equals the value.
    static int ReplaceAll(std::u16string& text, const std::u16string& placeholder, const std::u16string& value);
    // The first position at or after start, or -1.
    static long FindNoCase(const std::u16string& text, const std::u16string& placeholder, size_t start);

    const std::vector<std::pair<std::u16string, std::u16string>>& GetVariables() const { return variables_; }

private:
    std::vector<std::pair<std::u16string, std::u16string>> variables_;
    std::u16string prefix_;
    std::u16string suffix_;
};

} // namespace lang
