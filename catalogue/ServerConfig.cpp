/*
 * Resolves the server addresses and builds request URLs from them. Both hosts live in one
 * function-local Settings object, filled either by a setter or, on the first read, from the
 * environment. The URL builders all go through host(), so a later setHost changes the URLs built
 * after it.
 */
#include "catalogue/ServerConfig.h"

#include <cstdlib>

#include "engine/Log.h"

std::string facebookId;
std::string facebookName;

namespace {

struct Settings {
    bool hostSet = false;
    bool socialSet = false;
    std::string host;
    std::string social;
    bool warned = false;
};

Settings& settings() {
    static Settings s;
    return s;
}

std::string trimmed(std::string_view host) {
    std::string out(host);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string fromEnvironment(const char* name) {
    // getenv gives null for an unset variable, which must not reach a string_view.
    const char* value = std::getenv(name);
    return value != nullptr ? trimmed(value) : std::string();
}

}  // namespace

void ServerConfig::setHost(std::string_view host) {
    settings().host = trimmed(host);
    settings().hostSet = true;
}

std::string ServerConfig::host() {
    Settings& s = settings();
    // The flag, not emptiness, decides: an address set to empty is kept, and the environment is
    // read at most once.
    if (!s.hostSet) {
        s.host = fromEnvironment("SLOTGAME_SERVER_URL");
        s.hostSet = true;
    }
    if (s.host.empty() && !s.warned) {
        s.warned = true;
        engine::log("ServerConfig: no game server address is set (SLOTGAME_SERVER_URL); requests will fail");
    }
    return s.host;
}

void ServerConfig::setSocialHost(std::string_view host) {
    settings().social = trimmed(host);
    settings().socialSet = true;
}

std::string ServerConfig::socialHost() {
    Settings& s = settings();
    if (!s.socialSet) {
        s.social = fromEnvironment("SLOTGAME_SOCIAL_URL");
        s.socialSet = true;
    }
    // The fallback is worked out on each call and not stored, so it follows later changes of the
    // game host.
    return s.social.empty() ? host() : s.social;
}

std::string ServerConfig::apiBase() { return host() + kApiPath; }

std::string ServerConfig::apiUrl(std::string_view call) {
    std::string url = apiBase();
    url += '/';
    url += call;
    return url;
}

std::string ServerConfig::hostUrl(std::string_view path) {
    std::string url = host();
    url += path;
    return url;
}
