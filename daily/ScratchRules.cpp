/*
 * Computes scratch cards as plain data: the prize table, the card that a draw number gives, the
 * order its prizes come up in, and the figures shown with them. The regular prizes are filled in
 * during static initialisation. A card is made first, by draw or as a gift, and shuffleRevealOrder
 * then mixes its first nine entries into a separate array, leaving the card as dealt. Randomness
 * comes in from the caller, so equal draws give equal cards.
 */
#include "daily/ScratchRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

// Zero until the initialiser below has run, so static initialisers in other source files must not
// rely on the prizes.
double scratch_price[kScratchTiers][kScratchPrizes];

namespace {

// Fills the regular columns once, before main.
[[maybe_unused]] const bool kPricesFilled = [] {
    // The running products stay unrounded and only the stored copy is rounded: prize 0 is 27,562.5
    // at tier 2 and stored as 27,563, but tier 3 grows from 27,562.5.
    double exact[8] = {25000, 45000, 70000, 80000, 110000, 130000, 150000, 210000};
    for (int tier = 0; tier < kScratchTiers; ++tier) {
        if (tier > 0) {
            const double factor = tier <= 2 ? 1.05 : tier <= 6 ? 1.02 : 1.01;
            for (double& v : exact) v *= factor;
        }
        for (int k = 0; k < 8; ++k) scratch_price[tier][k] = std::floor(exact[k] + 0.5);
    }
    return true;
}();

}  // namespace

int scratchTierRow(int tier) { return std::clamp(tier, 0, kScratchTiers - 1); }

int scratchBoostLevel(int tier) {
    if (tier == -1) return 1;
    // Tier 58 gives 298; from tier 59 on the cap of 299 holds.
    return std::min(5 * tier + 8, 299);
}

ScratchCard scratchCardFor(long draw, bool forced) {
    ScratchCard card;
    int prize = -1;
    if (forced) {
        prize = kScratchForcedPrize;
    } else {
        static const int kUpTo[8] = {17, 30, 39, 47, 54, 59, 62, 64};
        // The remainder of a negative number is negative in C++, so it is folded into 0..99: a
        // draw of -1 gives 99, no win.
        const long r = ((draw % 100) + 100) % 100;
        // Stops at the first bound that r does not exceed: 18 passes 17 and stops at 30, prize 1.
        // From 65 on prize stays -1.
        for (int k = 0; k < 8 && prize < 0; ++k)
            if (r <= kUpTo[k]) prize = k;
    }
    if (prize < 0) {
        // Each index from 0 to 7 stands here exactly twice, so no three pads can match in any
        // order.
        static const int kNoWin[kScratchPads] = {7, 0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6};
        std::copy(std::begin(kNoWin), std::end(kNoWin), card.cardValues);
        card.winTag = 0;
        return card;
    }
    // k, k, k, then 1..7 with k put as 0 (twice over, the second time without its last entry).
    int others[7];
    // For prize 2 the others are 1, 0, 3, 4, 5, 6, 7, and the card reads 2, 2, 2, 1, 0, 3, 4, 5,
    // 6, 7, 1, 0, 3, 4, 5, 6 with winTag 3. No other prize appears more than twice.
    for (int i = 0; i < 7; ++i) others[i] = i + 1 == prize ? 0 : i + 1;
    card.cardValues[0] = card.cardValues[1] = card.cardValues[2] = prize;
    for (int i = 0; i < 7; ++i) card.cardValues[3 + i] = others[i];
    for (int i = 0; i < 6; ++i) card.cardValues[10 + i] = others[i];
    card.winTag = prize + 1;
    return card;
}

ScratchCard giftScratchCard() {
    static const int kGift[kScratchPads] = {8, 8, 8, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6};
    ScratchCard card;
    std::copy(std::begin(kGift), std::end(kGift), card.cardValues);
    card.winTag = kScratchGiftSlot + 1;
    return card;
}

void shuffleRevealOrder(const ScratchCard& card, int revealOrder[kScratchRevealOrder], const std::function<long()>& draw) {
    std::copy(card.cardValues, card.cardValues + kScratchRevealOrder, revealOrder);
    // Swaps only reorder, so the three equal prizes of a winning card stay among the nine. draw is
    // called exactly nine times, also when an entry swaps with itself.
    for (int i = 0; i < kScratchRevealOrder; ++i) {
        const long j = ((draw() % kScratchRevealOrder) + kScratchRevealOrder) % kScratchRevealOrder;
        std::swap(revealOrder[i], revealOrder[j]);
    }
}

std::string convertCredit(double n) {
    char text[48];
    // The unit is chosen before rounding, so 1,500 prints as "1.5k" and 999,999 as "1000.0k".
    if (n <= 999) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    } else if (n <= 999999) {
        std::snprintf(text, sizeof text, "%0.01fk", static_cast<double>(static_cast<float>(n) / 1000.0f));
    } else if (n <= 999999999) {
        std::snprintf(text, sizeof text, "%0.01fm", static_cast<double>(static_cast<float>(n) / 1000000.0f));
    } else {
        std::snprintf(text, sizeof text, "%0.01fb", static_cast<double>(static_cast<float>(n) / 1000000000.0f));
    }
    return text;
}

int scratchHappyTime(int weekday, int mondaySlot, double lighteningSecondsLeft, double wheelDaySecondsLeft) {
    return weekday == mondaySlot && lighteningSecondsLeft == -1 && wheelDaySecondsLeft == -1 ? 2 : 4;
}
