// Every call of the ads bridge and the analytics facade reaches the Java activity's method of its
// name and signature with its arguments in order; the operations kept for their callers reach
// nothing; a missing method is skipped (the country code is then empty).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <variant>

#include "bridge/JavaBridge.h"
#include "catalogue/PlayerSnapshot.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "support/ScopedWritablePath.h"
#include "store/AdsManager.h"
#include "store/Iap_Manager.h"
#include "store/JavaActivity.h"
#include "store/MixPanel.h"

namespace {

using bridge::JavaBridge;
using bridge::JavaValue;

// The arguments of a call as text: ints and flags as written, numbers with %g, text quoted.
std::string argsText(const bridge::JavaCall& call) {
    std::string out;
    for (const JavaValue& v : call.args) {
        // An empty result marks the first argument. That holds even when the first argument is an
        // empty text, because its quotes already make the result non-empty.
        if (!out.empty()) out += ",";
        char buf[64];
        // get_if matches the type actually held, so a flag sent as an int would show as 1 and not
        // as true. %g keeps six significant digits, which is enough for values such as 4.99 and
        // 350000. A type not handled here becomes "?", which makes the comparison fail.
        if (auto* b = std::get_if<bool>(&v)) out += *b ? "true" : "false";
        else if (auto* i = std::get_if<int32_t>(&v)) out += std::to_string(*i);
        else if (auto* f = std::get_if<float>(&v)) { std::snprintf(buf, sizeof buf, "%g", *f); out += buf; }
        else if (auto* d = std::get_if<double>(&v)) { std::snprintf(buf, sizeof buf, "%g", *d); out += buf; }
        else if (auto* s = std::get_if<std::string>(&v)) out += "\"" + *s + "\"";
        else out += "?";
    }
    return out;
}

// Gives each test an emptied Java bridge and its own game record behind the global pointer, and
// undoes both afterwards.
class JavaCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaBridge::getInstance().reset();
        // The tests count calls and read their arguments back, so no recorded call may be dropped.
        JavaBridge::getInstance().setRecordLimit(JavaBridge::kKeepEverything);
        previous = _cData;
        _cData = &record;
    }
    void TearDown() override {
        // The bridge is one shared instance, so registered methods and counts would otherwise
        // carry over into the next test.
        JavaBridge::getInstance().reset();
        _cData = previous;
    }
    testsupport::ScopedWritablePath dir;
    GameData record;
    GameData* previous = nullptr;
};

