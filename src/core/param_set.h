// Named values from a short settings text, such as
//   speed[2.5]:loop|size[(10,20)]|label['Hi']
// Entries are separated by ",", ":" or "|"; name[number], name[(x,y)] or name[(x;y)],
// name['text'], and a bare name for a flag. Names are case-insensitive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/math_vector.h"
#include "core/named_set.h"

namespace num {

class ParamSet {
public:
    enum Type : int32_t { TYPE_TEXT = 0, TYPE_NUMBER = 1, TYPE_PAIR = 2, TYPE_FLAG = 3 };
    // How a number's integer form is made.
    enum RoundMode : int32_t { ROUND_TRUNCATE = 0, ROUND_NEAREST = 1, ROUND_CEIL = 2 };

    struct ParamSetData {
        std::string name;
        int32_t type = TYPE_TEXT;
        std::string text;
        float number = 0.0f;
        int32_t integer = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    explicit ParamSet(const std::string& text = std::string(), int32_t roundingMode = ROUND_TRUNCATE);
    ParamSet(const ParamSet&) = delete;
    ParamSet& operator=(const ParamSet&) = delete;

    // Adds the entries of text; a name already present keeps its first value.
    void Parse(const std::string& text, bool clearFirst);

    // The value of an entry of the matching type, else the default.
    float GetFloat(std::string_view name, float def) const;
    int32_t GetInt(std::string_view name, int32_t def) const;
    math::Vec2 GetVec2(std::string_view name, const math::Vec2& def) const;
    std::string GetString(std::string_view name, const std::string& def) const;
    // True when a flag of that name exists; the default otherwise.
    bool GetFlag(std::string_view name, bool def) const;

    // An existing entry changes only when replace is set and it has the setter's type.
    void SetString(std::string_view name, const std::string& text, bool replace);
    void SetNumber(std::string_view name, float value, bool replace);
    void SetInt(std::string_view name, int32_t value, bool replace);
    void SetVec2(std::string_view name, float x, float y, bool replace);
    // Never changes an existing entry.
    void SetFlag(std::string_view name);

    void Clear() { entries_.Clear(); }
    const ParamSetData* Find(std::string_view name) const { return entries_.Find(name); }
    size_t GetCount() const { return entries_.GetCount(); }

    // The integer form of x by the rounding mode, held to the int32 range (NaN gives 0).
    int32_t Round(float x) const;
    int32_t GetRoundingMode() const { return roundingMode_; }

private:
    // The entry of that name: existing (when it may be changed) or new; null when an existing
    // entry must stay as it is.
    ParamSetData* Slot(std::string_view name, int32_t type, bool replace);

    int32_t roundingMode_;
    std::string separators_ = ",:|";
    std::string quotePairs_ = "''[]()";
    NamedSet<ParamSetData*> entries_;
};

} // namespace num
