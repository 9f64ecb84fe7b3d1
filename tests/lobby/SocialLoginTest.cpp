// The social login end to end on the local game server (its social host too), from the lobby and
// from the profile screen: the account moves to the social id only when the server has accepted,
// the connect bonus is paid once, the server keeps the client's credits and the picture alternates
// between its two files. And the profile screen's nickname and connect sequence on their own.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/MenuItem.h"
#include "engine/TextFieldTTF.h"
#include "lobby/FacebookInterface.h"
#include "lobby/ProfileScene.h"
#include "lobby/SocialFixture.h"
#include "lobby/SocialRules.h"
#include "state/SocialLoginBonus.h"

namespace lobbytest {
namespace {

using Reply = testsupport::CapturingServer::Reply;
using Request = testsupport::CapturingServer::Request;

// The same token goes to the local server's social user and to the local plug-in, so a login in
// these tests is one the server can match.
constexpr const char* kToken = "lucky-token";
// The id is also written out in the expected queries and the JSON bodies below, so a change here
// has to be made there too.
constexpr const char* kSocialId = "5550001";

// Puts a real local game server behind the capturing one: a request is recorded by `server`,
// answered by `dev`, and the callback in SetUp may swap that answer. The tests can then check the
// requests, the client's state and the server's stored profile against each other.
class SocialLoginTest : public SocialTest {
protected:
    // The base SetUp comes first because it resets the social plug-in; a token given before it
    // would not be sure to survive.
    void SetUp() override {
        SocialTest::SetUp();
        resetProfileUploads();
        ASSERT_TRUE(dev.start()) << dev.lastError();
        dev.addSocialUser(kToken, kSocialId, "Lucky Player");
        bridge::LocalSocialPlugin::getInstance()->setAccessToken(kToken);
        // Every call reaches the local server through the capturing one, unless a test refuses it.
        server.passOnTo(dev.baseUrl(), [this](const Request& r, const Reply&) -> std::optional<Reply> {
            // The flag is read at each request, so a test can set it after SetUp. The refusal
            // travels in the body with status 200: the game has to read the flag 0, as the HTTP
            // call itself succeeds.
            if (refuseUpdate && r.path.find("updatePlayerWithFacebook") != std::string::npos)
                return Reply{200, R"({"flag":0,"error":"refused"})"};
            // No replacement: the local server's own reply goes back to the game unchanged.
            return std::nullopt;
        });
        // A guest the server knows, whose stored profile is restored.
        rapidjson::Document user;
        // The request goes through the capturing server, so it needs the forwarding set up above.
        // It is in the recorded list too, which is why the tests pick requests by path rather than
        // by the total count.
        user.Parse(fetch(ServerConfig::apiUrl("createUser?Version=1&name=guest-1&username=guest-1&level=1&credit=250000"
                                               "&xp=0&fb_status=0&score=0&country=US"))
                       .c_str());
        // The IsObject test comes first so that an answer that failed to parse ends SetUp here and
        // is not handed on. The tests read their starting credits from the record after this.
        ASSERT_TRUE(user.IsObject() && NetworkLayer::updateFromDocument(user));
        // Past the first-run tutorial (the server's answers are kept).
        engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 5);
    }
    // The local server stops last, so it can still answer while the base class takes the screens
    // down.
    void TearDown() override {
        SocialTest::TearDown();
        resetProfileUploads();
        dev.stop();
    }

    // Gives -1 when the answer is no object or has no numeric credit, so a failed lookup shows up
    // as a mismatch against a real balance instead of passing for an empty account.
    double serverCredits(const std::string& id) {
        rapidjson::Document user;
        user.Parse(fetch(ServerConfig::apiUrl("getUserInfo?Version=1&id=" + id)).c_str());
        return user.IsObject() && user.HasMember("credit") && user["credit"].IsNumber() ? user["credit"].GetDouble() : -1;
    }
    static bool fileThere(const char* name) {
        return engine::FileUtils::getInstance()->isFileExist(engine::FileUtils::getInstance()->getWritablePath() + name);
    }
    // Steps frames while it waits, since answers are handed over as the game runs; false means an
    // upload was still busy after 10 seconds.
    bool uploadsDone() { return stepUntil([] { return !profileUploadStatus().busy; }); }
    // A login from the lobby, until its picture is in.
    bool lobbyLogin(WorldLayer* lobby, const char* pictureFile) {
        // Only starts the login; the user answer, the switch and the picture follow as frames are
        // stepped below.
        FacebookInterface::sharedInstance()->login(0, "login");
        // Both conditions are needed: no pending request alone could hold between two steps of the
        // login, and the file could be there before the last answer is in. The caller names the
        // file this login is about to create, as one already on disk would prove nothing.
        return stepUntil([&] { return fileThere(pictureFile) && lobby->getNetworkRequests().empty(); });
    }

