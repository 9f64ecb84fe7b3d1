// The common utilities: play time, the purchase code, the review prompt, the play session and its
// analytics events, registration, the friend invite, the curtains and the popup animations.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/DevServerFixture.h"
#include "support/ScopedWritablePath.h"
#include "WidgetFixtures.h"
#include "bridge/JavaBridge.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "store/AskReviewScene.h"
#include "store/JavaActivity.h"
#include "store/MixPanel.h"

namespace {

// A whole number of seconds that also fits a 32-bit int, so the casts to int in the cases below
// lose nothing and stored times can be compared exactly.
constexpr double kNow = 1700000000.0;

engine::UserDefault* prefs() { return engine::UserDefault::getInstance(); }

// Points the global player record at a zeroed one owned by the fixture, so a case sets up its
// player by writing to record and reads the result back from it. The scoped members are
// constructed before SetUp runs and destroyed only after TearDown, so the clock and the writable
// path hold for both.
class CommonUtilesTest : public ::testing::Test {
protected:
    // The old pointer has to be kept before the global is redirected, since TearDown puts it back
    // from there.
    void SetUp() override {
        _savedData = _cData;
        _cData = &record;
        facebookId.clear();
        facebookName.clear();
    }
    // The pool is emptied first, while _cData still points at this case's record, so anything that
    // runs when those objects die sees the same globals as the case did.
    void TearDown() override {
        // Objects a case created and never put into a running scene go with the pool.
        engine::AutoreleasePool::getInstance().clear();
        // The record dies with the fixture, so the global must not go on pointing at it.
        _cData = _savedData;
        facebookId.clear();
        facebookName.clear();
    }

    // The stored play time as the four counters.
    static std::vector<int> storedPlayTime() {
        // Days, hours, minutes, seconds, the same order as storePlayTime takes them, so the result
        // can be compared with a plain list. A counter that was never stored reads as 0.
        return {prefs()->getIntegerForKey("total_day"), prefs()->getIntegerForKey("total_hour"),
                prefs()->getIntegerForKey("total_min"), prefs()->getIntegerForKey("total_sec")};
    }
    // Leaves "total_time" alone; a case that needs elapsed time sets that base itself.
    static void storePlayTime(int d, int h, int m, int s) {
        prefs()->setIntegerForKey("total_day", d);
        prefs()->setIntegerForKey("total_hour", h);
        prefs()->setIntegerForKey("total_min", m);
        prefs()->setIntegerForKey("total_sec", s);
    }

