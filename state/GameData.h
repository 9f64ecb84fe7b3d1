#pragma once
// The player's whole state in one record, reached through `_cData`.
//
// Every subsystem reads and writes the fields in place. The record is a plain struct of
// fixed arrays and owned containers: its zero state is value-initialisation (`GameData{}`),
// never memset, and it can be copied (tests snapshot it). Its layout is free: nothing
// stores or sends the record as a block; the profile names fields by key.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/Value.h"

// The slot screen's state, the value of `GameData::gameState`.
enum GameState : int32_t {
    kGameStateIdle = 0,            // ready to spin
    kGameStateLowCredits = 1,      // idle, credits below the bet
    kGameStatePrepared = 2,        // stake taken and outcome prepared
    kGameStateSpinning = 3,        // ordinary run: spinning, stopped, or its win presented
    kGameStateJackpotPrepared = 4, // jackpot spin prepared
    kGameStateJackpotSpin = 5,     // jackpot spin
    kGameStateBonusGame = 6,       // the run won a bonus game
    kGameStateBonusSpinStage = 7,  // free spins awarded; the banner is up
    kGameStateFreeSpins = 8,       // a free spin is running or presented
    kGameStateBigWin = 11,         // big-win shake; the previous state waits in `tempGameState`
};

// The result of the current run (`GameData::state`), filled by the outcome checks.
struct spinState {
    double win{};                 // total win of the run
    double secondaryWin{};        // zeroed with win at the start of each run
    int32_t freeSpinSymbolCount{};// free-spin scatters (symbol 10) on the played rows
    int32_t bonusSymbolCount{};   // bonus scatters (symbol 11) on the played rows
    int32_t jackpotSymbolCount{}; // jackpot symbols (symbol 12) on the played rows
    double orbCount{};            // orb symbols (symbol 13) on reels that are not held
    double bet{};                 // stake of the run
    int32_t runMode{};            // the run's mode argument
    int32_t freeSpinsAwarded{};   // free spins awarded by the run
    int32_t bonusLevel{};         // bonusSymbolCount - 2 when a bonus game is won
};

// The left/right outcomes of the lucky challenge and the double-up game, oldest first:
// 1 right, 0 left. The first `num` entries of `data` are valid.
struct lrHistoryType {
    static constexpr int kCapacity = 6;

    int32_t data[kCapacity]{};
    int32_t num{};

    // Appends an outcome: stored at entry `num` while there is room, otherwise the
    // entries move one place towards the front and the outcome goes last.
    // A count outside 0..6 (a damaged profile) is brought back into range first.
    void append(int32_t outcome);
    // The number of valid entries, always within 0..6 whatever `num` holds.
    int count() const;
    // Brings `num` back into 0..6 (negative counts as empty, above 6 as full).
    void clampCount();
};

// A local notification to schedule, from the notification answer.
struct notificationFormat {
    std::string message;    // text shown to the player
    double fireTime{};      // when to show it, seconds since the epoch
};

struct GameData {
    // Capacities of the fixed arrays.
    static constexpr int kLocationRows = 25;    // rows of the location table
    static constexpr int kMachineCount = 19;    // per-machine arrays (see machineIndexForRow)
    static constexpr int kReelCount = 5;
    static constexpr int kFieldRows = 4;
    static constexpr int kDailyDays = 30;
    static constexpr int kJackpotTiers = 3;
    static constexpr int kJackpotBetLevels = 5;
    static constexpr int kPayoutSymbols = 13;   // symbol ids 0..12
    static constexpr int kPayoutCounts = 3;     // 3, 4 and 5 of a kind
    static constexpr int kReelConfigs = 4;
    static constexpr int kReelConfigRows = 13;
    static constexpr int kSourceSlots = 10;
    static constexpr int kEventKinds = 5;       // weekday-event kinds 0..4

    // Maps, anti-farming and bets
    std::optional<engine::ValueMap> achievementUnlockLvl; // absent until the first-run defaults
    int32_t anifarmingCount{};
    bool anitifarmingOn{};
    bool autoSpin{};
    int32_t currentBet{};
    int32_t selectedBet{};
    std::optional<engine::ValueMap> betStats;  // per-machine statistics keyed "%d"
    std::vector<double> betValues;

