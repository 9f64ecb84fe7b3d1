// The login bridge's routing and the Java side's reports; the lobby's social answers, popups and
// gift badge; the rewarded video's reward.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "bridge/NativeCallbacks.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "lobby/FacebookInterface.h"
#include "lobby/ProfileScene.h"
#include "lobby/SocialFixture.h"
#include "lobby/VideoLayer.h"
#include "catalogue/Helpers.h"
#include "store/JavaActivity.h"
#include "store/MixPanel.h"
#include "store/SettingLayer.h"

namespace lobbytest {
namespace {

using Reply = testsupport::CapturingServer::Reply;
using Request = testsupport::CapturingServer::Request;

// Drives the Facebook login, invites and shares, then the lobby's bank, friend, gift and
// video-reward handling, against a local server and a local social plugin. A test sets the reply
// or outcome first, starts the action, steps frames until the answer has arrived, and then reads
// the captured requests, the record and the popup of tag 101. fbIndex carries a login's origin
// from the bridge to the screen that asked for it. Captured requests add up over a whole test, so
// later checks count on from earlier ones.
class LoginBridgeTest : public SocialTest {};

TEST_F(LoginBridgeTest, APluginLoginOfTheLobbyAsksForItsUserWithTheTokenEncoded) {
    skipTutorial();
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    bridge::LocalSocialPlugin* plugin = bridge::LocalSocialPlugin::getInstance();
    // The space, slash and ampersand each need escaping; a bare & would end the token and begin a
    // second parameter.
    plugin->setAccessToken("tok en/1&x");
    FacebookInterface::sharedInstance()->login(0, "login");
    ASSERT_TRUE(stepUntil([&] { return !requestsTo("/me").empty(); }));
    EXPECT_EQ(requestsTo("/me").front().query, "access_token=tok%20en%2F1%26x");
    EXPECT_EQ(fbIndex, 0);
    // Logging in again while logged in logs out first.
    FacebookInterface::sharedInstance()->login(4, "login");
    // Two in total: the first login's request is still in the list.
    ASSERT_TRUE(stepUntil([&] { return requestsTo("/me").size() == 2; }));
    EXPECT_EQ(plugin->logoutCount(), 1);
    EXPECT_EQ(plugin->loginCount(), 2);
    EXPECT_EQ(fbIndex, 4);
}

TEST_F(LoginBridgeTest, ALoginWithoutItsScreenOrAFailedLoginAsksForNothing) {
    bridge::LocalSocialPlugin* plugin = bridge::LocalSocialPlugin::getInstance();
    // No lobby, no profile screen: the origin is kept, nothing is sent.
    FacebookInterface::sharedInstance()->login(5, "login");
    harness.step(3);
    EXPECT_EQ(fbIndex, 5);
    // A failed login leaves the origin alone.
    fbIndex = 7;
    // 7 differs from both the earlier origin 5 and the new one 2, so an overwrite from either side
    // would show.
    plugin->setLoginOutcome(bridge::PluginOutcome::Fail);
    FacebookInterface::sharedInstance()->login(2, "login");
    harness.step(3);
    EXPECT_EQ(fbIndex, 7);
    // Requests still under way are finished first; otherwise an empty list could just mean that
    // one had not arrived yet.
    testsupport::pumpUntilNoRequestPending();
    EXPECT_TRUE(requestsTo("/me").empty());
}

TEST_F(LoginBridgeTest, AJavaLoginResultFromAnotherThreadActsOnTheNextFrameAndIndexZeroIsDropped) {
    skipTutorial();
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    // The token differs from the plugin's, so the query shows that the address in the report
    // itself is fetched.
    const std::string url = server.baseUrl() + "/me?access_token=java";
    JNIEnv* env = bridge::JavaBridge::getEnv();
    std::thread([&] {
        // Of the three reports only the last may act: the first has index 0, and the second has
        // the same index and address as the third but ends in 1 instead of 0.
        Java_com_vexo_facebook_FacebookConnectPlugin_nativeCallback(env, nullptr, 0, env->NewStringUTF(url.c_str()), 0);
        Java_com_vexo_facebook_FacebookConnectPlugin_nativeCallback(env, nullptr, 3, env->NewStringUTF(url.c_str()), 1);
        Java_com_vexo_facebook_FacebookConnectPlugin_nativeCallback(env, nullptr, 3, env->NewStringUTF(url.c_str()), 0);
    }).join();
    // Each string's characters taken from the Java side were handed back, on the dropped reports
    // too.
    EXPECT_EQ(env->outstandingStringChars(), 0);
    EXPECT_EQ(fbIndex, 0) << "nothing acts before the frame";
    // The thread has been joined by now, so its reports are already waiting, and this one frame is
    // what applies them on the main thread.
    harness.step();
    EXPECT_EQ(fbIndex, 3);
    ASSERT_TRUE(stepUntil([&] { return !requestsTo("/me").empty(); }));
    // The wait above ends at the first request. Draining the rest lets a second one, from a report
    // that should have been dropped, spoil the count.
    testsupport::pumpUntilNoRequestPending();
    ASSERT_EQ(requestsTo("/me").size(), 1u);
    EXPECT_EQ(requestsTo("/me").front().query, "access_token=java");
}

TEST_F(LoginBridgeTest, AnInviteResultReportsTheIdsItHoldsAndLogsOneEvent) {
    bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
    // Registered up front, as the bridge does not call a method it cannot find; clearCalls in the
    // loop removes the recorded calls but not this registration.
    java.registerStaticMethod(kAppActivityClass, "logFriendsInviteEvent", MixPanel::kFriendsInviteSignature);
    struct Case {
        std::vector<std::string> ids;
        int count;
        std::vector<std::string> reported;
    };
    // The smaller of the count and the number of ids decides: a count of 5 with two ids reports
    // two, a count of 2 with three ids reports the first two, and a count of 0 reports none. Ids
    // are escaped for the query, so "f 2" becomes "f%202".
    const Case cases[] = {
        {{}, 0, {}},
        {{"f1", "f2"}, 0, {}},
        {{"f1", "f2"}, 5, {"f1", "f2"}},
        {{"f1", "f 2", "f3"}, 2, {"f1", "f%202"}},
    };
    JNIEnv* env = bridge::JavaBridge::getEnv();
    // How many invites earlier rows have sent; each row compares only what comes after them.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " ids, count " << c.count);
        java.clearCalls();
        jobjectArray array = env->newStringArray(c.ids);
        // Taken after the array is made, so its own reference is part of the baseline. Reading an
        // element creates a local reference, and a long list would fill the table if these were
        // kept until the callback returns.
        const size_t refs = env->localRefCount();
        Java_com_vexo_facebook_FacebookSendRequestsPlugin_nativeInviteCallback(env, nullptr, array, c.count);
        EXPECT_EQ(env->localRefCount(), refs) << "every element's reference released";
        harness.step();
        testsupport::pumpUntilNoRequestPending();
        // The reports go out together: in any order.
        const auto invites = requestsTo("/inviteFriend");
        ASSERT_EQ(invites.size() - seen, c.reported.size());
        // Multisets ignore the order but keep duplicates, so an id sent twice in place of another
        // does not pass.
        std::multiset<std::string> sent, expected;
        for (size_t i = seen; i < invites.size(); ++i) sent.insert(invites[i].query);
        for (const std::string& id : c.reported) expected.insert("userId=guest-1&friendId=" + id);
        EXPECT_EQ(sent, expected);
        seen = invites.size();
        const auto events = java.callsTo("logFriendsInviteEvent");
        // One event per result, not per friend, and it is logged even when nobody was reported.
        ASSERT_EQ(events.size(), 1u);
        // The event carries the number of ids reported, not the count Java passed: 2 in the row
        // that passes 5.
        EXPECT_EQ(events[0].intArg(12), static_cast<int>(c.reported.size()));
        EXPECT_TRUE(events[0].boolArg(9));
        EXPECT_FALSE(events[0].boolArg(10));
    }
}

TEST_F(LoginBridgeTest, InvitesGoToJavaWhenTheMethodIsThereAndSharesShowTheirBoxes) {
    bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
    // Has to run before the registration below. The missed-call count staying at 0 shows that the
    // method is looked up first, rather than called and not found.
    FacebookInterface::sharedInstance()->sendRequests(0);
    EXPECT_EQ(java.callCount() + java.missedCallCount(), 0u) << "a missing method is not called";
    java.registerStaticMethod(FacebookInterface::kSendRequestsClass, "sendRequests", "(I)V");
    FacebookInterface::sharedInstance()->sendRequests(12);
    const auto calls = java.callsTo("sendRequests");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].intArg(0), 12);

    bridge::LocalSocialPlugin* plugin = bridge::LocalSocialPlugin::getInstance();
    // The outcome then arrives inside shareFacebook itself, which is why the boxes can be read
    // below without stepping a frame.
    plugin->setDelivery(bridge::PluginDelivery::Immediate);
    plugin->setShareOutcome(bridge::PluginOutcome::Succeed, "posted");
    FacebookInterface::sharedInstance()->shareFacebook();
    plugin->setShareOutcome(bridge::PluginOutcome::Cancel);
    FacebookInterface::sharedInstance()->shareFacebook();
    // Reported straight to the interface, not through a share, hence three boxes for two shares.
    FacebookInterface::sharedInstance()->onPermission(false, "denied");
    ASSERT_EQ(plugin->shares().size(), 2u);
    EXPECT_EQ(plugin->shares()[0].title, "Facebook Share");
    EXPECT_EQ(plugin->shares()[0].image, server.baseUrl() + "/img/Icon-512.png");
    const auto& boxes = engine::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "share success");
    EXPECT_EQ(boxes[0].message, "posted");
    EXPECT_EQ(boxes[1].title, "share cancel");
    EXPECT_EQ(boxes[2].title, "permission failed");
}

