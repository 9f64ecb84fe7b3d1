// The payout-rate model: the period schedules, and the start-of-spin bookkeeping with an
// injected generator.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/Globals.h"
#include "slot/math/PayoutRateModel.h"
#include "slot/math/SlotRules.h"
#include "tests/slot/ReelRuleBuilder.h"

namespace {

// The file in force for each counted spin of `spins` spins, each with the given win and stake.
std::vector<int> schedule(int spins, double win, double stake) {
    // Recording comes before counting, so a switch returned by spin i first shows in entry i + 1.
    // The first entry is the file generateMathModel() picks, and kNoReelRuleSwitch leaves the
    // current file in force.
    std::vector<int> inForce;
    int file = generateMathModel();
    for (int i = 0; i < spins; ++i) {
        inForce.push_back(file);
        const int next = countPeriodSpin(win, stake);
        if (next != kNoReelRuleSwitch) file = next;
    }
    return inForce;
}

// Expands {file, count} runs into one entry per spin: {{2, 1}, {1, 6}, {0, 3}} becomes 2, then six
// 1s, then three 0s, ten spins in all.
std::vector<int> repeat(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    for (auto [file, count] : runs) v.insert(v.end(), count, file);
    return v;
}

}  // namespace

// Each case counts its spins at one fixed return, so the totals keep the ratio they started with.
// The 11 and 51 spins run one past a period of 10 and 50, which shows the next period opening with
// file 2 again.
TEST(PayoutRateModel, PeriodSchedules) {
    struct Case {
        const char* name;
        double firstWin, firstStake;  // counted before the period under test starts (0: none)
        int spins;
        double win, stake;
        std::vector<int> files;
        int mode;
    } cases[] = {
        {"no stakes yet: Normal", 0, 0, 11, 100, 100, repeat({{2, 1}, {1, 6}, {0, 3}, {2, 1}}), kMathModeNormal},
        {"return 0.8: LowRtp", 80, 100, 51, 0.8, 1, repeat({{2, 41}, {1, 9}, {2, 1}}), kMathModeLowRtp},
        {"return 0.82: Normal", 82, 100, 10, 0.82, 1, repeat({{2, 1}, {1, 6}, {0, 3}}), kMathModeNormal},
    };
    for (const Case& c : cases) {
        resetPayoutRateModel();
        totalWinAmountInPeriod = static_cast<float>(c.firstWin);
        totalSpinAmountInPeriod = static_cast<float>(c.firstStake);
        EXPECT_EQ(schedule(c.spins, c.win, c.stake), c.files) << c.name;
        // The mode is read from a second, fresh start because the schedule above can already have
        // opened another period and chosen its mode anew.
        resetPayoutRateModel();
        totalWinAmountInPeriod = static_cast<float>(c.firstWin);
        totalSpinAmountInPeriod = static_cast<float>(c.firstStake);
        generateMathModel();
        EXPECT_EQ(mathModeType, c.mode) << c.name;
    }
    resetPayoutRateModel();
    generateMathModel();
    // The three numbers are running ends of the stretches, not lengths: file 2 up to spin 1, file
    // 1 up to 1 + 6 = 7, file 0 up to 7 + 3 = 10.
    EXPECT_EQ(spinNum1, 1);
    EXPECT_EQ(spinNum2, 7);
    EXPECT_EQ(spinNum3, 10);
    totalWinAmountInPeriod = 80;
    totalSpinAmountInPeriod = 100;
    generateMathModel();
    // In LowRtp file 2 lasts 41 spins and file 1 the next 9. The third end equals the second, so
    // file 0 gets no spin in this period.
    EXPECT_EQ(spinNum1, 41);
    EXPECT_EQ(spinNum2, 50);
    EXPECT_EQ(spinNum3, 50);
    EXPECT_EQ(periodNum, 50);
}

TEST(PayoutRateModel, TotalsAreNeverResetByAPeriod) {
    resetPayoutRateModel();
    // The first period, begun without stakes, ends after 10 spins. Totals cleared there would hold
    // only the other 15 spins, 1500 staked instead of 2500.
    schedule(25, 50, 100);  // return 0.5: every later period is LowRtp
    EXPECT_FLOAT_EQ(totalSpinAmountInPeriod, 2500);
    EXPECT_FLOAT_EQ(totalWinAmountInPeriod, 1250);
    EXPECT_EQ(mathModeType, kMathModeLowRtp);
    // The model lives in globals, so it is put back for whichever test runs next.
    resetPayoutRateModel();
}

