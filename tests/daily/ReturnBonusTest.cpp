// The return bonus: its amounts and the monthly card's rule, the status answer it applies, and the
// whole collect against the local game server (through a proxy that counts and can hold the
// calls): the day credited once on the server's agreement, a refused collect unpaid, a close while
// the total runs down, the next day readied by the countdown, and the first-run tutorial's two
// steps.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "daily/ReturnBonusLayer.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "support/DevServerFixture.h"
#include "support/ScopedWritablePath.h"

namespace {

using testsupport::CapturingServer;

// ---- the rules -------------------------------------------------------------------------------------

TEST(ReturnBonusRulesTest, TheAmountsOfTheDay) {
    struct Case {
        int day, level, friends, vip;
        double levelBonus, friendsBonus, vipBonus;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 30250, 0, 0},
        // Level 10: 27,500 x (0.4 + 1.1); 3 friends: x 0.16; VIP 2: 20 %.
        {0, 10, 3, 2, 41250, 6600, 8250},
        {29, 0, 1, 9, 110000, 13200, 165000},
        // Days outside the calendar are read at its ends.
        {30, 0, 0, 0, 110000, 0, 0},
        {-1, 0, 0, 0, 30250, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << ", level " << c.level);
        const double level = ReturnBonusLayer::levelBonusFor(c.day, c.level);
        EXPECT_NEAR(level, c.levelBonus, 0.01);
        EXPECT_NEAR(ReturnBonusLayer::friendsBonusFor(level, c.friends), c.friendsBonus, 0.01);
        EXPECT_NEAR(ReturnBonusLayer::vipBonusFor(level, c.vip), c.vipBonus, 0.01);
    }
    // The week row: no friends factor 1.0, else 1.1 + 0.02 per friend; today's VIP bonus on every day.
    EXPECT_NEAR(ReturnBonusLayer::dayAmount(1, 0, 0, 0), 33000, 0.01);
    EXPECT_NEAR(ReturnBonusLayer::dayAmount(1, 0, 5, 100), 30000 * 1.1 * 1.2 + 100, 0.01);
    EXPECT_EQ(returnBonusDayBase[0], 27500);
    EXPECT_EQ(returnBonusDayBase[29], 100000);
    // After day 30 the calendar starts again.
    EXPECT_EQ(ReturnBonusLayer::nextDay(28), 29);
    EXPECT_EQ(ReturnBonusLayer::nextDay(29), 0);
}

TEST(ReturnBonusRulesTest, TheMonthlyCardPaysItsDaysFromTheDayAfterItsPurchase) {
    constexpr int P = 20000;
    GameData d;
    d.monthlyCardStartDay = d.monthlyCardLastDay = P;
    struct Step {
        int today;
        kCreditAddFromType reason;
        int startAfter, lastAfter;
    };
    const Step steps[] = {
        {P, kCreditAddFromReturnBonus, P, P},                    // the day of the purchase
        {P + 1, kCreditAddFromReturnBonusStreak, P, P + 1},
        {P + 1, kCreditAddFromReturnBonus, P, P + 1},            // a second collection that day
        {P + 29, kCreditAddFromReturnBonusStreak, P, P + 29},
        {P + 30, kCreditAddFromReturnBonus, 0, P + 29},          // run out: the card is cleared
        {P + 31, kCreditAddFromReturnBonus, 0, P + 29},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.today - P);
        EXPECT_EQ(ReturnBonusLayer::creditReason(d, s.today), s.reason);
        EXPECT_EQ(d.monthlyCardStartDay, s.startAfter);
        EXPECT_EQ(d.monthlyCardLastDay, s.lastAfter);
    }
}

// ---- the popup against the local game server --------------------------------------------------------

class ReturnBonusTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        engine::setLogQuiet(true);
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        previous = _cData;
        _cData = &record;
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        resetProfileUploads();
        profileRestored = false;  // nothing is uploaded over the server's copy
        engine::Clock::setFixed(1800000000.0);
        server().setTime(1800000000);
        proxy.passOnTo(server().baseUrl(), [this](const CapturingServer::Request& r, const CapturingServer::Reply& real)
                           -> std::optional<CapturingServer::Reply> {
            if (override) return override(r, real);
            return std::nullopt;
        });
        ServerConfig::setHost(proxy.baseUrl());
        static int players = 0;
        facebookId = "return-bonus-" + std::to_string(++players);
        ASSERT_NE(get("createUser?Version=1&name=guest&username=" + facebookId + "&level=1&credit=1000"), "");
        setCreditBookingListener([this](double amount, kCreditAddFromType from, double extra) {
            bookings.push_back({amount, from, extra});
        });
        engine::Scene* scene = engine::Scene::create();
        host = engine::Layer::create();
        scene->addChild(host);
        harness.runScene(scene);
    }
    void TearDown() override {
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        setCreditBookingListener(nullptr);
        harness.director()->reset();
        testsupport::pumpUntilNoRequestPending();
        override = nullptr;
        engine::PlaceholderManifest::getInstance()->clear();
        engine::Clock::useRealTime();
        resetProfileUploads();
        facebookId.clear();
        _cData = previous;
        engine::setLogQuiet(false);
    }

    struct Booking {
        double amount;
        kCreditAddFromType from;
        double extra;
    };

    std::string get(const std::string& call) {
        std::string body;
        bool done = false;
        auto* request = new engine::HttpRequest();
        request->setUrl(server().apiBase() + "/" + call);
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
            if (r->isSucceed()) body = r->getResponseDataString();
            done = true;
        });
        engine::HttpClient::getInstance()->send(request);
        request->release();
        testsupport::pumpMainQueueUntil([&] { return done; });
        return body;
    }

    // The calls of a name the game made.
    size_t calls(const std::string& name) const {
        size_t n = 0;
        for (const auto& r : proxy.requests())
            if (r.path.size() >= name.size() && r.path.compare(r.path.size() - name.size(), name.size(), name) == 0) ++n;
        return n;
    }

    // Frames (with the answers as they come) until done holds, within the game seconds.
    bool stepUntil(const std::function<bool()>& done, double seconds = 15) {
        const double start = harness.director()->getTotalTime();
        while (!done()) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            if (engine::HttpClient::getInstance()->getPendingRequestCount() > 0)
                engine::MainQueue::getInstance().drain();
            harness.step();
        }
        return true;
    }
    bool answersIn() {
        return testsupport::pumpUntilNoRequestPending() && (harness.step(), true);
    }

    ReturnBonusLayer* open() {
        ReturnBonusLayer* popup = ReturnBonusLayer::create();
        host->addChild(popup, 301, 301);
        harness.step();
        return popup;
    }
    // Opened, its status answer in and its count-up done.
    ReturnBonusLayer* openCounted() {
        ReturnBonusLayer* popup = open();
        EXPECT_TRUE(answersIn());
        EXPECT_TRUE(stepUntil([&] { return popup->phase != ReturnBonusLayer::Phase::Counting; }, 8));
        return popup;
    }
    bool gone() const { return host->getChildByTag(301) == nullptr; }
    bool tap(engine::MenuItem* item) {
        std::string miss;
        const bool tapped = tapMenuItem(item, &miss);
        EXPECT_TRUE(tapped) << miss;
        return tapped;
    }
    static int tutor() { return engine::UserDefault::getInstance()->getIntegerForKey("Tutor", 0); }

    testsupport::ScopedWritablePath dir;
    engine::TestHarness harness;
    CapturingServer proxy;
    std::function<std::optional<CapturingServer::Reply>(const CapturingServer::Request&, const CapturingServer::Reply&)>
        override;
    GameData record;
    GameData* previous = nullptr;
    engine::Layer* host = nullptr;
    std::vector<Booking> bookings;
    engine::PlaceholderMissRecorder misses;
};

