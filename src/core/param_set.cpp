/*
 * Turns a short settings text into typed entries and reads them back by name. Parse cuts the text
 * into pieces, tells each value's type from its punctuation and calls the matching setter with
 * replace off, so the first value of a name stands. The setters go through Slot, which decides
 * whether an entry may be written; the typed getters look the name up and fall back to the
 * caller's default when it is missing or of another type. A number is held in both float and
 * integer form, so GetFloat and GetInt can each read it.
 */
#include "core/param_set.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/string_utils.h"

namespace num {

ParamSet::ParamSet(const std::string& text, int32_t roundingMode) : roundingMode_(roundingMode)
{
    if (!text.empty()) Parse(text, false);
}

int32_t ParamSet::Round(float x) const
{
    float r;
    switch (roundingMode_) {
    // Adding a half before floor sends ties upward: 2.5 gives 3 and -2.5 gives -2.
    case ROUND_NEAREST: r = std::floor(x + 0.5f); break;
    case ROUND_CEIL: r = std::ceil(x); break;
    default: r = std::trunc(x); break;
    }
    // Data can hold any number: keep the conversion defined.
    if (std::isnan(r)) return 0;
    // 2147483648.0f is 2^31, the first float past the int32 maximum. The lower limit -2^31 is
    // itself an int32, hence the strict comparison there.
    if (r >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (r < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

ParamSet::ParamSetData* ParamSet::Slot(std::string_view name, int32_t type, bool replace)
{
    if (ParamSetData* existing = entries_.Find(name)) {
        return (replace && existing->type == type) ? existing : nullptr;
    }
    auto* data = new ParamSetData;
    data->name = std::string(name);
    data->type = type;
    entries_.Add(name, data);
    return data;
}

void ParamSet::SetString(std::string_view name, const std::string& text, bool replace)
{
    if (ParamSetData* d = Slot(name, TYPE_TEXT, replace)) d->text = text;
}

void ParamSet::SetNumber(std::string_view name, float value, bool replace)
{
    if (ParamSetData* d = Slot(name, TYPE_NUMBER, replace)) {
        d->number = value;
        d->integer = Round(value);
    }
}

void ParamSet::SetInt(std::string_view name, int32_t value, bool replace)
{
    if (ParamSetData* d = Slot(name, TYPE_NUMBER, replace)) {
        d->integer = value;
        // Above 2^24 a float cannot hold each integer: 16777217 comes back from GetFloat as
        // 16777216, while GetInt stays exact.
        d->number = static_cast<float>(value);
    }
}

void ParamSet::SetVec2(std::string_view name, float x, float y, bool replace)
{
    if (ParamSetData* d = Slot(name, TYPE_PAIR, replace)) {
        d->x = x;
        d->y = y;
    }
}

void ParamSet::SetFlag(std::string_view name)
{
    Slot(name, TYPE_FLAG, false);
}

float ParamSet::GetFloat(std::string_view name, float def) const
{
    const ParamSetData* d = entries_.Find(name);
    return (d && d->type == TYPE_NUMBER) ? d->number : def;
}

int32_t ParamSet::GetInt(std::string_view name, int32_t def) const
{
    const ParamSetData* d = entries_.Find(name);
    return (d && d->type == TYPE_NUMBER) ? d->integer : def;
}

math::Vec2 ParamSet::GetVec2(std::string_view name, const math::Vec2& def) const
{
    const ParamSetData* d = entries_.Find(name);
    return (d && d->type == TYPE_PAIR) ? math::Vec2(d->x, d->y) : def;
}

std::string ParamSet::GetString(std::string_view name, const std::string& def) const
{
    const ParamSetData* d = entries_.Find(name);
    return (d && d->type == TYPE_TEXT) ? d->text : def;
}

bool ParamSet::GetFlag(std::string_view name, bool def) const
{
    const ParamSetData* d = entries_.Find(name);
    return (d && d->type == TYPE_FLAG) ? true : def;
}

void ParamSet::Parse(const std::string& text, bool clearFirst)
{
    if (clearFirst) Clear();
    if (text.empty()) return;

    for (const std::string& piece : Split(text, separators_, true, quotePairs_)) {
        std::string name, value;
        SplitNameAndArgs(piece, name, value, '[', ']');
        if (name.empty()) continue;
        if (value.empty()) {
            SetFlag(name);
            continue;
        }
        const size_t quote = value.find('\'');
        const size_t lastQuote = value.rfind('\'');
        // Quotes are tested before parentheses, so label['(1,2)'] stays text. In 'Hi' the quotes
        // stand at 0 and 3, giving the two characters from position 1; a lone quote makes both
        // positions equal and falls through.
        if (quote != std::string::npos && lastQuote > quote) {
            SetString(name, value.substr(quote + 1, lastQuote - quote - 1), false);
            continue;
        }
        const size_t open = value.find('(');
        const size_t close = value.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            const std::vector<std::string> parts = Split(value.substr(open + 1, close - open - 1), ",;", true);
            // With any other number of parts no entry is made, and the continue keeps the text
            // from being read as a number.
            if (parts.size() == 2) SetVec2(name, ParseFloatC(parts[0]), ParseFloatC(parts[1]), false);
            continue;
        }
        if (value.find('.', 1) == std::string::npos) {
            SetInt(name, ParseIntC(value), false);
        } else {
            // The integer form follows the rounding mode: 2.5 reads as 2 from GetInt when
            // truncating, and as 3 in the other two modes.
            SetNumber(name, ParseFloatC(value), false);
        }
    }
}

} // namespace num
