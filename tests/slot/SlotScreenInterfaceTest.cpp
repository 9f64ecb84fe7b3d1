// The slot screen's face and effects on a live screen: the button rules, the win label and its
// count, the bet and XP labels, the music cross-fades, XP with the room and lightening rules, the
// double-up offer, the orbs and the spin-of-faith particles, the curtains without a bonus game,
// the end-of-run promotion and award checks, and the jackpot-winner request's odds.
#include <gtest/gtest.h>

#include <string>

#include "SlotScreenFixture.h"
#include "bridge/Jni.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Helpers.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "state/QDUserDefaults.h"
#include "state/WeekdayEvents.h"

using slottest::SlotScreenTest;

namespace {

// The tests share process-wide globals besides the fixture's own record. SetUp resets gameCount,
// locationIndex and _newHabar, among others, but not musicOff or volcanoPromo, so a test that
// changes one of those two has to put it back itself before it ends.
class SlotScreenInterfaceTest : public SlotScreenTest {
protected:
    // Returns null both when no screen came up and when the screen did not settle within
    // stepUntilIdle's default 300 seconds, so each caller asserts on the result before using it.
    // Waiting popups are tapped away on the way, which keeps an entry popup from blocking the
    // buttons.
    GameControllerView* openIdle() {
        GameControllerView* s = open();
        if (s && !stepUntilIdle()) return nullptr;
        return s;
    }
};

}  // namespace

// Two independent rules are checked one after the other: enableAllButtons decides whether the bet
// buttons can be pressed, updateBetButtons whether they are visible.
TEST_F(SlotScreenInterfaceTest, BetButtonsFollowTheLevelTheFirstSpinsAndTheStage) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Enable {
        int level;
        int games;
        bool enabled;
    };
    // A first-level player's first ten spins keep the bet buttons disabled.
    for (const Enable& c : {Enable{0, 9, false}, Enable{0, 10, true}, Enable{1, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.games));
        record.level = c.level;
        gameCount = c.games;
        // Disabling first makes the state read below the work of enableAllButtons alone. Without
        // it, a bet button still enabled from opening the screen would spoil the row for 9 games.
        s->disableAllButtons();
        s->enableAllButtons();
        EXPECT_EQ(s->betPlusButton->isEnabled(), c.enabled);
        EXPECT_EQ(s->betMinusButton->isEnabled(), c.enabled);
        // The first-spins rule touches the bet buttons alone; a new player can still spin and go
        // home.
        EXPECT_TRUE(s->spinButton->isEnabled());
        EXPECT_TRUE(s->homeButton->isEnabled());
    }
    struct Shown {
        const char* what;
        int step;
        int sneak;
        bool stage;
        bool plus;
        bool minus;
    };
    // Location 1's lowest step is 1; level index 0 tops out below step 22.
    const Shown cases[] = {
        {"sneak preview below its top step", 21, 1, false, true, true},
        {"sneak preview at step 22", 22, 1, false, false, true},
        {"at the location's lowest step", 1, 0, false, true, false},
        {"the bonus-spin stage hides both", 5, 0, true, false, false},
    };
    // The loop above leaves the level at 1, while the steps in the table are meant for level index
    // 0.
    record.level = 0;
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.what);
        record.betIndex = c.step;
        record.sneakPreviewMode = c.sneak;
        record.bonusSpinStageOn = c.stage;
        s->updateBetButtons();
        EXPECT_EQ(s->betPlusButton->isVisible(), c.plus);
        EXPECT_EQ(s->betMinusButton->isVisible(), c.minus);
    }
    record.sneakPreviewMode = 0;
    record.bonusSpinStageOn = false;
}