TEST_F(ReturnBonusTest, DayOneIsCountedUpAndCreditedOnceOnTheServersAgreement) {
    ReturnBonusLayer* popup = open();
    // Nothing is shown until the status answer.
    EXPECT_EQ(popup->panel, nullptr);
    ASSERT_TRUE(answersIn());
    ASSERT_NE(popup->panel, nullptr);
    EXPECT_EQ(record.dailyIndex, 0);
    EXPECT_EQ(record.dailyStatus[0], 1);
    EXPECT_EQ(popup->dayIndex, 0);
    EXPECT_EQ(popup->collectButton->getTag(), 1);
    EXPECT_EQ(popup->buttonLabel->getString(), "COLLECT");
    // Each panel counts for 2 s (no friends, VIP 0: only LEVEL's has an amount), the buttons off
    // meanwhile.
    harness.stepSeconds(1);
    EXPECT_FALSE(popup->collectButton->isEnabled());
    EXPECT_FALSE(popup->closeButton->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return popup->phase == ReturnBonusLayer::Phase::Idle; }, 5));
    EXPECT_EQ(popup->totalLabel->getString(), "30,250");
    EXPECT_EQ(popup->bonusLabels[0]->getString(), "0");
    EXPECT_EQ(popup->bonusLabels[1]->getString(), "30,250");
    // Today's status ready, its time 0: the countdown readies no further day.
    harness.stepSeconds(3);
    EXPECT_EQ(record.dailyIndex, 0);
    EXPECT_EQ(calls("/readyDailyBonus"), 0u);

    // The collect: both buttons off, nothing paid, until the server's answer is handled.
    const double credits = record.credits;
    proxy.hold();
    const size_t sent = proxy.requestCount();
    ASSERT_TRUE(tap(popup->collectButton));
    ASSERT_TRUE(proxy.waitForRequests(sent + 1));
    harness.stepSeconds(2);
    EXPECT_FALSE(popup->collectButton->isEnabled());
    EXPECT_FALSE(popup->closeButton->isEnabled());
    EXPECT_TRUE(bookings.empty());
    EXPECT_EQ(record.credits, credits);
    // A second tap on the disabled button does nothing.
    popup->onBonusCollect(popup->collectButton);
    proxy.release();
    ASSERT_TRUE(answersIn());
    EXPECT_EQ(calls("/getDailyBonus"), 1u);
    EXPECT_NE(proxy.requests().back().query.find("index=1"), std::string::npos);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_DOUBLE_EQ(bookings[0].amount, 30250);
    EXPECT_EQ(bookings[0].from, kCreditAddFromReturnBonus);
    EXPECT_EQ(bookings[0].extra, 1);
    EXPECT_DOUBLE_EQ(record.credits, credits + 30250);
    EXPECT_EQ(record.dailyStatus[0], 2);
    EXPECT_EQ(record.dailyIndex, 1);
    // The total runs down in 5 s, and the popup closes itself.
    harness.stepSeconds(2.5);
    EXPECT_FALSE(gone());
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 6));
    EXPECT_EQ(bookings.size(), 1u);

    // The server holds the day collected: the next popup shows day 2 and its countdown, whose
    // button closes it.
    ReturnBonusLayer* again = openCounted();
    EXPECT_EQ(record.dailyStatus[0], 2);
    EXPECT_EQ(again->dayIndex, 1);
    EXPECT_EQ(again->collectButton->getTag(), 2);
    EXPECT_EQ(again->buttonLabel->getString().rfind("Collect in ", 0), 0u);
    ASSERT_TRUE(tap(again->collectButton));
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 3));
    EXPECT_EQ(bookings.size(), 1u);
    EXPECT_EQ(calls("/getDailyBonus"), 1u);
}

