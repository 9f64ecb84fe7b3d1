// The loading scene's creation over the states an install's preferences can be in: what it
// stores, what it restores, the record it builds and the first requests it sends. The server's
// answers are held back, so the scene is seen as it stands before any answer.
#include <gtest/gtest.h>

#include <regex>

#include "bridge/JavaBridge.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Clock.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/GameApplication.h"
#include "lobby/StartUpFixture.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/QDUserDefaults.h"

namespace lobbytest {
namespace {

// Fixture that stops the start-up at its first requests. The tests fill the preferences, call
// start() and look at the globals and the record before an answer can alter them.
class LoadingSceneInitTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        // Held before a scene runs, so that the values seen are those the scene made itself.
        proxy->hold();
        // Times are compared exactly with this second, which works as long as the clock stands
        // still between here and the checks.
        now = static_cast<double>(engine::Clock::time());
    }
    void TearDown() override {
        GameApplication::destroyInstance();
        StartUpTest::TearDown();
    }
    // Runs the scene and waits until its first two requests (the winners and the player's) are in.
    void start() {
        runLoadingScene();
        // An ASSERT in a helper ends the helper and not the test that called it, so after a
        // timeout the caller's own checks still run and fail too.
        ASSERT_TRUE(proxy->waitForRequests(2));
    }
    engine::UserDefault* prefs() const { return engine::UserDefault::getInstance(); }
    QDUserDefaults* defaults() const { return QDUserDefaults::standardUserDefaults(); }

    double now = 0;
};

TEST_F(LoadingSceneInitTest, FreshInstallRegistersAGuest) {
    // The three stored results are there to be read and then lost: the zeros checked further down
    // show that the first-run reset wins over them.
    defaults()->setDouble(5, "bscr");
    defaults()->setDouble(6, "jpcr");
    prefs()->setDoubleForKey("ksr", 7);
    start();

    EXPECT_EQ(defaults()->integerForKey("TotalVisits"), 1);
    EXPECT_EQ(defaults()->doubleForKey("LastVisit"), now);
    EXPECT_TRUE(defaults()->boolForKey("FL"));
    // Sale 0 from now for 20 minutes.
    EXPECT_EQ(saleStarted, now);
    EXPECT_EQ(defaults()->doubleForKey("saleStarted"), now);
    // The first sale lasts 1200 seconds, 20 minutes; the returning player's tests below find 600.
    EXPECT_EQ(kSaleDuration, 1200);
    EXPECT_EQ(currentSale, 0);
    EXPECT_EQ(prefs()->getDoubleForKey("game_first_start_time"), now);
    EXPECT_EQ(prefs()->getIntegerForKey("total_time"), static_cast<int>(now));
    EXPECT_EQ(prefs()->getDoubleForKey("sessionTime"), now);
    EXPECT_TRUE(prefs()->getBoolForKey("first_play"));
    EXPECT_EQ(prefs()->getStringForKey("country_code"), "US");

    // The guest, stored.
    EXPECT_TRUE(std::regex_match(facebookId, std::regex("[1-9]{10,14}"))) << facebookId;
    EXPECT_EQ(facebookName, "guest" + facebookId);
    EXPECT_EQ(prefs()->getStringForKey("facebookId"), facebookId);
    EXPECT_EQ(prefs()->getStringForKey("facebookName"), facebookName);

    const auto winners = requestsTo("getWinnerList");
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].query, "location_num=19");
    const auto registration = requestsTo("createUser");
    ASSERT_EQ(registration.size(), 1u);
    // A guest registers with level=1 although the record's level is 0 at this point, and the
    // credit is written with six decimals. The query is compared as a whole, so the order of its
    // fields counts too.
    EXPECT_EQ(registration[0].query, "Version=1&name=guest" + facebookId + "&username=" + facebookId +
                                         "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US");
    EXPECT_TRUE(requestsTo("getUserInfo").empty());

    // The record: first-run values and the start list, waiting for the server's profile.
    ASSERT_NE(_cData, nullptr);
    const GameData& d = *_cData;
    EXPECT_EQ(d.credits, 0);
    EXPECT_EQ(d.level, 0);
    EXPECT_EQ(d.reelRuleId, -1);
    EXPECT_EQ(d.anifarmingCount, 500);
    EXPECT_EQ(d.stageNextCount, 8);
    EXPECT_EQ(d.whTier, 1);
    EXPECT_EQ(d.levelStartTime, now);
    EXPECT_TRUE(d.initialized);
    EXPECT_TRUE(configLoaded);
    EXPECT_TRUE(needLoad);
    EXPECT_FALSE(profileRestored);
    // Read from the preferences, then cleared with the record by the first-run reset.
    EXPECT_EQ(d.bonusSpinResult, 0);
    EXPECT_EQ(d.killStreakResult, 0);
    EXPECT_EQ(d.jackpotSpinResult, 0);
    bool seen[14] = {};
    for (const auto& machine : d.gameField)
        for (const auto& row : machine)
            for (int32_t cell : row) {
                // An ASSERT and not an EXPECT, because the value is used as an index into seen on
                // the next lines.
                ASSERT_GE(cell, 0);
                ASSERT_LE(cell, 13);
                seen[cell] = true;
            }
    // Range alone would pass with a field of equal cells, so all 14 symbols from 0 to 13 must turn
    // up somewhere in the machines.
    for (int symbol = 0; symbol <= 13; ++symbol) EXPECT_TRUE(seen[symbol]) << symbol;
    // The reel window from "positions.plist", scaled to the window.
    EXPECT_FLOAT_EQ(reelSize.width, static_cast<float>(180 * realX));
}