    devserver::DevServer dev;
    bool refuseUpdate = false;
};

TEST_F(SocialLoginTest, FromTheLobbyTheAccountMovesOnTheServersWordAndOneBonusIsPaid) {
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    // Taken once the lobby has had its answers, so whatever opening it does to the credits is not
    // counted as bonus.
    const double before = record.credits;
    ASSERT_TRUE(lobbyLogin(lobby, "mainPhoto.jpg"));
    EXPECT_EQ(facebookId, kSocialId);
    EXPECT_EQ(facebookName, "Lucky Player");
    EXPECT_TRUE(fb_log_status);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("facebookId"), kSocialId);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("facebook_login"));
    const auto updates = requestsTo("updatePlayerWithFacebook");
    ASSERT_EQ(updates.size(), 1u);
    // userId is still the guest's and newId the social one, so the server can tell which account
    // moves. The space in the name goes out as an underscore, while facebookName keeps it.
    EXPECT_EQ(updates[0].query, "Version=1&userId=guest-1&newId=5550001&userName=Lucky_Player");
    EXPECT_DOUBLE_EQ(record.credits, before + kSocialLoginBonus);
    EXPECT_EQ(shownNumber(lobby->creditsLabel), record.credits);
    // The bonus is saved: the server's copy holds the client's credits.
    ASSERT_TRUE(uploadsDone());
    EXPECT_DOUBLE_EQ(serverCredits(kSocialId), record.credits);

    // A second login pays nothing more and puts the picture under the other name.
    const double afterFirst = record.credits;
    ASSERT_TRUE(lobbyLogin(lobby, "mainPhoto1.jpg"));
    // The new picture replaces the old one, so only one of the two files remains after a login.
    EXPECT_FALSE(fileThere("mainPhoto.jpg"));
    EXPECT_DOUBLE_EQ(record.credits, afterFirst);
    // "Version=1&" is 10 characters long, so a match at 10 means userId follows it directly. Both
    // ids are the social one now, as the account has already moved.
    EXPECT_EQ(requestsTo("updatePlayerWithFacebook").back().query.find("userId=5550001&newId=5550001"), 10u);
}

// Feeds the lobby a handmade user answer instead of starting a login, so the moment between that
// answer and the server's reply to the switch can be looked at.
TEST_F(SocialLoginTest, TheIdStaysTheGuestsUntilTheServerAccepts) {
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    // The user answer alone sends the switch and changes no id.
    auto* request = new engine::HttpRequest();
    auto* response = new engine::HttpResponse(request);
    const std::string body = R"({"id":"5550001","name":"Lucky Player"})";
    response->getResponseData()->assign(body.begin(), body.end());
    // No client ran this request, so the success it would have reported is set by hand.
    response->setSucceed(true);
    lobby->on_fb_id_response(nullptr, response);
    response->release();
    request->release();
    // No frame has been stepped since the call, so the reply to the switch cannot have been
    // handled yet and the guest must still be in place.
    EXPECT_EQ(facebookId, "guest-1");
    EXPECT_FALSE(fb_log_status);
    ASSERT_TRUE(stepUntil([&] { return fb_log_status; }));
    EXPECT_EQ(facebookId, kSocialId);
}

// The refusal is tried on the lobby and then on the profile screen in one game session, so neither
// screen may leave a half-done login for the other.
TEST_F(SocialLoginTest, ARefusedSwitchKeepsTheGuestAndPaysNothingOnEitherScreen) {
    refuseUpdate = true;
    const double before = record.credits;
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    FacebookInterface::sharedInstance()->login(0, "login");
    // An empty request list also holds before anything has been sent, so the wait asks for a
    // recorded switch as well.
    ASSERT_TRUE(stepUntil([&] { return !requestsTo("updatePlayerWithFacebook").empty() && lobby->getNetworkRequests().empty(); }));

    harness.runScene(ProfileScene::scene());
    ProfileScene* profile = ProfileScene::getInstance();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(tapMenuItem(profile->signInItem));
    // The count is 2 because the lobby's refused switch is still in the recorded list; the second
    // one comes from the profile screen.
    ASSERT_TRUE(stepUntil([&] { return requestsTo("updatePlayerWithFacebook").size() == 2 && profile->pendingRequests() == 0; }));
    EXPECT_EQ(facebookId, "guest-1");
    EXPECT_FALSE(fb_log_status);
    EXPECT_DOUBLE_EQ(record.credits, before);
    // The picture is asked for only after an accepted switch, so neither screen may have requested
    // one.
    EXPECT_TRUE(requestsTo("/picture").empty());
    EXPECT_TRUE(profile->signInItem->isEnabled());
    EXPECT_EQ(profile->getChildByTag(ProfileScene::kSpinnerTag), nullptr);
}

