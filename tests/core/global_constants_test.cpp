/*
 * Pins the shared constants that other code and data rely on: keyword names, the order of the
 * level event kinds, the sine and cosine tables and the reference screen numbers. Names are
 * compared as HashedName values, so text typed in another case must still match its constant. The
 * event constants serve as indices into kLevelEventKinds, which ties the order of that array to
 * their values.
 */
#include "core/global_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(GlobalConstants, DataWrittenInAnyCaseMatchesTheKeywords)
{
    struct Case {
        const char* data;
        const num::HashedName& constant;
    };
    const Case cases[] = {
        {"waiting_to_pay", constants::kGroupWaitingToPay},
        {"Waiting_Prop", constants::kGroupWaitingProp},
        {"failure", constants::kGroupFailure},
        {"combi", constants::kPropModeCombi},
        {"Norml", constants::kPropModeNorml},
        {"star_before", constants::kLevelEventKinds[constants::kEventStarBefore]},
        {"customer_leave_not_below_heart", constants::kLevelEventKinds[constants::kEventCustomerLeaveNotBelowHeart]},
        {"event_customer", constants::kLevelEventKinds[constants::kEventEventCustomer]},
        {"shrink_tray", constants::kLevelEventKinds[constants::kEventShrinkTray]},
    };
    for (const Case& c : cases) EXPECT_EQ(num::HashedName(c.data), c.constant) << c.data;
    // Near names stay apart.
    EXPECT_NE(num::HashedName("waiting"), constants::kGroupWaitingProp);
    EXPECT_NE(constants::kGroupWaiting, constants::kGroupWaitingInQueue);
}

TEST(GlobalConstants, LevelEventKindsAreDistinctAndInOrder)
{
    ASSERT_EQ(constants::kLevelEventKindCount, 36);
    std::set<int32_t> hashes;
    for (const num::HashedName& kind : constants::kLevelEventKinds) {
        EXPECT_FALSE(kind.IsEmpty());
        hashes.insert(kind.GetHash());
    }
    // The set drops equal hashes, so a size of 36 proves that no two kinds collide.
    EXPECT_EQ(hashes.size(), 36u);
    // Entries at both ends and in the middle are pinned, because a kind inserted or removed would
    // shift the ones after it.
    EXPECT_EQ(constants::kLevelEventKinds[0].GetName(), "STAR_BEFORE");
    EXPECT_EQ(constants::kLevelEventKinds[19].GetName(), "QUICK_COMBO");
    EXPECT_EQ(constants::kLevelEventKinds[20].GetName(), "COUNTDOWN");
    EXPECT_EQ(constants::kLevelEventKinds[35].GetName(), "SHRINK_TRAY");
}

TEST(GlobalConstants, TrigTablesMakeOneTurnInSixteenSteps)
{
    using constants::kCosTable;
    using constants::kSinTable;
    EXPECT_EQ(kCosTable[0], 1.0f);
    EXPECT_EQ(kCosTable[16], 1.0f);
    EXPECT_EQ(kSinTable[0], 0.0f);
    EXPECT_FLOAT_EQ(kCosTable[8], -1.0f);
    EXPECT_FLOAT_EQ(kSinTable[4], 1.0f);
    // The truncated pi leaves the quarter and half turns a hair short, which the tables keep:
    // exact pi would give values within 1e-7 of zero here.
    EXPECT_NEAR(kCosTable[4], 1.2676e-6f, 1e-9f);
    // With pi short by about 2.5352e-6, the sine at the half turn equals that gap, and the cosine
    // at the quarter turn equals half of it.
    EXPECT_NEAR(kSinTable[8], 2.5352e-6f, 1e-9f);
    for (int k = 0; k < constants::kTrigTableSize; ++k) {
        EXPECT_NEAR(kCosTable[k] * kCosTable[k] + kSinTable[k] * kSinTable[k], 1.0f, 1e-6f) << k;
        // Mirrored steps differ by up to twice the gap in pi, about 5.1e-6, hence a wider
        // tolerance than for the sum of squares, which holds for any angle.
        EXPECT_NEAR(kCosTable[k], kCosTable[16 - k], 1e-5f) << k;
    }
}

TEST(GlobalConstants, ReferenceScreenNumbers)
{
    EXPECT_EQ(constants::kDesignWidthF, 800.0f);
    EXPECT_EQ(constants::kDesignHeightF, 600.0f);
    EXPECT_FLOAT_EQ(constants::kReferencePixel * constants::kDesignWidthF, 1.0f);
    // 0.000025 is 0.005 squared, and 0.005 is four times kReferencePixel (1 / 800 = 0.00125).
    EXPECT_FLOAT_EQ(constants::kScrollDragThresholdSq, 0.000025f);
}

} // namespace