TEST_F(LoadingSceneInitTest, ReturningPlayerIsAskedFor) {
    storePlayer("7777777777", "Ann");
    defaults()->setInteger(4, "TotalVisits");
    defaults()->setBool(true, "FL");
    // 100 seconds into a sale of 600, so it is still running and must be kept as it is.
    defaults()->setDouble(now - 100, "saleStarted");
    defaults()->setBool(true, "MusicOff");
    defaults()->setBool(true, "Raviviv");
    defaults()->setInteger(12, "askReviewSpin");
    // An early start time that differs from now, to show that a stored value is not overwritten.
    // The country code serves the same purpose.
    prefs()->setDoubleForKey("game_first_start_time", 5);
    prefs()->setStringForKey("country_code", "NO");
    prefs()->setBoolForKey("facebook_login", true);
    // Put to a value other than 0 so that the scene's reset can be seen.
    locationIndex = 7;
    start();

    const auto user = requestsTo("getUserInfo");
    ASSERT_EQ(user.size(), 1u);
    // A stored id is asked for with getUserInfo, and no registration goes out; a fresh install
    // does the opposite.
    EXPECT_EQ(user[0].query, "Version=1&id=7777777777");
    EXPECT_TRUE(requestsTo("createUser").empty());
    EXPECT_EQ(facebookId, "7777777777");
    EXPECT_EQ(facebookName, "Ann");
    EXPECT_EQ(defaults()->integerForKey("TotalVisits"), 5);
    EXPECT_EQ(prefs()->getDoubleForKey("game_first_start_time"), 5);
    EXPECT_EQ(prefs()->getStringForKey("country_code"), "NO");
    // With a country code stored, the Java side is not called for one.
    EXPECT_TRUE(bridge::JavaBridge::getInstance().callsTo("getCountryCode").empty());
    // The sale inside its window is kept.
    EXPECT_EQ(saleStarted, now - 100);
    EXPECT_EQ(kSaleDuration, 600);
    EXPECT_TRUE(musicOff);
    EXPECT_FALSE(sfxOff);
    EXPECT_TRUE(isRich);
    EXPECT_EQ(lastRateCount, 12);
    EXPECT_TRUE(fb_log_status);
    EXPECT_EQ(locationIndex, 0);
}

TEST_F(LoadingSceneInitTest, ExpiredSaleIsDrawnAnew) {
    defaults()->setBool(true, "FL");
    // Exactly the sale's length ago. The end does not belong to the window, so at 600 seconds the
    // sale is already over.
    defaults()->setDouble(now - 600, "saleStarted");
    start();
    // The new sale lies ahead, between 600 and 1500 seconds from now, and is stored at once. Start
    // and kind are drawn, so ranges are checked here and not fixed values.
    EXPECT_GE(saleStarted, now + 600);
    EXPECT_LE(saleStarted, now + 1500);
    EXPECT_EQ(defaults()->doubleForKey("saleStarted"), saleStarted);
    EXPECT_EQ(kSaleDuration, 600);
    EXPECT_GE(currentSale, 0);
    EXPECT_LE(currentSale, 4);
}

