/*
 * Plays one spin against the shared GameData. runPrepare takes the selected bet, checkStart
 * decides whether it can be paid and which reel configuration applies, prepareResultOrdinary books
 * the stake and refills the strips, and oneRunWithBet draws the field, evaluates its lines and
 * awards the features. The current machine's field is handed from the draw to the forced rules,
 * the cap and the evaluation, in that order. A tally made during the draw replaces a second count
 * as long as nothing changes the field afterwards. initWithNewReelRule loads the distribution,
 * lines and play modes that later spins read.
 */
#include "slot/math/SlotRules.h"

#include <climits>
#include <cmath>
#include <memory>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "slot/math/BetTables.h"
#include "state/MachineStats.h"

namespace {

constexpr size_t kKeptStakes = 50;
constexpr double kRescueBonusCredits = 10000.0;
constexpr double kRescueFreeSpinCredits = 5000.0;
constexpr int kRescueMaxLevel = 9;
constexpr int kAntiFarmingSpins = 500;

// An int counter raised by an amount, kept within the int range.
int32_t addSaturated(int32_t value, int64_t amount) {
    // Summed in 64 bits, so that INT32_MAX plus 1 is clamped and does not overflow.
    int64_t v = static_cast<int64_t>(value) + amount;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// hooks may be null; each use below tests it first.
SlotRules::SlotRules(GameData& d, vorsk_distribution& dist, bet_hand& h, SlotRandom& rnd, SlotHooks* hk)
    : data(d), distribution(dist), hand(h), random(rnd), hooks(hk) {}

// Held to 1..kFieldRowCount, because the result bounds the rows of the field and the picks array
// in drawField.
int SlotRules::playedRows() {
    if (playlinesCount < 1) return 1;
    if (playlinesCount > kFieldRowCount) return kFieldRowCount;
    return playlinesCount;
}

int SlotRules::currentMachineIndex() const { return machineIndexForRow(locationIndex); }

// A machine index out of range yields a spare member field, so callers can write through the
// reference in either case.
SlotField& SlotRules::currentField() {
    const int m = currentMachineIndex();
    if (m < 0 || m >= GameData::kMachineCount) return _noMachineField;
    return data.gameField[m];
}

// ---- one spin ---------------------------------------------------------------------------------------

bool SlotRules::runPrepare() {
    data.currentBet = data.selectedBet;
    if (hooks) hooks->onUpdateBetIndex();
    // Judged before prepareResultOrdinary lowers the credits: of 1000 credits a bet of 950 is
    // risky, one of 800 is not, and one of 1100 is refused below.
    data.riskyMode = data.currentBet > 0.9 * data.credits && data.currentBet <= data.credits;
    bool accepted = checkStart();
    if (!accepted) {
        data.gameState = kGameStateLowCredits;
        data.riskyMode = false;
    } else {
        prepareResultOrdinary();
        data.gameState = kGameStatePrepared;
    }
    if (hooks) hooks->onStopWaitingAnimations();
    return accepted;
}

void SlotRules::prepareResultOrdinary() {
    const int32_t bet = data.currentBet;
    // The stake is taken before the field is drawn, so the low-credit rescue in generateGameField
    // sees the reduced balance: 10500 credits and a bet of 600 already count as below 10000.
    data.credits -= bet;
    data.betValues.push_back(bet);
    if (data.betValues.size() > kKeptStakes)
        data.betValues.erase(data.betValues.begin(), data.betValues.end() - kKeptStakes);
    if (hooks) hooks->onUpdateTournament();
    data.sessionWagered = addSaturated(data.sessionWagered, bet);
    data.levelCreditSpent += bet;
    // The rate is looked up for the pool as it stands before this stake; at a rate of 2 a bet of
    // 500 adds 10.
    data.lizardBank += bet * poolGrowthPercent(data.lizardBank) / 100.0;
    if (hooks) {
        hooks->onUpdateTotalNow();
        hooks->onGameProgressCountsUp();
        hooks->onUpdateTotalNow();
    }
    // Run mode 1 may have been set by checkStart just now. It plays configuration 1 and leaves
    // defaultConfig alone, so a later run in mode 0 returns to the configuration chosen there.
    // Both branches refill the strips.
    if (data.runMode > 0) {
        data.playingReelConfig = 1;
        calcMaxReels();
    } else {
        restoreToDefaultConfigIfNeeded();
    }
    data.totalWin = oneRunWithBet(bet, data.runMode);
    data.gameState = kGameStatePrepared;
}

// The whole run is compiled as one body: the field's forced rules, the line win and the awards
// of a run are small steps, and calls between them cost more than the steps themselves.
[[gnu::flatten]] double SlotRules::oneRunWithBet(int bet, int runMode) {
    spinState& st = data.state;
    st.win = 0;
    st.secondaryWin = 0;
    st.bet = bet;
    st.runMode = runMode;
    st.freeSpinsAwarded = 0;
    data.scatterMultiplier = 0;
    SlotField& field = currentField();
    generateGameField(field);
    if (_tallyValid) {
        // The draw counted its special symbols, and nothing changed the field since.
        st.freeSpinSymbolCount = _tally.freeSpin();
        st.bonusSymbolCount = _tally.bonus();
        st.jackpotSymbolCount = _tally.jackpot();
        st.orbCount = 0;
    } else {
        // A forced rule, the hook or the cap may have changed cells, so the symbols are counted
        // again from the finished field.
        calcSpec(st);
    }
    // Used up here, so that these counts cannot be taken for a later field.
    _tallyValid = false;
    st.win += calcResult(field);
    st.freeSpinsAwarded = checkBonusGames(st);
    data.spinCount = addSaturated(data.spinCount, 1);
    data.sessionSpinCount = addSaturated(data.sessionSpinCount, 1);
    // Bit 0 is the latest run: 5 (binary 101) followed by a win becomes 11 (1011), and the oldest
    // of 32 results drops out. The shift is done unsigned because the top bit may be set.
    const uint32_t history = static_cast<uint32_t>(data.lastSpinResult) << 1;
    data.lastSpinResult = static_cast<int32_t>(history | (st.win > 0 ? 1u : 0u));
    return st.win;
}

// Returns whether the tally describes the drawn field. The strip fallback and a call without a
// tally return false, which makes generateGameField cap the field and oneRunWithBet count it.
bool SlotRules::drawField(SlotField& field, SpecialSymbolTally* tally) {
    if (distribution.load_state == vorsk_distribution::kLoadComplete) {
        if (tally) return distribution.generate_field_by_distribution(field, data.bonusSpinStageOn, playedRows(), *tally);
        distribution.generate_field_by_distribution(field, data.bonusSpinStageOn);
        return false;
    }
    // Fallback: the reel strips, no stop repeated within a reel's column.
    const int rows = playedRows();
    for (int reel = 0; reel < kReelCount; ++reel) {
        const std::vector<int32_t>& strip = data.reelStrips[reel];
        int length = data.reelLengths[reel];
        // The smaller of the noted length and the real strip size bounds the picks, so that
        // strip[pick] stays inside the vector.
        if (length > static_cast<int>(strip.size())) length = static_cast<int>(strip.size());
        int picks[kFieldRowCount];
        for (int row = 0; row < rows; ++row) {
            // row is also the number of earlier picks in this reel. With 2 stops a third row finds
            // none left, gets -1 and shows kSymbolL1.
            const int pick = getRandomNumberExcludeArray(picks, row, length);
            picks[row] = pick;
            field[row][reel] = pick < 0 ? kSymbolL1 : strip[pick];
        }
    }
    return false;
}

// Keeps the first of each special symbol in a reel, counted from row 0, and replaces the rest:
// bonus, bonus, L1 becomes bonus, H5, L1. After this a symbol count is a number of reels, which is
// how checkBonusGames looks up its awards.
void SlotRules::capSpecialSymbols(SlotField& field) {
    const int rows = playedRows();
    for (int reel = 0; reel < kReelCount; ++reel) {
        bool freeSpin = false, bonus = false, jackpot = false;
        for (int row = 0; row < rows; ++row) {
            int32_t& cell = field[row][reel];
            if (cell == kSymbolFreeSpin) {
                if (freeSpin) cell = kSymbolH4;
                freeSpin = true;
            } else if (cell == kSymbolBonus) {
                if (bonus) cell = kSymbolH5;
                bonus = true;
            } else if (cell == kSymbolJackpot) {
                if (jackpot) cell = kSymbolWild;
                jackpot = true;
            }
        }
    }
}

// Static, so one hook serves all SlotRules objects. It runs after the forced rules and before the
// cap, so what it places is capped too.
std::function<void(SlotField&)> SlotRules::fieldDrawnHook;

void SlotRules::generateGameField(SlotField& field) {
    // The tally of the draw holds while no forced rule changes the field.
    bool counted = drawField(field, &_tally);
    // Low-credit rescue.
    if (!data.bonusSpinStageOn && data.level <= kRescueMaxLevel) {
        // The bonus rescue raises the count it tests, so it does not follow again until that count
        // is back at 0; from then on the free-spin rescue can apply. Three reels are the least
        // that checkBonusGames rewards, and symbols in row 0 survive the cap because it keeps the
        // first in a reel.
        if (data.under10KCount == 0 && data.credits < kRescueBonusCredits) {
            for (int reel = 0; reel < 3; ++reel) field[0][reel] = kSymbolBonus;
            data.under10KCount += 1;
            counted = false;
        } else if (data.under10KCount > 0 && data.credits < kRescueFreeSpinCredits && data.sessionStatueWinCount == 0) {
            for (int reel = 0; reel < 3; ++reel) field[0][reel] = kSymbolFreeSpin;
            data.under5KCount += 1;
            counted = false;
        }
    }
    // Asked at the counts 9, 19, 29 and so on.
    if (gameCount % 10 == 9 && hooks) hooks->onRequestInterstitial();
    if (engine::logEnabled()) engine::log("gameCount=%d", gameCount);
    // The first big win of the run.
    if (gameCount == firstBigWinIndex) {
        // Comes after the rescue, so with row 0 the wilds overwrite the rescue's symbols.
        const int row = static_cast<int>(random.rand48() % 3);
        for (int reel = 0; reel < 3; ++reel) field[row][reel] = kSymbolWild;
        counted = false;
    }
    if (fieldDrawnHook) {
        fieldDrawnHook(field);
        counted = false;
    }
    // A field whose reels show each special symbol at most once needs no cap.
    if (!counted || _tally.repeated) {
        capSpecialSymbols(field);
        // The cap may have replaced cells, so the tally of the draw no longer holds.
        counted = false;
    }
    _tallyValid = counted;
}

// Counts the played rows only, the same rows the cap covers, so a symbol in an unplayed row cannot
// trigger a feature.
void SlotRules::calcSpec(spinState& st) {
    const SlotField& field = currentField();
    const int rows = playedRows();
    int freeSpins = 0, bonus = 0, jackpot = 0;
    for (int row = 0; row < rows; ++row)
        for (int reel = 0; reel < kReelCount; ++reel) {
            const int32_t s = field[row][reel];
            freeSpins += s == kSymbolFreeSpin;
            bonus += s == kSymbolBonus;
            jackpot += s == kSymbolJackpot;
        }
    st.freeSpinSymbolCount = freeSpins;
    st.bonusSymbolCount = bonus;
    st.jackpotSymbolCount = jackpot;
    st.orbCount = 0;
}

namespace {

// The drawing order of a won line's reels: from a first reel, up (1) or down (0) around the five.
struct DrawingOrders {
    int8_t reel[2][kReelCount][kReelCount]{};
    constexpr DrawingOrders() {
        for (int up = 0; up < 2; ++up)
            for (int first = 0; first < kReelCount; ++first)
                for (int i = 0, r = first; i < kReelCount; ++i) {
                    reel[up][first][i] = static_cast<int8_t>(r);
                    // Going down adds kReelCount - 1 and wraps, which keeps r from turning
                    // negative: from reel 1 the order down is 1, 0, 4, 3, 2 and up 1, 2, 3, 4, 0.
                    r += up ? 1 : kReelCount - 1;
                    if (r >= kReelCount) r -= kReelCount;
                }
    }
};
constexpr DrawingOrders kDrawingOrders;

}  // namespace

// Fills one record of 13 values: the payout, the symbol count, the symbol, five pattern rows and
// five reels in drawing order. Mode 2 reports all reels as the count and draws from reel 0
// upwards.
void setWonLineRecord(engine::Value& record, const line_win& w, int64_t payout, int mode) {
    engine::ValueVector& r = record.asValueVector();
    if (r.size() != 13) r.resize(13);
    engine::Value* e = r.data();
    // The elements are ints from the last use of the record; one that owns storage (a caller may
    // have put anything there) is released first. The others are simply written over.
    bool owning = false;
#pragma GCC unroll 13
    // Relies on the Type values from STRING on being the ones that own storage. std::construct_at
    // runs no destructor on the old value, so storage still held would leak.
    for (int i = 0; i < 13; ++i) owning |= e[i].getType() >= engine::Value::Type::STRING;
    if (owning)
        for (int i = 0; i < 13; ++i) e[i].clear();
    // A payout within the int range is stored as an int, as Value(long long) stores it.
    if (payout >= INT32_MIN && payout <= INT32_MAX)
        std::construct_at(&e[0], static_cast<int>(payout));
    else
        std::construct_at(&e[0], static_cast<long long>(payout));
    std::construct_at(&e[1], mode == 2 ? kReelCount : w.count);
    std::construct_at(&e[2], w.symbol);
    // A pattern shorter than five reels continues on its last row.
    const int n = w.pattern.size();
    if (n >= kReelCount) {
#pragma GCC unroll 5
        for (int i = 0; i < kReelCount; ++i) std::construct_at(&e[3 + i], w.pattern[i]);
    } else {
        // A pattern of 2, 1 is stored as 2, 1, 1, 1, 1 and an empty one as five zeros.
        for (int i = 0; i < kReelCount; ++i) std::construct_at(&e[3 + i], n == 0 ? 0 : w.pattern[i < n ? i : n - 1]);
    }
    // The drawing order: from the first reel of the run, up when its second reel is above the
    // first, else down, around the five reels.
    const SlotList& pos = w.symbol_positions;
    const bool plain = mode == 2 || pos.size() < 2;
    // The remainder gives the reel; adding kReelCount and reducing again keeps a negative position
    // inside the table, so -1 gives reel 4.
    const int first = plain ? 0 : ((pos[0] % kReelCount) + kReelCount) % kReelCount;
    const int8_t* order = kDrawingOrders.reel[plain || pos[1] > pos[0] ? 1 : 0][first];
#pragma GCC unroll 5
    for (int i = 0; i < kReelCount; ++i) std::construct_at(&e[8 + i], static_cast<int>(order[i]));
}

// Hands out a record for writing and reuses parked ones, so their vectors need not be allocated
// again. A call adds at most one record, so indexes must be asked for in rising order, and the
// reference holds only until wonLines grows again.
[[gnu::always_inline]] inline engine::Value& SlotRules::wonLineAt(size_t index) {
    if (index < wonLines.size()) return wonLines[index];
    if (!_keptWonLines.empty()) {
        wonLines.push_back(std::move(_keptWonLines.back()));
        _keptWonLines.pop_back();
    } else {
        wonLines.emplace_back();
    }
    return wonLines.back();
}

// Parks the surplus records in _keptWonLines, where wonLineAt fetches them for a later run.
[[gnu::always_inline]] inline void SlotRules::keepWonLines(size_t count) {
    while (wonLines.size() > count) {
        _keptWonLines.push_back(std::move(wonLines.back()));
        wonLines.pop_back();
    }
}

double SlotRules::calcResult(const SlotField& field) {
    hand.wins.clear();
    const int64_t b = hand.evaluate_finished_bet(field, distribution.payouts, hand.wins, PlayModes::current());
    if (b <= 0) {
        // Without this the lines of an earlier run would still stand in wonLines after a losing
        // one.
        keepWonLines(0);
        return 0.0;
    }
    int64_t total = 0;
    size_t count = 0;
    for (const line_win& w : hand.wins) {
        int64_t p = w.payout;
        // In the bonus stage the wild row's value for k jokers multiplies the line: a payout of 20
        // with a value of 2.5 gives 50, fractions cut off. Lines of the wild symbol itself keep
        // their payout.
        if (data.bonusSpinStageOn && w.symbol != kSymbolWild) {
            int k = 0;
            for (int i = 0; i < w.symbol_positions.size(); ++i) k += w.joker_positions.contains(w.symbol_positions[i]);
            if (k > 0) p = static_cast<int64_t>(static_cast<double>(p) * distribution.payouts.value(kSymbolWild, k));
        }
        setWonLineRecord(wonLineAt(count++), w, p, payLinesMode);
        total += p;
    }
    keepWonLines(count);
    const int lines = hand.number_of_played_lines();
    if (lines <= 0) return 0.0;
    // The stake times the multiplier sum in 64 bits (the top bet overflows 32); a product beyond
    // 64 bits (only a pathological file comes near) is worked out in long double.
    int64_t product = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(data.currentBet), total, &product))
        return static_cast<double>(std::trunc(static_cast<long double>(data.currentBet) * total / lines));
    // The bet covers all played lines, hence the division, which drops the fraction: a bet of 100,
    // multipliers summing to 25 and 9 lines give 2500 / 9 = 277.
    return static_cast<double>(product / lines);
}

