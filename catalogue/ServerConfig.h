#pragma once
// Where the game server is, and who the player is on it.
//
// The server's address is a setting, never a constant of the code: the app (`make run`) or a
// test sets it with ServerConfig::setHost before the first request. Until then it is taken from
// the environment variable SLOTGAME_SERVER_URL (and SLOTGAME_SOCIAL_URL for the social network),
// else it is empty and every request fails as a transfer error (and logs once).
//
// Every request builder of the game reads the address from here:
//   ServerConfig::apiUrl("getUserInfo?Version=1&id=" + ...)  ->  host + "/quenara/api/quenara/getUserInfo?..."
//   ServerConfig::hostUrl("/Resources/World2.zip")           ->  host + "/Resources/World2.zip"
#include <string>
#include <string_view>

// The app's version number: the number in the names of the downloaded asset zips and the one
// the start-up compares with the server's "version".
inline constexpr int kAppVersion = 32;

class ServerConfig {
public:
    // The game server's scheme, host and port, without a trailing '/': "http://127.0.0.1:8080".
    // A trailing '/' given here is dropped.
    static void setHost(std::string_view host);
    static std::string host();
    // The social network's host (its "/me" and picture routes); the game server's host when unset.
    static void setSocialHost(std::string_view host);
    static std::string socialHost();

    // host() + "/quenara/api/quenara": the base of every game-server call.
    static std::string apiBase();
    // apiBase() + "/" + call (the call with its query, already percent-encoded by the caller).
    static std::string apiUrl(std::string_view call);
    // host() + path (a path that starts with '/').
    static std::string hostUrl(std::string_view path);

    // The API path under the host.
    static constexpr const char* kApiPath = "/quenara/api/quenara";
};

// The player's id and name on the game server (a guest id until social login); restored from the
// preference store at launch and sent with every call that names the player.
extern std::string facebookId;
extern std::string facebookName;
