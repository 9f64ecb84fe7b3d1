#pragma once
// The credits ledger: every change of the player's credits other than the stake goes through
// addCredit, which books it by its reason into the counters of GameData. addPurchase,
// addSpecialItem and addVipPoints book what a purchase brings besides credits.
// All work on _cData and do nothing while it is null. None uploads the profile.
#include <cstdint>
#include <functional>

// The reason of a credit change. The values 15, 17 and 19 are not used.
enum kCreditAddFromType : int32_t {
    kCreditAddFromPurchase = 0,           // extra: the price paid
    kCreditAddFromLizardBank = 1,         // extra: the price paid
    kCreditAddFromSpinWin = 2,            // extra: 0 line win, 1 line win with a wild, 2 feature win
    kCreditAddFromFreeSpins = 3,
    kCreditAddFromBonusGame = 4,
    kCreditAddFromJackpot = 5,
    kCreditAddFromLuckyChallenge = 6,
    kCreditAddFromLevelUp = 7,            // extra: the price of a bought level-up reward, else 0
    kCreditAddFromPendingAward = 8,
    kCreditAddFromReturnBonus = 9,        // extra: the day's byte for GameData::returnBonusHistory
    kCreditAddFromJackpotCollect = 10,
    kCreditAddFromReturnBonusStreak = 11, // the monthly card's daily credits
    kCreditAddFromWheelOfWealth = 12,     // extra: 0 or another value (two statistics slots)
    kCreditAddFromJackpotScratch = 13,
    kCreditAddFromGiftGame = 14,
    kCreditAddFromScratchCard = 16,
    kCreditAddFromBetOfFaith = 18,
    kCreditAddFromFriendGift = 20,
    kCreditAddFromTournament = 21,
    kCreditAddFromVideo = 22,
    kCreditAddFromExternalReward = 23,
    kCreditAddFromTimeQuestWheel = 24,    // extra: the wheel multiplier
    kCreditAddFromRiver = 25,
    kCreditAddFromDoubleWin = 26,
    kCreditAddFromCorrection = 27,        // credits moved without a win: a negative amount that cancels a
                                          // second booking, the double-up's stake and its return
    kCreditAddFromOfferGift = 28,         // coins an offer gives away (the free coins of a new machine)
};

// The kind of item addSpecialItem adds.
enum kSpecialItemType : int32_t {
    kSpecialItemScratcher = 0,  // scratch cards
    kSpecialItemWheelSpin = 1,  // wheel spins
    kSpecialItemTicket = 2,     // bet-of-faith tickets
};

// Where added items come from.
enum kItemAddFromType : int32_t {
    kItemAddFromPurchase = 0,
};

// Adds the amount to the credits and the play-session total and books it under the reason.
// A negative amount lowers the credits. Reasons from 27 up book nothing more.
//
// A win of a free-spin series, a bonus game or a jackpot is booked three times:
// (X, kCreditAddFromSpinWin, 2.0), (X, the feature's reason, 0), (-X, kCreditAddFromCorrection, 0),
// so the credits grow by X once while the spin-win and the feature statistics both count it.
void addCredit(double amount, kCreditAddFromType from, double extra);

// Told of every booking addCredit makes, once the credits have changed (the headless player
// reports them).
// One listener at a time; an empty one removes it.
using CreditBookingListener = std::function<void(double amount, kCreditAddFromType from, double extra)>;
void setCreditBookingListener(CreditBookingListener listener);

// Money paid for a purchase: a value above 0 counts one purchase and adds to the total spent.
void addPurchase(double value);

// Bought special items; from kItemAddFromPurchase also books the price.
void addSpecialItem(kSpecialItemType item, int count, kItemAddFromType from, double price);

// Adds VIP points and climbs the VIP ladder; the level stays within 0..9.
void addVipPoints(double points);

// The lowest stake at which the side feature of a location row plays (the bet tables of the
// slot math, which sit above the game state, register it at start-up). Until one is set, no
// spin win counts towards GameData::sessionOffEventSpins of the feature kinds 1..4.
using FeatureMinimumBetFunction = double (*)(int row);
void setFeatureMinimumBetFunction(FeatureMinimumBetFunction function);