    // Bet of faith, bonus and the run in progress
    int32_t bofTickets{};
    int32_t bofTimes{};
    int32_t bofTicketsUsed{};
    double bonusGameWin{};
    int32_t bonusGamesCount{};
    int32_t freeSpinsLeft{};
    double freeSpinsWin{};
    double bonusSpinResult{};
    bool initialized{};
    int32_t betIndex{};
    int32_t currentMusic{};
    std::vector<int32_t> reelStrips[kReelCount]; // empty = not built yet
    int32_t currentSpin{};
    spinState state;
    int32_t runXpUnits{};
    int32_t scatterMultiplier{};
    struct tm localTime{};  // a copy of the local time taken last (updateLocalTime)

    // Daily bonus and payout-rate mode
    int32_t dailyIndex{};
    int32_t dailyStatus[kDailyDays]{};
    int32_t dailyTime{};
    int32_t defaultConfig{};
    int32_t endSpinCount{};
    bool euCollect{};
    int32_t freeBonusSpinsGamesCount{};
    bool jackpotFrenzyOn{};
    bool bonusSpinStageOn{};
    int32_t friendCount{};
    bool worldSceneFlag{};
    double fountainCredit{};

    // Reel field and slot-screen state
    int32_t gameField[kMachineCount][kFieldRows][kReelCount]{};
    int32_t gameState{};  // a GameState value

    // Weekday event slots: a weekday 0..6, 0 Sunday, as in struct tm
    int32_t sundaySlot{};    // lightening day
    int32_t mondaySlot{};    // wheel day
    int32_t tuesdaySlot{};   // first jackpot-frenzy day
    int32_t wednesdaySlot{}; // early-unlock and sneak-preview day
    int32_t thursdaySlot{};
    int32_t fridaySlot{};    // second jackpot-frenzy day
    int32_t saturdaySlot{};  // trio-offer and starter-offer day

    // Offers, held reels and jackpot spins
    int32_t happyOfferCounter{};
    bool heldReels[kReelCount]{};
    int32_t hrUnlockedShowIdx{};
    int32_t iapOpenTimes{};
    double jackpotSpinsWin{};

    // Jackpots per location row
    int32_t jackpotStatus[kLocationRows]{};
    double jackpotValue[kJackpotTiers][kLocationRows]{};
    double jackpotMinimum[kJackpotTiers][kLocationRows]{};
    double jackpotTrigger[kJackpotTiers][kLocationRows]{};
    double jackpotIncrementRate[kLocationRows]{};
    double jackpotBetValues[kLocationRows][kJackpotBetLevels]{};
    int32_t jackpotBetLevel{};
    int32_t jackpotWinnerFlag{};
    double jackpotSpinResult{};

    // Streaks, last results and timed rewards
    int32_t killStreakCount{};
    double killStreakResult{};
    int16_t freeSpinTriggerCount{};
    int32_t lastLostCount{};
    int32_t jackpotSpinsLeft{};
    double jackpotSymbolsCollected{};
    int32_t lastKillStreak{};
    int32_t lastSpinResult{};
    double lastBigWin{};
    double lastLinesResult{};
    int32_t lastRuneLevel{};
    double lastRuneTime{};
    double lastLighteningTime{};
    double lastLuckyTime{};
    int32_t reelRuleId{};
    double lastRiverActiveTime{};
    bool leaderboardTutorialPending{};

    // Progress since the last level-up
    int32_t levelSpinWinCount{};
    int32_t levelStatusWinCount{};
    int32_t levelFeatureWinCount{};
    int32_t levelJackpotWinCount{};
    double levelStatueCredit{};
    double levelFeatureCredit{};
    double levelJackpotCredit{};
    double levelCreditSpent{};
    double level345Credit{};
    double levelWildCredit{};
    double levelStartTime{};