TEST_F(SocialLoginTest, FromTheProfileScreenAndThenTheLobbyOneBonusInAll) {
    const double before = record.credits;
    harness.runScene(ProfileScene::scene());
    ProfileScene* profile = ProfileScene::getInstance();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(tapMenuItem(profile->signInItem));
    EXPECT_EQ(fbIndex, 1);
    // The picture is the last step of the sequence, so its file together with no pending request
    // means the login has run through.
    ASSERT_TRUE(stepUntil([&] { return fileThere("mainPhoto.jpg") && profile->pendingRequests() == 0; }));
    EXPECT_EQ(facebookId, kSocialId);
    EXPECT_DOUBLE_EQ(record.credits, before + kSocialLoginBonus);
    EXPECT_EQ(profile->nameLabel->getString(), "Lucky Player");
    EXPECT_TRUE(profile->signInItem->isEnabled());
    EXPECT_EQ(profile->getChildByTag(ProfileScene::kSpinnerTag), nullptr);
    // Logged in: a login routed here again does nothing.
    profile->getFacebookUserID(server.baseUrl() + "/me?access_token=x");
    // A request would be pending straight after the call, so no frame is needed to see that none
    // was made.
    EXPECT_EQ(profile->pendingRequests(), 0u);

    // Back to the lobby and a login there: no second bonus.
    ASSERT_TRUE(tapMenuItem(profile->backItem));
    // Waits for the old screen to be gone as well as for the lobby to exist, since the two can
    // overlap while the scenes change.
    ASSERT_TRUE(stepUntil([] { return WorldLayer::getInstance() != nullptr && ProfileScene::getInstance() == nullptr; }));
    WorldLayer* lobby = WorldLayer::getInstance();
    ASSERT_TRUE(waitForAnswers(lobby));
    ASSERT_TRUE(uploadsDone());
    // Read only after the lobby's answers and the uploads are done, so a change they make is not
    // blamed on the second login.
    const double afterFirst = record.credits;
    // The profile login wrote mainPhoto.jpg, so this one must write the other name: the
    // alternation carries over from one screen to the other.
    ASSERT_TRUE(lobbyLogin(lobby, "mainPhoto1.jpg"));
    EXPECT_DOUBLE_EQ(record.credits, afterFirst);
}

// ---- the profile screen on the capturing server ----------------------------------------------------

class ProfileSceneTest : public SocialTest {
protected:
    // May return null when no profile screen came up, so callers assert on it before use.
    ProfileScene* openProfile() {
        harness.runScene(ProfileScene::scene());
        return ProfileScene::getInstance();
    }
    // The text goes to whichever field is attached to the dispatcher, so the nickname field has to
    // be opened first.
    static void type(const std::string& text) { engine::IMEDispatcher::getInstance()->dispatchInsertText(text); }
};

TEST_F(ProfileSceneTest, TheNicknameIsTypedInCharactersAndSentWithUnderscores) {
    ProfileScene* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    const float panelY = profile->panel->getPositionY();
    ASSERT_TRUE(tapMenuItem(profile->nicknameItem));
    EXPECT_TRUE(profile->textField->isAttachedWithIME());
    // The panel moves up by 0.3 of the window height while typing, for example by 192 in a window
    // 640 high, and returns to panelY once the field is closed.
    EXPECT_FLOAT_EQ(profile->panel->getPositionY(), panelY + 0.3f * winSize.height);
    // Each "é" takes two bytes, so the 15 characters kept are 30 bytes; a limit counted in bytes
    // would stop much earlier.
    for (int i = 0; i < 16; ++i) type("é");
    EXPECT_EQ(codePointCount(profile->textField->getString()), 15u) << "a 16th character is ignored";
    // Names longer than 11 characters are scaled by 11 over their length, here 11/15 or about
    // 0.73.
    EXPECT_FLOAT_EQ(profile->nameLabel->getScale(), 11.0f / 15.0f);
    // Fifteen deletes empty the field only if each takes a whole character; taking single bytes
    // would leave 15 of the 30.
    for (int i = 0; i < 15; ++i) engine::IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(profile->textField->getString(), "");
    type("a b");
    // The newline is not added to the name: it closes the field and commits what was typed.
    type("\n");
    EXPECT_FALSE(profile->textField->isAttachedWithIME());
    EXPECT_FLOAT_EQ(profile->panel->getPositionY(), panelY);
    EXPECT_EQ(facebookName, "a b");
    EXPECT_EQ(profile->nameLabel->getString(), "a b");
    ASSERT_TRUE(server.waitForRequests(1));
    testsupport::pumpUntilNoRequestPending();
    const auto renames = requestsTo("updateNickName");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].query, "userId=guest-1&userName=a_b");
}