// Needs the counts in st, so it runs after the tally or calcSpec. It returns the free spins
// awarded and leaves a bonus win in data.bonusGameWin, apart from st.win; one run can bring both.
int SlotRules::checkBonusGames(spinState& st) {
    int awarded = 0;
    if (st.freeSpinSymbolCount > 2) {
        awarded = static_cast<int>(distribution.payouts.value(kSymbolFreeSpin, st.freeSpinSymbolCount));
        data.freeSpinsLeft = addSaturated(data.freeSpinsLeft, awarded);
        data.freeSpinTriggerCount = static_cast<int16_t>(st.freeSpinSymbolCount);
    }
    // Cleared on each run, so that an earlier bonus win does not linger when this run has none.
    data.bonusGameWin = 0;
    st.bonusLevel = 0;
    if (st.bonusSymbolCount > 2) {
        // 3, 4 or 5 bonus symbols give level 1, 2 or 3.
        st.bonusLevel = st.bonusSymbolCount - 2;
        // Three draws over a working copy of the bonus symbol's row (keys 1..n); a draw of the
        // missing key 0 reads 0 and adds it, so later draws range over one key more. A machine
        // without a bonus row wins nothing.
        const std::vector<double>& row = distribution.payouts.row(kSymbolBonus);
        long keys = static_cast<long>(row.size());
        double sum = 0.0;
        if (keys > 0) {
            bool hasZeroKey = false;
            for (int draw = 0; draw < 3; ++draw) {
                // With a row of five values r is 0..4 at first; one draw of 0 widens this to 0..5,
                // a second 0 changes nothing. So r - 1 is at most 4 and stays inside the row.
                const long r = random.rand48() % keys;
                if (r == 0) {
                    if (!hasZeroKey) {
                        hasZeroKey = true;
                        ++keys;
                    }
                } else {
                    sum += row[r - 1];
                }
            }
        }
        // The stake times the mean of three draws; a draw of 0 still counts in the divisor. A bet
        // of 100 with draws 2, 5 and 0 wins 700 / 3, about 233.33.
        data.bonusGameWin = data.currentBet * sum / 3.0;
        data.sessionFeatureCredit += data.bonusGameWin;
        data.levelFeatureCredit += data.bonusGameWin;
        const int m = currentMachineIndex();
        if (m >= 0 && m < GameData::kMachineCount) data.machineWins[m] += data.bonusGameWin;
        recordMachineResult(locationIndex, kSymbolBonus, static_cast<unsigned>(st.bonusSymbolCount), data.bonusGameWin,
                            data.selectedBet);
        // A bonus game breaks the streak, so the next win that checkKillStreak sees counts as the
        // first.
        data.killStreakCount = 0;
    }
    return awarded;
}