    engine::ScopedClock clock{kNow};
    testsupport::ScopedWritablePath writable;
    widgettest::ScopedWidgetGlobals globals;
    GameData record{};

private:
    GameData* _savedData = nullptr;
};

// ---- Play time -------------------------------------------------------------------------------

TEST_F(CommonUtilesTest, PlayTimeAddsTheElapsedTimeWithItsCarries) {
    // One stored play time, the seconds that pass, and what must come back both as text and as the
    // four counters. A negative elapsed puts the base in the future.
    struct Case {
        const char* what;
        int d, h, m, s;   // stored before
        int elapsed;      // seconds since "total_time"
        const char* text;
        std::vector<int> stored;  // d, h, m, s after
    };
    // In the first row 50 + 15 = 65 s leaves 5 and carries a minute, 60 minutes leave 0 and carry
    // an hour, and 24 hours leave 0 and carry a day. 90061 is 86400 + 3600 + 60 + 1, so each
    // counter gains one. The last row is -(3600 + 60 + 1): nothing is borrowed from the larger
    // units, and the negative parts are stored as well as printed.
    const Case cases[] = {
        {"every carry at once", 0, 23, 59, 50, 15, "1d:0h:0m:5s", {1, 0, 0, 5}},
        {"a day, an hour, a minute and a second from zero", 0, 0, 0, 0, 90061, "1d:1h:1m:1s", {1, 1, 1, 1}},
        {"seconds into minutes into hours", 2, 3, 59, 59, 1, "2d:4h:0m:0s", {2, 4, 0, 0}},
        {"nothing elapsed", 5, 6, 7, 8, 0, "5d:6h:7m:8s", {5, 6, 7, 8}},
        {"a clock set back adds negative parts as they are", 0, 0, 0, 0, -3661, "0d:-1h:-1m:-1s", {0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storePlayTime(c.d, c.h, c.m, c.s);
        // The base is written again for each case because getTotalTime moves it to now; without
        // this the next case would see no elapsed time.
        prefs()->setIntegerForKey("total_time", static_cast<int>(kNow) - c.elapsed);
        EXPECT_EQ(CommonUtiles::getTotalTime(), c.text);
        EXPECT_EQ(storedPlayTime(), c.stored);
        EXPECT_EQ(prefs()->getIntegerForKey("total_time"), static_cast<int>(kNow));
    }
}

// Tells the two readers apart: getTotalTime adds the time since the base and moves the base, while
// getTotalTimeInSeconds only reports the seconds since the base.
TEST_F(CommonUtilesTest, PlayTimeBaseMovesToNowSoTheNextCallAddsOnlyTheTimeSince) {
    storePlayTime(0, 23, 59, 50);
    prefs()->setIntegerForKey("total_time", static_cast<int>(kNow) - 15);
    EXPECT_EQ(CommonUtiles::getTotalTime(), "1d:0h:0m:5s");
    engine::Clock::advance(1);
    // Gives 1, not the whole play time. It must leave the base where it is, or the next call would
    // add nothing and still say 5 s.
    EXPECT_EQ(CommonUtiles::getTotalTimeInSeconds(), 1);
    EXPECT_EQ(CommonUtiles::getTotalTime(), "1d:0h:0m:6s");
    // No time has passed since the call before, so a repeat at the same instant adds 0 and the
    // text stays the same.
    EXPECT_EQ(CommonUtiles::getTotalTime(), "1d:0h:0m:6s");
}

// A missing base must not be read as time 0, which would add all 1700000000 seconds of the epoch
// to the play time. The first call only sets the base, and counting starts from there: 9 s becomes
// 12 s after the clock moves by 3.
TEST_F(CommonUtilesTest, PlayTimeWithoutAStoredBaseAddsNothingAndStartsTheBaseNow) {
    storePlayTime(0, 2, 5, 9);
    EXPECT_EQ(CommonUtiles::getTotalTimeInSeconds(), 0);
    EXPECT_EQ(CommonUtiles::getTotalTime(), "0d:2h:5m:9s");
    EXPECT_EQ(prefs()->getIntegerForKey("total_time"), static_cast<int>(kNow));
    engine::Clock::advance(3);
    EXPECT_EQ(CommonUtiles::getTotalTime(), "0d:2h:5m:12s");
}

TEST_F(CommonUtilesTest, PurchaseCodeIsStoredAndCleared) {
    // The code is stored as it comes, and a null second argument is accepted.
    CommonUtiles::checkNotification(7, nullptr);
    // The default of -1 tells a missing key from a stored 0, so the check after clearing shows
    // that a 0 was written.
    EXPECT_EQ(prefs()->getIntegerForKey("purchase", -1), 7);
    CommonUtiles::clearIAPNotification();
    EXPECT_EQ(prefs()->getIntegerForKey("purchase", -1), 0);
}

// ---- The review prompt -------------------------------------------------------------------------

class AskReviewTest : public CommonUtilesTest {
protected:
    // The base SetUp comes first so that the globals are in place before a scene runs. The screen
    // is a child of the scene because the prompt goes to the parent of the node passed in, not to
    // the node itself.
    void SetUp() override {
        CommonUtilesTest::SetUp();
        scene = engine::Scene::create();
        screen = engine::Node::create();
        scene->addChild(screen);
        harness.runScene(scene);
    }
    // Looks only at the scene's direct children, where a prompt is a sibling of the screen, and
    // checks on each count that every prompt has z-order 1000.
    int prompts() const {
        int n = 0;
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<AskReviewScene*>(child)) {
                EXPECT_EQ(child->getLocalZOrder(), 1000);
                ++n;
            }
        return n;
    }
    static int played(const std::string& file) { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
    engine::Node* screen = nullptr;
};

// The count in "session_AFR" is the gate. The first unforced call raises it from 0 to 1, and the
// next one finds it set and returns false before any sound or prompt. A forced call passes the
// gate and leaves the count as it was, so it neither uses up nor renews the unforced prompt.
TEST_F(AskReviewTest, UnforcedPromptShowsOncePerLaunchForcedEveryTime) {
    EXPECT_TRUE(CommonUtiles::showAskReview(0, screen, false));
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(played("sound/please0.mp3"), 1);
    EXPECT_EQ(prefs()->getIntegerForKey("session_AFR"), 1);

    EXPECT_FALSE(CommonUtiles::showAskReview(0, screen, false));
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(played("sound/please0.mp3"), 1);

    EXPECT_TRUE(CommonUtiles::showAskReview(1, screen, true));
    EXPECT_EQ(prompts(), 2);
    EXPECT_EQ(played("sound/please1.mp3"), 1);
    EXPECT_EQ(prefs()->getIntegerForKey("session_AFR"), 1) << "a forced prompt leaves the count";

    // The prompts wait for the player's answer.
    harness.step(2);
    EXPECT_EQ(prompts(), 2);
}

// Even kinds play please0 and odd ones please1. In C++ -1 % 2 is -1, so a test for a remainder of
// 1 would take -1 for even; the parity has to be a test against 0.
TEST_F(AskReviewTest, SoundFollowsTheKindsParityAndTheEffectsSwitch) {
    EXPECT_TRUE(CommonUtiles::showAskReview(-1, screen, true));
    EXPECT_EQ(played("sound/please1.mp3"), 1) << "a negative odd kind is odd";
    EXPECT_TRUE(CommonUtiles::showAskReview(-2, screen, true));
    EXPECT_EQ(played("sound/please0.mp3"), 1);
    // With effects off the prompt still appears and the call still returns true. Only the sound is
    // dropped, so the please1 count stays at the 1 that kind -1 left.
    sfxOff = true;
    EXPECT_TRUE(CommonUtiles::showAskReview(3, screen, true));
    EXPECT_EQ(played("sound/please1.mp3"), 1);
    EXPECT_EQ(prompts(), 3);
}

// The prompt needs a parent to be added to, and forcing does not get round that. The refusal has
// to come before the count and the sound, or a failed call would use up the launch's unforced
// prompt.
TEST_F(AskReviewTest, NodeWithoutParentShowsNothingAndCountsNothing) {
    engine::Node* loose = engine::Node::create();
    EXPECT_FALSE(CommonUtiles::showAskReview(0, loose, false));
    EXPECT_FALSE(CommonUtiles::showAskReview(0, loose, true));
    EXPECT_FALSE(CommonUtiles::showAskReview(0, nullptr, true));
    EXPECT_EQ(prefs()->getIntegerForKey("session_AFR"), 0);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->effects().empty());
    // The launch's one unforced prompt is still due.
    EXPECT_TRUE(CommonUtiles::showAskReview(0, screen, false));
}

// ---- The play session --------------------------------------------------------------------------

template <typename T, size_t N>
void fill(T (&values)[N], T v) { for (T& x : values) x = v; }
// Takes a two-dimensional array row by row. The one-dimensional overload has to be declared before
// this one, because the call on a row finds it by ordinary lookup from here.
template <typename T, size_t N, size_t M>
void fill(T (&values)[N][M], T v) { for (auto& row : values) fill(row, v); }
template <typename T, size_t N>
bool allZero(const T (&values)[N]) { for (const T& x : values) if (x != T{}) return false; return true; }
// For a two-dimensional array both overloads match, and this one wins as the more specialised. It
// stops at the first row that holds a non-zero value.
template <typename T, size_t N, size_t M>
bool allZero(const T (&values)[N][M]) { for (const auto& row : values) if (!allZero(row)) return false; return true; }

// Describes one field of the record: how to make it non-zero, how to test it for zero, and whether
// sessionStart and sessionEnd are expected to clear it. The name is only for the failure message.
struct SessionField {
    const char* name;
    std::function<void(GameData&)> set;
    std::function<bool(const GameData&)> isZero;
    bool clearedByStart;
    bool clearedByEnd;
};

// 7 is an arbitrary non-zero value that int and floating-point fields both hold exactly.
#define SCALAR(field, start, end) \
    SessionField{#field, [](GameData& g) { g.field = 7; }, [](const GameData& g) { return g.field == 0; }, start, end}
// The unary plus turns the element into a plain value, so decltype gives the element type and not
// a reference, which could not be made from {7}. It also promotes small integers, so an element
// type narrower than int would no longer match the type fill deduces from the array.
#define ARRAY(field, start, end)                                                                   \
    SessionField{#field, [](GameData& g) { fill(g.field, decltype(+g.field[0][0]){7}); },             \
                 [](const GameData& g) { return allZero(g.field); }, start, end}
// The same for a one-dimensional array; the plus is needed for the same reason.
#define LIST(field, start, end)                                                                    \
    SessionField{#field, [](GameData& g) { fill(g.field, decltype(+g.field[0]){7}); },                \
                 [](const GameData& g) { return allZero(g.field); }, start, end}

// The two flags differ where the two calls differ. Rows with true, false are cleared when a
// session starts but outlive its end, sessionWheelBets is cleared only at the end, and
// sessionSpinsByEvent by neither. A new session field needs a row here to be covered by the start
// and end case.
const std::vector<SessionField>& sessionFields() {
    static const std::vector<SessionField> fields = {
        SCALAR(sessionSpinCount, true, true),
        SCALAR(sessionStatueWinCount, true, true),
        SCALAR(sessionFeatureWinCount, true, true),
        SCALAR(sessionJackpotWinCount, true, true),
        SCALAR(sessionStatueCredit, true, true),
        SCALAR(sessionFeatureCredit, true, true),
        SCALAR(sessionJackpotCredit, true, true),
        SCALAR(sessionWagered, true, true),
        SCALAR(sessionCreditsTotal, true, true),
        SCALAR(sessionReservedCountA, true, true),
        SCALAR(session345Credit, true, true),
        SCALAR(sessionWildCredit, true, true),
        SCALAR(sessionLevelUpCredit, true, true),
        SCALAR(sessionCardCredit, true, true),
        SCALAR(returnBonusHistory, true, false),
        SCALAR(sessionReturnBonusCredit, true, true),
        SCALAR(sessionReservedCountB, true, true),
        SCALAR(sessionBiggestWin, true, true),
        SCALAR(sessionBigWinCount, true, true),
        SCALAR(sessionIapCredit, true, true),
        SCALAR(sessionSource18Credit, true, true),
        SCALAR(sessionScratchOpens, true, false),
        SCALAR(sessionWheelOpens, true, false),
        SCALAR(sessionBetOfFaithOpens, true, false),
        LIST(sessionCreditBySource, true, true),
        LIST(sessionCountBySource, true, true),
        ARRAY(sessionWagerByEvent, true, true),
        ARRAY(sessionOffEventSpins, true, true),
        SCALAR(sessionLevelUpPurchases, true, true),
        SCALAR(sessionLevelUpPurchaseCredit, true, true),
        SCALAR(sessionFountainCredit, true, false),
        SCALAR(sessionScratchCredit, true, false),
        SCALAR(sessionScratchCount, true, false),
        SCALAR(sessionScratchWinCount, true, false),
        SCALAR(sessionScratchPurchases, true, true),
        SCALAR(sessionVideoCredit, true, true),
        SCALAR(sessionNotificationCredit, true, true),
        SCALAR(sessionLizardCredit, true, true),
        SCALAR(sessionWheelPurchaseSpins, true, true),
        SCALAR(sessionWheelPurchaseCredit, true, true),
        SCALAR(sessionDoubleGameCredit, true, true),
        SCALAR(sessionDoubleGameCount, true, true),
        SCALAR(sessionWheelBets, false, true),
        ARRAY(sessionSpinsByEvent, false, false),
    };
    return fields;
}

TEST_F(CommonUtilesTest, SessionStartAndEndClearTheirOwnFields) {
    for (bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "sessionEnd" : "sessionStart");
        record = GameData{};
        // Every listed field is made non-zero first, so a zero afterwards can only come from the
        // call under test.
        for (const SessionField& f : sessionFields()) f.set(record);
        // The fraction shows truncation: 4321.9 becomes 4321, where rounding would give 4322. The
        // old start of 5 shows that the value is replaced.
        record.credits = 4321.9;
        record.sessionStartCredits = 5;
        if (atEnd) CommonUtiles::sessionEnd(); else CommonUtiles::sessionStart();
        // Compares in both directions, so a field that is cleared when it should survive fails
        // just like one that is left over.
        for (const SessionField& f : sessionFields())
            EXPECT_EQ(f.isZero(record), atEnd ? f.clearedByEnd : f.clearedByStart) << f.name;
        EXPECT_EQ(record.sessionStartCredits, 4321) << "both take the credits, truncated, as the new start";
        EXPECT_EQ(record.playCount, atEnd ? 1 : 0);
    }
}

// The start moves the play time on as well: a base 30 s back ends up as 30 stored seconds.
TEST_F(CommonUtilesTest, SessionStartStoresItsTimeAndAdvancesThePlayTime) {
    prefs()->setIntegerForKey("total_time", static_cast<int>(kNow) - 30);
    CommonUtiles::sessionStart();
    EXPECT_EQ(prefs()->getDoubleForKey("sessionTime"), kNow);
    EXPECT_EQ(storedPlayTime(), (std::vector<int>{0, 0, 0, 30}));
    // The session-start event is not sent.
    EXPECT_TRUE(bridge::JavaBridge::getInstance().calls().empty());
    // No Java method is registered in this case, so an empty list of calls alone would prove
    // little; the list of missed calls shows that no attempt was made either.
    EXPECT_TRUE(bridge::JavaBridge::getInstance().missedCalls().empty());
}

class SessionEndEventTest : public CommonUtilesTest {
protected:
    // The bridge records the call only if the method is registered, here under the class, name and
    // signature that MixPanel uses.
    void SetUp() override {
        CommonUtilesTest::SetUp();
        bridge::JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "logSessionEndEvent",
                                                               MixPanel::kSessionEndSignature);
    }
    std::vector<bridge::JavaCall> events() const {
        return bridge::JavaBridge::getInstance().callsTo("logSessionEndEvent");
    }
};

// The session figures run from 11 to 25 without a repeat, so two swapped arguments show up.
// Several carry a fraction to show that they are truncated on the way to Java, as 25.7 is to 25.
TEST_F(SessionEndEventTest, EventCarriesTheSnapshotAndTheSessionFiguresInOrder) {
    record.credits = 5000.9;
    // Stored from 0 but sent from 1, so level 4 arrives as 5.
    record.level = 4;
    record.XP = 123.7;
    record.purchaseTimes = 2;
    record.totalMoneySpent = 9.99;
    record.killStreakCount = 3;
    record.lastKillStreak = 4;
    record.biggestWinX = 12.5;
    record.sessionStartCredits = 2000;
    record.sessionSpinCount = 11;
    record.sessionStatueWinCount = 12;
    record.sessionFeatureWinCount = 13;
    record.sessionJackpotWinCount = 14;
    record.sessionWagered = 15;
    record.sessionCreditsTotal = 16.9;
    record.sessionReservedCountA = 17;
    record.session345Credit = 18;
    record.sessionWildCredit = 19;
    record.sessionLevelUpCredit = 20;
    record.sessionCardCredit = 21;
    record.sessionReturnBonusCredit = 22.5;
    record.sessionReservedCountB = 23;
    record.sessionBigWinCount = 24.2;
    record.sessionIapCredit = 25.7;
    // The session and the play time have separate bases. The 100 s since "sessionTime" become the
    // last argument, while the 65 s since "total_time" become the play time text, 1m:5s.
    prefs()->setDoubleForKey("sessionTime", kNow - 100);
    prefs()->setIntegerForKey("total_time", static_cast<int>(kNow) - 65);

    CommonUtiles::sessionEnd();

    const auto calls = events();
    ASSERT_EQ(calls.size(), 1u);
    const bridge::JavaCall& c = calls[0];
    EXPECT_EQ(c.className, kAppActivityClass);
    // Eight snapshot values, the play time text, the credit ratio and sixteen session figures.
    ASSERT_EQ(c.args.size(), 26u);
    const int snapshot[] = {5000, 5, 123, 2, 9, 3, 4, 12};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.intArg(i), snapshot[i]) << "argument " << i + 1;
    EXPECT_EQ(c.stringArg(8), "0d:0h:1m:5s");
    // Current credits over the credits at the session's start, about 2.50045, taken from the
    // untruncated 5000.9. The event has to be built before the end of the session overwrites the
    // start credits and clears the figures, or the ratio and the figures below would be lost.
    EXPECT_FLOAT_EQ(static_cast<float>(c.doubleArg(9)), 5000.9f / 2000.0f);
    const int figures[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 100};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.intArg(10 + i), figures[i]) << "argument " << i + 11;
    EXPECT_EQ(record.totalTime, 100.0);
    EXPECT_EQ(record.playCount, 1);
}