    // Piggy bank, unlocks, luck history
    double lizardBank{};
    bool locationUnlocked[kLocationRows]{};
    lrHistoryType luckHistory;
    bool lucky7Bonus{};
    double machinelessWin{};

    // Per-machine statistics (index from machineIndexForRow)
    double machineWagers[kMachineCount]{};
    double machineWins[kMachineCount]{};
    double machineTimeSpent[kMachineCount]{};
    int32_t machineSpins[kMachineCount]{};
    int32_t reelLengths[kReelCount]{};

    // Balance, goal counters and tournament twins
    double credits{};
    int32_t creditsFromTrigger{};
    int32_t creditsFromTriggerForTourney{};
    int32_t statueWinCount{};
    int32_t statueWinCountForTourney{};
    int32_t featureWinCount{};
    int32_t featureWinCountforTourney{};
    int32_t jackpotWinCount{};
    int32_t jackpotWinCountforTourney{};

    // Where the credits came from
    double mixCreditsFromIAP{};
    double mixCreditsFromFriend{};
    double mixCreditsLevelUp{};
    double mixCreditsReturnBonus{};
    double mixCreditsCard{};
    int32_t mixCardPurchased{};
    int32_t mixCardCollectedCount{};
    double mixCreditsScratch{};
    int32_t mixScratchWinCount{};
    double mixCreditsVideo{};
    double mixCreditsNotification{};
    double mixCreditsFromLizard{};
    double mixMoneyForScratcher{};
    int32_t wildCredit{};
    int32_t wildCreditForTourney{};
    int32_t credit345{};
    int32_t credit345ForTourney{};

    // Totals, wheel purchases and payout-rate control
    int32_t luckLastPlace{};
    int32_t purchaseTimes{};
    double biggestWinX{};
    double totalXP{};
    double totalTime{};
    double mixTotalWheelPurchase{};
    double mixTotalWheelCredits{};
    int32_t mixTotalWheelSpins{};
    int32_t mixTotalWheelMultipliers{};
    double moneyBeforeSwitch{};
    double moneyForSwitch{};
    double moneyPayed{};
    int32_t monthlyCardStartDay{};
    int32_t monthlyCardLastDay{};
    float musicVolume{};
    int32_t bucketId{};
    int32_t myOrder{};
    int32_t promoMultiValue{};
    double wheelPopupResult{};
    int32_t next2xCount{};
    int32_t noWinCount{};
    int32_t noLossToSwitch{};
    int32_t noLossToSwitchCurrent{};
    std::vector<notificationFormat> notifications;
    int32_t orbBonusPerStage{};
    double totalWin{};
    float payAverage{};
    int32_t payingStatus{};
    double totalMoneySpent{};
    int32_t lastSpinGameState{};
    int32_t playCount{};
    int32_t playingReelConfig{};  // 0..3
    double prevLinesResult{};
    double prevXP{};
    int32_t sneakPreviewMode{};
    std::optional<engine::ValueMap> questInfo;
    int32_t reelConfigs[kReelConfigs][kReelConfigRows][kReelCount]{};

    // River event
    int32_t riverIsActive{};
    int32_t riverAchievementsDone[kMachineCount]{};
    // Per location row ("%d"), what the machine's river challenges count from (see MachineStats.h);
    // absent or empty: no baseline anywhere.
    std::optional<engine::ValueMap> riverBaseline;
    int32_t riverDialogShown{};
    bool richStatus{};
    int32_t runeLevel{};
    bool dateCheckDone{};
    int32_t preWinField[kFieldRows][kReelCount]{};

    // Scratch cards
    int32_t sessionScratchOpens{};
    int32_t scratch{};
    int32_t scratchCount{};
    int32_t scratchCountUsed{};
    bool scratchPurchased{};