// Numbers reach these labels as formatted text, so the checks compare strings: thousands
// separators, the empty text for a win of 0, and values held at a floor.
TEST_F(SlotScreenInterfaceTest, TheWinLabelItsCountAndTheOtherLabels) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Text {
        std::string text;
        std::string shown;
        float scale;
    };
    // The rows lie on both sides of the length at which the label shrinks: 12 characters give
    // scale 1.65, 11 characters give 1.8. The shorter text comes after the longer one, so the last
    // row also shows that the full scale returns.
    for (const Text& c : {Text{"0", "", 1.8f}, Text{"12,345,678,9", "12,345,678,9", 1.65f},
                          Text{"1,234,567,8", "1,234,567,8", 1.8f}}) {
        SCOPED_TRACE(c.text);
        s->setLineTTF(2, c.text);
        EXPECT_EQ(s->winLabel->getString(), c.shown);
        EXPECT_FLOAT_EQ(s->winLabel->getScaleX(), c.scale);
        EXPECT_EQ(s->winLabel->getTag(), 2);
    }

    // A count upwards reaches its target; a lower target given with a time leaves the old text,
    // one given at once is written at once.
    s->setTargetCurrentWin(0, 0);
    // The count takes one second. After 0.5 s the value must lie strictly between 0 and 6000, and
    // after 0.5 + 0.7 = 1.2 s the target must be on the label.
    s->setTargetCurrentWin(6000, 1.0f);
    harness.stepSeconds(0.5);
    EXPECT_GT(s->currentWin, 0);
    EXPECT_LT(s->currentWin, 6000);
    harness.stepSeconds(0.7);
    EXPECT_EQ(s->winLabel->getString(), "6,000");
    s->setTargetCurrentWin(100, 1.0f);
    harness.stepSeconds(1.2);
    EXPECT_EQ(s->winLabel->getString(), "6,000");
    // A time of 0 skips the count, and a win of 0 is shown as empty text, not as "0".
    s->setTargetCurrentWin(0, 0);
    EXPECT_EQ(s->winLabel->getString(), "");

    // The bet label reads "500" until the first-run tutorial is over.
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    // The same 30000 is passed both times, so the stored "Tutor" value alone decides the text: 4
    // still counts as inside the tutorial, 5 as finished.
    s->updateBetLabel(30000);
    EXPECT_EQ(s->betLabel->getString(), "500");
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 5);
    s->updateBetLabel(30000);
    EXPECT_EQ(s->betLabel->getString(), "30,000");

    // The XP still needed never goes below 0.
    record.level = 0;
    // The player holds 5 XP more than the level needs, so a plain difference would read -5; the
    // label stops at "0". The level label is one above the stored index, so index 0 reads "LEVEL
    // 1".
    record.XP = xpNeededForLevel(0) + 5;
    s->updateLevelLabel();
    EXPECT_EQ(s->xpLeftLabel->getString(), "0");
    EXPECT_EQ(s->levelLabel->getString(), "LEVEL 1");
    record.XP = xpNeededForLevel(0) - 1500;
    s->updateLevelLabel();
    EXPECT_EQ(s->xpLeftLabel->getString(), "1,500");
}

// Choosing a track and hearing it are separate steps: currentMusic changes at the call, while the
// audio engine switches files only at the end of the fade.
TEST_F(SlotScreenInterfaceTest, MusicCrossFadesAndThePayoutTrack) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    struct Payout {
        int current;
        double ratio;
        int chosen;
    };
    record.currentBet = 1000;
    // The border is a win of 40 bets. With a bet of 1000, a win of 39,999 picks track 6 and one of
    // 40,000 picks track 9. The last row starts on track 6 and stays there even at 100 bets.
    for (const Payout& c : {Payout{5, 39.999, 6}, Payout{5, 40, 9}, Payout{5, 100, 9}, Payout{6, 100, 6}}) {
        SCOPED_TRACE(c.ratio);
        record.currentMusic = c.current;
        record.totalWin = c.ratio * record.currentBet;
        s->fadeMusicToPayouts();
        EXPECT_EQ(record.currentMusic, c.chosen);
    }

    // The free-spins track starts when a two-second fade has run out; with music off it stops.
    harness.stepSeconds(3);
    record.musicVolume = 1.0f;
    // The three seconds stepped above outlast any two-second fade started in the loop, so the
    // times below count from this call alone: at 1.8 s the new file must not be set yet, at 2.2 s
    // it must be playing.
    s->fadeMusicToFreeSpins();
    EXPECT_EQ(record.currentMusic, 3);
    harness.stepSeconds(1.8);
    EXPECT_NE(audio->getBackgroundMusicFile(), "sound/Reelplay_free.mp3");
    harness.stepSeconds(0.4);
    EXPECT_EQ(audio->getBackgroundMusicFile(), "sound/Reelplay_free.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(record.musicVolume, 1.0f);
    // With music off the same fade is requested and given its full time, but at its end nothing
    // may be playing.
    musicOff = true;
    s->xFadeMusic(3);
    harness.stepSeconds(2.2);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // SetUp does not reset this global; left on, it would silence the music in later tests of the
    // same process.
    musicOff = false;
}