// Each end also moves the session's start to now, so the second event carries 30 s and not 130.
// Without that the total would count the first 100 s twice.
TEST_F(SessionEndEventTest, EachStretchOfTheSessionCountsOnce) {
    prefs()->setDoubleForKey("sessionTime", kNow);
    engine::Clock::advance(100);
    CommonUtiles::sessionEnd();  // to the background after 100 s
    engine::Clock::advance(30);
    CommonUtiles::sessionEnd();  // back, and away again 30 s later
    const auto calls = events();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].intArg(25), 100);
    EXPECT_EQ(calls[1].intArg(25), 30);
    EXPECT_EQ(record.totalTime, 130.0);
    EXPECT_EQ(record.playCount, 2);
}

// With no stored start the length is 0, not the seconds since the epoch that a start of 0 would
// give.
TEST_F(SessionEndEventTest, MissingStartGivesLengthZero) {
    CommonUtiles::sessionEnd();
    const auto calls = events();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].intArg(25), 0);
    EXPECT_EQ(record.totalTime, 0.0);
}

// Values outside the int range stop at its ends: 5e12 arrives as INT_MAX and -1e12 as INT_MIN. The
// new start credits are limited in the same way. Start credits of 0 would make the ratio a
// division by zero, so 0.0 is sent in its place.
TEST_F(SessionEndEventTest, FiguresJavaCannotTakeArriveAsFiniteInts) {
    record.credits = 5e12;            // beyond the int range
    record.sessionStartCredits = 0;   // a session that started broke
    record.sessionIapCredit = -1e12;
    CommonUtiles::sessionEnd();
    const auto calls = events();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].intArg(0), INT_MAX);
    EXPECT_TRUE(std::isfinite(calls[0].doubleArg(9)));
    EXPECT_EQ(calls[0].doubleArg(9), 0.0);
    EXPECT_EQ(calls[0].intArg(24), INT_MIN);
    EXPECT_EQ(record.sessionStartCredits, INT_MAX);
}

