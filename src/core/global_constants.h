// Process-wide constants that stand ready before main: the keyword names other subsystems
// compare data against, default texts and paths, and a few numbers and tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/hashed_name.h"

namespace constants {

// Every keyword below hashes case-insensitively, so data may write it in any case.

// Prop modes of the item balancer.
extern const num::HashedName kPropModeCombi;
extern const num::HashedName kPropModeRefil;
extern const num::HashedName kPropModeDelay;
extern const num::HashedName kPropModeNorml;

// States of a customer group.
extern const num::HashedName kGroupWaiting;
extern const num::HashedName kGroupWaitingProp;
extern const num::HashedName kGroupWorking;
extern const num::HashedName kGroupWorkDone;
extern const num::HashedName kGroupWaitingToPay;
extern const num::HashedName kGroupWaitingInQueue;
extern const num::HashedName kGroupPaid;
extern const num::HashedName kGroupPaidComplete;
extern const num::HashedName kGroupDone;
extern const num::HashedName kGroupFailure;

// Level event and challenge kinds, in the order the event manager numbers them.
enum LevelEventKind : int32_t {
    kEventStarBefore,
    kEventShareTheLove,
    kEventTableStateTimeLess,
    kEventCustomerLeaveNotBelowHeart,
    kEventCheckoutCombo,
    kEventGainMinigameHearts,
    kEventMinigameTimeLess,
    kEventMinigameEachTimeLess,
    kEventNoDelete,
    kEventKeepItemFor,
    kEventServeBefore,
    kEventCustomerQueue,
    kEventCustomerWaitingProp,
    kEventCreateCombi,
    kEventNoDepleteStock,
    kEventServeItem,
    kEventNoServeItem,
    kEventServeCombo,
    kEventNotSameCustomer,
    kEventQuickCombo,
    kEventCountdown,
    kEventLimitUsage,
    kEventNoCheckoutCombo,
    kEventNoCustomerWait,
    kEventFullOrder,
    kEventCheckoutHeartsLess,
    kEventCheckoutHeartsEqual,
    kEventIgnoreCustomer,
    kEventNoIdle,
    kEventCheckoutWindow,
    kEventNoKeepItem,
    kEventCleanInARow,
    kEventNoTrayFill,
    kEventCreateCombiWith,
    kEventEventCustomer,
    kEventShrinkTray,
    kLevelEventKindCount
};
extern const num::HashedName kLevelEventKinds[kLevelEventKindCount];

// Texts and paths.
extern const std::string kDefaultLanguage;       // "english"
extern const std::string kFontListFile;          // "fonts/fonts.lua"
extern const std::string kDefaultParticleImage;  // "effects/default_part.png"
extern const std::string kAutoSetting;           // "auto", shared by the editors
extern const std::string kDistroFolder;          // "distro/", more-games links
extern const std::string kUIFolder;              // "ui/", more-games links
extern const std::string kCompiledScriptSuffix;  // "c", appended to a script's file name
extern const std::string kDropEffectName;        // "VFXDrop"

// The design reference screen.
inline constexpr int32_t kDesignWidth = 800;
inline constexpr int32_t kDesignHeight = 600;
inline constexpr float kDesignWidthF = static_cast<float>(kDesignWidth);
inline constexpr float kDesignHeightF = static_cast<float>(kDesignHeight);
// One reference pixel (1/800), and the squared drag distance of four of them.
inline constexpr float kReferencePixel = 0.00125f;
inline constexpr float kScrollDragThresholdSq = (4.0f * kReferencePixel) * (4.0f * kReferencePixel);

// Cosine and sine of k * kTrigStep for k = 0..16: sixteen steps of the engine's truncated
// pi (3.14159012) / 8 make a full turn.
inline constexpr int kTrigTableSize = 17;
inline constexpr double kTrigStep = 0.3926987648;
extern const std::array<float, kTrigTableSize> kCosTable;
extern const std::array<float, kTrigTableSize> kSinTable;

} // namespace constants