void SlotRules::calcMaxReels() {
    int32_t* strips[kReelCount];
    for (int reel = 0; reel < kReelCount; ++reel) {
        data.reelLengths[reel] = kReelStripLength;
        std::vector<int32_t>& strip = data.reelStrips[reel];
        // Resized before its pointer is taken, since resizing may move the storage that
        // fillRandomSymbols writes to.
        strip.resize(kReelStripLength);
        strips[reel] = strip.data();
    }
    // The five strips one after the other, as five refills of one strip draw them.
    distribution.fillRandomSymbols(strips, kReelCount, kReelStripLength);
}

// Draws an index in 0..length-1 and rejects those already picked, so the free ones stay equally
// likely with an even source. Returns -1 when none is free. The number of uniform() calls varies,
// and a scripted source must offer a free index sooner or later or the loop does not end.
int SlotRules::getRandomNumberExcludeArray(const int* picked, int n, int length) {
    if (length <= 0) return -1;
    if (n < 0 || picked == nullptr) n = 0;
    // With every index excluded no draw could ever be accepted.
    int excluded = 0;
    for (int i = 0; i < n; ++i) {
        // Picks out of range, such as an earlier -1, exclude nothing, and repeats count once:
        // picks 3, 3 and -1 in a length of 4 leave three indexes free.
        if (picked[i] < 0 || picked[i] >= length) continue;
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || picked[j] == picked[i];
        if (!seen) ++excluded;
    }
    if (excluded >= length) return -1;
    for (;;) {
        // A length of 20 and a draw of 0.37 give 7. The limits below matter for a source that
        // strays outside [0, 1).
        int r = static_cast<int>(std::floor(random.uniform() * length));
        if (r >= length) r = length - 1;
        if (r < 0) r = 0;
        bool taken = false;
        for (int i = n - 1; i >= 0 && !taken; --i) taken = picked[i] == r;
        if (!taken) return r;
    }
}

