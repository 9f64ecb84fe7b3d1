// The ledger learns the side feature's minimum bet from the slot screen, so a spin win at or above
// that bet counts as a spin played at the feature.
#include <gtest/gtest.h>

#include "SlotScreenFixture.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/math/BetTables.h"
#include "state/CreditLedger.h"
#include "state/MachineStats.h"

namespace {

using slottest::SlotScreenTest;

TEST_F(SlotScreenTest, SpinWinsAtTheFeatureMinimumBetCountAsFeatureSpins) {
    int row = -1;
    int kind = -1;
    for (int r = 0; r < 25 && row < 0; ++r) {
        const int k = checkRiverState(r);
        if (featureBetIndexesFor(r) != nullptr && k > 0 && k < GameData::kEventKinds) {
            row = r;
            kind = k;
        }
    }
    ASSERT_GE(row, 0) << "no machine with a side feature and feature bets";
    locationIndex = row;
    writeRules(slottest::screenRules());
    ASSERT_NE(open(), nullptr);

    const double minimum = featureMinimumBet(row);
    GameData& d = *_cData;
    const int before = d.sessionOffEventSpins[kind][0] + d.sessionOffEventSpins[kind][1];
    d.selectedBet = static_cast<decltype(d.selectedBet)>(minimum);
    addCredit(10, kCreditAddFromSpinWin, 0);
    const int atMinimum = d.sessionOffEventSpins[kind][0] + d.sessionOffEventSpins[kind][1];
    d.selectedBet = static_cast<decltype(d.selectedBet)>(minimum - 1);
    addCredit(10, kCreditAddFromSpinWin, 0);
    const int belowMinimum = d.sessionOffEventSpins[kind][0] + d.sessionOffEventSpins[kind][1];
    EXPECT_EQ(atMinimum, before + 1);
    EXPECT_EQ(belowMinimum, atMinimum);
}

}  // namespace