namespace {

// Gives each test a game record with known settings and a generator whose draws it scripts. The
// rules work on this live record, so a test may change data or rnd after calling rules() and the
// next checkStart() sees it.
class CheckStartTest : public ::testing::Test {
protected:
    // The table tests also call this between cases. It replaces the record, so rules() has to be
    // called after it; a SlotRules made earlier would still refer to the destroyed one.
    void SetUp() override {
        data = std::make_unique<GameData>();
        rnd = ScriptedSlotRandom{};
        // The configuration defaults.
        data->endSpinCountMin = 15;
        data->endSpinCountMinRange = 5;
        data->noLossToSwitch = 100;
        data->numNoLosses2SwitchEndMin = 10;
        data->numNoLosses2SwitchEndRange = 20;
        data->moneyForSwitchBackMinimum = 0.1;
        data->moneyForSwitchBackRange = 0.2;
        data->anifarmingCount = 500;
        data->noLossToSwitchCurrent = 100;
        data->credits = 100000;
        data->currentBet = 1000;
        data->level = 20;
    }
    SlotRules rules() { return SlotRules(*data, dist, hand, rnd); }

    std::unique_ptr<GameData> data;
    vorsk_distribution dist{1};
    bet_hand hand;
    ScriptedSlotRandom rnd;
};

}  // namespace

// A draw of 0.9999 gives 15 + 5 * 0.9999 = 19.9995, kept as 19 spins; 110 - 20 * 0.9999 = 90.002,
// kept as 90; and a fraction of 0.1 + 0.2 * 0.9999 = 0.29998. The draws within a case are equal,
// so their order does not affect the results.
TEST_F(CheckStartTest, EndConfigurationDrawsFromThreeValues) {
    struct Case {
        double u1, u2, u3;
        int endSpins, noLoss;
        double moneyFraction;
    } cases[] = {
        {0.0, 0.0, 0.0, 15, 110, 0.1},
        {0.5, 0.5, 0.5, 17, 100, 0.2},
        {0.9999, 0.9999, 0.9999, 19, 90, 0.29998},
    };
    for (const Case& c : cases) {
        SetUp();
        rnd.uniforms = {c.u1, c.u2, c.u3};
        SlotRules r = rules();
        r.switchToEnd(50000);
        EXPECT_EQ(data->defaultConfig, 2);
        EXPECT_EQ(data->playingReelConfig, 2);
        EXPECT_EQ(data->lastLostCount, 0);
        EXPECT_EQ(data->endSpinCount, c.endSpins);
        EXPECT_EQ(data->noLossToSwitchCurrent, c.noLoss);
        // The level is stored as an amount of money, the drawn fraction of the credits passed in,
        // and not as the fraction itself.
        EXPECT_NEAR(data->moneyForSwitch, c.moneyFraction * 50000, 1e-6);
        EXPECT_DOUBLE_EQ(data->moneyBeforeSwitch, 50000);
        EXPECT_EQ(rnd.uniformCalls, 3);
    }
}

TEST_F(CheckStartTest, SwitchesBetweenDefaultAndEnd) {
    SlotRules r = rules();
    // Spins without anti-farming count towards the switch.
    data->noLossToSwitchCurrent = 3;
    EXPECT_TRUE(r.checkStart());
    EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->defaultConfig, 0);
    EXPECT_EQ(data->lastLostCount, 2);
    rnd.uniforms = {0.0, 0.0, 0.0};
    EXPECT_TRUE(r.checkStart());  // the third reaches the threshold
    EXPECT_EQ(data->defaultConfig, 2);
    EXPECT_EQ(data->endSpinCount, 14);  // 15, and this spin already counts one down
    // A third draw of 0 gives the minimum fraction, 0.1 of the 100000 credits.
    EXPECT_DOUBLE_EQ(data->moneyForSwitch, 10000);

    // The end configuration runs out after its spins.
    for (int i = 0; i < 13; ++i) EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->defaultConfig, 2);
    EXPECT_EQ(data->endSpinCount, 1);
    EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->defaultConfig, 0);
    EXPECT_EQ(data->playingReelConfig, 0);

    // Falling to the switch-back level also leaves it.
    data->noLossToSwitchCurrent = 1000;
    r.switchToEnd(100000);
    // Credits exactly equal to the level are enough to leave. They still cover the bet of 1000, so
    // the spin itself is accepted.
    data->credits = data->moneyForSwitch;
    EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->defaultConfig, 0);
}

