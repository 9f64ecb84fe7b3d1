#include "slot/panels/ScratchCardRules.h"

#include <cstdlib>
#include <utility>

#include "engine/Random.h"

namespace panels {

const ScratchPrize jackpotScratchPrizes[kScratchPrizeRows] = {
    {0.2, 3},    {0.2, 6},    {0.125, 7},  {0.119, 9},  {0.059, 0},  {0.048, 13}, {0.036, 14}, {0.024, 17},
    {0.036, 7},  {0.033, 0},  {0.03, 14},  {0.026, 20}, {0.023, 29}, {0.02, 0},   {0.014, 43}, {0.007, 57},
};

int scratchPrizeRowFor(double u) {
    for (int i = 0; i < kScratchPrizeRows; ++i) {
        u -= jackpotScratchPrizes[i].probability;
        if (u < 0) return i;
    }
    return 0;
}

ScratchRandom gameScratchRandom() {
    return ScratchRandom{[] { return engine::Random::uniform(); }, [] { return lrand48(); }};
}

namespace {

bool isZero(int row) { return jackpotScratchPrizes[row].multiplier == 0; }

// A pick may join the earlier ones when it differs from each and is not a second zero row.
bool acceptable(const int* picks, int n, int row) {
    for (int i = 0; i < n; ++i) {
        if (picks[i] == row) return false;
        if (isZero(picks[i]) && isZero(row)) return false;
    }
    return true;
}

// Draws bounded in number, so that a broken generator cannot hang the deal: past the bound the
// first acceptable row in table order is taken (with four picks one always exists).
constexpr int kMaxDraws = 100000;

}  // namespace

int drawScratchCandidate(const ScratchRandom& random, const int* picks, int n) {
    for (int k = 0; k < kMaxDraws; ++k) {
        const int row = scratchPrizeRowFor(random.uniform());
        if (acceptable(picks, n, row)) return row;
    }
    for (int row = 0; row < kScratchPrizeRows; ++row)
        if (acceptable(picks, n, row)) return row;
    return 0;
}

namespace {

int below(const ScratchRandom& random, int n) {
    const long v = random.integer();
    return static_cast<int>((v < 0 ? -v : v) % n);
}

}  // namespace

ScratchDeal dealScratchCard(const ScratchRandom& random) {
    ScratchDeal deal;
    for (int n = 0; n < 4; ++n) deal.picks[n] = drawScratchCandidate(random, deal.picks, n);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (jackpotScratchPrizes[deal.picks[j]].multiplier > jackpotScratchPrizes[deal.picks[i]].multiplier)
                std::swap(deal.picks[i], deal.picks[j]);

    const int k = below(random, 4);
    deal.prizeCandidate = k;
    deal.prizeRow = deal.picks[k];

    int* e = deal.cells;
    const int start[9] = {0, 0, 1, 1, 2, 2, 3, 3, k};
    for (int i = 0; i < 9; ++i) e[i] = start[i];
    for (int n = 0; n < 5; ++n) std::swap(e[below(random, 9)], e[0]);

    // The prize row: its cells that already hold the prize keep it; every prize entry outside
    // the row is exchanged with the row's next cell that does not hold it.
    const int r = below(random, 3);
    deal.prizeCardRow = r;
    for (int i = 0; i < 9; ++i) {
        if (i / 3 == r || e[i] != k) continue;
        for (int p = 3 * r; p < 3 * r + 3; ++p) {
            if (e[p] != k) {
                std::swap(e[i], e[p]);
                break;
            }
        }
    }
    return deal;
}

}  // namespace panels
