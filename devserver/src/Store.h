#pragma once
// The game server's calls on top of the database. Every operation takes the request's
// parameters (already percent-decoded) and returns the JSON text of the answer. Bad input
// is answered with {"flag":0,"error":...}; nothing here throws for bad input.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "Content.h"
#include "Db.h"
#include "devserver/DevServer.h"

namespace devserver {

using Params = std::map<std::string, std::string>;

class Store {
public:
    Store(const Options& options, Content& content, std::function<std::int64_t()> clock);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the database in the data directory.
    void open(const std::string& dbPath);
    void close();
    // The server's own address, used in the picture URLs it hands out.
    void setBaseUrl(const std::string& url) { _baseUrl = url; }

    std::string getUserInfo(const Params& p);
    std::string createUser(const Params& p);
    std::string setUserInfo(const Params& p);
    std::string getPromoTime(const Params& p);
    std::string getWinnerList(const Params& p);
    std::string getBonusGameName(const Params& p);
    std::string getNewReelRule(const Params& p);
    std::string dailyBonusStatus(const Params& p);
    std::string readyDailyBonus(const Params& p);
    std::string getDailyBonus(const Params& p);
    std::string updatePlayerWithFacebook(const Params& p);
    std::string findFriend(const Params& p);
    std::string getGiftCount(const Params& p);
    std::string checkBank(const Params& p);
    std::string checkGift(const Params& p);
    std::string getFriendInfo(const Params& p);
    std::string getGift(const Params& p);
    std::string sendGift(const Params& p);
    std::string updateNickName(const Params& p);
    std::string inviteFriend(const Params& p);
    std::string updateTournament(const Params& p);
    std::string checkWinner(const Params& p);
    std::string getWinner(const Params& p);
    std::string getTournamentInfo(const Params& p);
    std::string updateScratchTime(const Params& p);
    std::string updateTicketTime(const Params& p);

    // The social network stand-in.
    void addSocialUser(const std::string& token, const std::string& id, const std::string& name);
    // The user of an access token as {"id","name"}; empty optional for an empty token.
    std::optional<std::string> socialMe(const std::string& token);
    // Whether a picture exists for this social or player id.
    bool hasPicture(const std::string& id);

private:
    struct Jackpot {
        double minTrigger, trigger, rate;
        double bets[5];
    };
    static Jackpot jackpotOf(int row);

    enum class Need { AnyId, KnownPlayer };
    template <class Body>
    std::string forPlayer(const Params& p, const char* key, Need need, Body&& body);

    bool playerExists(const std::string& id);
    std::string userAnswer(const std::string& id);
    void advanceDaily(const std::string& id, std::int64_t now);
    struct Daily {
        std::int64_t index;  // the current day, 0-based
        std::string status;  // a digit a day: 1 ready, 2 collected
        std::int64_t readyAt;
    };
    // The player's calendar, moved on by the server's clock first; empty for an unknown player.
    std::optional<Daily> daily(const std::string& id, std::int64_t now);
    void settleTournaments(std::int64_t now);
    std::int64_t joinTournament(const std::string& id, std::int64_t round, std::int64_t now);
    std::int64_t round(std::int64_t now) const;
    std::int64_t bucketIdOf(std::int64_t round, std::int64_t bucket) const;
    double bucketPool(std::int64_t round, std::int64_t bucket);
    void renamePlayer(const std::string& from, const std::string& to);
    int friendCount(const std::string& id);
    std::string photoUrl(const std::string& id, bool social) const;
    std::int64_t meta(const std::string& key, std::int64_t fallback);

    // Every use of the database runs on the database thread (see Store.cpp): `work` runs there,
    // in a savepoint of its own, and its answer comes back once what it kept is committed. An
    // exception thrown by `work`, or a commit that fails, is thrown here.
    using Work = std::function<std::string(Savepoint&)>;
    struct Call;
    std::string inDatabase(const Work& work);
    void databaseLoop();
    void runTogether(const std::vector<Call*>& calls);
    void stopDatabaseThread();

    // The write-ahead log is copied into the database by a thread of its own, on its own
    // connection, so that no request waits for that copy and its flushes to disk.
    static int onCommit(void* store, sqlite3* db, const char* name, int walPages);
    void checkpointLoop();
    void stopCheckpoints();

    const Options& _options;
    Content& _content;
    std::function<std::int64_t()> _clock;
    std::string _baseUrl;
    Db _db;
    // Held by the database thread while it runs calls, and by the checkpoint thread while it
    // copies the end of the log with the writers held.
    std::mutex _mutex;

    std::mutex _queueMutex;
    std::condition_variable _queueWake;
    std::vector<Call*> _queue;
    bool _accepting = false;  // between open() and close()
    std::thread _databaseThread;

    int _lockFd = -1;  // held for the session: one server per database
    Db _checkpointDb;
    std::thread _checkpointer;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    std::atomic<bool> _checkpointDue{false};
    std::atomic<int> _walCopied{0};  // log pages the last checkpoint found copied
    bool _stopping = false;
};

// Parameter helpers, shared with the HTTP layer and the tests.
bool isValidId(const std::string& id);
bool isValidName(const std::string& name);
std::optional<std::int64_t> parseInt(const std::string& text);
std::optional<double> parseNumber(const std::string& text);
// Decodes "a=1&b=x%20y" (also '+' as space) into a map, first occurrence of a key wins.
Params parseForm(const std::string& body);

}  // namespace devserver