// ---- the lobby's answers ------------------------------------------------------------------------

class LobbySocialTest : public SocialTest {
protected:
    // Every call answers with the daily-bonus answer except the one named, which gets the body.
    void answer(const std::string& call, const std::string& body, int status = 200) {
        // Everything is captured by value, because the server calls this long after answer has
        // returned and its parameters are gone.
        server.respond([call, body, status](const Request& r) {
            // Matches any part of the path, so the name needs no leading folders.
            if (r.path.find(call) != std::string::npos) return Reply{status, body};
            return Reply{200, kDailyAnswerNoBonus};
        });
    }
    WorldLayer* lobbyReady() {
        // Past the first-run tutorial; the answers stay the test's.
        engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 5);
        WorldLayer* lobby = openLobbyAnswered(0);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. A null lobby is passed on for the caller's own ASSERT to stop at.
        if (lobby) { EXPECT_TRUE(waitForAnswers(lobby)); }
        return lobby;
    }
    // Several popups share tag 101, and the name tells them apart. An empty string means none is
    // open, which lets a table row expect "no popup".
    static std::string popupName(WorldLayer* lobby) {
        engine::Node* popup = lobby->getChildByTag(101);
        return popup ? popup->getName() : std::string();
    }
};

TEST_F(LobbySocialTest, AnswersToTheBankAndFriendRequests) {
    struct Case {
        const char* what;
        const char* call;
        std::string body;
        int status;
        std::function<void(WorldLayer*)> start;
        std::string popup;  // the popup of tag 101 afterwards
        double bank;
        int friends;
    };
    auto lizard = [](WorldLayer* l) { l->onLizardClick(nullptr); };
    auto receive = [](WorldLayer* l) { l->onClickGiftReceive(nullptr); };
    auto idol = [](WorldLayer* l) { l->onIdolClick(nullptr); };
    // Unreadable text or a failed request still opens the bank popup, showing 0, and a 500 reply's
    // body is ignored even though it holds a valid 9. A readable answer whose result is no number
    // opens nothing. A friend count of -1 is the value set before each row, so it means the answer
    // left the count alone.
    const Case cases[] = {
        {"bank 250", "checkBank", R"({"flag":1,"result":250})", 200, lizard, WorldLayer::kBankPopupName, 250, -1},
        {"bank broken", "checkBank", "<html>", 200, lizard, WorldLayer::kBankPopupName, 0, -1},
        {"bank request failed", "checkBank", R"({"flag":1,"result":9})", 500, lizard, WorldLayer::kBankPopupName, 0, -1},
        {"bank without result", "checkBank", R"({"flag":1,"result":"many"})", 200, lizard, "", 0, -1},
        {"no friends", "findFriend", R"({"flag":0})", 200, receive, WorldLayer::kNoFriendsPopupName, 0, 0},
        {"friend answer broken", "findFriend", R"({"flag":"x"})", 200, receive, "", 0, -1},
        {"idol, friend count broken", "findFriend", "", 200, idol, "", 0, -1},
        {"idol, friend count failed", "findFriend", R"({"flag":3})", 503, idol, "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record outlives a row. Without the reset, the first row's 250 would still be there
        // when the next expects 0.
        record.lizardBank = 0;
        record.friendCount = -1;
        engine::UserDefault::getInstance()->setBoolForKey("facebook_login", true);
        answer(c.call, c.body, c.status);
        WorldLayer* lobby = lobbyReady();
        ASSERT_NE(lobby, nullptr);
        c.start(lobby);
        ASSERT_TRUE(waitForAnswers(lobby));
        EXPECT_EQ(popupName(lobby), c.popup);
        EXPECT_DOUBLE_EQ(record.lizardBank, c.bank);
        EXPECT_EQ(record.friendCount, c.friends);
        // Whatever came, nothing is left switched off.
        EXPECT_TRUE(lobby->topMenu->isEnabled());
        EXPECT_TRUE(lobby->lizardButton->isEnabled());
        // With a popup open the photo button is not checked here; closeLizardAction is what gives
        // it back.
        if (c.popup.empty()) {
            EXPECT_TRUE(lobby->photoItem->isEnabled());
            EXPECT_EQ(lobby->getChildByTag(301), nullptr) << "no return bonus";
        }
        lobby->closeLizardAction(nullptr);
        // Lets the closing popup finish before the next row opens its own lobby.
        harness.stepSeconds(1.0);
    }
}

TEST_F(LobbySocialTest, TheGiftBadgeFollowsTheCountsAndTheGiftPopupItsOwn) {
    WorldLayer* lobby = lobbyReady();
    ASSERT_NE(lobby, nullptr);
    // Tells three states apart: an empty string for no badge, "?" for a badge without its number
    // label, otherwise the number shown. The badge and the label inside it both use tag 101, which
    // works because each is looked up in its own parent.
    auto badgeText = [&]() -> std::string {
        engine::Node* badge = lobby->giftButton->getChildByTag(101);
        if (!badge) return "";
        auto* number = dynamic_cast<engine::Label*>(badge->getChildByTag(101));
        return number ? number->getString() : "?";
    };
    size_t badges = 0;
    // The order matters: 5 has to replace the badge of 2, and 0 has to remove it.
    for (auto [count, shown] : {std::pair{2, "2"}, {5, "5"}, {0, ""}}) {
        lobby->showGiftNotification(count);
        EXPECT_EQ(badgeText(), shown);
        badges = 0;
        // getChildByTag stops at the first match, so a leftover badge behind it is only found by
        // counting.
        for (engine::Node* child : lobby->giftButton->getChildren()) badges += child->getTag() == 101;
        EXPECT_LE(badges, 1u);
    }
    // A gift count answer in mode 2 opens the gift popup: with none waiting, the empty heading and
    // no badge on the receive button.
    answer("getGiftCount", R"({"flag":0})");
    fb_log_status = true;
    lobby->onGiftClick(nullptr);
    ASSERT_TRUE(waitForAnswers(lobby));
    ASSERT_EQ(popupName(lobby), WorldLayer::kGiftPopupName);
    engine::Node* popup = lobby->getChildByTag(101);
    bool emptyHeading = false, fullHeading = false, receiveBadge = false;
    // A std::function, because the lambda calls itself to go down the tree. The flags are combined
    // with |= so that a later label cannot clear an earlier match.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* label = dynamic_cast<engine::Label*>(n)) {
            emptyHeading |= label->getString() == "NO GIFTS TO RECEVIED YET!";
            fullHeading |= label->getString() == "YOU HAVE RECEVIED A GIFT!";
        }
        // A badge's number sits two levels below the button; a label directly on the button is not
        // taken for one.
        if (n->getName() == "receive")
            for (engine::Node* child : n->getChildren())
                for (engine::Node* inner : child->getChildren()) receiveBadge |= dynamic_cast<engine::Label*>(inner) != nullptr;
        for (engine::Node* child : n->getChildren()) walk(child);
    };
    walk(popup);
    EXPECT_TRUE(emptyHeading);
    EXPECT_FALSE(fullHeading);
    EXPECT_FALSE(receiveBadge);
}