// Counts wins in a row and returns the streak factor; the bonus is only passed to the animation
// hook here, not added to the credits.
double SlotRules::checkKillStreak(double win) {
    double factor = 0.0;
    if (win > 0) {
        const int k = ++data.killStreakCount;
        data.lastKillStreak = k;
        // The first win gives 0, the second 0.1, the third 0.2 and the ninth 0.8; after the ninth
        // the count starts over, while lastKillStreak still shows 9.
        factor = k > 1 ? 0.1 * k - 0.1 : 0.0;
        if (k > 8) data.killStreakCount = 0;
    } else {
        data.killStreakCount = 0;
        data.lastKillStreak = 0;
    }
    const double bet = data.currentBet;
    const double bonus = bet * factor;
    // The bonus stage is measured by the run's own win, without the streak bonus. Otherwise a bet
    // of 100, a total win of 490 and a third win in a row give (490 + 20) / 100 = 5.1, enough for
    // the big-win part of the animation.
    const double base = data.bonusSpinStageOn ? data.state.win : data.totalWin + bonus;
    const double q = bet > 0 ? base / bet : 0.0;
    const int ratio = engine::clampToInt32(q);
    if ((ratio > 4 || data.lastKillStreak > 1) && hooks)
        hooks->onComboAnimation(data.lastKillStreak, bonus, ratio > 4, ratio);
    return factor;
}

