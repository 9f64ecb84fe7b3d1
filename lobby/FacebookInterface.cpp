/*
 * Carries logins, shares and invites between the game's screens and the social network. A plug-in
 * login keeps its origin in pendingIndex until onLogin copies it to fbIndex, builds the user query
 * and passes it to deliverLogin. The Java callbacks take a second way in: they copy their
 * arguments, switch to the main thread and call socialJavaLoginResult or socialInviteResult. Both
 * login paths end in deliverLogin, which looks the screen up again before calling it.
 */
#include "lobby/FacebookInterface.h"

#include <cstdlib>

#include "bridge/JavaBridge.h"
#include "bridge/NativeCallbacks.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/PlayerSnapshot.h"
#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "engine/MessageBox.h"
#include "lobby/ProfileScene.h"
#include "lobby/SocialRules.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "store/MixPanel.h"

// Changes only when a login succeeds; a failed one leaves the earlier origin in place.
int fbIndex = 0;
bool fb_log_status = false;

namespace {

// The environment is read once, on first use, and setShareLink overwrites the stored string
// afterwards. An unset variable gives an empty link, as a std::string must not be built from a
// null pointer.
std::string& shareLinkSetting() {
    static std::string link = [] {
        const char* value = std::getenv("SLOTGAME_STORE_PAGE_URL");
        return std::string(value ? value : "");
    }();
    return link;
}

// Hands the user query to the screen the target names, when it is still open.
void deliverLogin(SocialLoginTarget target, const std::string& url) {
    // The screen may be closed by now, so each case asks for the instance and drops the query when
    // there is none.
    switch (target) {
        case SocialLoginTarget::Lobby:
            if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->getFacebookUserID(url);
            break;
        case SocialLoginTarget::Profile:
            if (ProfileScene* profile = ProfileScene::getInstance()) profile->getFacebookUserID(url);
            break;
        case SocialLoginTarget::SlotScreen:
            if (GameControllerView* slot = GameControllerView::getInstance()) slot->getFacebookUserID(url);
            break;
        case SocialLoginTarget::None: break;
    }
}

}  // namespace

FacebookInterface::FacebookInterface() { bridge::SocialPlugin::getInstance()->setListener(this); }

FacebookInterface* FacebookInterface::sharedInstance() {
    static FacebookInterface* instance = new FacebookInterface();
    return instance;
}

// The origin is stored before the plug-in starts, so it is in place however soon onLogin is
// called. There is one pending origin: a second login replaces the first, and a result is then
// routed by the newer one.
void FacebookInterface::login(int origin, const char*) {
    pendingIndex = origin;
    bridge::SocialPlugin* plugin = bridge::SocialPlugin::getInstance();
    // The listener follows the plug-in in use (a test or the app may have installed another).
    plugin->setListener(this);
    if (plugin->isLoggedIn()) plugin->logout();
    plugin->login();
}

void FacebookInterface::shareFacebook() {
    bridge::SocialShareInfo info;
    info.type = bridge::SocialShareType::Link;
    info.link = shareLink();
    info.title = kShareTitle;
    info.text = kShareText;
    info.image = ServerConfig::host() + "/img/Icon-512.png";
    bridge::SocialPlugin* plugin = bridge::SocialPlugin::getInstance();
    plugin->setListener(this);
    plugin->share(info);
}

// The method is looked up before the call. Its signature (I)V means one int argument and no
// result.
void FacebookInterface::sendRequests(int value) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kSendRequestsClass, "sendRequests", "(I)V")) return;
    bridge::JavaBridge::callStaticVoidMethod(kSendRequestsClass, "sendRequests", "(I)V", value);
}

// Encoding keeps characters with a meaning in a URL from breaking the query: a token a&b is sent
// as a%26b.
std::string FacebookInterface::userQueryUrl(const std::string& token) {
    return ServerConfig::socialHost() + "/me?access_token=" + engine::HttpClient::urlEncode(token);
}

void FacebookInterface::setShareLink(const std::string& link) { shareLinkSetting() = link; }

