// The side-feature panel: its mode by the machine's feature, the minimum bet and its label, the
// bet rule with its badges and icons on the event days, the river mode (progress, titles, the
// popups it opens and waits for, and a machine whose ten river steps are all done), the help
// buttons and the winner answer.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/Helpers.h"
#include "daily/GiftUILayer.h"
#include "daily/RiverUILayer.h"
#include "daily/WheelUILayer.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Texture2D.h"
#include "slot/panels/BonusTopPanel.h"
#include "slot/panels/PanelRules.h"
#include "state/MachineStats.h"
#include "tests/slot/PanelTestFixture.h"

namespace {

// The rows serve as locationIndex in makePanel and as arguments to sideFeatureMinimumBet and
// checkRiverState. The expected modes, icons and texts below depend on the machine table keeping
// the same feature on these rows.
constexpr int kWheelRow = 0;
constexpr int kGiftRow = 2;
constexpr int kScratchRow = 4;
constexpr int kMeterRow = 6;
constexpr int kRiverRow = 1;  // a 4-row machine with a lowest bet step above 0

// A null sprite or one without a texture gives an empty string, so a missing icon fails the
// comparison with a readable message instead of crashing the test.
std::string textureOf(const engine::Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

// The size check has to come first: the sizes are unsigned, so a tail longer than the text would
// wrap the start position to a huge number and compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts direct children only, so a popup added deeper in the tree is not seen. The dynamic_cast
// also counts classes derived from T.
template <typename T>
int childrenOfType(engine::Node* parent) {
    int n = 0;
    for (engine::Node* child : parent->getChildren())
        if (dynamic_cast<T*>(child)) ++n;
    return n;
}

}  // namespace

// kFeatureNone and the value 5, which has no mode of its own, both fall back to mode 0 and the
// common image.
TEST(BonusTopPanelRules, ModeByFeature) {
    struct Case {
        int feature, mode;
        const char* image;
    } cases[] = {
        {kFeatureWheel, 0, "bonus_common/bonus_top_panel.png"},       {kFeatureMysteryGift, 1, "bonus_common/bonus_top_panel.png"},
        {kFeatureJackpotScratch, 2, "bonus_common/bonus_top_panel.png"}, {kFeatureMoneyMeter, 3, "bonus_common/bonus_top_panel.png"},
        {kFeatureRiver, 4, "river/ror_play_top_panel.png"},            {kFeatureNone, 0, "bonus_common/bonus_top_panel.png"},
        {5, 0, "bonus_common/bonus_top_panel.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panels::bonusTopPanelMode(c.feature), c.mode) << c.feature;
        // The image is looked up by the expected mode, not by the computed one, so a wrong mode
        // and a wrong image show up as separate failures.
        EXPECT_STREQ(panels::bonusTopPanelImage(c.mode), c.image) << c.feature;
    }
}

// Rows 25 and -1 give a minimum of 0 rather than a read outside the table. The bet rule includes
// its limit: 25000 plays for a minimum of 25000, while 24999 does not.
TEST(BonusTopPanelRules, MinimumBetAndItsLabelScale) {
    EXPECT_DOUBLE_EQ(panels::sideFeatureMinimumBet(kWheelRow), 25000);  // bet step 5
    EXPECT_DOUBLE_EQ(panels::sideFeatureMinimumBet(kMeterRow), 100000);  // bet step 8
    EXPECT_DOUBLE_EQ(panels::sideFeatureMinimumBet(22), 1500000);      // bet step 14
    EXPECT_DOUBLE_EQ(panels::sideFeatureMinimumBet(25), 0);
    EXPECT_DOUBLE_EQ(panels::sideFeatureMinimumBet(-1), 0);
    // The scale is the allowed length over the text length, capped at 1: "1,500,000" has 9
    // characters for 7 places and shrinks to 7/9, while "750,000" has exactly 7 and keeps its full
    // size.
    EXPECT_FLOAT_EQ(panels::fitScale("1,500,000", 7), 7.0f / 9.0f);
    EXPECT_FLOAT_EQ(panels::fitScale("750,000", 7), 1.0f);
    EXPECT_TRUE(panels::betPlaysFor(25000, 25000));
    EXPECT_FALSE(panels::betPlaysFor(24999, 25000));
}

// The number of steps done is a position in riverStepOrder, and the value found there is the
// achievement's index. Position 3 holds 3 but position 9 holds 5, so the two numbers must not be
// swapped. A count outside 0 to 9 gives -1 and an empty title.
TEST(BonusTopPanelRules, RiverStepsAndTitles) {
    EXPECT_EQ(panels::riverAchievementForDoneCount(0), 0);
    EXPECT_EQ(panels::riverAchievementForDoneCount(3), 3);
    EXPECT_EQ(panels::riverTitleForDoneCount(3), "WIN FREE SPINS 4 TIMES");
    EXPECT_EQ(panels::riverAchievementForDoneCount(9), 5);
    // Every machine can have all ten done: there is no eleventh step to read.
    EXPECT_EQ(panels::riverAchievementForDoneCount(10), -1);
    EXPECT_EQ(panels::riverAchievementForDoneCount(-1), -1);
    EXPECT_EQ(panels::riverTitleForDoneCount(10), "");
    const std::string longest = panels::upperCase(riverChallengeTexts[9]);
    EXPECT_EQ(longest, "GET 5 SYMBOL9 IN A ROW");
    // The upper-case text has 22 characters for 18 places, hence 18/22.
    EXPECT_FLOAT_EQ(panels::fitScale(longest, 18), 18.0f / 22.0f);
    EXPECT_FLOAT_EQ(panels::fitScale(panels::upperCase(riverChallengeTexts[0]), 18), 1.0f);
    // The step order visits every achievement once.
    bool seen[10] = {};
    // Each index in the order marks its slot. If one achievement were listed twice in place of
    // another, the missing one's slot would stay false and fail the next loop.
    for (int step : riverStepOrder) seen[step] = true;
    for (bool s : seen) EXPECT_TRUE(s);
}

class BonusTopPanelTest : public paneltest::PanelTest {
protected:
    // Puts all three event days on a weekday that is not today, so no badge appears unless a test
    // moves a day. Adding 3 modulo 7 cannot give the same day back: Friday, 5, becomes 8 % 7 = 1,
    // Monday.
    void SetUp() override {
        PanelTest::SetUp();
        GameData& d = data();
        today = engine::Clock::localTime().tm_wday;
        const int other = (today + 3) % 7;
        d.mondaySlot = d.tuesdaySlot = d.fridaySlot = other;
        // A running river event that the panel does not report unless a test says so.
        d.riverIsActive = 1;
        d.lastRiverActiveTime = static_cast<double>(engine::Clock::time());
        // This flag holds back the river event although the two fields above describe a running
        // one. RiverPanelTest turns it on.
        d.richStatus = false;
    }
    // locationIndex must be set before createPanel, because the panel is built for the current
    // machine. The panel joins the scene only afterwards, so its first status pass runs without a
    // parent. ASSERT macros need a void function, so a failed creation is recorded here and null
    // is returned; callers must check it before use.
    BonusTopPanel* makePanel(int row) {
        locationIndex = row;
        BonusTopPanel* panel = BonusTopPanel::createPanel();
        EXPECT_NE(panel, nullptr);
        if (panel) scene()->addChild(panel);
        return panel;
    }
    void setBet(double bet) { data().selectedBet = static_cast<int32_t>(bet); }
    int today = 0;
};

// Each feature is tried at exactly its minimum bet and then one below it, the two sides of the bet
// rule. The wheel and the river have tests of their own.
TEST_F(BonusTopPanelTest, FeatureModesShowTheirIconsByTheBetRule) {
    struct Case {
        int row, mode;
        const char* active;
        const char* inactive;
        const char* playing;
        float scale;
    } cases[] = {
        {kGiftRow, 1, "mgift/mg_gameplay_active.png", "mgift/mg_gameplay_inactive.png", "YOU ARE PLAYING FOR THE MISTERY GIFT!", 1.0f},
        {kScratchRow, 2, "jackpot_scratch/jackpot_icon_active.png", "jackpot_scratch/jackpot_icon_inactive.png",
         "YOU ARE PLAYING FOR THE JACKPOT SCRATCHER!", 1.0f},
        {kMeterRow, 3, "money_meter/money_meter_icon.png", "money_meter/money_meter_icon_inactive.png",
         "YOU ARE PLAYING FOR THE MONEY METER!", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const double minimum = panels::sideFeatureMinimumBet(c.row);
        // The bet has to be in place before the panel is built, since the checks that follow read
        // what the set-up chose, without a refresh.
        setBet(minimum);
        BonusTopPanel* panel = makePanel(c.row);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->mode, c.mode);
        EXPECT_EQ(panel->statusLabel->getString(), c.playing);
        EXPECT_TRUE(endsWith(textureOf(panel->featureIcon), c.active)) << textureOf(panel->featureIcon);
        EXPECT_FLOAT_EQ(panel->featureIcon->getScale(), c.scale);
        EXPECT_EQ(panel->titleLabel->getColor(), engine::Color3B::WHITE);
        EXPECT_EQ(panel->minBetLabel->getString(), numberWithCommas(minimum));

        // Changing the bet alone does not update the panel; setActiveStatus reads it again and
        // swaps icon, text and title colour.
        setBet(minimum - 1);
        panel->setActiveStatus();
        EXPECT_TRUE(endsWith(textureOf(panel->featureIcon), c.inactive)) << textureOf(panel->featureIcon);
        // rfind with position 0 matches only at the start, so this is a prefix test that leaves
        // the rest of the sentence open.
        EXPECT_EQ(panel->statusLabel->getString().rfind("INCREASE YOUR BET", 0), 0u);
        EXPECT_EQ(panel->titleLabel->getColor(), engine::Color3B(175, 163, 163));
        EXPECT_EQ(panel->frenzyBadge, nullptr);
        // The panel is taken off the scene so that the next case starts without the previous one
        // beside it.
        panel->removeFromParentAndCleanup(true);
    }
}

TEST_F(BonusTopPanelTest, WheelBadgeFollowsTheBetOnTheWheelDayAndGoesAfterIt) {
    // Makes today the wheel's event day. It must happen before makePanel, because the set-up
    // already places a badge.
    data().mondaySlot = today;
    setBet(panels::sideFeatureMinimumBet(kWheelRow));
    BonusTopPanel* panel = makePanel(kWheelRow);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode, 0);
    ASSERT_NE(panel->frenzyBadge, nullptr);
    EXPECT_EQ(panel->frenzyBadge->getPosition(), engine::Vec2(700, 48));  // the badge of the set-up
    EXPECT_EQ(panel->titleLabel->getPosition(), engine::Vec2(480, 48));

    // The first refresh moves the badge from x 700 to 690, so the two positions are checked
    // separately.
    panel->setActiveStatus();
    EXPECT_TRUE(endsWith(textureOf(panel->frenzyBadge), "bonus_common/frenzy.png"));
    EXPECT_EQ(panel->frenzyBadge->getPosition(), engine::Vec2(690, 48));
    // One below the minimum keeps the badge on the event day but switches it to its inactive
    // picture.
    setBet(panels::sideFeatureMinimumBet(kWheelRow) - 1);
    panel->setActiveStatus();
    EXPECT_TRUE(endsWith(textureOf(panel->frenzyBadge), "bonus_common/frenzy_unactive.png"));
    EXPECT_EQ(panel->statusLabel->getString(), "INCREASE YOUR BET TO PLAY FOR THE WHEEL BONUS");

    data().mondaySlot = (today + 1) % 7;  // the wheel day is over
    panel->setActiveStatus();
    // The pointer must be cleared along with the badge, or a later refresh would reach a removed
    // sprite.
    EXPECT_EQ(panel->frenzyBadge, nullptr);
}

// The scratcher's event day is fridaySlot. Its badge sits at x 660 and pushes the icon from 740 to
// 750, with the title narrowed to 0.75. Once the day has passed, a refresh must bring the icon
// back as well as drop the badge.
TEST_F(BonusTopPanelTest, ScratcherMovesItsIconOnAFrenzyDay) {
    data().fridaySlot = today;
    setBet(panels::sideFeatureMinimumBet(kScratchRow));
    BonusTopPanel* panel = makePanel(kScratchRow);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->frenzyBadge, nullptr);
    EXPECT_EQ(panel->frenzyBadge->getPosition(), engine::Vec2(660, 48));
    EXPECT_EQ(panel->featureIcon->getPosition(), engine::Vec2(750, 48));
    EXPECT_FLOAT_EQ(panel->titleLabel->getScaleX(), 0.75f);
    data().fridaySlot = (today + 1) % 7;
    panel->setActiveStatus();
    EXPECT_EQ(panel->frenzyBadge, nullptr);
    EXPECT_EQ(panel->featureIcon->getPosition(), engine::Vec2(740, 48));
}

