// The social part of `make run` on the local game server: back in the lobby after a machine, the
// player signs in on the profile screen, finds no friends playing, invites two and buys the lizard
// bank through its popup; the server ends up with the social account holding the client's credits
// and the two friends, and the bonus is paid once.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "ServerUser.h"
#include "app/player/SlotSession.h"
#include "app/player/SocialPlay.h"
#include "app/player/StorePlay.h"
#include "bridge/SocialPlugin.h"
#include "catalogue/ServerConfig.h"
#include "devserver/DevServer.h"
#include "engine/MenuItem.h"
#include "lobby/FacebookInterface.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/SocialLoginBonus.h"

namespace {

TEST(SocialPlayEndToEndTest, SignInNoFriendsInviteAndTheBankFromTheLobby) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    server.addSocialUser("play-token", "7770001", "Lucky Player");
    bridge::LocalSocialPlugin::getInstance()->reset();
    bridge::LocalSocialPlugin::getInstance()->setAccessToken("play-token");
    slottest::LocalSessionOptions local(server.baseUrl(), 0, 2, 3);
    local.options.skipTutorial = true;
    std::vector<std::string> lines;
    {
        SlotSession session(local.options);
        StorePlay store(bridge::PluginOutcome::Succeed);
        store.installActivity();
        session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
        ASSERT_TRUE(session.run()) << session.error();
        const std::string guest = facebookId;
        SocialPlay social(session, [&lines](const std::string& line) { lines.push_back(line); });
        const double before = session.record().credits;
        ASSERT_TRUE(social.playProfile("Lucky Star")) << social.why();
        EXPECT_DOUBLE_EQ(session.record().credits, before + kSocialLoginBonus);
        EXPECT_EQ(facebookId, "7770001");
        ASSERT_TRUE(social.playGifts()) << social.why();
        ASSERT_TRUE(social.playLizardBank()) << social.why();
        // The purchase closed the bank and gave the lobby its buttons back.
        WorldLayer* lobby = WorldLayer::getInstance();
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->getChildByTag(101), nullptr);
        EXPECT_TRUE(lobby->photoItem->isEnabled());
        EXPECT_TRUE(lobby->lizardButton->isEnabled());
        EXPECT_EQ(lobby->lizardBuyItem, nullptr);
        ASSERT_TRUE(session.player().finishProfileUploads());
        // The server: the social account with the client's credits, the guest's account gone with it.
        const rapidjson::Document user = slottest::serverUser("7770001");
        ASSERT_TRUE(user.IsObject() && user.HasMember("credit"));
        EXPECT_DOUBLE_EQ(user["credit"].GetDouble(), session.record().credits);
        EXPECT_EQ(session.record().friendCount, 0);
        EXPECT_NE(guest, facebookId);
    }
    auto saw = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(saw("sent as \"Lucky_Star\""));
    EXPECT_TRUE(saw("connect bonus +300,000"));
    EXPECT_TRUE(saw("the no-friends popup"));
    EXPECT_TRUE(saw("invited " + SocialPlay::invitedFriends()[0] + " and " + SocialPlay::invitedFriends()[1]));
    EXPECT_TRUE(saw("the lizard bank bought"));
    bridge::LocalSocialPlugin::getInstance()->reset();
    fb_log_status = false;
}

}  // namespace
