/*
 * Answers log-in and share requests with outcomes chosen beforehand, and lets another plug-in
 * replace the local one. A request records what was asked, copies the chosen outcome and message,
 * and hands a closure to PluginResults, which decides when it runs. The listener is looked up only
 * inside the closure, so the one set at delivery gets the answer.
 */
#include "bridge/SocialPlugin.h"

namespace bridge {

namespace {
// Null means no replacement, and getInstance() then falls back to the local plug-in.
SocialPlugin* g_installed = nullptr;
}

SocialPlugin* SocialPlugin::getInstance() { return g_installed ? g_installed : LocalSocialPlugin::getInstance(); }

void SocialPlugin::setInstance(SocialPlugin* plugin) { g_installed = plugin; }

LocalSocialPlugin* LocalSocialPlugin::getInstance() {
    static LocalSocialPlugin* instance = new LocalSocialPlugin();
    return instance;
}

void LocalSocialPlugin::init() {
    _initialized = true;
    ++_initCount;
}

void LocalSocialPlugin::login() { login({}); }

void LocalSocialPlugin::login(const std::vector<std::string>& permissions) {
    ++_loginCount;
    _permissions = permissions;
    // Copied now, so that a later setLoginOutcome() does not change an answer already under way.
    PluginOutcome outcome = _loginOutcome;
    std::string message = _loginMessage;
    _results.deliver([this, outcome, message] {
        switch (outcome) {
        case PluginOutcome::Succeed:
            // Set before the listener is told, so getAccessToken() already gives the token inside
            // onLogin. It is set without a listener too.
            _loggedIn = true;
            if (_listener) _listener->onLogin(true, message.empty() ? "login success" : message);
            break;
        case PluginOutcome::Fail:
            if (_listener) _listener->onLogin(false, message.empty() ? "login failed" : message);
            break;
        case PluginOutcome::Cancel:
            if (_listener) _listener->onLogin(false, "cancelled");
            break;
        }
    });
}

void LocalSocialPlugin::logout() {
    ++_logoutCount;
    _loggedIn = false;
}

void LocalSocialPlugin::share(const SocialShareInfo& info) {
    _shares.push_back(info);
    PluginOutcome outcome = _shareOutcome;
    std::string message = _shareMessage;
    _results.deliver([this, outcome, message] {
        // With no listener at delivery the result is lost, but the request stays in shares().
        if (!_listener) return;
        switch (outcome) {
        case PluginOutcome::Succeed:
            _listener->onSharedSuccess(message.empty() ? "share success" : message);
            break;
        case PluginOutcome::Fail:
            _listener->onSharedFailed(message.empty() ? "share failed" : message);
            break;
        case PluginOutcome::Cancel:
            _listener->onSharedCancel();
            break;
        }
    });
}

void LocalSocialPlugin::setLoginOutcome(PluginOutcome outcome, const std::string& message) {
    _loginOutcome = outcome;
    _loginMessage = message;
}

void LocalSocialPlugin::setShareOutcome(PluginOutcome outcome, const std::string& message) {
    _shareOutcome = outcome;
    _shareMessage = message;
}

void LocalSocialPlugin::reset() {
    // Drops queued log-ins first, as one delivered later would set _loggedIn again.
    _results.clear();
    _results.setDelivery(PluginDelivery::NextFrame);
    _listener = nullptr;
    _initialized = false;
    _loggedIn = false;
    _token = "local-access-token";
    _userId = "local-user";
    _loginOutcome = PluginOutcome::Succeed;
    _loginMessage.clear();
    _shareOutcome = PluginOutcome::Succeed;
    _shareMessage.clear();
    _initCount = _loginCount = _logoutCount = 0;
    _permissions.clear();
    _shares.clear();
}

}  // namespace bridge
