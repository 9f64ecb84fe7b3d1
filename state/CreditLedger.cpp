/*
 * Books every credit gain into the shared game data, raising the balance and then the statistics
 * of the gain's source. addCredit is the main entry: it updates the totals, tells the listener and
 * branches on the source, handing spin wins to bookSpinWin and paid sources to addPurchase. Items
 * and VIP points have entries of their own. Integer counters go through addTo or countOne, which
 * keep them inside the int32 range, while money sums are doubles. The public booking functions do
 * nothing while _cData is null.
 */
#include "state/CreditLedger.h"
#include "state/Numbers.h"

#include <cmath>
#include <limits>

#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/QDUserDefaults.h"
#include "state/WeekdayEvents.h"

namespace {

// While this is null, bookSpinWin treats no feature machine's bet as reaching the minimum.
FeatureMinimumBetFunction featureMinimumBet = nullptr;
CreditBookingListener bookingListener;


// An int counter takes the integer part of (old value + amount).
void addTo(int32_t& field, double amount) {
    // The sum is made in double, so it cannot overflow as an int addition could. Fractions do not
    // build up across calls: 10 plus 0.6 is stored as 10, and a second 0.6 leaves it at 10.
    double sum = static_cast<double>(field) + amount;
    if (std::isnan(sum)) return;
    field = clampToInt32(sum);
}

// Stops at the int32 maximum, since one more increment would be signed overflow.
void countOne(int32_t& field) {
    if (field < std::numeric_limits<int32_t>::max()) ++field;
}

// The entry of the per-machine arrays of the machine being played, or -1 (no machine).
int currentMachine() { return machineIndexForRow(locationIndex); }

// With no current machine the amount is left out of the per-machine sums; the balance already has
// it from addCredit.
void bookMachineWin(GameData& d, double amount) {
    int m = currentMachine();
    if (m >= 0) d.machineWins[m] += amount;
}

// The slot indexes the credit and count arrays alike and is not range-checked; addCredit passes
// the constants 2, 3, 5 and 7.
void bookSourceSlot(GameData& d, int slot, double amount) {
    d.sessionCreditBySource[slot] += amount;
    countOne(d.sessionCountBySource[slot]);
}

// Whether the weekday event of a feature kind runs now.
bool featureEventActive(const GameData& d, int kind) {
    switch (kind) {
        case kFeatureWheel: return wheelDaySecondsLeft() > 0;
        case kFeatureJackpotScratch: return jackpotFrenzyMultiplier() == kFeatureJackpotScratch;
        case kFeatureNone: return d.jackpotFrenzyOn;
        default: return false;
    }
}

// Runs for each spin-win booking whatever the amount, so the spin, wager and event counts also
// grow on an amount of 0. The stake is read from selectedBet at booking time, so that must still
// be the bet of the spin being booked.
void bookSpinWin(GameData& d, double amount, double extra) {
    const double bet = static_cast<double>(d.selectedBet);

    countOne(d.levelSpinWinCount);
    int m = currentMachine();
    if (m >= 0) {
        countOne(d.machineSpins[m]);
        d.machineWins[m] += amount;
        d.machineWagers[m] += bet;
    }

    // Here extra is a code: 0 for a plain line win, 1 for one that also counts as a wild win. Any
    // other value skips these line counters but still reaches the machine, event and biggest-win
    // statistics below.
    if (extra == 0.0 || extra == 1.0) {  // line wins
        addTo(d.credit345, amount);
        addTo(d.credit345ForTourney, amount);
        addTo(d.session345Credit, amount);
        d.level345Credit += amount;
        if (extra == 1.0) {
            addTo(d.wildCredit, amount);
            addTo(d.wildCreditForTourney, amount);
            addTo(d.sessionWildCredit, amount);
            d.levelWildCredit += amount;
        }
    }

    // Per-event play-session statistics; they have rows for the kinds 0..4 only, so a
    // river machine's win is not counted there.
    const int kind = checkRiverState(locationIndex);
    if (kind >= 0 && kind < GameData::kEventKinds) {
        // The second index splits each kind's figures into event off (0) and event on (1).
        const int active = featureEventActive(d, kind) ? 1 : 0;
        d.sessionWagerByEvent[kind][active] += bet;
        countOne(d.sessionSpinsByEvent[kind][active]);
        bool playing = false;
        if (kind == kFeatureNone) {
            // Machines without a feature have no minimum bet to compare with, so a jackpot bet
            // level above 0 decides instead.
            playing = d.jackpotBetLevel > 0;
        } else if (featureMinimumBet != nullptr) {
            playing = bet >= featureMinimumBet(locationIndex);
        }
        if (playing) countOne(d.sessionOffEventSpins[kind][active]);
    }

    if (amount > d.biggestWinX) d.biggestWinX = amount;
    if (amount > d.sessionBiggestWin) d.sessionBiggestWin = amount;
    // A big win is one of at least 10 times a real stake.
    if (bet > 0 && amount / bet >= 10.0) {
        // With a stake of 200, a win of 2000 gives exactly 10 and counts, while 1999 gives 9.995
        // and does not. A zero stake fails the first test, so the division is never made.
        d.sessionBigWinCount += 1.0;
        d.lastBigWin = amount;
        countOne(d.totalBigWins);
    }
}

}  // namespace

