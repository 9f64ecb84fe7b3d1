// The friend zone in `make run` on the local game server: after signing in the player gets a friend
// (a second player of the server) who sends it coins; the player claims them in the friend zone,
// paid once, and sends coins back twice, the second refused; the server holds the one gift each way
// once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/FriendPlay.h"
#include "app/player/SlotSession.h"
#include "app/player/SocialPlay.h"
#include "app/player/StorePlay.h"
#include "bridge/SocialPlugin.h"
#include "devserver/DevServer.h"
#include "lobby/FacebookInterface.h"
#include "lobby/FriendGiftRules.h"
#include "state/GameData.h"

namespace {

TEST(FriendPlayEndToEndTest, AFriendsGiftClaimedOnceAndOneSentBack) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    server.addSocialUser("friend-token", "7770002", "Lucky Player");
    bridge::LocalSocialPlugin::getInstance()->reset();
    bridge::LocalSocialPlugin::getInstance()->setAccessToken("friend-token");
    slottest::LocalSessionOptions local(server.baseUrl(), 0, 2, 3);
    local.options.skipTutorial = true;
    std::vector<std::string> lines;
    {
        SlotSession session(local.options);
        StorePlay store(bridge::PluginOutcome::Succeed);
        store.installActivity();
        session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
        ASSERT_TRUE(session.run()) << session.error();
        auto report = [&lines](const std::string& line) { lines.push_back(line); };
        SocialPlay social(session, report);
        ASSERT_TRUE(social.playProfile("Lucky Star")) << social.why();
        ASSERT_TRUE(social.playGifts()) << social.why();
        // A sender's name of 20 characters.
        FriendPlay friends(session, report, "Twenty Letters Named");
        ASSERT_TRUE(friends.makeFriend()) << friends.why();
        const double before = session.record().credits;
        ASSERT_TRUE(friends.playReceive()) << friends.why();
        const GameData& d = session.record();
        const double reward = friendGiftReward(friendGiftAmount(kFriendGiftCoins, d.level), d.vipLevel);
        EXPECT_DOUBLE_EQ(session.record().credits, before + reward);
        EXPECT_FLOAT_EQ(friends.nameScale(), 0.3f);
        ASSERT_TRUE(friends.playSend()) << friends.why();
        ASSERT_TRUE(friends.checkServer()) << friends.why();
        EXPECT_DOUBLE_EQ(session.record().credits, before + reward);
        ASSERT_TRUE(session.player().finishProfileUploads());
    }
    auto saw = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(saw("the gift badge shows 1"));
    EXPECT_TRUE(saw("both badges cleared, 1 upload"));
    EXPECT_TRUE(saw("\"You sent a gift successfully!\""));
    EXPECT_TRUE(saw("\"You sent a gift already!\""));
    bridge::LocalSocialPlugin::getInstance()->reset();
    fb_log_status = false;
}

}  // namespace
