// Settings texts from data files through the parameter-set parser, in every rounding mode,
// then read back by the names the text itself holds.
#include "core/param_set.h"
#include "core/string_utils.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int32_t mode = 0; mode < 3; ++mode) {
        num::ParamSet set(text, mode);
        set.Parse(text, false);
        for (const std::string& piece : num::Split(text, ",:|", true, "''[]()")) {
            std::string name, args;
            num::SplitNameAndArgs(piece, name, args, '[', ']');
            set.GetFloat(name, 0.0f);
            set.GetInt(name, 0);
            set.GetVec2(name, {});
            set.GetString(name, {});
            set.GetFlag(name, false);
            set.SetNumber(name, set.GetFloat(name, 1.0f) * 3.0f, true);
        }
        set.Parse(text, true);
    }
    return 0;
}