TEST_F(LoadingSceneInitTest, PromotionWindowsFromThePreferences) {
    // Builds a promotion the way the preferences hold it, as a map with start, end and count.
    auto window = [](double start, double end, int count) {
        return engine::Value(engine::ValueMap{
            {"start", engine::Value(start)}, {"end", engine::Value(end)}, {"count", engine::Value(count)}});
    };
    // One window around the present and one that ended a second ago, so a single start shows both
    // outcomes. The expired underwater promotion loses its count as well as its times.
    defaults()->setObject(window(now - 10, now + 10, 4), "volcano");
    defaults()->setObject(window(now - 100, now - 1, 6), "underwater");
    start();
    EXPECT_TRUE(volcanoPromo.active);
    EXPECT_EQ(volcanoPromo.start, now - 10);
    EXPECT_EQ(volcanoPromo.count, 4);
    EXPECT_FALSE(underwaterPromo.active);
    EXPECT_EQ(underwaterPromo.end, 0);
    EXPECT_EQ(underwaterPromo.count, 0);

    // A fresh start is needed because the promotions are read when the scene is created. This time
    // the volcano's window is the expired one.
    restart();
    defaults()->setObject(window(now - 100, now - 1, 6), "volcano");
    start();
    EXPECT_FALSE(volcanoPromo.active);
    EXPECT_EQ(volcanoPromo.start, 0);
    EXPECT_EQ(volcanoPromo.count, 6);  // the volcano keeps its count
}

TEST_F(LoadingSceneInitTest, TwoGuestsOfOneSecondDiffer) {
    start();
    // A copy, as the next start writes a new id into the global.
    const std::string first = facebookId;
    restart();  // a new install, the clock at the same second
    // Makes sure the clock has not moved on. If it had, different ids would prove nothing about
    // guests made in the same second.
    ASSERT_EQ(static_cast<double>(engine::Clock::time()), now);
    start();
    EXPECT_NE(facebookId, first);
    EXPECT_TRUE(std::regex_match(facebookId, std::regex("[1-9]{10,14}"))) << facebookId;
}

TEST_F(LoadingSceneInitTest, SharedAnimationsAreCached) {
    start();
    const struct {
        const char* name;
        size_t frames;
        float seconds;
    } animations[] = {
        {"CoinAnim1", 23, 1.5f},      {"CoinAnim10", 23, 1.5f},     {"OrbAnim", 23, 2.0f},
        {"LizardAnim", 21, 2.0f},     {"CasualAnim", 40, 2.0f},     {"LizardCoinAnim", 19, 1.0f},
        {"LizardBodyAnim", 20, 1.0f}, {"FireAnim", 24, 1.0f},       {"LevelupCollectAnim", 20, 1.0f},
        {"LevelupCheckAnim", 17, 1.5f},
    };
    for (const auto& a : animations) {
        engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(a.name);
        ASSERT_NE(animation, nullptr) << a.name;
        EXPECT_EQ(animation->getFrames().size(), a.frames) << a.name;
        // The time is that of the whole animation, not of one frame: CoinAnim1 shows 23 frames in
        // 1.5 seconds, about 0.065 seconds for each.
        EXPECT_NEAR(animation->getDuration(), a.seconds, 1e-4) << a.name;
        EXPECT_EQ(animation->getLoops(), 1u) << a.name;
    }
}

TEST_F(LoadingSceneInitTest, BackgroundByTheWindowsShape) {
    const struct {
        // The windows' ratios of width to height are 1.33, 1.5 and 1.775, and each has its own
        // picture.
        engine::Size window;
        const char* picture;
    } cases[] = {
        {{1024, 768}, "ipad.png"},
        {{960, 640}, "iphone_2x.png"},
        {{1136, 640}, "iphone_hd.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        restart();
        makeHarness(c.window);
        // Goes through the whole launch and not through start(), because the scales compared below
        // are worked out from the window there.
        GameApplication::create()->applicationDidFinishLaunching();
        harness->step();
        const auto drawn = harness->record().withTexture(c.picture);
        ASSERT_EQ(drawn.size(), 1u);
        // The record keeps the drawn node itself, so it has to be read while the scene is still
        // up, before the next turn's restart().
        const auto* node = static_cast<const engine::Node*>(drawn[0]->node);
        // Width and height are scaled separately, so the picture may be stretched: in the 1024 x
        // 768 window by 1.0667 across and 1.2 upwards.
        EXPECT_FLOAT_EQ(node->getScaleX(), fScaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), fScaleY);
        EXPECT_NEAR(drawn[0]->bounds.getMidX(), c.window.width / 2, 0.5);
        EXPECT_NEAR(drawn[0]->bounds.getMidY(), c.window.height / 2, 0.5);
        EXPECT_TRUE(harness->record().hasTexture("loading.png"));
    }
}

}  // namespace
}  // namespace lobbytest