TEST_F(ProfileSceneTest, ARenameTheServerRefusesGivesTheOldNameBack) {
    server.respondWith(R"({"flag":0,"error":"bad name"})");
    ProfileScene* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    profile->updateNickName("Zoë");
    // The new name is shown and kept at once, before the server has answered; the refusal then has
    // to undo it in the global, the preference and the label.
    EXPECT_EQ(facebookName, "Zoë");
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([] { return facebookName == "guest-1"; }));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("facebookName"), "guest-1");
    EXPECT_EQ(profile->nameLabel->getString(), "guest-1");
    // An empty name is not sent.
    profile->updateNickName("");
    EXPECT_EQ(facebookName, "guest-1");
}

// Walks the connect sequence of user answer, switch and picture, and breaks it at a different step
// in each case. Whatever breaks, the buttons must work again and the spinner must be gone.
TEST_F(ProfileSceneTest, EveryConnectOutcomeGivesTheButtonsBack) {
    struct Case {
        const char* what;
        std::string me, update, picture;
        int pictureStatus;
        // Depends on the switch alone: once it is accepted, a missing photo or a failed picture
        // does not undo the login.
        bool loggedIn;
    };
    const std::string user = R"({"id":"5550001","name":"Lucky Player"})";
    // The photo address points back at the capturing server, so the picture request is answered by
    // the handler below.
    const std::string accepted = R"({"flag":1,"profile":null,"photo":")" + server.baseUrl() + R"(/5550001/picture"})";
    const Case cases[] = {
        {"user answer broken", "<html>", "", "", 200, false},
        {"user answer without id", R"({"name":"Lucky Player"})", "", "", 200, false},
        {"switch refused", user, R"({"flag":0})", "", 200, false},
        {"switch without flag", user, R"({"profile":null})", "", 200, false},
        {"switch without photo", user, R"({"flag":1,"profile":null,"photo":null})", "", 200, true},
        {"picture an error", user, accepted, R"({"error":"no picture"})", 200, true},
        {"picture not found", user, accepted, "", 404, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that end logged in leave the social id and the flag behind, and a connect does
        // nothing while logged in, so each case starts as a guest again.
        facebookId = "guest-1";
        fb_log_status = false;
        // The case is captured by copy because the handler stays installed on the server after
        // this pass of the loop.
        server.respond([c](const Request& r) {
            if (r.path.find("/me") != std::string::npos) return Reply{200, c.me};
            if (r.path.find("updatePlayerWithFacebook") != std::string::npos) return Reply{200, c.update};
            return Reply{c.pictureStatus, c.picture};
        });
        ProfileScene* profile = openProfile();
        ASSERT_NE(profile, nullptr);
        profile->getFacebookUserID(server.baseUrl() + "/me?access_token=x");
        // The buttons are locked and the spinner is up as soon as the call returns, before an
        // answer can arrive, so a second tap cannot start a second connect.
        EXPECT_FALSE(profile->signInItem->isEnabled());
        ASSERT_NE(profile->getChildByTag(ProfileScene::kSpinnerTag), nullptr);
        ASSERT_TRUE(stepUntil([&] { return profile->pendingRequests() == 0; }));
        for (engine::MenuItemSprite* item : {profile->backItem, profile->uploadItem, profile->nicknameItem, profile->signInItem})
            EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(profile->getChildByTag(ProfileScene::kSpinnerTag), nullptr);
        EXPECT_EQ(fb_log_status, c.loggedIn);
        EXPECT_EQ(facebookId, c.loggedIn ? "5550001" : "guest-1");
    }
}

}  // namespace
}  // namespace lobbytest