std::string FacebookInterface::shareLink() { return shareLinkSetting(); }

// The token is read from the plug-in only after success. The target depends on the origin and on
// which screens are open at this moment, not on those open when the login began.
void FacebookInterface::onLogin(bool ok, const std::string&) {
    if (!ok) return;
    fbIndex = pendingIndex;
    const std::string url = userQueryUrl(bridge::SocialPlugin::getInstance()->getAccessToken());
    deliverLogin(pluginLoginTarget(fbIndex, WorldLayer::getInstance() != nullptr, ProfileScene::getInstance() != nullptr,
                                   GameControllerView::getInstance() != nullptr),
                 url);
}

void FacebookInterface::onSharedSuccess(const std::string& message) { engine::MessageBox(message.c_str(), "share success"); }

void FacebookInterface::onSharedFailed(const std::string& message) { engine::MessageBox(message.c_str(), "share failed"); }

void FacebookInterface::onSharedCancel() { engine::MessageBox("", "share cancel"); }

void FacebookInterface::onPermission(bool ok, const std::string& message) {
    engine::MessageBox(message.c_str(), ok ? "permission success" : "permission failed");
}

// ---- the Java side's reports ----------------------------------------------------------------------

void socialJavaLoginResult(int index, const std::string& text, int error) {
    // Unlike in onLogin, the text from Java is handed on as it came, with no query built around
    // it. The target is chosen without asking about the profile screen.
    if (error != 0) return;
    fbIndex = index;
    deliverLogin(javaLoginTarget(index, WorldLayer::getInstance() != nullptr, GameControllerView::getInstance() != nullptr),
                 text);
}

void socialInviteResult(const std::vector<std::string>& ids, int count) {
    // The count is held within the list: 5 reported with 3 ids gives 3. The event below is logged
    // even when no id is left.
    const int invited = invitedIdsToRead(count, static_cast<int>(ids.size()));
    for (int i = 0; i < invited; ++i) CommonUtiles::insertInvertFriend(ids[static_cast<size_t>(i)].c_str());
    const PlayerSnapshot p = takePlayerSnapshot();
    MixPanel::logFriendsInviteEvent(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount,
                                    p.lastKillStreak, p.biggestWinX, p.playTime, true, false, bNewThemeStarted, invited,
                                    0);
}

extern "C" JNIEXPORT void JNICALL Java_com_vexo_facebook_FacebookConnectPlugin_nativeCallback(JNIEnv* env, jobject,
                                                                                           jint index, jstring text,
                                                                                           jint error) {
    // A jstring argument is valid only during this native call, so the text is copied before the
    // work is queued for the main thread.
    std::string copy = bridge::stringFromJava(env, text);
    const int i = index;
    const int e = error;
    bridge::runOnMainThread([i, copy = std::move(copy), e] { socialJavaLoginResult(i, copy, e); });
}

extern "C" JNIEXPORT void JNICALL Java_com_vexo_facebook_FacebookSendRequestsPlugin_nativeInviteCallback(
    JNIEnv* env, jobject, jobjectArray ids, jint count) {
    // Only the elements the count names and the array holds are read; each reference is released.
    const int length = ids ? env->GetArrayLength(ids) : 0;
    const int toRead = invitedIdsToRead(count, length);
    std::vector<std::string> copied;
    copied.reserve(static_cast<size_t>(toRead));
    for (int i = 0; i < toRead; ++i) {
        jobject element = env->GetObjectArrayElement(ids, i);
        // Null elements are passed over, and so are those that are not strings, though the latter
        // still reach the release below.
        if (!element) continue;
        if (auto* text = dynamic_cast<jstring>(element)) copied.push_back(bridge::stringFromJava(env, text));
        // Local references otherwise pile up until the native call returns, and a long list could
        // fill the table that holds them.
        env->DeleteLocalRef(element);
    }
    // The count sent on is that of the copied ids, which is smaller than toRead when elements were
    // skipped.
    bridge::runOnMainThread([copied = std::move(copied)] {
        socialInviteResult(copied, static_cast<int>(copied.size()));
    });
}