class RiverPanelTest : public BonusTopPanelTest {
protected:
    void SetUp() override {
        BonusTopPanelTest::SetUp();
        // Must follow the base set-up, which switches this flag off.
        data().richStatus = true;  // the river event is reported
        // A fatal failure in SetUp keeps the test body from running, so no river test goes on with
        // a machine that does not report the river.
        ASSERT_EQ(checkRiverState(kRiverRow), kFeatureRiver);
    }
    // One hundred recorded results are enough for the first step to count as reached, which the
    // popup test below relies on.
    void reachFirstStep() {
        for (int i = 0; i < 100; ++i) recordMachineResult(kRiverRow, -1, 0, 0, 1000);
    }
    int riverPopupsOnScene() { return childrenOfType<RiverUILayer>(scene()); }
};

TEST_F(RiverPanelTest, ShowsTheCurrentStepAndItsProgress) {
    // The done counts are stored by machine index, not by row, so the row has to be converted
    // first.
    data().riverAchievementsDone[machineIndexForRow(kRiverRow)] = 3;
    BonusTopPanel* panel = makePanel(kRiverRow);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode, 4);
    EXPECT_FALSE(panel->captionLabel->isVisible());
    // River mode builds no status label, so code shared with the other modes must not assume there
    // is one.
    EXPECT_EQ(panel->statusLabel, nullptr);
    EXPECT_EQ(panel->progressLabel->getString(), "3 of 10");
    EXPECT_EQ(panel->titleLabel->getString(), "WIN FREE SPINS 4 TIMES");
    EXPECT_FLOAT_EQ(panel->titleLabel->getScale(), 18.0f / 22.0f);
    EXPECT_EQ(riverPopupsOnScene(), 0);  // not reached
}