// The room rule wins over the lightening: world mode 4 adds 0 even with the lightening on, while
// world mode 0 adds 100, or 100 * 1.5 = 150 with it.
TEST_F(SlotScreenInterfaceTest, XpIsNotEarnedInTheRoomAndCountsHalfAgainInTheLightening) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Case {
        int world;
        bool lightening;
        double added;
    };
    for (const Case& c : {Case{0, false, 100}, Case{0, true, 150}, Case{4, false, 0}, Case{4, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.world) + (c.lightening ? " lightening" : ""));
        record.worldMode = c.world;
        s->lighteningActive = c.lightening;
        // The record is not reset between rows, so each row compares with the values read just
        // before its call. XP and totalXP must grow by the same amount.
        const double xp = record.XP, total = record.totalXP;
        s->addXPValue(100);
        EXPECT_DOUBLE_EQ(record.XP - xp, c.added);
        EXPECT_DOUBLE_EQ(record.totalXP - total, c.added);
    }
    record.worldMode = 0;
    s->lighteningActive = false;
}

// The amount offered comes from the first source that has a win: the bonus game, then the
// free-spin series, then the run's total. In the second row all three are set (20000, 7000 and
// 4500) and 20000 is offered.
TEST_F(SlotScreenInterfaceTest, TheDoubleUpOfferNeedsAWinAnIdleScreenAndNoGambleYet) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        int state;
        bool gambled;
        double lines, bonus, series, total;
        double offered;  // 0: no button
    };
    const Case cases[] = {
        {"a line win offers the run's credits", kGameStateIdle, false, 3, 0, 0, 4500, 4500},
        {"a bonus game's win comes first", kGameStateLowCredits, false, 3, 20000, 7000, 4500, 20000},
        {"a series' win", kGameStateIdle, false, 0, 0, 7000, 0, 7000},
        {"no win", kGameStateIdle, false, 0, 0, 0, 0, 0},
        {"a run in progress", kGameStatePrepared, false, 3, 0, 0, 4500, 0},
        {"after a gamble", kGameStateIdle, true, 3, 0, 0, 4500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The button of the row before has to go first, or doubleButton would already be set when
        // a row expects no offer.
        s->hideDoubleBtn();
        record.gameState = c.state;
        record.wasDoubleGame = c.gambled;
        record.lastLinesResult = c.lines;
        record.bonusGameWin = c.bonus;
        record.freeSpinsWin = c.series;
        record.totalWin = c.total;
        // The 1 is a marker: the rows without an offer expect 0, which shows that the call clears
        // an old amount and does not merely leave it alone.
        s->doubleUpAmount = 1;
        EXPECT_EQ(s->showDoubleBtnIfNeeded(), c.offered > 0);
        EXPECT_DOUBLE_EQ(s->doubleUpAmount, c.offered);
        EXPECT_EQ(s->doubleButton != nullptr, c.offered > 0);
    }
    s->hideDoubleBtn();
    record.gameState = kGameStateIdle;
    record.wasDoubleGame = false;
    record.lastLinesResult = record.bonusGameWin = record.freeSpinsWin = record.totalWin = 0;
}

// The button's tag holds its current status, and the pointer to its normal image tells whether the
// face was rebuilt.
TEST_F(SlotScreenInterfaceTest, TheSpinButtonFaceStaysWhileAutoSpinRuns) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    s->setSpinButtonStatus(2);
    EXPECT_EQ(s->spinButton->getTag(), 2);
    engine::Node* face = s->spinButton->getNormalImage();
    s->setSpinButtonStatus(2);  // the same status rebuilds nothing
    EXPECT_EQ(s->spinButton->getNormalImage(), face);
    s->toggleAutoSpin();
    ASSERT_TRUE(record.autoSpin);
    // The face is read again after the toggle, so the comparison below judges only
    // setSpinButtonStatus(1), which must be ignored while auto-spin is on. Once auto-spin is off
    // the same call takes effect.
    face = s->spinButton->getNormalImage();
    s->setSpinButtonStatus(1);
    EXPECT_EQ(s->spinButton->getTag(), 2);
    EXPECT_EQ(s->spinButton->getNormalImage(), face);
    s->toggleAutoSpin();
    s->setSpinButtonStatus(1);
    EXPECT_EQ(s->spinButton->getTag(), 1);
}