void setFeatureMinimumBetFunction(FeatureMinimumBetFunction function) { featureMinimumBet = function; }

// Holds one listener at a time: a new one replaces the old, and an empty one turns the notice off.
void setCreditBookingListener(CreditBookingListener listener) { bookingListener = std::move(listener); }

// The meaning of extra depends on the source: a price for purchases, a line-win code for spins, a
// multiplier for the time-quest wheel. The listener runs after the balance and session total have
// grown but before the source's own counters, so a listener reading those counters sees their old
// values.
void addCredit(double amount, kCreditAddFromType from, double extra) {
    if (_cData == nullptr) return;
    GameData& d = *_cData;
    d.credits += amount;
    d.sessionCreditsTotal += amount;
    if (bookingListener) bookingListener(amount, from, extra);

    switch (from) {
        case kCreditAddFromPurchase:
            d.sessionIapCredit += amount;
            d.mixCreditsFromIAP += amount;
            // A price of 0 or less still grants the credits but is not counted as a purchase.
            addPurchase(extra);
            break;
        case kCreditAddFromLizardBank:
            d.sessionLizardCredit += amount;
            d.mixCreditsFromLizard += amount;
            d.machinelessWin += amount;
            addPurchase(extra);
            break;
        case kCreditAddFromSpinWin:
            bookSpinWin(d, amount, extra);
            break;
        case kCreditAddFromFreeSpins:
            d.levelStatueCredit += amount;
            d.sessionStatueCredit += amount;
            countOne(d.sessionStatueWinCount);
            countOne(d.levelStatusWinCount);
            countOne(d.statueWinCount);
            countOne(d.statueWinCountForTourney);
            break;
        case kCreditAddFromBonusGame:
            d.levelFeatureCredit += amount;
            d.sessionFeatureCredit += amount;
            countOne(d.sessionFeatureWinCount);
            countOne(d.levelFeatureWinCount);
            countOne(d.featureWinCount);
            countOne(d.featureWinCountforTourney);
            break;
        case kCreditAddFromJackpot:
            // The spin road has booked the run as a spin win already (the first of the three
            // bookings of a jackpot win); booking it again would count the run twice.
            d.levelJackpotCredit += amount;
            d.sessionJackpotCredit += amount;
            countOne(d.sessionJackpotWinCount);
            countOne(d.levelJackpotWinCount);
            countOne(d.jackpotWinCount);
            countOne(d.jackpotWinCountforTourney);
            break;
        case kCreditAddFromLevelUp:
            d.mixCreditsLevelUp += amount;
            addTo(d.sessionLevelUpCredit, amount);
            // A positive extra is recorded in the level-up figures only; it does not pass through
            // addPurchase, so purchaseTimes and totalMoneySpent stay as they are.
            if (extra > 0) {
                countOne(d.sessionLevelUpPurchases);
                d.sessionLevelUpPurchaseCredit += extra;
            }
            break;
        case kCreditAddFromReturnBonus: {
            d.mixCreditsReturnBonus += amount;
            d.sessionReturnBonusCredit += amount;
            // The history packs the latest values one byte each, newest lowest: 0x00000102 with an
            // extra of 3 becomes 0x00010203. The fifth booking pushes the oldest byte out. The
            // shift is done unsigned so that a set top bit causes no trouble.
            uint32_t history = static_cast<uint32_t>(d.returnBonusHistory) << 8;
            history |= static_cast<uint32_t>(clampToInt32(extra));
            d.returnBonusHistory = static_cast<int32_t>(history);
            d.machinelessWin += amount;
            break;
        }
        case kCreditAddFromReturnBonusStreak:
            addTo(d.sessionCardCredit, amount);
            d.mixCreditsCard += amount;
            countOne(d.mixCardCollectedCount);
            d.machinelessWin += amount;
            // Raises the same counter that addSpecialItem fills for scratchers, so this bonus adds
            // one to it besides the credits.
            countOne(d.scratchCount);
            QDUserDefaults::standardUserDefaults()->setDouble(static_cast<double>(engine::Clock::time()),
                                                              "LAST_WHEEL_NEW_TIME");
            break;
        case kCreditAddFromWheelOfWealth:
            // An extra of exactly 0 goes to slot 2 and any other value to slot 3, which keeps two
            // kinds of wheel win apart.
            bookSourceSlot(d, extra == 0.0 ? 2 : 3, amount);
            bookMachineWin(d, amount);
            break;
        case kCreditAddFromJackpotScratch:
            bookSourceSlot(d, 7, amount);
            bookMachineWin(d, amount);
            break;
        case kCreditAddFromGiftGame:
            bookSourceSlot(d, 5, amount);
            bookMachineWin(d, amount);
            break;
        case kCreditAddFromScratchCard:
            // Only paying cards count here, while the next counter takes every card; their
            // difference is the number of cards that paid nothing.
            if (amount > 0) countOne(d.sessionScratchWinCount);
            countOne(d.sessionScratchCount);
            d.sessionScratchCredit += amount;
            d.mixCreditsScratch += amount;
            d.machinelessWin += amount;
            break;
        case kCreditAddFromBetOfFaith:
            d.sessionSource18Credit += amount;
            d.machinelessWin += amount;
            break;
        case kCreditAddFromFriendGift:
            d.mixCreditsFromFriend += amount;
            d.machinelessWin += amount;
            break;
        case kCreditAddFromVideo:
            d.sessionVideoCredit += amount;
            d.mixCreditsVideo += amount;
            d.machinelessWin += amount;
            break;
        case kCreditAddFromExternalReward:
            d.mixCreditsNotification += amount;
            d.sessionNotificationCredit += amount;
            d.machinelessWin += amount;
            break;
        case kCreditAddFromTimeQuestWheel:
            d.machinelessWin += amount;
            d.sessionWheelPurchaseCredit += amount;
            d.mixTotalWheelCredits += amount;
            d.sessionWheelPurchaseSpins += 1.0;
            countOne(d.mixTotalWheelSpins);
            addTo(d.mixTotalWheelMultipliers, extra);
            break;
        case kCreditAddFromRiver:
            d.machinelessWin += amount;
            break;
        case kCreditAddFromDoubleWin:
            bookMachineWin(d, amount);
            countOne(d.sessionDoubleGameCount);
            d.sessionDoubleGameCredit += amount;
            break;
        // These sources have no statistics of their own: only the balance, the session total and
        // the listener learn of them.
        case kCreditAddFromLuckyChallenge:
        case kCreditAddFromPendingAward:
        case kCreditAddFromJackpotCollect:
        case kCreditAddFromTournament:
        case kCreditAddFromCorrection:
        case kCreditAddFromOfferGift:
        default:
            break;
    }
}