// reset drops the method that SetUp registered. Clearing the figures and counting the play must
// not depend on the event getting through.
TEST_F(SessionEndEventTest, WithoutTheJavaMethodNothingIsSentAndTheSessionStillCloses) {
    bridge::JavaBridge::getInstance().reset();
    record.sessionSpinCount = 9;
    CommonUtiles::sessionEnd();
    EXPECT_TRUE(bridge::JavaBridge::getInstance().calls().empty());
    EXPECT_EQ(record.sessionSpinCount, 0);
    EXPECT_EQ(record.playCount, 1);
}

// ---- Registration and the friend invite --------------------------------------------------------

TEST_F(CommonUtilesTest, RegistrationSetsAndStoresThePlayerAndSendsTheZeroPlayTime) {
    bridge::JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "logRegistrationEvent",
                                                           MixPanel::kRegistrationSignature);
    // Non-zero counters, so that the zero play time in the event cannot have been read from the
    // store.
    storePlayTime(3, 4, 5, 6);
    record.credits = 250000;
    record.level = 0;
    CommonUtiles::registerUser("g-77", "guest77");
    EXPECT_EQ(facebookId, "g-77");
    EXPECT_EQ(facebookName, "guest77");
    EXPECT_EQ(prefs()->getStringForKey("facebookId"), "g-77");
    EXPECT_EQ(prefs()->getStringForKey("facebookName"), "guest77");
    const auto calls = bridge::JavaBridge::getInstance().callsTo("logRegistrationEvent");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 9u);
    EXPECT_EQ(calls[0].intArg(0), 250000);
    // Level 0 is sent as 1, counted from 1 as in the session-end event.
    EXPECT_EQ(calls[0].intArg(1), 1);
    EXPECT_EQ(calls[0].stringArg(8), "0d:0h:0m:0s");
    EXPECT_EQ(storedPlayTime(), (std::vector<int>{3, 4, 5, 6})) << "the stored play time is not advanced";
}

