// The ticket game: the ladder's credits, odds and labels; the hooks with no ticket game open; the
// free ticket (told to the server once, with the id encoded, and answered by the local server's
// next user document); a run from its stake to its settlement (charged once at the start, the
// prize booked once, the results popup without slot-screen side effects, the machine's row back);
// the refusals, an early loss, the stake falling back and the protected runs after a free ticket.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>

#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/UserDefault.h"
#include "app/player/PlayerTaps.h"
#include "lucky/BetOfFaithLayer.h"
#include "slot/features/ResultsShow.h"
#include "support/DevServerFixture.h"
#include "tests/lucky/LuckyFixture.h"

using luckytest::LuckyTest;
using testsupport::CapturingServer;

namespace {

constexpr const char* kFreeTicketKey = "LAST_FREE_TICKET_TIME";

double freeTicketDue() { return engine::UserDefault::getInstance()->getDoubleForKey(kFreeTicketKey, 0.0); }
void setFreeTicketDue(double t) { engine::UserDefault::getInstance()->setDoubleForKey(kFreeTicketKey, t); }

template <class T>
int childrenOfKind(engine::Node* node) {
    int n = 0;
    for (engine::Node* child : node->getChildren())
        if (dynamic_cast<T*>(child)) ++n;
    return n;
}

}  // namespace

TEST(BetOfFaithRules, LadderCreditsOddsAndTexts) {
    struct Case {
        int stake, a;
        double credit;
        float lose;
    } cases[] = {
        {1, -1, 0, 0},         {1, 0, 50000, 0.15f},     {1, 3, 200000, 0.15f}, {1, 4, 625000, 0.30f},
        {1, 15, 50000000, 0.62f}, {1, 16, 0, 0},         {2, 3, 1000000, 0.29f}, {3, 3, 5000000, 0.35f},
        {3, 15, 500000000, 0.60f}, {0, 3, 0, 0},         {4, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stake " << c.stake << ", a " << c.a);
        EXPECT_DOUBLE_EQ(betOfFaithCredit(c.stake, c.a), c.credit);
        EXPECT_NEAR(betOfFaithLoseProbability(c.stake, c.a), c.lose, 1e-6);
    }
    EXPECT_EQ(betOfFaithRewardText(200000), "200k");
    EXPECT_EQ(betOfFaithRewardText(2500000), "3m");
    EXPECT_EQ(betOfFaithRewardText(500000000), "500m");
    EXPECT_EQ(betOfFaithCountdownText(0), "Now");
    EXPECT_EQ(betOfFaithCountdownText(-5), "Now");
    EXPECT_EQ(betOfFaithCountdownText(21600), "06h 00m 00s");
    EXPECT_EQ(betOfFaithCountdownText(3725.5), "01h 02m 05s");
}

class BetOfFaithTest : public LuckyTest {
protected:
    void SetUp() override {
        LuckyTest::SetUp();
        ASSERT_TRUE(server.running());
        ServerConfig::setHost(server.baseUrl());
        facebookId = "guest 1&x";
        srand48(7);
    }
    void TearDown() override {
        testsupport::pumpUntilNoRequestPending();
        ServerConfig::setHost("");
        facebookId.clear();
    }

    BetOfFaithLayer* openTicketGame() {
        BetOfFaithLayer* bof = BetOfFaithLayer::createBOF();
        if (bof) owner->addChild(bof, 300);
        return bof;
    }

    // Plays the open run to its end by tapping the left object; the picks.
    int playRun(BetOfFaithLayer* bof) {
        engine::RefPtr<LuckyChallenge> run(bof->challenge);
        if (!run) return -1;
        return play(run.get());
    }

    // Collects the results popup once it takes the tap.
    void collectResults() {
        harness.stepSeconds(2);
        ASSERT_TRUE(tapWaitingPopup());
        harness.stepSeconds(2);
        ASSERT_EQ(ResultsShow::mInstance, nullptr);
    }

    CapturingServer server;
};

TEST_F(BetOfFaithTest, HooksDoNothingWithNoTicketGameOpen) {
    auto inert = [this] {
        EXPECT_EQ(BetOfFaithLayer::getBetCredit(3), 0);
        EXPECT_EQ(BetOfFaithLayer::getBetProbabily(0), 0.0f);
        BetOfFaithLayer::onProgressUpdate(nullptr, 3, true);
        const double credits = record.credits;
        BetOfFaithLayer::betGameResultHandler(200000);
        EXPECT_DOUBLE_EQ(record.credits, credits);
    };
    inert();
    setFreeTicketDue(static_cast<double>(engine::Clock::time()) + 100);
    engine::RefPtr<BetOfFaithLayer> bof(openTicketGame());
    ASSERT_NE(bof.get(), nullptr);
    EXPECT_EQ(BetOfFaithLayer::getBetCredit(3), 200000);
    EXPECT_NEAR(BetOfFaithLayer::getBetProbabily(4), 0.30f, 1e-6);
    // The bar moves towards the wins so far, and back to the step's start after a loss.
    BetOfFaithLayer::onProgressUpdate(nullptr, 4, true);
    harness.stepSeconds(10);
    EXPECT_NEAR(bof->ladderBar->getPercentage(), 26.0f, 1e-4);
    BetOfFaithLayer::onProgressUpdate(nullptr, 6, false);
    harness.stepSeconds(10);
    EXPECT_NEAR(bof->ladderBar->getPercentage(), 21.0f, 1e-4);
    BetOfFaithLayer::onProgressUpdate(nullptr, 16, true);  // outside the ladder: ignored
    bof->onClose(nullptr);
    EXPECT_EQ(bof->getParent(), nullptr);
    inert();
    EXPECT_EQ(server.requests().size(), 0u);  // the free ticket was not due
}

// Entering, the popup fades the music out over the frames and then stops it.
TEST_F(BetOfFaithTest, EnteringFadesTheMusicOut) {
    setFreeTicketDue(static_cast<double>(engine::Clock::time()) + 100);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic("sound/machine.mp3", true);
    record.musicVolume = 0.5f;
    record.currentMusic = 3;
    ASSERT_NE(openTicketGame(), nullptr);
    harness.stepSeconds(0.25);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.25f, 0.05f);
    harness.stepSeconds(0.5);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(record.musicVolume, 1.0f);
    EXPECT_EQ(record.currentMusic, -1);
}