// The three orbs land at 0.625, 0.725 and 0.825 s, and the checks at 0.65, 0.75 and 0.85 s fall
// just after each landing. XP therefore grows in steps of one bet, 3000, 6000, 9000, and not in
// one sum.
TEST_F(SlotScreenInterfaceTest, OrbsArriveATenthApartEachWorthTheBet) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    harness.stepSeconds(1);
    record.currentBet = 3000;
    // The lightening makes earned XP half as much again; with it off, one orb can be compared with
    // the bare bet of 3000.
    s->lighteningActive = false;
    const double xp = record.XP;
    // 500 points from the counter at (283, 27): a flight of 0.625 s.
    s->orbFlightFromFieldPos(engine::Vec2(683, 327), 3, 1.0f);
    harness.stepSeconds(0.6);
    EXPECT_DOUBLE_EQ(record.XP - xp, 0);
    harness.stepSeconds(0.05);  // 0.65 s
    EXPECT_DOUBLE_EQ(record.XP - xp, 3000);
    harness.stepSeconds(0.1);  // 0.75 s
    EXPECT_DOUBLE_EQ(record.XP - xp, 6000);
    harness.stepSeconds(0.1);  // 0.85 s
    EXPECT_DOUBLE_EQ(record.XP - xp, 9000);
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("sound/orb_bubble.mp3"), 3);
    harness.stepSeconds(0.5);
    EXPECT_EQ(s->interfacePanel->getChildByTag(100), nullptr);  // the orbs removed themselves
}

// The border itself counts: with 100,000 credits a selected bet of 90,000 is exactly 90 percent
// and shows the particles, 89,000 does not.
TEST_F(SlotScreenInterfaceTest, SpinOfFaithParticlesFromNinetyPercentOfTheCredits) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    record.credits = 100000;
    struct Case {
        int bet;
        bool shown;
    };
    for (const Case& c : {Case{90000, true}, Case{89000, false}}) {
        SCOPED_TRACE(c.bet);
        // A start while particles run changes nothing, so those of the row before must be stopped
        // for this row's bet to be judged.
        s->stopSpinOfFaithAnimation();
        record.selectedBet = c.bet;
        s->startSpinOfFaithAnimation();
        EXPECT_EQ(s->spinOfFaithParticle != nullptr, c.shown);
    }
    record.selectedBet = 95000;
    s->startSpinOfFaithAnimation();
    engine::ParticleSystemQuad* first = s->spinOfFaithParticle;
    ASSERT_NE(first, nullptr);
    s->startSpinOfFaithAnimation();  // a second start while they run changes nothing
    EXPECT_EQ(s->spinOfFaithParticle, first);
    EXPECT_EQ(first->getParent(), static_cast<engine::Node*>(s->spinButton));
    EXPECT_EQ(first->getTag(), 2306);
    s->stopSpinOfFaithAnimation();
    EXPECT_EQ(s->spinOfFaithParticle, nullptr);
}

// With no bonus game pending, closing the curtains must not lead to another scene: neither the
// running scene nor the queued next one may change, and the same controller stays live.
TEST_F(SlotScreenInterfaceTest, CurtainsWithoutABonusGameOnlyClose) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    engine::Sprite* top = nullptr;
    engine::Sprite* bottom = nullptr;
    // makeUp hands the two curtain sprites back through its first two arguments, which is why they
    // start as null and are asserted on afterwards.
    CommonUtiles::makeUp(top, bottom, false, s);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    engine::Scene* scene = harness.runningScene();
    s->animateCloseUp(top, bottom, 0);
    harness.stepSeconds(1);
    EXPECT_EQ(harness.runningScene(), scene);
    EXPECT_EQ(harness.director()->getNextScene(), nullptr);
    EXPECT_EQ(GameControllerView::getInstance(), s);
    // Both curtains stop at the middle of the window, rounded to a whole point: 0.5 * 640 + 0.5 =
    // 320.5, cut to 320.
    EXPECT_FLOAT_EQ(top->getPositionY(), static_cast<float>(static_cast<int>(0.5f * winSize.height + 0.5f)));
    EXPECT_FLOAT_EQ(bottom->getPositionY(), top->getPositionY());
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("sound/quenara_doors_close.mp3"), 1);
}