TEST_F(LobbySocialTest, ClosingTakesOnlyTheLobbysOwnPopupAndAlwaysGivesTheButtonsBack) {
    WorldLayer* lobby = lobbyReady();
    ASSERT_NE(lobby, nullptr);
    // None open: the buttons come back on.
    lobby->disableButtons();
    // With no popup to take away, the call must still reach the part that switches the buttons on.
    lobby->closeLizardAction(nullptr);
    EXPECT_TRUE(lobby->photoItem->isEnabled());
    // The settings share the tag: they stay.
    lobby->onMenuClick(nullptr);
    engine::Node* settings = lobby->getChildByTag(101);
    ASSERT_NE(dynamic_cast<SettingLayer*>(settings), nullptr);
    lobby->disableButtons();
    lobby->closeLizardAction(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(lobby->getChildByTag(101), settings);
    EXPECT_TRUE(lobby->photoItem->isEnabled());
    // Taken away by hand, since closing leaves it alone and the next popup is looked up by the
    // same tag.
    settings->removeFromParent();
    // The no-friends popup closes with its close button, once, however often it is tapped.
    lobby->showNoGiftZone();
    ASSERT_EQ(popupName(lobby), WorldLayer::kNoFriendsPopupName);
    lobby->disableButtons();
    lobby->closeLizardAction(nullptr);
    // No frame passes between the two calls, so the second meets the popup while its closing is
    // still under way.
    lobby->closeLizardAction(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(lobby->getChildByTag(101), nullptr);
    EXPECT_TRUE(lobby->photoItem->isEnabled());
    EXPECT_EQ(lobby->lizardBuyItem, nullptr);
}

TEST_F(LobbySocialTest, TheVideoRewardIsWhatItsButtonShows) {
    // Set before the lobby opens, as the button's label is checked without being refreshed.
    record.level = 60;
    WorldLayer* lobby = lobbyReady();
    ASSERT_NE(lobby, nullptr);
    const double reward = VideoLayer::getVideoReward(record.level);
    // 5,000 is the lowest reward; a higher one shows that the level was taken into account.
    ASSERT_GT(reward, 5000);
    EXPECT_EQ(lobby->videoRewardLabel->getString(), numberWithCommas(reward));
    const double before = record.credits;
    // Reports a finished video directly. No frame is stepped afterwards, so the credits, the
    // message and the credits label must all be up to date when the call returns.
    lobby->videoShown(0);
    EXPECT_DOUBLE_EQ(record.credits, before + reward);
    ASSERT_FALSE(engine::shownMessageBoxes().empty());
    EXPECT_EQ(engine::shownMessageBoxes().back().message, "You got " + numberWithCommas(reward) + " coins successfully.");
    EXPECT_EQ(engine::shownMessageBoxes().back().title, "Reward");
    EXPECT_EQ(shownNumber(lobby->creditsLabel), record.credits);
}

TEST_F(LobbySocialTest, EveryPictureOfThePopupsTheBannerAndTheProfileScreenIsInTheManifest) {
    // Created before the lobby, so that names asked for while it opens are recorded too.
    engine::PlaceholderMissRecorder misses;
    WorldLayer* lobby = lobbyReady();
    ASSERT_NE(lobby, nullptr);
    // No gifts and some gifts give the popup different headings, so both forms are opened.
    for (int count : {0, 3}) {
        lobby->showGiftInterface(count);
        lobby->closeLizardAction(nullptr);
    }
    lobby->showNoGiftZone();
    lobby->closeLizardAction(nullptr);
    lobby->showLizardBank();
    lobby->closeLizardAction(nullptr);
    lobby->showGiftNotification(2);
    lobby->addJackpotWinnerPanel("guest1234567890");
    // Gives the winner banner and the closing popups time to play and ask for their pictures.
    harness.stepSeconds(5.0);
    // Comes last because this scene takes the lobby's place; the lobby pointer is not used after
    // it.
    harness.runScene(ProfileScene::scene());
    harness.stepSeconds(1.0);
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

}  // namespace
}  // namespace lobbytest
