// Upgrade effect expressions ("AffectsHow" of the effect table) on every field type, applied and
// reversed, from fields that already hold values.
#include "core/hashed_name.h"
#include "fuzz_setup.h"
#include "hst/level/hst_upgrade_system.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    hst::HSTUpgradeSystem& system = hst::HSTUpgradeSystem::Instance();
    for (const bool reverse : {false, true}) {
        hst::HSTUpgradeSystem::ParseEffectExpression(text, reverse);
        float decimal = 2.5f;
        int32_t integer = 7;
        std::string words = "walk";
        num::HashedName name("chair");
        num::NamedValue pair;
        num::ParseNamedValue("seat[1]", pair);
        num::HashedNameList names;
        num::SplitNames("cut, wash", names);
        num::NamedValueList values;
        num::SplitNamedValues("walk[fast], idle[sit]", values);
        num::IndexedNameList indexed;
        num::SplitIndexedNames("cut[2], dye[1]", indexed);
        system.ProcessEffect(decimal, text, reverse);
        system.ProcessEffect(integer, text, reverse);
        system.ProcessEffect(words, text, reverse);
        system.ProcessEffect(name, text, reverse);
        system.ProcessEffect(pair, text, reverse);
        system.ProcessEffect(names, text, reverse);
        system.ProcessEffect(values, text, reverse);
        system.ProcessEffect(indexed, text, reverse);
        // Twice more, so values grown by one pass are taken further.
        system.ProcessEffect(integer, text, reverse);
        system.ProcessEffect(integer, text, !reverse);
    }
    return 0;
}
