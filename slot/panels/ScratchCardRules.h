#pragma once
// The jackpot scratch card's prize table and the deal of a card, as functions of their random
// sources, so that tests can deal many cards from many seeds.
#include <functional>

namespace panels {

struct ScratchPrize {
    double probability;
    double multiplier;  // 0: the Scratch Again prize
};
constexpr int kScratchPrizeRows = 16;
extern const ScratchPrize jackpotScratchPrizes[kScratchPrizeRows];

// The prize row of a uniform draw u in [0, 1): subtract each row's probability from u in turn and
// take the row that makes it negative; row 0 when none does.
int scratchPrizeRowFor(double u);

// A dealt card.
struct ScratchDeal {
    // The four prize candidates (rows of the prize table), distinct, at most one of them with
    // multiplier 0, in descending multiplier order.
    int picks[4]{};
    // The candidate (0..3) the card pays and its row.
    int prizeCandidate = 0;
    int prizeRow = 0;
    // The row of the card (0..2, top to bottom) that holds the prize three times.
    int prizeCardRow = 0;
    // The candidate (0..3) under each cell, row by row: every candidate twice, the prize candidate
    // three times, all three in prizeCardRow.
    int cells[9]{};
};

// Where the deal draws from: uniform doubles in [0, 1) for the prize draws (the dSFMT state) and
// non-negative integers for the layout (lrand48).
struct ScratchRandom {
    std::function<double()> uniform;
    std::function<long()> integer;
};
// The game's own generators.
ScratchRandom gameScratchRandom();

// Candidate n of a card whose first n candidates are picks[0..n-1]: a fresh prize draw until it
// differs from every earlier pick and is not a second zero-multiplier row.
int drawScratchCandidate(const ScratchRandom& random, const int* picks, int n);

// Draws the four candidates (each a fresh prize draw until it differs from the earlier picks and
// is not a second zero-multiplier row), sorts them, chooses the prize among them with equal
// chances, and lays the nine cells out.
ScratchDeal dealScratchCard(const ScratchRandom& random);

}  // namespace panels