// A promotion lives in two places, the volcanoPromo global and a dictionary in the preferences.
// The rows check both, because the two ways to expire leave different stored counts.
TEST_F(SlotScreenInterfaceTest, APromotionOnALockedMachineCountsDownAndExpires) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    updateLocalTime();
    // Tomorrow's weekday is never today's; the modulo turns Saturday, 6 + 1 = 7, into Sunday's 0.
    record.sundaySlot = (record.localTime.tm_wday + 1) % 7;  // not the lightening day
    const double now = static_cast<double>(engine::Clock::time());
    QDUserDefaults* prefs = QDUserDefaults::standardUserDefaults();
    auto stored = [prefs] {
        engine::ValueMap m = prefs->dictionaryForKey(kVolcano);
        // The -100 stands for a missing entry, so that it cannot be mistaken for a stored count of
        // 0.
        return m.count("count") ? m.at("count").asInt() : -100;
    };
    auto dialogs = [s] {
        int n = 0;
        for (engine::Node* child : s->getChildren()) n += dynamic_cast<ZVMultiWindow*>(child) != nullptr;
        return n;
    };
    struct Case {
        const char* what;
        PromoRecord promo;
        bool expired;
        PromoRecord after;
        int storedCount;
    };
    // The promo fields are active, start, end and count. Starting an inactive promotion uses up no
    // spin, so its count stays 3. Using the last spin stores 0, while running past the window
    // clears the global but leaves the stored 3.
    const Case cases[] = {
        {"two spins left count down to one", {true, now - 100, now + 100, 2}, false, {true, now - 100, now + 100, 1}, 1},
        {"the last spin expires it", {true, now - 100, now + 100, 1}, true, {false, 0, 0, 0}, 0},
        {"an inactive one within its window starts", {false, now - 100, now + 100, 3}, false,
         {true, now - 100, now + 100, 3}, 3},
        {"an inactive one past its window expires", {false, now - 300, now - 100, 3}, true, {false, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        volcanoPromo = c.promo;
        // The stored count starts equal to the one in memory, so a different value afterwards can
        // only have been written by checkPromoCount.
        engine::ValueMap dict;
        dict["count"] = engine::Value(c.promo.count);
        prefs->setObject(engine::Value(dict), kVolcano);
        // Dialogs of earlier rows may still be on the screen, so only the difference counts: one
        // new window for an expiry, none otherwise.
        const int before = dialogs();
        EXPECT_EQ(s->checkPromoCount(), c.expired);
        EXPECT_EQ(volcanoPromo.active, c.after.active);
        EXPECT_DOUBLE_EQ(volcanoPromo.start, c.after.start);
        EXPECT_DOUBLE_EQ(volcanoPromo.end, c.after.end);
        EXPECT_EQ(volcanoPromo.count, c.after.count);
        EXPECT_EQ(stored(), c.storedCount);
        EXPECT_EQ(dialogs() - before, c.expired ? 1 : 0);
    }
    // An unlocked machine has no promotion to count.
    volcanoPromo = {true, now - 100, now + 100, 1};
    // On the locked machine this record, active with one spin left, would expire as in the second
    // row; unlocking makes the check return false and leave the count at 1.
    record.locationUnlocked[locationIndex] = true;
    EXPECT_FALSE(s->checkPromoCount());
    EXPECT_EQ(volcanoPromo.count, 1);
    // The global outlives the test and SetUp does not clear it.
    volcanoPromo = PromoRecord{};
}

// checkNewHabar returns true when an award was pending at the call, whether or not it was paid.
// The first call, during a spin, therefore returns true with credits and award unchanged.
TEST_F(SlotScreenInterfaceTest, APendingAwardIsPaidThroughTheLedgerOnlyWhenIdle) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    const double credits = record.credits, booked = record.sessionCreditsTotal;
    _newHabar = NewHabarRecord{25000, 1};
    record.gameState = kGameStateSpinning;
    EXPECT_TRUE(s->checkNewHabar());
    EXPECT_DOUBLE_EQ(record.credits, credits);
    EXPECT_DOUBLE_EQ(_newHabar.amount, 25000);
    record.gameState = kGameStateIdle;
    record.anitifarmingOn = true;
    // The fixture starts this count at 500, the very value the payment sets, so it is moved to 3
    // to make the reset visible.
    record.anifarmingCount = 3;
    EXPECT_TRUE(s->checkNewHabar());
    EXPECT_DOUBLE_EQ(record.credits - credits, 25000);
    EXPECT_DOUBLE_EQ(record.sessionCreditsTotal - booked, 25000);
    EXPECT_EQ(record.anifarmingCount, 500);
    EXPECT_FALSE(record.anitifarmingOn);
    EXPECT_EQ(_newHabar.flag, 0);
    EXPECT_DOUBLE_EQ(_newHabar.amount, 0);
    // The payment cleared amount and flag, so another call finds nothing and the award cannot be
    // paid twice.
    EXPECT_FALSE(s->checkNewHabar());
    EXPECT_EQ(s->creditsLabel->getString(), numberWithCommas(record.credits));
}