TEST_F(CommonUtilesTest, FriendInviteSendsOneEncodedGetAndIgnoresTheAnswer) {
    testsupport::CapturingServer server;
    ASSERT_TRUE(server.running());
    ServerConfig::setHost(server.baseUrl());
    // Neither the error status nor the unreadable body may lead to a retry; the count of requests
    // below would show one.
    server.respondWith("not json", 500);
    facebookId = "guest 1&x";

    // A null or empty friend id sends nothing, so only the third call reaches the server.
    CommonUtiles::insertInvertFriend(nullptr);
    CommonUtiles::insertInvertFriend("");
    CommonUtiles::insertInvertFriend("a&b=c d");
    // Waits for the first request and then until none is pending, so that a surplus request would
    // have arrived before they are counted.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/quenara/api/quenara/inviteFriend");
    // Both values are percent-encoded, or the & and = inside them would split the query into extra
    // parameters. A space becomes %20, not a plus sign.
    EXPECT_EQ(requests[0].query, "userId=guest%201%26x&friendId=a%26b%3Dc%20d");
    ServerConfig::setHost("");
}

// ---- Curtains ----------------------------------------------------------------------------------

TEST_F(CommonUtilesTest, ClosedCurtainsMeetAtTheRoundedMiddle) {
    // An odd height makes the middle fall on 320.5, which is rounded up to 321; an even one would
    // not show the rounding.
    winSize = engine::Size(960, 641);
    engine::Node* parent = engine::Node::create();
    engine::Sprite* top = nullptr;
    engine::Sprite* bottom = nullptr;
    CommonUtiles::makeUp(top, bottom, true, parent);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->getPosition(), engine::Vec2(480, 321));
    EXPECT_EQ(bottom->getPosition(), engine::Vec2(480, 321));
    // The top curtain hangs from its lower edge and the bottom one from its upper edge, so the
    // same position makes them meet there without overlapping.
    EXPECT_EQ(top->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(bottom->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    for (engine::Sprite* s : {top, bottom}) {
        const engine::Rect box = s->getBoundingBox();
        EXPECT_FLOAT_EQ(box.size.width, 960);
        // The height is the exact half of 641; only the position is rounded.
        EXPECT_FLOAT_EQ(box.size.height, 320.5f);
        EXPECT_EQ(s->getParent(), parent);
    }
    EXPECT_EQ(top->getLocalZOrder(), 1210);
    EXPECT_EQ(bottom->getLocalZOrder(), 1209);
}

// With y growing upwards, the top curtain starts at y = 640 and the bottom one ends at y = 0, so
// neither covers a pixel of the window. A null parent means the sprites are created but not added
// anywhere.
TEST_F(CommonUtilesTest, OpenCurtainsWaitJustOutsideTheWindowAndNeedNoParent) {
    winSize = engine::Size(960, 640);
    engine::Sprite* top = nullptr;
    engine::Sprite* bottom = nullptr;
    CommonUtiles::makeUp(top, bottom, false, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->getParent(), nullptr);
    EXPECT_EQ(bottom->getParent(), nullptr);
    EXPECT_EQ(top->getBoundingBox().origin.y, 640);       // starts at the window's top edge
    EXPECT_EQ(bottom->getBoundingBox().getMaxY(), 0);     // ends at its bottom edge
}

// ---- Popup animations --------------------------------------------------------------------------

class PopupAnimationTest : public CommonUtilesTest {
protected:
    // The popup must be in a running scene, because the animations start only there and move on
    // only as the harness steps.
    void SetUp() override {
        CommonUtilesTest::SetUp();
        scene = engine::Scene::create();
        popup = engine::Sprite::create("popup.png");
        scene->addChild(popup);
        harness.runScene(scene);
    }
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
    engine::Sprite* popup = nullptr;
};

TEST_F(PopupAnimationTest, OpenGrowsFromZeroBackToTheScale) {
    // A scale other than 1 shows that the animation returns to the popup's own scale. It has to be
    // read before the popup is set to 0.
    popup->setScale(2.0f);
    CommonUtiles::animatePopup(popup, 0);
    // The scale drops to 0 within the call itself, before any frame is stepped, so the popup never
    // shows at full size first.
    EXPECT_EQ(popup->getScale(), 0.0f);
    EXPECT_NE(popup->getActionByTag(CommonUtiles::kPopupActionTag), nullptr);
    harness.stepSeconds(0.35);
    EXPECT_GT(popup->getScale(), 1.0f);
    harness.stepSeconds(0.4);
    EXPECT_FLOAT_EQ(popup->getScale(), 2.0f);
    EXPECT_EQ(popup->getActionByTag(CommonUtiles::kPopupActionTag), nullptr);
}

// Kind 0 shrinks and leaves the opacity at 255, kind 1 fades and leaves the scale at 1. The
// completion runs once, and taking the popup out of the scene is left to the caller. A null
// completion is allowed.
TEST_F(PopupAnimationTest, CloseShrinksOrFadesThenRunsTheCompletion) {
    int completions = 0;
    CommonUtiles::animatePopupClose(popup, 0, engine::CallFunc::create([&] { ++completions; }));
    EXPECT_NE(popup->getActionByTag(CommonUtiles::kPopupActionTag), nullptr);
    harness.stepSeconds(0.75);
    EXPECT_EQ(popup->getScale(), 0.0f);
    EXPECT_EQ(popup->getOpacity(), 255);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(popup->getParent(), scene) << "closing does not remove the popup";

    // The first closing left the scale at 0, so it is set back before the fade is checked.
    popup->setScale(1.0f);
    CommonUtiles::animatePopupClose(popup, 1, nullptr);
    harness.stepSeconds(0.75);
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_EQ(popup->getScale(), 1.0f);
    EXPECT_EQ(popup->getParent(), scene);
}

// Without a running scene the actions would never advance, and opening would leave the popup stuck
// at scale 0. Both calls therefore return before changing anything. The completion is not run
// either, not even after later frames, so a caller cannot count on it for a popup outside the
// scene.
TEST_F(PopupAnimationTest, PopupOutsideTheSceneIsLeftAlone) {
    engine::Sprite* loose = engine::Sprite::create("popup.png");
    loose->setScale(1.5f);
    int completions = 0;
    CommonUtiles::animatePopup(loose, 0);
    CommonUtiles::animatePopupClose(loose, 0, engine::CallFunc::create([&] { ++completions; }));
    CommonUtiles::animatePopup(nullptr, 0);
    CommonUtiles::animatePopupClose(nullptr, 1, nullptr);
    EXPECT_EQ(loose->getScale(), 1.5f);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
    harness.step(2);
    EXPECT_EQ(completions, 0);
}

}  // namespace
