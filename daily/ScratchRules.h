#pragma once
// The rules of the scratch cards: the prize table by scratch tier, the deal of a card, the order in
// which its prizes come up, the short prize texts and the free-scratch report's hours.
//
// A card is sixteen prize indices by reveal position (cardValues) and a winTag (the winning prize
// index + 1, 0 when the card does not win). The first nine entries hold the three equal prizes of
// a winning card; they come up in a shuffled order (revealOrder), so a win is decided by the ninth
// pad at the latest, and the last seven never repeat the winning prize.
#include <cstdint>
#include <functional>
#include <string>

constexpr int kScratchTiers = 101;      // rows 0..100
constexpr int kScratchPrizes = 9;       // columns 0..7 regular, 8 the gift slot
constexpr int kScratchGiftSlot = 8;
constexpr int kScratchPads = 16;
constexpr int kScratchRevealOrder = 9;
constexpr int kScratchForcedPrize = 6;  // the first cards dealt on a device win this prize
constexpr int kScratchForcedCards = 3;

// The prize table: whole credits by tier and prize index. Tier 0 holds 25,000 .. 210,000; each
// further tier grows by 1.05 (tiers 1, 2), 1.02 (3..6) or 1.01 (7..100) as a running product,
// rounded half up. The gift slot is 0 until a gift card writes its value there; the table holds
// doubles so that a gift of any size (a multiple of the bet) keeps its value.
extern double scratch_price[kScratchTiers][kScratchPrizes];

// The tier as a row of the table: clamped to 0..100.
int scratchTierRow(int tier);
// The level at which the tier rises, as "Level %d" shows it: 5 x tier + 8, at most 299; 1 for -1.
int scratchBoostLevel(int tier);

struct ScratchCard {
    int cardValues[kScratchPads] = {};
    int winTag = 0;
};
// The card of a draw: a forced card wins prize 6; otherwise r = draw mod 100 selects it (0..17
// prize 0, 18..30 prize 1, 31..39 prize 2, 40..47 prize 3, 48..54 prize 4, 55..59 prize 5, 60..62
// prize 6, 63..64 prize 7, 65..99 no win).
ScratchCard scratchCardFor(long draw, bool forced);
// The gift card: it always wins the gift slot.
ScratchCard giftScratchCard();
// The first nine entries of the card, shuffled: for i = 0..8 entry i swaps with entry draw() mod 9.
void shuffleRevealOrder(const ScratchCard& card, int revealOrder[kScratchRevealOrder], const std::function<long()>& draw);

// The short prize text: "%d" up to 999, then "%0.01fk", "%0.01fm", "%0.01fb" of the amount over
// 1,000, 1,000,000, 1,000,000,000 (divided in single precision). 25,000 gives "25.0k".
std::string convertCredit(double n);

// The free-scratch report's hours: 2 when the weekday last stored is the wheel day and both
// countdowns, read afresh, say their day is not today (-1), else 4.
int scratchHappyTime(int weekday, int mondaySlot, double lighteningSecondsLeft, double wheelDaySecondsLeft);
// The time to the next free card after a report (four hours).
constexpr double kFreeScratchSeconds = 14400;