TEST_F(RiverPanelTest, AllTenStepsDoneReadsNoStepAndOpensNothing) {
    data().riverAchievementsDone[machineIndexForRow(kRiverRow)] = 10;
    // Ten steps done do not end the feature: the machine still reports the river, so the panel
    // still enters mode 4 and has to cope with having no current step.
    ASSERT_EQ(checkRiverState(kRiverRow), kFeatureRiver);
    // Adds results that would open a popup at step 0, so the missing popup below comes from the
    // done count and not from a lack of play.
    reachFirstStep();
    BonusTopPanel* panel = makePanel(kRiverRow);
    ASSERT_NE(panel, nullptr);
    panel->setActiveStatus();
    EXPECT_EQ(panel->progressLabel->getString(), "10 of 10");
    EXPECT_EQ(panel->titleLabel->getString(), "");
    EXPECT_EQ(riverPopupsOnScene(), 0);
    EXPECT_FALSE(panel->riverPopup);
}

TEST_F(RiverPanelTest, AReachedStepOpensOneCompletePopupAndTheMapLetsItReopen) {
    reachFirstStep();
    BonusTopPanel* panel = makePanel(kRiverRow);
    ASSERT_NE(panel, nullptr);
    // Built before it had a parent: no popup then; the next refresh opens one.
    EXPECT_FALSE(panel->riverPopup);
    panel->setActiveStatus();
    ASSERT_TRUE(panel->riverPopup);
    EXPECT_EQ(panel->riverPopup->kind, kRiverChallengeComplete);
    EXPECT_EQ(panel->riverPopup->getLocalZOrder(), 100);
    // A refresh while riverPopup is set must not stack a second popup on the first.
    panel->setActiveStatus();  // one popup at a time
    EXPECT_EQ(riverPopupsOnScene(), 1);

    panel->riverPopup->closePopup();  // closed without collecting: it reports after its animation
    harness().stepSeconds(0.8);
    // The panel forgets the popup when it reports its closing. If the field stayed set, later
    // refreshes would open nothing.
    EXPECT_FALSE(panel->riverPopup);
    EXPECT_EQ(riverPopupsOnScene(), 0);

    // The map: while it is open no complete popup opens; after it closed the next refresh does.
    panel->onClickRiverAchievement(nullptr);
    ASSERT_TRUE(panel->riverPopup);
    EXPECT_EQ(panel->riverPopup->kind, kRiverMap);
    panel->setActiveStatus();
    EXPECT_EQ(riverPopupsOnScene(), 1);
    panel->riverPopup->closePopup();  // the board has no panel: it reports at once
    EXPECT_FALSE(panel->riverPopup);
    // The step was reached but not collected, so it is still the current one and its popup comes
    // back.
    panel->setActiveStatus();
    ASSERT_TRUE(panel->riverPopup);
    EXPECT_EQ(panel->riverPopup->kind, kRiverChallengeComplete);
}

