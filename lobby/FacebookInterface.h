#pragma once
// The game's link to the social network: the one listener of the social plug-in
// (bridge::SocialPlugin). Screens ask it to log in, to share the game and to open the friend-invite
// dialog of the app's Java side. A successful login is handed, by its origin, to the screen that
// asked (WorldLayer, ProfileScene or GameControllerView::getFacebookUserID with the social
// network's user query); the share and permission results show a message box.
//
// The Java side reports through two native methods (below); each copies what it needs out of its
// arguments and acts on the main thread at the start of the next frame, whatever thread it came on.
#include <string>
#include <vector>

#include "bridge/Jni.h"
#include "bridge/SocialPlugin.h"

// The origin of the current social action: 0..10 the lobby and the screens opened from it
// (1 profile, 2 gift send, 3 gift receive, 4 lobby login or invite, 5 lobby gifts), 11..19 the
// slot screen.
extern int fbIndex;

// The player is logged in to the social network (kept under the preference "facebook_login").
extern bool fb_log_status;

class FacebookInterface : public bridge::SocialListener {
public:
    // The instance, made (and registered as the plug-in's listener) on first use; never freed.
    static FacebookInterface* sharedInstance();

    // Keeps the origin as the pending index; logs out first when the plug-in has a user logged
    // in; then starts the plug-in's login. The name is not used (callers pass "login").
    void login(int origin, const char* name);
    // Shares the app's store page (a link share titled "Facebook Share").
    void shareFacebook();
    // Opens the friend-invite dialog: the Java static method "sendRequests" "(I)V" of
    // kSendRequestsClass with the value; nothing when the method cannot be found.
    void sendRequests(int value);

    // The user query of the social network for the access token: its host (a setting), then
    // "/me?access_token=" and the token percent-encoded.
    static std::string userQueryUrl(const std::string& token);

    // The store page that the share links to (a setting; SLOTGAME_STORE_PAGE_URL until set).
    static void setShareLink(const std::string& link);
    static std::string shareLink();

    static constexpr const char* kSendRequestsClass = "com/vexo/facebook/FacebookSendRequestsPlugin";
    static constexpr const char* kShareTitle = "Facebook Share";
    static constexpr const char* kShareText = "Come Join Me on Corvantis Slots. Let's play together.";

    // ---- the plug-in's listener ----
    void onLogin(bool ok, const std::string& message) override;
    void onSharedSuccess(const std::string& message) override;
    void onSharedFailed(const std::string& message) override;
    void onSharedCancel() override;
    void onAPI(const std::string& tag, const std::string& jsonData) override {}
    void onPermission(bool ok, const std::string& message) override;
    void onFetchFriends(bool ok, const std::string& message) override {}
    void onRequestInvitableFriends(const bridge::SocialFriendsInfo& friends) override {}
    void onInviteFriendsWithInviteIdsResult(bool result, const std::string& message) override {}
    void onInviteFriendsResult(bool result, const std::string& message) override {}
    void onGetUserInfo(const bridge::SocialUserInfo& userInfo) override {}

    // The origin given to the last login.
    int pendingIndex = 0;

private:
    FacebookInterface();
};

// Routes the user query (the text) of a Java login result: nothing when error is not 0; else
// fbIndex = index, and index 1..10 goes to the lobby, 11..19 to the slot screen, when open.
void socialJavaLoginResult(int index, const std::string& text, int error);
// Reports each invited friend (the first count ids, within the list) to the game server, then logs
// one friends-invite event with the count.
void socialInviteResult(const std::vector<std::string>& ids, int count);

// Native method of the Java class "com/vexo/facebook/FacebookConnectPlugin": a login result.
extern "C" JNIEXPORT void JNICALL Java_com_vexo_facebook_FacebookConnectPlugin_nativeCallback(JNIEnv* env, jobject thiz,
                                                                                           jint index, jstring text,
                                                                                           jint error);
// Native method of "com/vexo/facebook/FacebookSendRequestsPlugin": the ids of the invited friends.
extern "C" JNIEXPORT void JNICALL Java_com_vexo_facebook_FacebookSendRequestsPlugin_nativeInviteCallback(
    JNIEnv* env, jobject thiz, jobjectArray ids, jint count);