// The test takes two levels with exact results: at 0 none of 20 checks sends a request, at 10000
// each of the 20 does. No random draw can change either count.
TEST_F(SlotScreenInterfaceTest, TheJackpotWinnerCheckFollowsTheBetLevel) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Case {
        int level;
        size_t sent;
    };
    for (const Case& c : {Case{0, 0}, Case{10000, 20}}) {
        SCOPED_TRACE(c.level);
        record.jackpotBetLevel = c.level;
        const size_t before = s->getNetworkRequests().size();
        for (int i = 0; i < 20; ++i) s->checkJackpotWin();
        EXPECT_EQ(s->getNetworkRequests().size() - before, c.sent);
    }
    s->cleanNetworkRequests();
}

TEST_F(SlotScreenInterfaceTest, ANewPlayersFirstMachineSoundsTheLevelStartOnce) {
    // The level must be set before the screen opens, because the sound belongs to entering it; the
    // fixture's default is level 1.
    record.level = 0;
    record.stageNextCount = 8;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    ASSERT_NE(openIdle(), nullptr);
    EXPECT_EQ(audio->countEffectsPlayed("sound/newlevelstart.mp3"), 1);
    ASSERT_TRUE(spin());
    EXPECT_EQ(record.stageNextCount, 7);
    // The spin brought the stage count from 8 to 7, so this entry is no longer a first start.
    // Played effects are counted from SetUp's reset on, so a total still at 1 means no second
    // sound.
    ASSERT_NE(openIdle(), nullptr);
    EXPECT_EQ(audio->countEffectsPlayed("sound/newlevelstart.mp3"), 1);
}

// The activity's native method is called directly, so this declaration needs C linkage to match
// its unmangled JNI name.
extern "C" void Java_com_quenara_slots_AppActivity_pauseGame(JNIEnv*, jobject);

// The activity pausing ends the play session's stretch: its seconds join the total play time once.
TEST_F(SlotScreenInterfaceTest, TheActivityPausingClosesThePlaySessionsStretch) {
    ASSERT_NE(openIdle(), nullptr);
    CommonUtiles::sessionStart();
    const auto total = record.totalTime;
    harness.stepSeconds(30);
    Java_com_quenara_slots_AppActivity_pauseGame(nullptr, nullptr);
    EXPECT_NEAR(record.totalTime - total, 30, 1);
    // No time passes between the two pauses. Had the first left the stretch open, this one would
    // add the same 30 seconds again and the total would be near 60.
    Java_com_quenara_slots_AppActivity_pauseGame(nullptr, nullptr);
    EXPECT_NEAR(record.totalTime - total, 30, 1);
}