TEST_F(RiverPanelTest, InfoButtonOpensTheIntroductionWithoutWaitingForIt) {
    BonusTopPanel* panel = makePanel(kRiverRow);
    ASSERT_NE(panel, nullptr);
    // The same handler serves the other modes, where it opens their own help. Here the
    // introduction goes onto the scene without being stored in riverPopup.
    panel->onClickWheelIntroduction(nullptr);
    EXPECT_EQ(riverPopupsOnScene(), 1);
    EXPECT_FALSE(panel->riverPopup);
}

TEST_F(BonusTopPanelTest, HelpButtonsOpenTheFeaturesHowTo) {
    BonusTopPanel* wheel = makePanel(kWheelRow);
    ASSERT_NE(wheel, nullptr);
    wheel->onClickWheelIntroduction(nullptr);
    EXPECT_EQ(childrenOfType<WheelUILayer>(scene()), 1);
    wheel->onClickRiverAchievement(nullptr);  // not river mode: nothing
    EXPECT_EQ(childrenOfType<RiverUILayer>(scene()), 0);
    // The wheel panel is still on the scene, but the popups are counted by type, so the two do not
    // mix.
    BonusTopPanel* gift = makePanel(kGiftRow);
    ASSERT_NE(gift, nullptr);
    gift->onClickWheelIntroduction(nullptr);
    EXPECT_EQ(childrenOfType<GiftUILayer>(scene()), 1);
}