// The first opening grants the free ticket and tells the server once, with the id encoded; the next
// one, within six hours, grants nothing.
TEST_F(BetOfFaithTest, FreeTicketIsGrantedOnceEverySixHours) {
    record.bofTimes = 5;
    const double now = static_cast<double>(engine::Clock::time());
    BetOfFaithLayer* bof = openTicketGame();
    ASSERT_NE(bof, nullptr);
    EXPECT_EQ(record.bofTickets, 1);
    EXPECT_EQ(record.bofTimes, 0);
    EXPECT_EQ(record.sessionBetOfFaithOpens, 1);
    EXPECT_NEAR(freeTicketDue(), now + 21600, 5);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/quenara/api/quenara/updateTicketTime");
    EXPECT_EQ(requests[0].query, "userId=guest%201%26x");
    harness.stepSeconds(1.5);
    const std::string shown = bof->freeTicketLabel->getString();
    EXPECT_TRUE(shown == "05h 59m 59s" || shown == "05h 59m 58s") << shown;
    EXPECT_EQ(bof->ticketCountLabel->getString(), "1");
    bof->onClose(nullptr);

    BetOfFaithLayer* again = openTicketGame();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(record.bofTickets, 1);
    EXPECT_EQ(record.sessionBetOfFaithOpens, 2);
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    EXPECT_EQ(server.requests().size(), 1u);
}