TEST_F(CheckStartTest, AntiFarmingCountdown) {
    SlotRules r = rules();
    // A loss threshold far out of reach leaves the countdown as the only way into the end
    // configuration here.
    data->noLossToSwitchCurrent = 100000;
    data->anifarmingCount = 2;
    EXPECT_TRUE(r.checkStart());
    EXPECT_FALSE(data->anitifarmingOn);
    rnd.uniforms = {0.0, 0.0, 0.0};
    EXPECT_TRUE(r.checkStart());  // the countdown runs out
    EXPECT_TRUE(data->anitifarmingOn);
    EXPECT_EQ(data->anifarmingCount, 500);
    EXPECT_EQ(data->defaultConfig, 2);
    // Both counters are read after the switch. The 30 spins that follow outnumber the longest end
    // run of 19, so a count that still moved would have brought the default configuration back.
    const int lost = data->lastLostCount;
    const int endSpins = data->endSpinCount;
    // While it is on, neither the loss count nor the end spins move.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->lastLostCount, lost);
    EXPECT_EQ(data->endSpinCount, endSpins);
    EXPECT_EQ(data->anifarmingCount, 500);
    EXPECT_EQ(data->defaultConfig, 2);
    // Credits down to the switch level: back to default, anti-farming off, countdown restarted.
    data->credits = data->moneyForSwitch - 1;
    EXPECT_TRUE(r.checkStart());
    EXPECT_FALSE(data->anitifarmingOn);
    EXPECT_EQ(data->anifarmingCount, 500);
    EXPECT_EQ(data->defaultConfig, 0);
}

// Above level 10 the expected values fit 10 + (level - 10) / 3 rounded up: level 20 gives 13.33,
// so 14, and level 299 gives 106.33, so 107.
TEST_F(CheckStartTest, RunModeThresholdByLevel) {
    struct Case {
        int level;
        int threshold;
    } cases[] = {{0, 10}, {9, 10}, {10, 10}, {12, 11}, {20, 14}, {299, 107}};
    for (const Case& c : cases) {
        SetUp();
        data->level = c.level;
        data->noLossToSwitchCurrent = 100000;
        SlotRules r = rules();
        int spins = 0;
        // The limit of 500 ends the loop with a failed expectation, rather than a hang, if the run
        // mode never comes on.
        while (data->runMode == 0 && spins < 500) {
            r.checkStart();
            ++spins;
        }
        EXPECT_EQ(spins, c.threshold) << "level " << c.level;
        EXPECT_EQ(data->next2xCount, 0);
        // While the run mode is set the counter rests.
        r.checkStart();
        EXPECT_EQ(data->next2xCount, 0);
    }
}

TEST_F(CheckStartTest, CountsTheSpinAndRefusesABetAboveTheCredits) {
    SlotRules r = rules();
    data->lastLinesResult = 42;
    data->moneyPayed = 10;
    EXPECT_TRUE(r.checkStart());
    EXPECT_EQ(data->currentSpin, 1);
    EXPECT_DOUBLE_EQ(data->moneyPayed, 1010);
    // An accepted start moves the last line result to prevLinesResult before clearing it; in the
    // other order the 42 would be lost.
    EXPECT_DOUBLE_EQ(data->prevLinesResult, 42);
    EXPECT_DOUBLE_EQ(data->lastLinesResult, 0);

    data->currentBet = 5000;
    data->credits = 4999;
    data->defaultConfig = 2;
    // One credit short of the bet refuses the spin. The refusal still drops the end configuration,
    // but the spin is not counted, so currentSpin stays at 1.
    EXPECT_FALSE(r.checkStart());
    EXPECT_EQ(data->defaultConfig, 0);
    EXPECT_EQ(data->currentSpin, 1);
    EXPECT_EQ(rnd.uniformCalls, 0);  // the main generator is not touched (nor re-seeded)
}
