#pragma once
// The outcome rules of the slot machine: preparing a spin (stake, field, line win, free spins,
// bonus-game win), the reel strips, the kill streak, and the start-of-spin bookkeeping of the
// payout-rate control. They work on the game record, the machine's reel rules and hand, and a
// random source, so they run without a screen; the slot screen owns one SlotRules and passes
// itself as the hooks for the steps that touch its interface.
//
// The current machine is the location row `locationIndex`; its field is the entry of
// GameData::gameField that machineIndexForRow gives (a row without a machine draws into a
// field of its own, which no view shows).
#include <cstdint>
#include <functional>

#include "engine/Value.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/SlotRandom.h"
#include "slot/math/SlotSymbols.h"
#include "slot/math/VorskDistribution.h"
#include "state/GameData.h"

// The steps of the rules that belong to the slot screen's interface. Every hook is optional.
class SlotHooks {
public:
    virtual ~SlotHooks() = default;
    // runPrepare, after the stake is chosen: the bet index and its buttons.
    virtual void onUpdateBetIndex() {}
    // prepareResultOrdinary, after the stake is taken: the tournament's wager.
    virtual void onUpdateTournament() {}
    // prepareResultOrdinary: the total label, then the stage progress, then the total again.
    virtual void onUpdateTotalNow() {}
    virtual void onGameProgressCountsUp() {}
    // runPrepare, last: the idle animations stop.
    virtual void onStopWaitingAnimations() {}
    // generateGameField, every tenth run: an interstitial ad is asked for.
    virtual void onRequestInterstitial() {}
    // checkKillStreak: the combo banner (streak length, streak bonus, big win, win ratio).
    virtual void onComboAnimation(int streak, double bonus, bool bigWin, int ratio) {}
};

class SlotRules {
public:
    static constexpr int kReelStripLength = 110;
    static constexpr int kStoredFieldCount = GameData::kMachineCount;

    SlotRules(GameData& data, vorsk_distribution& distribution, bet_hand& hand,
              SlotRandom& random = systemSlotRandom(), SlotHooks* hooks = nullptr);

    // ---- one spin ----
    // Prepares an ordinary spin; false when it was refused (credits below the bet).
    bool runPrepare();
    // Takes the stake and prepares the result of an ordinary spin.
    void prepareResultOrdinary();
    // One run on the current machine with the stake and run mode; returns spinState::win.
    double oneRunWithBet(int bet, int runMode);
    // Draws an outcome field in place, with the forced rules (low-credit rescue, first big win)
    // and the caps on scatters and jackpot symbols.
    void generateGameField(SlotField& field);
    // Counts the special symbols of the current field into the run's record.
    void calcSpec(spinState& state);
    // Evaluates the played lines on the field, fills wonLines and returns the line win in credits.
    double calcResult(const SlotField& field);
    // The free spins awarded by the run; fixes the bonus-game win.
    int checkBonusGames(spinState& state);
    // Refills the five reel strips (110 random symbols of the base table each).
    void calcMaxReels();
    // A random index below length that is none of the first n entries of picked; -1 when there
    // is none (length 0, or every index excluded).
    int getRandomNumberExcludeArray(const int* picked, int n, int length);
    // The streak bonus factor of a finished run.
    double checkKillStreak(double win);
    // Clears the amount taken into the double-up gamble.
    void addToLuck(double x);

    // ---- the payout-rate control's start-of-spin bookkeeping ----
    // false refuses the spin (the bet exceeds the credits).
    bool checkStart();
    void switchToEnd(double credits);
    void switchBackFromEnd(double credits);
    void switchToFreeSpinConfigIfNedded();
    void restoreToDefaultConfigIfNeeded();

    // ---- a new reel-rule file ----
    // The rules' part of loading reel-rule file n into the machine: the distribution, the hand's
    // lines and the play modes from the dictionary, fresh reel strips, the stored fields of
    // every machine redrawn when `redrawStoredFields` (the forced rules are left out there: they
    // belong to a spin), the stake, the free-spin stage cleared, the main music and the rule id.
    // The screen does the rest (sizes, labels, the reels view, animations).
    void initWithNewReelRule(const engine::ValueMap& reelRules, bool redrawStoredFields);

    // The field of the current machine.
    SlotField& currentField();
    // The entry of the per-machine arrays of the current machine, or -1.
    int currentMachineIndex() const;
    // The rows that are played (playlinesCount within 1..4).
    static int playedRows();

    // The won lines of the last calcResult: each a list of ints [payout, count, symbol,
    // the line's row on reels 0..4, the five reels in drawing order]. The records and their
    // storage are reused from run to run.
    engine::ValueVector wonLines;
    // The run whose gameCount equals it gets three wilds (set by the launch; -1 never).
    int firstBigWinIndex = -1;
    // Called with every field drawn for a spin, after the forced rules and before the caps (the
    // headless player puts bonus symbols on chosen spins through it); none by default.
    static std::function<void(SlotField&)> fieldDrawnHook;

    GameData& data;
    vorsk_distribution& distribution;
    bet_hand& hand;
    SlotRandom& random;
    SlotHooks* hooks;

private:
    // Draws the field; with the distribution, also the tally of its special symbols (true then).
    bool drawField(SlotField& field, SpecialSymbolTally* tally = nullptr);
    void capSpecialSymbols(SlotField& field);
    // Record `index` of wonLines, made when missing (from the kept records first).
    engine::Value& wonLineAt(size_t index);
    // Keeps the records from `count` on for later runs and shortens wonLines to `count`.
    void keepWonLines(size_t count);

    SlotField _noMachineField{};
    engine::ValueVector _keptWonLines;
    // The special symbols of the field generateGameField drew last, while no rule changed it.
    SpecialSymbolTally _tally;
    bool _tallyValid = false;
};

// Makes `record` the won-line record of a win as the presentation reads it (see
// SlotRules::wonLines), reusing its storage.
void setWonLineRecord(engine::Value& record, const line_win& win, int64_t payout, int payLinesMode);