void SlotRules::addToLuck(double) { data.luckValue = 0; }

// ---- start-of-spin bookkeeping ------------------------------------------------------------------------

bool SlotRules::checkStart() {
    // The balance before the stake is taken; the switching rules below all judge this value.
    const double credits = data.credits;
    if (data.currentBet > credits) {
        // A refused spin returns to configuration 0 but moves none of the counters below.
        switchBackFromEnd(credits);
        return false;
    }
    if (!data.anitifarmingOn) {
        // Counts each accepted spin while anitifarmingOn is clear. switchToEnd sets the count back
        // to 0 and draws the next limit.
        data.lastLostCount = addSaturated(data.lastLostCount, 1);
        if (data.lastLostCount >= data.noLossToSwitchCurrent) switchToEnd(credits);
    }
    if (!data.anitifarmingOn) {
        // A countdown of accepted spins. At 0 it sets anitifarmingOn, which halts this count and
        // the one above until the balance falls to moneyForSwitch.
        data.anifarmingCount -= 1;
        if (data.anifarmingCount <= 0) {
            data.anifarmingCount = kAntiFarmingSpins;
            data.anitifarmingOn = true;
            switchToEnd(credits);
        }
    }
    // Comes after the switches above, so the spin that enters configuration 2 already uses up one
    // of its endSpinCount spins. While anitifarmingOn is set the spin count does not end it, only
    // the balance does.
    if (data.defaultConfig == 2) {
        if (credits <= data.moneyForSwitch) {
            switchBackFromEnd(credits);
            if (data.anitifarmingOn) {
                data.anifarmingCount = kAntiFarmingSpins;
                data.anitifarmingOn = false;
            }
        } else if (!data.anitifarmingOn && data.endSpinCount > 0) {
            data.endSpinCount -= 1;
            if (data.endSpinCount == 0) switchBackFromEnd(credits);
        }
    }
    // The main generator is seeded once at start-up; it is not re-seeded here (a re-seed from
    // the clock in whole seconds would repeat the draws of spins within one second).
    if (data.runMode == 0) {
        data.next2xCount += 1;
        // The tenth counted spin up to level 9; at level 20 it is 21 / 3 + 7 = 14. Spins outside
        // run mode 0 are not counted.
        const int threshold = data.level <= 9 ? 10 : (data.level + 1) / 3 + 7;
        if (data.next2xCount >= threshold) {
            data.runMode = 1;
            data.next2xCount = 0;
        }
    }
    data.currentSpin = addSaturated(data.currentSpin, 1);
    data.moneyPayed += data.currentBet;
    data.prevLinesResult = data.lastLinesResult;
    data.lastLinesResult = 0;
    return true;
}