TEST_F(JavaCallsTest, EachOperationCallsItsMethodBySignatureWithItsArgumentsInOrder) {
    // One row is one operation: the Java method it must reach, the JNI signature, the C++ call,
    // and the expected arguments in the form argsText() gives. In a signature, "(I)V" takes an int
    // and returns nothing.
    struct Case {
        const char* method;
        const char* signature;
        std::function<void()> call;
        const char* args;
    };
    // The arguments are mostly different numbers, so two swapped ones would show. The order need
    // not match the C++ one: the purchase call takes the pack name last but sends it to Java
    // first.
    const Case cases[] = {
        {"showChartBoostStatic", "()V", [] { AdsManager::showChartboost(); }, ""},
        {"showAdmobInterstitialStatic", "()V", [] { AdsManager::showAdmobInterstitial(); }, ""},
        {"rateUSStatic", "()V", [] { AdsManager::rateUS(); }, ""},
        {"sendEmail", "()V", [] { AdsManager::sendEmail(); }, ""},
        {"showURL", "(Ljava/lang/String;)V", [] { AdsManager::showURL("https://example.com/terms"); },
         "\"https://example.com/terms\""},
        {"showRewardVideoStatic", "(I)V", [] { AdsManager::showRewardVideo(kRewardVideoFreeWheel); }, "4"},
        {"logBuyIapEvent", MixPanel::kBuyIapSignature,
         [] { MixPanel::logBuyIapEvent(1, 2, 3, 4, 5, 6, 7, 8, "0d:1h:2m:3s", 4.99, 350000, "Coin Pack 2"); },
         "\"Coin Pack 2\",1,2,3,4,5,6,7,8,\"0d:1h:2m:3s\",4.99,350000"},
        {"logRegistrationEvent", MixPanel::kRegistrationSignature,
         [] { MixPanel::logRegistrationEvent(1, 2, 3, 4, 5, 6, 7, 8, "0d:0h:0m:0s"); }, "1,2,3,4,5,6,7,8,\"0d:0h:0m:0s\""},
        {"logLevelUpEvent", MixPanel::kLevelUpSignature,
         [] { MixPanel::logLevelUpEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", 9, 10, 11, 12, 13, 14, 15, 16, 0, 17, 0, 18); },
         "1,2,3,4,5,6,7,8,\"t\",9,10,11,12,13,14,15,16,0,17,0,18"},
        {"logSessionEndEvent", MixPanel::kSessionEndSignature,
         [] {
             // The 1.5f is the only fractional argument; the whole numbers around it would reveal
             // a shift in position.
             MixPanel::logSessionEndEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", 1.5f, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                          21, 22, 23, 24);
         },
         "1,2,3,4,5,6,7,8,\"t\",1.5,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24"},
        {"logFriendsShareEvent", MixPanel::kFriendsShareSignature,
         [] { MixPanel::logFriendsShareEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", 12, 0); }, "1,2,3,4,5,6,7,8,\"t\",12,0"},
        {"logFriendsInviteEvent", MixPanel::kFriendsInviteSignature,
         [] { MixPanel::logFriendsInviteEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", true, false, true, 3, 0); },
         "1,2,3,4,5,6,7,8,\"t\",true,false,true,3,0"},
        {"logFriendsGiftEvent", MixPanel::kFriendsGiftSignature,  // the third int is not passed on
         [] { MixPanel::logFriendsGiftEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", true, false, true, 40, 5000, 2); },
         "1,2,3,4,5,6,7,8,\"t\",true,false,true,40,5000"},
    };
    JavaBridge& java = JavaBridge::getInstance();
    // Everything is registered before the first call, since only registered methods can be
    // reached.
    for (const Case& c : cases) java.registerStaticMethod(kAppActivityClass, c.method, c.signature);
    for (const Case& c : cases) {
        c.call();
        const auto calls = java.callsTo(c.method);
        // Each method name appears in one row only, so exactly one call is expected even though
        // the records pile up over the loop.
        ASSERT_EQ(calls.size(), 1u) << c.method;
        EXPECT_EQ(calls[0].signature, c.signature) << c.method;
        EXPECT_EQ(argsText(calls[0]), c.args) << c.method;
    }
    // A wrong name or signature would have been counted as a missed call.
    EXPECT_EQ(java.missedCallCount(), 0u);

    // Without the methods nothing is called and nothing breaks; the attempts count as missed, but
    // no video is asked for without the video method.
    java.reset();
    for (const Case& c : cases) c.call();
    EXPECT_EQ(java.callCount(), 0u);
    // There are 13 rows and 12 misses: the reward video row checks for its method first and so
    // makes no attempt.
    EXPECT_EQ(java.missedCallCount(), std::size(cases) - 1);
    EXPECT_EQ(AdsManager::getCountrycode(), "");
    // Setting an answer is enough for the method to be found; it needs no separate registration.
    java.setStaticMethodAnswer(kAppActivityClass, "getCountryCode", "()Ljava/lang/String;", std::string("US"));
    EXPECT_EQ(AdsManager::getCountrycode(), "US");
}

TEST_F(JavaCallsTest, TheOperationsKeptForTheirCallersReachNoMethod) {
    AdsManager::sendJackpotPush(1e6);
    AdsManager::updateProfile();
    AdsManager::registerTournamentChannel();
    AdsManager::registerChannel();
    AdsManager::registerScratchBonusNotification();
    AdsManager::shareGameWithId("1", "text");
    MixPanel::logSessionStartEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", 1);
    MixPanel::logTutorialEvent(1, 2, 3, 4, 5, 6, 7, 8, "t", 1, true);
    MixPanel::logLoginEvent("id", "name");
    MixPanel::logJSEvent(10.0, 1);
    MixPanel::logEarlyUnlockEvent("x");
    MixPanel::sendIAPWindowOpen("lobby ShopTypeVIP");
    MixPanel::logPopupEvent(3);
    EXPECT_EQ(JavaBridge::getInstance().callCount(), 0u);
    // An attempt at an unregistered method would be counted here, so zero in both counters shows
    // that these operations do not even try.
    EXPECT_EQ(JavaBridge::getInstance().missedCallCount(), 0u);
}

TEST_F(JavaCallsTest, TheSnapshotHoldsBillionsWithinTheIntRange) {
    // Granting the purchase also logs it, and that logged call is what the test inspects.
    JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "logBuyIapEvent", MixPanel::kBuyIapSignature);
    // An int ends at 2,147,483,647, so 3e9 and the 1e12 below are too large for it, and -5e9 is
    // too small. Each must arrive as the nearest limit instead of wrapping round.
    record.credits = 3e9;
    record.level = 4;
    record.XP = -5e9;
    record.totalMoneySpent = 12.99;
    record.biggestWinX = 1e12;
    Iap_Manager::grantJavaCredits(1);  // 30,000,000 credits more
    const auto calls = JavaBridge::getInstance().callsTo("logBuyIapEvent");
    ASSERT_EQ(calls.size(), 1u);
    const bridge::JavaCall& c = calls[0];
    // The positions follow the Java order: pack name at 0, eight ints at 1 to 8, the time text at
    // 9, the price at 10 and the credits granted at 11.
    EXPECT_EQ(c.stringArg(0), "Coin Pack 6");
    EXPECT_EQ(c.intArg(1), INT_MAX);  // 3,030,000,000 credits
    // The record's level 4 is reported as 5.
    EXPECT_EQ(c.intArg(2), 5);
    EXPECT_EQ(c.intArg(3), INT_MIN);
    EXPECT_EQ(c.intArg(4), 1);
    EXPECT_EQ(c.intArg(5), 112);  // 12.99 + 99.99, truncated
    EXPECT_EQ(c.intArg(8), INT_MAX);
    EXPECT_DOUBLE_EQ(c.doubleArg(10), 99.99);
    EXPECT_EQ(c.intArg(11), 30000000);
    // The limit is applied in the snapshot itself, not only on the way to Java.
    EXPECT_EQ(takePlayerSnapshot().credits, INT_MAX);
}

}  // namespace
