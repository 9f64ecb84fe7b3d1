#pragma once
// The local game server: a real HTTP server on 127.0.0.1 that speaks the game's whole API
// under "/quenara/api/quenara", the notification schedule, the asset zips, and the two
// social-network routes ("/me?access_token=" and "/<id>/picture") as a second host on the
// same port. Players, profiles, gifts, friends, the daily-bonus calendar, tournaments and
// jackpot winners live in SQLite in one data directory.
//
//   devserver::DevServer server;              // fresh temporary data directory, ephemeral port
//   if (!server.start()) FAIL() << server.lastError();
//   std::string api = server.apiBase();       // "http://127.0.0.1:PORT/quenara/api/quenara"
//   server.setTime(1700000000);               // freeze the server's clock ...
//   server.advanceTime(86400);                // ... and move it a day on
//   server.stop();                            // also done by the destructor
//
// The server answers from its own threads; every public member may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace devserver {

struct Options {
    // Where the database lives. Empty: a fresh temporary directory, removed again when the
    // server object is destroyed. A given directory is created when missing and kept.
    std::string dataDir;
    // TCP port on 127.0.0.1; 0 picks a free one (read it back with port()).
    int port = 0;
    // The reel rules, bonus-game list, asset lists and notification schedule. Defaults to
    // the repository's devserver/content.
    std::string contentDir;
    // The server's clock in whole seconds since the epoch. Empty: the system clock.
    // setTime()/advanceTime() replace it with a frozen clock.
    std::function<std::int64_t()> clock;

    // Answers of getPromoTime: the version the game compares with its own build number,
    // the test switch, the win-to-bet ratio of the wheel popup and the rich status.
    int appVersion = 32;
    int versionTest = 0;
    int multiValue = 25;
    int richStatus = 0;
    // Credits a newly created player starts with (when the client reports fewer).
    double startingCredits = 250000;
    // Length of one tournament round and the players of one tournament bucket.
    int tournamentSeconds = 3600;
    int tournamentBucketSize = 15;
    // Seconds during which a location's jackpot, once won, cannot be won again.
    int jackpotCooldownSeconds = 600;
    // Largest request body accepted (bigger ones get HTTP 413) and largest hex profile.
    std::size_t maxBodyBytes = 4u << 20;
    std::size_t maxProfileHexChars = 2u << 20;
    // Worker threads of the HTTP server. An open connection holds one while it is served and
    // while it waits for its next request, so there are enough for every client that keeps a
    // connection open (the load benchmark runs 64) and for slow ones besides.
    int threads = 128;
    // Limits on one connection, in milliseconds: how long it may wait for its next request
    // (the first one too), how long a request may take to arrive from its first byte to its
    // last, and how long an answer may take to be taken by the client. A connection that
    // passes one is closed, and so is one after maxRequestsPerConnection answers.
    int idleTimeoutMs = 2000;
    int requestTimeoutMs = 5000;
    int writeTimeoutMs = 5000;
    int maxRequestsPerConnection = 1000;
};

class DevServer {
public:
    explicit DevServer(Options options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database, loads the content and starts listening. False (with lastError())
    // when the directory, the database, the content or the port cannot be used.
    bool start();
    // Stops listening, waits for the requests in progress and closes the database.
    void stop();
    bool running() const;
    std::string lastError() const;

    int port() const;
    // "http://127.0.0.1:PORT": the game server's host, and the social network's host too.
    std::string baseUrl() const;
    // baseUrl() + "/quenara/api/quenara".
    std::string apiBase() const;
    std::string dataDir() const;
    std::string contentDir() const;

    // The server's clock. setTime() freezes it at a moment; advanceTime() moves the frozen
    // clock (freezing it at the current time first when it was running).
    std::int64_t now() const;
    void setTime(std::int64_t secondsSinceEpoch);
    void advanceTime(std::int64_t seconds);

    // Makes the social network's "/me" answer an access token with this user.
    // Tokens never registered get a new user of their own, stable for that token.
    void addSocialUser(const std::string& accessToken, const std::string& id, const std::string& name);

    // Requests answered since start (for the load benchmark).
    std::uint64_t requestCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace devserver