TEST_F(ReturnBonusTest, ASecondCollectOfTheDayIsRefusedAndUnpaid) {
    ReturnBonusLayer* popup = openCounted();
    ASSERT_TRUE(tap(popup->collectButton));
    ASSERT_TRUE(answersIn());
    ASSERT_EQ(bookings.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 8));

    // A popup that could not read the calendar (a failed status answer) still holds day 1 as ready:
    // its collect goes to the server, which refuses it.
    record.dailyIndex = 0;
    record.dailyStatus[0] = 1;
    override = [](const CapturingServer::Request& r, const CapturingServer::Reply&) -> std::optional<CapturingServer::Reply> {
        if (r.path.find("dailyBonusStatus") != std::string::npos) return CapturingServer::Reply{200, R"({"flag":0})"};
        return std::nullopt;
    };
    const double credits = record.credits;
    ReturnBonusLayer* stale = openCounted();
    ASSERT_EQ(stale->collectButton->getTag(), 1);
    ASSERT_TRUE(tap(stale->collectButton));
    ASSERT_TRUE(answersIn());
    EXPECT_EQ(calls("/getDailyBonus"), 2u);
    EXPECT_EQ(bookings.size(), 1u);
    EXPECT_EQ(record.credits, credits);
    EXPECT_EQ(record.dailyIndex, 0);
    // Nothing lost: the buttons are back, the close closes.
    EXPECT_EQ(stale->phase, ReturnBonusLayer::Phase::Idle);
    EXPECT_TRUE(stale->closeButton->isEnabled());
    ASSERT_TRUE(tap(stale->closeButton));
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 3));
    EXPECT_EQ(bookings.size(), 1u);
}

TEST_F(ReturnBonusTest, AStatusAnswerCountsOnlyWithFlagOneAndADayInTheCalendar) {
    struct Case {
        const char* answer;
        int index;   // GameData::dailyIndex after the answer
        int status;  // GameData::dailyStatus[2]
    };
    const Case cases[] = {
        {R"({"flag":1,"dailyStatus":"0010000","dailyIndex":2,"dailyTime":500})", 2, 1},
        {R"({"flag":0,"dailyStatus":"0010000","dailyIndex":2,"dailyTime":500})", 5, 0},
        {R"({"dailyStatus":"0010000","dailyIndex":2,"dailyTime":500})", 5, 0},
        {R"({"flag":1,"dailyStatus":"0010000","dailyIndex":31,"dailyTime":500})", 5, 1},
        {R"({"flag":1,"dailyStatus":"0010000","dailyIndex":-1,"dailyTime":500})", 5, 1},
        {"not json", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        record.dailyIndex = 5;
        std::fill(std::begin(record.dailyStatus), std::end(record.dailyStatus), 0);
        const std::string body = c.answer;
        override = [body](const CapturingServer::Request&, const CapturingServer::Reply&) {
            return std::optional<CapturingServer::Reply>(CapturingServer::Reply{200, body});
        };
        ReturnBonusLayer* popup = open();
        ASSERT_TRUE(answersIn());
        EXPECT_EQ(record.dailyIndex, c.index);
        EXPECT_EQ(record.dailyStatus[2], c.status);
        EXPECT_EQ(popup->dayIndex, c.index);
        popup->removeFromParent();
    }
}

TEST_F(ReturnBonusTest, AfterDayThirtyTheCalendarStartsAgain) {
    // The server's calendar at its last day, which it lets the game collect.
    override = [](const CapturingServer::Request& r, const CapturingServer::Reply&) -> std::optional<CapturingServer::Reply> {
        if (r.path.find("dailyBonusStatus") != std::string::npos)
            return CapturingServer::Reply{
                200, R"({"flag":1,"dailyStatus":"222222222222222222222222222221","dailyIndex":29,"dailyTime":0})"};
        return CapturingServer::Reply{200, R"({"flag":1})"};
    };
    ReturnBonusLayer* popup = openCounted();
    EXPECT_EQ(popup->dayIndex, 29);
    ASSERT_TRUE(tap(popup->collectButton));
    ASSERT_TRUE(answersIn());
    EXPECT_NE(proxy.requests().back().query.find("index=30"), std::string::npos);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_DOUBLE_EQ(bookings[0].amount, 110000);
    EXPECT_EQ(bookings[0].extra, 0);
    EXPECT_EQ(record.dailyIndex, 0);
    for (int day = 0; day < GameData::kDailyDays; ++day) EXPECT_EQ(record.dailyStatus[day], 0) << day;
}

TEST_F(ReturnBonusTest, AClosedDrainKeepsTheCreditAndTheCountdownReadiesTheNextDayOnce) {
    ReturnBonusLayer* popup = openCounted();
    ASSERT_TRUE(tap(popup->collectButton));
    ASSERT_TRUE(answersIn());
    ASSERT_EQ(bookings.size(), 1u);
    // The close while the total runs down: the popup goes, the credit stays booked once.
    harness.stepSeconds(1);
    ASSERT_EQ(popup->phase, ReturnBonusLayer::Phase::Draining);
    ASSERT_TRUE(tap(popup->closeButton));
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 3));
    EXPECT_EQ(bookings.size(), 1u);
    EXPECT_EQ(record.dailyStatus[0], 2);
    EXPECT_EQ(record.dailyIndex, 1);

    // Ten seconds short of a day later the countdown starts at 10 s; once it has run out the popup
    // readies day 2, once.
    server().advanceTime(86390);
    ReturnBonusLayer* waiting = openCounted();
    ASSERT_EQ(waiting->collectButton->getTag(), 2);
    EXPECT_EQ(calls("/readyDailyBonus"), 0u);
    server().advanceTime(10);
    ASSERT_TRUE(stepUntil([&] { return waiting->collectButton->getTag() == 1; }, 12));
    EXPECT_EQ(waiting->buttonLabel->getString(), "COLLECT");
    EXPECT_EQ(record.dailyIndex, 1);
    EXPECT_EQ(record.dailyStatus[1], 1);
    EXPECT_EQ(record.dailyTime, 86400);
    harness.stepSeconds(3);
    ASSERT_TRUE(answersIn());
    EXPECT_EQ(calls("/readyDailyBonus"), 1u);
    EXPECT_NE(proxy.requests().back().query.find("index=2"), std::string::npos);
    // Day 2 is collected from the same popup: 30,000 x 1.1.
    ASSERT_TRUE(tap(waiting->collectButton));
    ASSERT_TRUE(answersIn());
    ASSERT_EQ(bookings.size(), 2u);
    EXPECT_DOUBLE_EQ(bookings[1].amount, 33000);
    EXPECT_EQ(bookings[1].extra, 2);
    EXPECT_EQ(record.dailyIndex, 2);
}