// Enters configuration 2 and draws its spin count, the next no-loss limit and the balance at which
// it ends. The three draws are taken in this fixed order, which a scripted source has to follow.
void SlotRules::switchToEnd(double credits) {
    const double u1 = random.uniform();
    const double u2 = random.uniform();
    const double u3 = random.uniform();
    data.lastLostCount = 0;
    data.defaultConfig = 2;
    data.playingReelConfig = 2;
    data.endSpinCount = static_cast<int32_t>(data.endSpinCountMin + u1 * data.endSpinCountMinRange);
    // The draw is subtracted, so a larger u2 shortens the wait: 20 + 5 - 0.5 * 4 gives 23.
    data.noLossToSwitchCurrent = static_cast<int32_t>(data.noLossToSwitch + data.numNoLosses2SwitchEndMin -
                                                      u2 * data.numNoLosses2SwitchEndRange);
    data.moneyBeforeSwitch = credits;
    // A share of the present balance: a minimum of 0.5, a range of 0.2 and a draw of 0.5 make 0.6,
    // so 1000 credits give a floor of 600.
    data.moneyForSwitch = (data.moneyForSwitchBackMinimum + u3 * data.moneyForSwitchBackRange) * credits;
}

// Leaves anitifarmingOn and noLossToSwitchCurrent as they are; checkStart clears the flag itself
// when the balance ends configuration 2.
void SlotRules::switchBackFromEnd(double credits) {
    data.lastLostCount = 0;
    data.moneyBeforeSwitch = credits;
    data.defaultConfig = 0;
    data.playingReelConfig = 0;
    data.endSpinCount = 0;
    data.moneyForSwitch = 0;
}

