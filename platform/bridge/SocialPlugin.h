#pragma once
// The social-network plug-in of the mobile plug-in kit: initialise, one listener, log in and out,
// the logged-in test, the access token, sharing a link. SocialPlugin::getInstance() is the plug-in
// in use; on the desktop it is LocalSocialPlugin, whose results the app or a test chooses.
// Main thread only; results reach the listener on the main thread.
#include <string>
#include <vector>

#include "bridge/PluginKit.h"

namespace bridge {

struct SocialUserInfo {
    std::string userId;
    std::string name;
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string pictureUrl;
    bool isInstalled = false;
};
using SocialFriendsInfo = std::vector<SocialUserInfo>;

enum class SocialShareType { Link = 1, Photo = 2 };

struct SocialShareInfo {
    SocialShareType type = SocialShareType::Link;
    std::string link;
    std::string title;
    std::string text;
    std::string image;  // picture URL
};

class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onLogin(bool isLogin, const std::string& message) = 0;
    virtual void onSharedSuccess(const std::string& message) = 0;
    virtual void onSharedFailed(const std::string& message) = 0;
    virtual void onSharedCancel() = 0;
    virtual void onAPI(const std::string& tag, const std::string& jsonData) = 0;
    virtual void onPermission(bool isLogin, const std::string& message) = 0;
    virtual void onFetchFriends(bool ok, const std::string& message) = 0;
    virtual void onRequestInvitableFriends(const SocialFriendsInfo& friends) = 0;
    virtual void onInviteFriendsWithInviteIdsResult(bool result, const std::string& message) = 0;
    virtual void onInviteFriendsResult(bool result, const std::string& message) = 0;
    virtual void onGetUserInfo(const SocialUserInfo& userInfo) = 0;
    // Gift results keep empty defaults.
    virtual void onRequestGiftResult(bool result, const std::string& message) {}
    virtual void onSendGiftResult(bool result, const std::string& message) {}
};

class SocialPlugin {
public:
    virtual ~SocialPlugin() = default;

    // The plug-in in use (LocalSocialPlugin unless another was installed).
    static SocialPlugin* getInstance();
    // Installs another implementation; null goes back to the local one. Not owned.
    static void setInstance(SocialPlugin* plugin);

    virtual void init() = 0;
    virtual bool isInitialized() const = 0;
    virtual void setListener(SocialListener* listener) = 0;
    virtual SocialListener* getListener() const = 0;
    virtual void removeListener() = 0;
    virtual void login() = 0;
    virtual void login(const std::vector<std::string>& permissions) = 0;
    virtual void logout() = 0;
    virtual bool isLoggedIn() const = 0;
    virtual std::string getAccessToken() const = 0;  // "" while logged out
    virtual std::string getUserID() const = 0;
    virtual void share(const SocialShareInfo& info) = 0;
};

// Desktop implementation. Log-in and share results follow the chosen outcome and delivery:
//   log in  - Succeed: logged in with the chosen token, onLogin(true, message);
//             Fail:    onLogin(false, message);  Cancel: onLogin(false, "cancelled")
//   share   - Succeed: onSharedSuccess(message);  Fail: onSharedFailed(message);  Cancel: onSharedCancel()
// The logged-in state changes when the log-in result is delivered. Defaults: both Succeed,
// delivered the next frame.
class LocalSocialPlugin : public SocialPlugin {
public:
    static LocalSocialPlugin* getInstance();

    void init() override;
    bool isInitialized() const override { return _initialized; }
    void setListener(SocialListener* listener) override { _listener = listener; }
    SocialListener* getListener() const override { return _listener; }
    void removeListener() override { _listener = nullptr; }
    void login() override;
    void login(const std::vector<std::string>& permissions) override;
    void logout() override;
    bool isLoggedIn() const override { return _loggedIn; }
    std::string getAccessToken() const override { return _loggedIn ? _token : std::string(); }
    std::string getUserID() const override { return _loggedIn ? _userId : std::string(); }
    void share(const SocialShareInfo& info) override;

    // ---- choices ----
    void setLoginOutcome(PluginOutcome outcome, const std::string& message = "");
    void setShareOutcome(PluginOutcome outcome, const std::string& message = "");
    void setAccessToken(const std::string& token) { _token = token; }
    void setUserID(const std::string& userId) { _userId = userId; }
    void setDelivery(PluginDelivery mode) { _results.setDelivery(mode); }
    size_t deliverHeld() { return _results.deliverHeld(); }
    size_t heldCount() const { return _results.heldCount(); }

    // ---- what was asked ----
    int initCount() const { return _initCount; }
    int loginCount() const { return _loginCount; }
    int logoutCount() const { return _logoutCount; }
    const std::vector<std::string>& lastPermissions() const { return _permissions; }
    const std::vector<SocialShareInfo>& shares() const { return _shares; }

    // Back to the defaults: logged out, no listener, nothing recorded, queued results dropped.
    void reset();

private:
    LocalSocialPlugin() = default;

    SocialListener* _listener = nullptr;
    bool _initialized = false;
    bool _loggedIn = false;
    std::string _token = "local-access-token";
    std::string _userId = "local-user";
    PluginOutcome _loginOutcome = PluginOutcome::Succeed;
    std::string _loginMessage;
    PluginOutcome _shareOutcome = PluginOutcome::Succeed;
    std::string _shareMessage;
    PluginResults _results;
    int _initCount = 0;
    int _loginCount = 0;
    int _logoutCount = 0;
    std::vector<std::string> _permissions;
    std::vector<SocialShareInfo> _shares;
};

}  // namespace bridge