void addPurchase(double value) {
    if (_cData == nullptr) return;
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // values; a NaN would spoil totalMoneySpent for good.
    if (!(value > 0)) return;
    countOne(_cData->purchaseTimes);
    _cData->totalMoneySpent += value;
}

void addSpecialItem(kSpecialItemType item, int count, kItemAddFromType from, double price) {
    if (_cData == nullptr) return;
    GameData& d = *_cData;
    switch (item) {
        case kSpecialItemScratcher:
            // Counts one purchase however many cards it holds: a pack of 5 adds 1 to these two
            // counters and 5 to scratchCount.
            countOne(d.sessionScratchPurchases);
            countOne(d.mixScratchWinCount);
            addTo(d.scratchCount, count);
            break;
        case kSpecialItemWheelSpin:
            addTo(d.whSpins, count);
            break;
        case kSpecialItemTicket:
            addTo(d.bofTickets, count);
            break;
        default:
            break;
    }
    if (from == kItemAddFromPurchase) {
        d.mixMoneyForScratcher += price;
        addPurchase(price);
    }
}

void addVipPoints(double points) {
    if (_cData == nullptr) return;
    GameData& d = *_cData;
    addTo(d.vipPoint, points);
    // The step gets the old level with the raised points and may change both, so its level and
    // points are stored together.
    VipStanding standing = vipLadderStep(d.vipLevel, d.vipPoint);
    d.vipLevel = standing.level;
    d.vipPoint = standing.points;
    if (d.vipLevel < kVipTopLevel) engine::log("viplevel=%d, vipPoints=%d", d.vipLevel, d.vipPoint);
}
