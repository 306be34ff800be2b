/*
 * Builds the shared keyword names, default texts and trigonometry tables while static objects are
 * set up, before main runs. Each keyword computes its hash once here, so later comparisons against
 * data are integer compares. Within this file the objects are built from top to bottom, but C++
 * fixes no order between files. A static constructor elsewhere must therefore not read these
 * values, as it could meet them before they are built.
 */
#include "core/global_constants.h"

#include <cmath>

namespace constants {

const num::HashedName kPropModeCombi("COMBI");
const num::HashedName kPropModeRefil("REFIL");
const num::HashedName kPropModeDelay("DELAY");
const num::HashedName kPropModeNorml("NORML");

const num::HashedName kGroupWaiting("WAITING");
const num::HashedName kGroupWaitingProp("WAITING_PROP");
const num::HashedName kGroupWorking("WORKING");
const num::HashedName kGroupWorkDone("WORK_DONE");
const num::HashedName kGroupWaitingToPay("WAITING_TO_PAY");
const num::HashedName kGroupWaitingInQueue("WAITING_IN_QUEUE");
const num::HashedName kGroupPaid("PAID");
const num::HashedName kGroupPaidComplete("PAID_COMPLETE");
const num::HashedName kGroupDone("DONE");
const num::HashedName kGroupFailure("FAILURE");

// The position of a name is its LevelEventKind number, so this list and the enum must change
// together and in the same order. SERVE_BEFORE stands at index 10, which is kEventServeBefore. A
// name too few still compiles: the last element is then an empty name with hash -1.
const num::HashedName kLevelEventKinds[kLevelEventKindCount] = {
    num::HashedName("STAR_BEFORE"),
    num::HashedName("SHARE_THE_LOVE"),
    num::HashedName("TABLE_STATE_TIME_LESS"),
    num::HashedName("CUSTOMER_LEAVE_NOT_BELOW_HEART"),
    num::HashedName("CHECKOUT_COMBO"),
    num::HashedName("GAIN_MINIGAME_HEARTS"),
    num::HashedName("MINIGAME_TIME_LESS"),
    num::HashedName("MINIGAME_EACH_TIME_LESS"),
    num::HashedName("NO_DELETE"),
    num::HashedName("KEEP_ITEM_FOR"),
    num::HashedName("SERVE_BEFORE"),
    num::HashedName("CUSTOMER_QUEUE"),
    num::HashedName("CUSTOMER_WAITING_PROP"),
    num::HashedName("CREATE_COMBI"),
    num::HashedName("NO_DEPLETE_STOCK"),
    num::HashedName("SERVE_ITEM"),
    num::HashedName("NO_SERVE_ITEM"),
    num::HashedName("SERVE_COMBO"),
    num::HashedName("NOT_SAME_CUSTOMER"),
    num::HashedName("QUICK_COMBO"),
    num::HashedName("COUNTDOWN"),
    num::HashedName("LIMIT_USAGE"),
    num::HashedName("NO_CHECKOUT_COMBO"),
    num::HashedName("NO_CUSTOMER_WAIT"),
    num::HashedName("FULL_ORDER"),
    num::HashedName("CHECKOUT_HEARTS_LESS"),
    num::HashedName("CHECKOUT_HEARTS_EQUAL"),
    num::HashedName("IGNORE_CUSTOMER"),
    num::HashedName("NO_IDLE"),
    num::HashedName("CHECKOUT_WINDOW"),
    num::HashedName("NO_KEEP_ITEM"),
    num::HashedName("CLEAN_IN_A_ROW"),
    num::HashedName("NO_TRAY_FILL"),
    num::HashedName("CREATE_COMBI_WITH"),
    num::HashedName("EVENT_CUSTOMER"),
    num::HashedName("SHRINK_TRAY"),
};

const std::string kDefaultLanguage = "english";
const std::string kFontListFile = "fonts/fonts.lua";
const std::string kDefaultParticleImage = "effects/default_part.png";
const std::string kAutoSetting = "auto";
const std::string kDistroFolder = "distro/";
const std::string kUIFolder = "ui/";
const std::string kCompiledScriptSuffix = "c";
const std::string kDropEffectName = "VFXDrop";

namespace {

// Computed in double precision, stored as floats.
std::array<float, kTrigTableSize> MakeTrigTable(double (*fn)(double))
{
    std::array<float, kTrigTableSize> t{};
    // The angle is multiplied out for each k instead of summed, so rounding errors do not pile up.
    // The step is slightly below pi/8, so entry 16 closes the turn only nearly: its sine is about
    // -0.000005, not 0.
    for (int k = 0; k < kTrigTableSize; ++k) t[k] = static_cast<float>(fn(k * kTrigStep));
    return t;
}

} // namespace

// The lambda picks the double overload of std::cos, whose bare name would be ambiguous to code
// that expects one function.
const std::array<float, kTrigTableSize> kCosTable = MakeTrigTable([](double a) { return std::cos(a); });
const std::array<float, kTrigTableSize> kSinTable = MakeTrigTable([](double a) { return std::sin(a); });

} // namespace constants