TEST_F(BonusTopPanelTest, WinnerAnswerShowsNameAmountAndTakesNoTrigger) {
    BonusTopPanel* panel = makePanel(kMeterRow);
    ASSERT_NE(panel, nullptr);
    // A marker value: if an answer wrote the jackpot trigger, 777 would be lost by the check
    // below.
    data().jackpotTrigger[1][kMeterRow] = 777;
    EXPECT_EQ(panel->winnerNameLabel->getString(), "winner");
    panel->applyWinnerAnswer(paneltest::fixture("winner_null_name.json"));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "guest123");
    EXPECT_EQ(panel->winAmountLabel->getString(), "250,001");
    // The long name is cut to nine letters followed by three dots.
    panel->applyWinnerAnswer(paneltest::fixture("winner_name_eleven.json"));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "Christoph...");
    panel->applyWinnerAnswer(paneltest::fixture("winner_full.json"));
    EXPECT_DOUBLE_EQ(data().jackpotTrigger[1][kMeterRow], 777);
    // The malformed answer follows the full one, and the label must read "Lucky" after it.
    panel->applyWinnerAnswer(paneltest::fixture("winner_malformed.json"));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "Lucky");

    // A photo is drawn 40 points wide.
    panel->winnerId = "p-40";
    auto* request = new engine::HttpRequest();
    engine::HttpResponse* ok = paneltest::makeResponse(request, paneltest::jpegBytes(10, 10));
    panel->save_photo(nullptr, ok);
    ok->release();
    request->release();
    EXPECT_EQ(textureOf(panel->winnerPhoto), panels::photoPathFor("p-40"));
    // The picture is 10 pixels wide, so 40 / 10 gives a scale of 4.
    EXPECT_FLOAT_EQ(panel->winnerPhoto->getScale(), 4.0f);
}