// Leaves defaultConfig untouched, so restoreToDefaultConfigIfNeeded can lead back from
// configuration 3.
void SlotRules::switchToFreeSpinConfigIfNedded() {
    data.playingReelConfig = 3;
    calcMaxReels();
}

// Refills the strips even when the configuration stays the same, so each spin in run mode 0 gets
// new ones.
void SlotRules::restoreToDefaultConfigIfNeeded() {
    data.playingReelConfig = data.defaultConfig;
    calcMaxReels();
}

// ---- a new reel-rule file --------------------------------------------------------------------------------

void SlotRules::initWithNewReelRule(const engine::ValueMap& reelRules, bool redrawStoredFields) {
    // Must come first: the line patterns, the strips and the choice of source in drawField all
    // depend on the loaded distribution.
    distribution.load_from_dictionary(reelRules);
    hand.load_lines(distribution.line_patterns);
    if (!hand.load_playmodes(reelRules)) engine::log("reel rules: play modes missing, modes 0 used");
    calcMaxReels();
    if (redrawStoredFields) {
        for (auto& field : data.gameField) {
            drawField(field);
            // generateGameField is bypassed, so that no rescue or first big win touches stored
            // fields; the cap it would apply is therefore called here.
            capSpecialSymbols(field);
        }
    }
    data.currentBet = data.selectedBet;
    data.bonusSpinStageOn = false;
    data.currentMusic = 5;
    data.reelRuleId = locationIndex;
}