// A bronze run after the free ticket: charged at the start, a random theme whose row is put back,
// no closing while it plays, the step-0 prize booked once with a results popup that has no
// slot-screen side effects; the stake then falls back to the tickets left (none).
TEST_F(BetOfFaithTest, BronzeRunChargesOnceAndBooksItsPrizeOnce) {
    const int machineRow = locationIndex;
    BetOfFaithLayer* bof = openTicketGame();
    ASSERT_NE(bof, nullptr);
    ASSERT_EQ(record.bofTickets, 1);
    EXPECT_EQ(bof->stakeLevel, 1);
    EXPECT_EQ(bof->bronzeToggle->getSelectedIndex(), 1u);
    EXPECT_EQ(bof->rewardLabels[0]->getString(), "200k");
    EXPECT_EQ(bof->rewardLabels[3]->getString(), "50m");
    const double credits = record.credits;

    bof->onPlay(nullptr);
    ASSERT_NE(bof->challenge, nullptr);
    EXPECT_EQ(bof->playing, 1);
    EXPECT_EQ(record.bofTickets, 0);  // charged as the run starts
    EXPECT_EQ(record.bofTicketsUsed, 1);
    EXPECT_EQ(bof->challenge->getParent(), bof);
    EXPECT_EQ(bof->challenge->loseProbability, 0.0);
    EXPECT_EQ(bof->savedLocationIndex, machineRow);
    // The stake cannot change and the popup does not close while the run plays.
    bof->goldToggle->activate();
    EXPECT_EQ(bof->stakeLevel, 1);
    EXPECT_EQ(bof->goldToggle->getSelectedIndex(), 0u);
    EXPECT_EQ(bof->bronzeToggle->getSelectedIndex(), 1u);
    bof->onClose(nullptr);
    EXPECT_EQ(bof->getParent(), owner);
    bof->onPlay(nullptr);  // a second play while one runs: no charge, no refusal
    EXPECT_EQ(record.bofTickets, 0);
    EXPECT_EQ(childrenOfKind<ZVMultiWindow>(bof), 0);

    EXPECT_EQ(playRun(bof), 5);  // four wins, and the fifth round loses
    EXPECT_EQ(bof->playing, 0);
    EXPECT_EQ(bof->challenge, nullptr);
    EXPECT_EQ(locationIndex, machineRow);
    EXPECT_DOUBLE_EQ(record.credits, credits + 200000);
    EXPECT_EQ(record.bofTickets, 0);
    EXPECT_EQ(record.bofTimes, 1);
    ASSERT_NE(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(ResultsShow::mInstance->mode, kResultsFeatureReward);
    EXPECT_DOUBLE_EQ(ResultsShow::mInstance->win, 200000);
    EXPECT_EQ(bof->stakeLevel, 0);
    for (auto* toggle : {bof->goldToggle, bof->silverToggle, bof->bronzeToggle})
        EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    for (engine::Label* label : bof->rewardLabels) EXPECT_FALSE(label->isVisible());
    harness.stepSeconds(5);
    EXPECT_DOUBLE_EQ(record.credits, credits + 200000);
}

// Gold is refused with two tickets (the dialog, nothing else); a run lost in its first round pays
// nothing but costs its stake; the stake then falls back to the tickets left.
TEST_F(BetOfFaithTest, RefusedStakeEarlyLossAndFallBack) {
    setFreeTicketDue(static_cast<double>(engine::Clock::time()) + 100);
    record.bofTickets = 2;
    const int machineRow = locationIndex;
    BetOfFaithLayer* bof = openTicketGame();
    ASSERT_NE(bof, nullptr);
    bof->onGold(nullptr);
    EXPECT_EQ(bof->stakeLevel, 3);
    bof->onPlay(nullptr);
    EXPECT_EQ(childrenOfKind<ZVMultiWindow>(bof), 1);
    EXPECT_EQ(bof->challenge, nullptr);
    EXPECT_EQ(bof->playing, 0);
    EXPECT_EQ(record.bofTickets, 2);
    EXPECT_EQ(locationIndex, machineRow);
    harness.stepSeconds(1);
    ZVMultiWindow* dialog = nullptr;
    for (engine::Node* child : bof->getChildren())
        if (auto* d = dynamic_cast<ZVMultiWindow*>(child)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(tapMenuItem(actionItemIn(dialog)));  // its OK
    harness.stepSeconds(1);
    EXPECT_EQ(childrenOfKind<ZVMultiWindow>(bof), 0);

    bof->onSilver(nullptr);
    const double credits = record.credits;
    bof->onPlay(nullptr);
    ASSERT_NE(bof->challenge, nullptr);
    bof->challenge->loseProbability = 1;
    EXPECT_EQ(playRun(bof), 1);
    EXPECT_DOUBLE_EQ(record.credits, credits);
    EXPECT_EQ(record.bofTickets, 0);
    EXPECT_EQ(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(bof->stakeLevel, 0);
    EXPECT_EQ(locationIndex, machineRow);
}

// The first three runs after a free ticket cannot lose in the ladder's first step; the fourth takes
// the step's odds. Over the runs the random theme reaches several machines, and the row comes back.
TEST_F(BetOfFaithTest, ThreeProtectedRunsAfterAFreeTicket) {
    setFreeTicketDue(static_cast<double>(engine::Clock::time()) + 100);
    record.bofTickets = 4;
    record.bofTimes = 0;
    const int machineRow = locationIndex;
    BetOfFaithLayer* bof = openTicketGame();
    ASSERT_NE(bof, nullptr);
    const double credits = record.credits;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        bof->onBronze(nullptr);
        bof->onPlay(nullptr);
        ASSERT_NE(bof->challenge, nullptr);
        EXPECT_EQ(bof->challenge->loseProbability, 0.0);
        EXPECT_EQ(playRun(bof), 5);
        EXPECT_EQ(locationIndex, machineRow);
        collectResults();
    }
    EXPECT_DOUBLE_EQ(record.credits, credits + 3 * 200000);
    bof->onBronze(nullptr);
    bof->onPlay(nullptr);
    ASSERT_NE(bof->challenge, nullptr);
    EXPECT_NEAR(bof->challenge->loseProbability, 0.15, 1e-6);
    EXPECT_EQ(record.bofTickets, 0);
}

// Closing the popup before a run puts nothing in motion; removing it while a run plays (the screen
// going away) still puts the machine's row back and leaves the hooks inert.
TEST_F(BetOfFaithTest, LeavingMidRunKeepsTheChargeAndTheRow) {
    setFreeTicketDue(static_cast<double>(engine::Clock::time()) + 100);
    record.bofTickets = 1;
    const int machineRow = locationIndex;
    BetOfFaithLayer* bof = openTicketGame();
    ASSERT_NE(bof, nullptr);
    bof->onPlay(nullptr);
    ASSERT_NE(bof->challenge, nullptr);
    EXPECT_EQ(record.bofTickets, 0);
    const double credits = record.credits;
    bof->removeFromParentAndCleanup(true);
    EXPECT_EQ(locationIndex, machineRow);
    EXPECT_EQ(BetOfFaithLayer::getBetCredit(3), 0);
    harness.stepSeconds(30);
    EXPECT_EQ(record.bofTickets, 0);
    EXPECT_DOUBLE_EQ(record.credits, credits);
}

// End to end on the local server: the free ticket's call reaches it, and its next user document
// answers a ticket time near six hours.
class BetOfFaithServerTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        previous = _cData;
        record = GameData{};
        _cData = &record;
        static int players = 0;
        facebookId = "bof-player-" + std::to_string(++players);
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override {
        harness.director()->reset();
        testsupport::pumpUntilNoRequestPending();
        _cData = previous;
        facebookId.clear();
    }

    // A GET of the call, its answer's body.
    std::string get(const std::string& call) {
        std::string body;
        bool done = false;
        auto* request = new engine::HttpRequest();
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setUrl(ServerConfig::apiUrl(call));
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
            const auto* data = response->getResponseData();
            body.assign(data->begin(), data->end());
            done = true;
        });
        engine::HttpClient::getInstance()->send(request);
        request->release();
        testsupport::pumpMainQueueUntil([&] { return done; });
        return body;
    }

    luckytest::SavedGlobals saved;
    testsupport::ScopedWritablePath writable;
    GameData record{};
    GameData* previous = nullptr;
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
};

TEST_F(BetOfFaithServerTest, TheNextUserDocumentAnswersTheTicketTime) {
    ASSERT_NE(get("createUser?Version=1&name=guest&username=" + facebookId +
                  "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US")
                  .find("\"flag\":1"),
              std::string::npos);
    BetOfFaithLayer* bof = BetOfFaithLayer::createBOF();
    ASSERT_NE(bof, nullptr);
    scene->addChild(bof);
    EXPECT_EQ(record.bofTickets, 1);
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    rapidjson::Document user;
    user.Parse(get("getUserInfo?Version=1&id=" + facebookId).c_str());
    ASSERT_TRUE(user.IsObject());
    ASSERT_TRUE(user.HasMember("ticket_time") && user["ticket_time"].IsInt64());
    EXPECT_NEAR(static_cast<double>(user["ticket_time"].GetInt64()), 21600, 5);
}