TEST_F(ReturnBonusTest, TheTutorialCollectsOnlyAReadyDayAndHandsBackAfterItsSecondStep) {
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 1);
    ReturnBonusLayer* popup = open();
    ASSERT_TRUE(answersIn());
    ASSERT_NE(popup->tutorialItem, nullptr);
    // A tap during the count-up does nothing.
    popup->tutorAction(popup->tutorialItem);
    EXPECT_EQ(calls("/getDailyBonus"), 0u);
    ASSERT_TRUE(stepUntil([&] { return popup->phase == ReturnBonusLayer::Phase::Idle; }, 8));
    // The hint after 11 s.
    ASSERT_TRUE(stepUntil([&] { return popup->tutorialPrompt != nullptr; }, 12));
    EXPECT_EQ(static_cast<engine::Label*>(popup->tutorialPrompt)->getString(), "TAP ANYWHERE TO CONTINUE!");
    // The tap anywhere collects; the close stays off under the tutorial.
    std::string miss;
    ASSERT_TRUE(tapReturnBonus(popup, &miss)) << miss;
    ASSERT_TRUE(answersIn());
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_FALSE(popup->closeButton->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return popup->phase == ReturnBonusLayer::Phase::Done; }, 7));
    EXPECT_EQ(tutor(), 2);
    EXPECT_FALSE(gone());
    ASSERT_TRUE(tapReturnBonus(popup, &miss)) << miss;
    EXPECT_EQ(tutor(), 3);
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 3));
    EXPECT_EQ(bookings.size(), 1u);

    // Today already collected, under "Tutor" 1: the tap does not collect (the button is the
    // countdown's), the tutorial goes on to its second step.
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 1);
    ReturnBonusLayer* waiting = openCounted();
    ASSERT_EQ(waiting->collectButton->getTag(), 2);
    ASSERT_TRUE(tapReturnBonus(waiting, &miss)) << miss;
    EXPECT_EQ(tutor(), 2);
    EXPECT_EQ(calls("/getDailyBonus"), 1u);
    ASSERT_TRUE(tapReturnBonus(waiting, &miss)) << miss;
    EXPECT_EQ(tutor(), 3);
    ASSERT_TRUE(stepUntil([&] { return gone(); }, 3));
    EXPECT_EQ(bookings.size(), 1u);
}

}  // namespace