    // Play-session counters (never saved)
    int32_t sessionStartCredits{};
    int32_t sessionSpinCount{};
    int32_t sessionStatueWinCount{};
    int32_t sessionFeatureWinCount{};
    int32_t sessionJackpotWinCount{};
    double sessionStatueCredit{};
    double sessionFeatureCredit{};
    double sessionJackpotCredit{};
    int32_t sessionWagered{};
    double sessionCreditsTotal{};
    int32_t sessionReservedCountA{};
    int32_t session345Credit{};
    int32_t sessionWildCredit{};
    int32_t sessionLevelUpCredit{};
    int32_t sessionCardCredit{};
    int32_t returnBonusHistory{};
    double sessionReturnBonusCredit{};
    int32_t sessionReservedCountB{};
    double sessionBiggestWin{};
    double sessionBigWinCount{};
    double sessionIapCredit{};
    double sessionSource18Credit{};
    int32_t sessionWheelBets{};
    int32_t sessionLevelUpPurchases{};
    double sessionLevelUpPurchaseCredit{};
    double sessionFountainCredit{};
    double sessionScratchCredit{};
    double sessionCreditBySource[kSourceSlots]{};
    int32_t sessionCountBySource[kSourceSlots]{};
    double sessionWagerByEvent[kEventKinds][2]{};   // [event kind][event active]
    int32_t sessionOffEventSpins[kEventKinds][2]{};
    int32_t sessionSpinsByEvent[kEventKinds][2]{};
    int32_t sessionScratchCount{};
    int32_t sessionScratchWinCount{};
    int32_t sessionScratchPurchases{};
    double sessionVideoCredit{};
    double sessionNotificationCredit{};
    double sessionLizardCredit{};
    double sessionWheelPurchaseSpins{};
    double sessionWheelPurchaseCredit{};
    double sessionDoubleGameCredit{};
    int32_t sessionDoubleGameCount{};

    // Run, level and stage
    int32_t runMode{};
    double luckValue{};
    bool spinPressed{};
    int32_t spinCount{};
    int32_t sessionWheelOpens{};
    bool riskyMode{};
    int32_t level{};  // player level minus one, 0..299
    int32_t stageLength{};
    int32_t stageNextCount{};
    int32_t fbStatusCheckCount{};
    float symbolPayouts[kPayoutSymbols][kPayoutCounts]{};  // [symbol][count - 3]
    int32_t startupCounter{};
    int32_t sessionBetOfFaithOpens{};
    int32_t totalBigWins{};
    float totalLabelTime{};

    // Tournament, tutorials, rescues, wheel and XP
    double tournamentPayout{};
    float tournamentTime{};
    double tournamentCredit{};
    int32_t tournamentWinCount{};
    int32_t tutorFountain{};
    int32_t under5KCount{};
    int32_t under10KCount{};
    int32_t videoShownTimes{};
    int32_t videoLastLevelIdx{};
    bool wasDoubleGame{};
    double wagerAverage{};
    double wheelFrenzyTime{};
    int32_t whTier{};
    int32_t whSpins{};
    int32_t whSpinsUsed{};
    int32_t worldMode{};
    double XP{};

    // Math configuration
    double endSpinCountMin{};
    double endSpinCountMinRange{};
    double moneyForSwitchBackRange{};
    double moneyForSwitchBackMinimum{};
    int32_t numNoLosses2SwitchEndMin{};
    int32_t numNoLosses2SwitchEndRange{};

    // VIP and jackpot winners
    int32_t vipLevel{};  // 0..9
    int32_t vipPoint{};  // points within the current VIP level
    std::string jackpotWinnerNames[kMachineCount];
};

// The entry of the per-machine arrays (machineWagers, machineWins, machineTimeSpent,
// machineSpins, gameField) for a location row, or -1 when the row has none.
// Rows 0..16 use their own entry; the two high-roller machines on rows 20 and 21 use
// entries 17 and 18, which no other machine uses (rows 17 and 18 are empty). Every other
// row (17..19, 22..24, anything outside 0..24) has no machine and no entry.
int machineIndexForRow(int row);

// The record; set once by the loading scene.
extern GameData* _cData;
// Spins of this run, counted by the slot screen.
extern int32_t gameCount;
// The game state saved while the big-win shake runs.
extern int32_t tempGameState;
// The player's profile still has to be loaded from the game server.
extern bool needLoad;
// Set when loadGameConfig runs.
extern bool configLoaded;
