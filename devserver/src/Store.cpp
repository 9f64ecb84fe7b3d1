/*
 * Answers the game's calls about players, the daily bonus, friends, gifts, tournaments and
 * jackpots as JSON text, from an SQLite database. A call checks its parameters on the caller's
 * thread, then hands a function to inDatabase() and waits; one database thread runs the waiting
 * functions in batches, one transaction for a batch and a savepoint for each call. What a call
 * writes lasts if it calls keep() on its savepoint and the batch commits. A second thread copies
 * SQLite's log into the database; the two share _mutex. open() must come before the first call,
 * and close() answers the queued calls before it shuts the connections.
 */
#include "Store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "JsonAnswer.h"

namespace devserver {

namespace {

// Also the length of a stored daily_status: advanceDaily() restarts a calendar whose string has
// another length, so a change here puts existing players back to day 1 at their next call.
constexpr int kDays = 30;
constexpr std::int64_t kDay = 86400;
// getFriendInfo cuts its list at the same number, so a change here alters both answers.
constexpr int kMaxListed = 50;  // gifts listed in one checkGift answer
// Six hours: 21600 / 3600 = 6.
constexpr std::int64_t kTicketSeconds = 21600;
// Arrays and objects nested in one another in a profile; the game's own profile nests a few deep.
constexpr int kMaxProfileDepth = 512;
// The log is copied into the database once it holds this many pages not yet copied (SQLite's
// own default) ...
constexpr int kCheckpointPages = 1000;
// ... and, when it has grown this long, copied to its end so that it starts again.
constexpr int kWalPagesLimit = 8 * kCheckpointPages;

// A refusal is flag 0 with a reason. In findFriend, checkGift and getGiftCount the flag is a
// count, so there a 0 without "error" means an empty result and no refusal.
std::string fail(const std::string& why) { return JsonObject().add("flag", 0).add("error", why).str(); }
std::string ok() { return JsonObject().add("flag", 1).str(); }

// Returns a pointer into `p`, so a missing key (nullptr) stays distinct from a key sent with an
// empty value. The calls carry these pointers to the database thread; that works because the
// caller, who holds `p`, is blocked until its function has run.
const std::string* get(const Params& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? nullptr : &it->second;
}

// The value of a hex digit, -1 for any other character.
constexpr auto kHexValues = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                    : -1);
    return t;
}();

// The cast matters where char is signed: the byte 0xC3 would otherwise be a negative index.
int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// Reads a JSON text's structure: its root must be an object, and nothing in it may nest deeper
// than the limit. Used with the reader's iterative mode, which keeps its own stack on the heap,
// so that no text can exhaust the thread's stack.
class ProfileShape : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ProfileShape> {
public:
    explicit ProfileShape(int maxDepth) : _maxDepth(maxDepth) {}
    // The base handler sends scalars and object keys here. Returning false stops the parse, which
    // turns a bare number or string at the root into a failure.
    bool Default() { return _depth > 0; }  // a scalar at the root is no object
    bool StartObject() { return open(); }
    // The depth is still 0 at the root, so a root array is refused before it is counted.
    bool StartArray() { return _depth > 0 && open(); }
    // The comma lowers the depth and then yields true. The reader reports an end only for a start
    // it has matched, so the depth does not go below 0.
    bool EndObject(rapidjson::SizeType) { return --_depth, true; }
    bool EndArray(rapidjson::SizeType) { return --_depth, true; }
    bool tooDeep() const { return _tooDeep; }

private:
    // Counts first, then compares: with a limit of 512 the 512th level passes and the 513th stops
    // the parse. The flag lets isValidProfile() tell this stop from malformed JSON, since both end
    // the parse with an error.
    bool open() {
        if (++_depth <= _maxDepth) return true;
        _tooDeep = true;
        return false;
    }
    int _maxDepth;
    int _depth = 0;
    bool _tooDeep = false;
};

// The profile as the game uploads it: hex digits of a JSON object's text.
bool isValidProfile(const std::string& hex, size_t maxChars, std::string& why) {
    // Each refusal sets `why` and yields false through the comma. The size tests come first, so an
    // oversized upload is turned away before anything is decoded or allocated.
    if (hex.empty()) return why = "empty profile", false;
    if (hex.size() > maxChars) return why = "profile too large", false;
    if (hex.size() % 2 != 0) return why = "profile has an odd number of hex digits", false;
    // Two digits make a byte: "7b7d" becomes the two characters "{}". The even length tested above
    // keeps the index 2 * i + 1 inside the string.
    std::string text(hex.size() / 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return why = "profile is not hexadecimal", false;
        text[i] = static_cast<char>(hi * 16 + lo);
    }
    // The JSON reader takes a zero byte for the end of its input, so whatever followed one would
    // be stored without having been parsed.
    if (text.find('\0') != std::string::npos || !isValidUtf8(text)) return why = "profile is not text", false;
    ProfileShape shape(kMaxProfileDepth);
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text.data(), text.size());
    if (!reader.Parse<rapidjson::kParseIterativeFlag>(stream, shape))
        return why = shape.tooDeep() ? "profile nests too deep" : "profile is not a JSON object", false;
    return true;
}

// One character for each day: '0' not reached yet, '1' ready to collect, '2' collected. A calendar
// starts with its first day ready.
std::string freshDailyStatus() {
    std::string s(kDays, '0');
    s[0] = '1';
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Parameter helpers

bool isValidId(const std::string& id) {
    // The ranges are written out so that the locale has no say. photoUrl() puts an id into a URL
    // path as it stands, so allowing more characters here would need escaping there.
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
               c == '.';
    });
}

bool isValidName(const std::string& name) {
    // The limit counts bytes, not characters: 21 characters of three bytes each (63) fit, 22 (66)
    // do not. Bytes from 0x80 up pass the test below because they are parts of UTF-8 sequences.
    if (name.empty() || name.size() > 64 || !isValidUtf8(name)) return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::optional<std::int64_t> parseInt(const std::string& text) {
    // Twenty characters are enough for the longest value, -9223372036854775808.
    if (text.empty() || text.size() > 20) return std::nullopt;
    // strtoll reports overflow through errno but does not clear it, so a value left by an earlier
    // call would look like a failure. The comparison with `end` refuses "12x" and also a text with
    // a zero byte inside, where strtoll stops early.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    // Plain decimal notation only: no hex floats, infinities or NaNs.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        }))
        return std::nullopt;
    // "1e999" passes the character test above but overflows, which strtod reports through errno. A
    // text such as "e" or "-" converts nothing, so `end` stays at the start and the text is
    // refused.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

Params parseForm(const std::string& body) {
    // Runs of plain characters are copied whole: a profile is a long run of hex digits.
    auto decode = [](std::string_view s) {
        // Decodes one key or value: '+' is a space and "%41" is 'A' (4 * 16 + 1 = 65). The loop
        // copies up to the next special character, handles that one and goes on behind it.
        std::string r;
        r.reserve(s.size());
        size_t i = 0;
        while (i < s.size()) {
            size_t j = i;
            while (j < s.size() && s[j] != '+' && s[j] != '%') ++j;
            r.append(s.substr(i, j - i));
            if (j == s.size()) break;
            if (s[j] == '+') {
                r += ' ';
                i = j + 1;
            } else if (j + 2 < s.size() && hexValue(s[j + 1]) >= 0 && hexValue(s[j + 2]) >= 0) {
                r += static_cast<char>(hexValue(s[j + 1]) * 16 + hexValue(s[j + 2]));
                i = j + 3;
            } else {
                // A '%' without two hex digits behind it stays as it is and reading resumes right
                // after it, so "100%" and "%zz" come out unchanged.
                r += '%';
                i = j + 1;
            }
        }
        return r;
    };
    Params out;
    const std::string_view text(body);
    size_t pos = 0;
    // `pos` ends at size + 1, after the last pair, which is why the test is <=. An empty body
    // passes once with an empty pair, and the empty pair in "a=1&&b=2" is skipped in the same way.
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        const std::string_view pair = text.substr(pos, amp - pos);
        if (!pair.empty()) {
            // The split is at the first '=': "a=b=c" gives the key "a" and the value "b=c".
            // Without any '=' the whole pair is the key and its value is empty. Splitting before
            // decoding keeps an encoded "%3D" or "%26" inside its value.
            const size_t eq = pair.find('=');
            std::string key = decode(pair.substr(0, eq));
            // The first occurrence of a key wins.
            if (!out.count(key))
                out.emplace(std::move(key), eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------

Store::Store(const Options& options, Content& content, std::function<std::int64_t()> clock)
    : _options(options), _content(content), _clock(std::move(clock)) {}

// Both threads use this object's members and a joinable std::thread must not be destroyed, so they
// have to be stopped before the members go.
Store::~Store() { close(); }

void Store::open(const std::string& dbPath) {
    // Makes a second open() start from a closed state. It has to come before the lock below,
    // because close() takes _mutex itself and waits for threads that take it too.
    close();
    std::lock_guard lock(_mutex);
    // The server is the database's only user while it runs: a second server on the same
    // directory is refused until the first stops.
    _lockFd = ::open(dbPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_lockFd < 0) throw DbError("cannot open " + dbPath + ": " + std::strerror(errno));
    // LOCK_NB turns a lock held elsewhere into an immediate error instead of a wait. The lock
    // belongs to the open descriptor, so _lockFd stays open for as long as the database is in use.
    if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the close() that follows may overwrite errno.
        const int err = errno;
        ::close(_lockFd);
        _lockFd = -1;
        throw DbError(err == EWOULDBLOCK ? dbPath + " is in use by another server"
                                         : "cannot lock " + dbPath + ": " + std::strerror(err));
    }
    _db.open(dbPath);
    // With a write-ahead log, the checkpoint connection can copy pages into the database while the
    // main connection goes on writing.
    _db.exec("PRAGMA journal_mode=WAL");
    // A commit is written to the log before it is answered, so a server that is killed keeps
    // it; the log is flushed to disk before it is copied into the database, so a crash of the
    // machine cannot leave the database half copied.
    _db.exec("PRAGMA synchronous=NORMAL");
    // IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach a
    // database made earlier. A friendship is two rows, one in each direction. A gift with
    // claimed_at NULL is waiting, and the index gifts_once_a_day is what lets sendGift notice a
    // second gift of the day. The ids of jackpot_wins grow with each win, so the highest id at a
    // location is its latest win; the jackpot queries rely on this.
    _db.exec(R"SQL(
        CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS players(
            id TEXT PRIMARY KEY,
            name TEXT NOT NULL,
            level INTEGER NOT NULL DEFAULT 1,
            credit REAL NOT NULL DEFAULT 0,
            xp INTEGER NOT NULL DEFAULT 0,
            vip_level INTEGER NOT NULL DEFAULT 0,
            vip_point INTEGER NOT NULL DEFAULT 0,
            fb_status INTEGER NOT NULL DEFAULT 0,
            country TEXT NOT NULL DEFAULT '',
            social INTEGER NOT NULL DEFAULT 0,
            profile TEXT,
            daily_index INTEGER NOT NULL DEFAULT 0,
            daily_status TEXT NOT NULL,
            daily_ready_at INTEGER NOT NULL DEFAULT 0,
            scratch_due INTEGER NOT NULL DEFAULT 0,
            ticket_due INTEGER NOT NULL DEFAULT 0,
            spin_due INTEGER NOT NULL DEFAULT 0,
            tournament_credit REAL NOT NULL DEFAULT 0,
            tournament_wins INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL,
            updated_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS friends(
            a TEXT NOT NULL, b TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY(a, b));
        CREATE TABLE IF NOT EXISTS gifts(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            sender TEXT NOT NULL, receiver TEXT NOT NULL,
            kind INTEGER NOT NULL, amount INTEGER NOT NULL,
            day INTEGER NOT NULL, sent_at INTEGER NOT NULL, claimed_at INTEGER);
        CREATE UNIQUE INDEX IF NOT EXISTS gifts_once_a_day ON gifts(sender, receiver, day);
        CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(receiver, claimed_at);
        CREATE TABLE IF NOT EXISTS tournament_entries(
            round INTEGER NOT NULL, player TEXT NOT NULL, bucket INTEGER NOT NULL,
            score REAL NOT NULL DEFAULT 0, avg_bet REAL NOT NULL DEFAULT 0, joined_at INTEGER NOT NULL,
            PRIMARY KEY(round, player));
        CREATE INDEX IF NOT EXISTS tournament_buckets ON tournament_entries(round, bucket);
        CREATE TABLE IF NOT EXISTS tournament_rounds(round INTEGER PRIMARY KEY, settled INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS jackpot_wins(
            id INTEGER PRIMARY KEY AUTOINCREMENT, location INTEGER NOT NULL, player TEXT NOT NULL,
            amount REAL NOT NULL, won_at INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS jackpot_by_location ON jackpot_wins(location, id);
        CREATE TABLE IF NOT EXISTS social_users(
            seq INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT NOT NULL UNIQUE, id TEXT NOT NULL UNIQUE,
            name TEXT NOT NULL);
    )SQL");
    // OR IGNORE keeps the time of the first opening through later ones. checkWinner counts a
    // jackpot's growth from it at a location where nobody has won yet.
    Stmt init(_db, "INSERT OR IGNORE INTO meta(key, value) VALUES('created_at', ?)");
    init.bind(1, _clock()).run();

    // No commit copies the log into the database itself (that copy waits for the disk twice):
    // the checkpoint thread does it on its own connection, while requests go on.
    _checkpointDb.open(dbPath);
    _checkpointDb.exec("PRAGMA synchronous=NORMAL");
    // SQLite's automatic checkpoint uses this same hook, so installing ours switches it off. From
    // here on, copying the log during operation depends on the checkpoint thread.
    sqlite3_wal_hook(_db.handle(), &Store::onCommit, this);
    // These are reset before the threads start, so that a reopened store carries nothing over and
    // no other thread is reading them yet.
    _walCopied = 0;
    _checkpointDue = false;
    _stopping = false;
    _checkpointer = std::thread([this] { checkpointLoop(); });

    {
        // Must be set before the database thread starts: databaseLoop() returns as soon as it
        // finds an empty queue and _accepting false.
        std::lock_guard<std::mutex> queue(_queueMutex);
        _accepting = true;
    }
    _databaseThread = std::thread([this] { databaseLoop(); });
}

void Store::close() {
    // The order counts. The database thread goes first, so that queued calls are still answered
    // and no commit comes after it; then the checkpoint thread, which may be using its connection.
    // Both are joined without _mutex held, since each may need it to finish.
    stopDatabaseThread();
    stopCheckpoints();
    std::lock_guard lock(_mutex);
    _checkpointDb.close();
    _db.close();  // the last connection copies what is left and removes the log
    // Given up last: no other server can get in while a connection is open, and closing a
    // descriptor of a file drops the process's POSIX locks on it, which SQLite uses on this same
    // file.
    if (_lockFd >= 0) {
        ::close(_lockFd);
        _lockFd = -1;
    }
}

void Store::stopCheckpoints() {
    // Not joinable means never started or already joined, so close() may be called repeatedly and
    // before any open().
    if (!_checkpointer.joinable()) return;
    {
        // Set under the mutex, so the change cannot fall between the thread's test of its
        // condition and its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(_checkpointMutex);
        _stopping = true;
    }
    _checkpointWake.notify_one();
    _checkpointer.join();
}

// Runs in every commit, under the store's lock: wakes the checkpoint thread once the log holds
// enough pages that it has not copied yet.
int Store::onCommit(void* self, sqlite3*, const char*, int walPages) {
    auto* store = static_cast<Store*>(self);
    // A stale value costs at most an early or late wake-up, so relaxed order is enough.
    int copied = store->_walCopied.load(std::memory_order_relaxed);
    if (walPages < copied) copied = 0;  // the log has started again from its beginning
    // With 2500 pages in the log and 1400 copied, 1100 wait and the thread is woken. exchange()
    // lets one commit do the waking; later ones find the flag set until the copy is over. The flag
    // is set without the mutex, so the mutex is taken and released before the notification: the
    // thread is then either asleep and gets it, or has yet to test the flag.
    if (walPages - copied >= kCheckpointPages && !store->_checkpointDue.exchange(true)) {
        { std::lock_guard<std::mutex> lock(store->_checkpointMutex); }
        store->_checkpointWake.notify_one();
    }
    // Any other value would come back as an error from the statement that committed.
    return SQLITE_OK;
}

void Store::checkpointLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_checkpointMutex);
            _checkpointWake.wait(lock, [this] { return _checkpointDue.load() || _stopping; });
            // Stopping takes precedence over a copy that is due; what is left in the log is copied
            // when close() closes the last connection.
            if (_stopping) return;
        }
        // A passive checkpoint copies what the log holds without holding up writers; the log
        // goes on growing meanwhile.
        int logPages = 0, copiedPages = 0;
        // Each run sets logPages to the length of the log and copiedPages to how much of it has
        // been copied so far, counted from the log's beginning and not from the previous run.
        auto copy = [&] {
            return sqlite3_wal_checkpoint_v2(_checkpointDb.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                             &copiedPages);
        };
        int rc = copy();
        // The log starts again from its beginning only when a write finds all of it copied,
        // which steady writes never let happen. Once it has grown long, what was written during
        // the copy is copied again while that shortens, and the database file is flushed, all
        // with the writers going on; then the little that is left is copied with them held.
        if (rc == SQLITE_OK && logPages >= kWalPagesLimit) {
            // The difference is what was written since the previous copy. Below 125 pages (1000 /
            // 8) little is left for the copy that holds up the writers; the limit of four rounds
            // ends the chase when writes keep pace with it.
            for (int again = 0; again < 4 && rc == SQLITE_OK; ++again) {
                const int before = logPages;
                rc = copy();
                if (logPages - before < kCheckpointPages / 8) break;
            }
            // _lockFd is a descriptor of the database file itself, so this flushes the pages the
            // checkpoint connection has just written. The copy made under the lock then has less
            // to wait for.
            if (rc == SQLITE_OK) ::fdatasync(_lockFd);
            // runTogether() holds the same mutex for its whole transaction, so nothing is added to
            // the log during this last copy and the next write can find all of it copied.
            std::lock_guard writers(_mutex);
            if (rc == SQLITE_OK) rc = copy();
        }
        // The next onCommit() measures the waiting pages against this count, so it has to be
        // stored before the flag is cleared.
        if (rc == SQLITE_OK) _walCopied.store(copiedPages, std::memory_order_relaxed);
        // Cleared after a failed copy too. The count is then unchanged, so the next commit over
        // the threshold wakes the thread again and the copy is retried.
        _checkpointDue = false;
    }
}

// ---------------------------------------------------------------------------------------
// The database thread: calls wait in a queue; the thread takes all that are waiting, runs
// them one after the other in one transaction, each in a savepoint of its own, commits, and
// only then answers them. One commit serves them all, a page that several of them change is
// written to the log once, and calls are served in the order they came.

struct Store::Call {
    // A Call lives on the stack of the thread waiting in inDatabase(), and the queue holds plain
    // pointers to it. Its fields need no lock: the database thread writes them before it releases
    // `done`, and the caller reads them after acquiring it.
    explicit Call(const Work& w) : work(&w) {}
    const Work* work;
    std::string answer;
    std::exception_ptr error;
    std::binary_semaphore done{0};
};

// Runs `work` on the database thread and returns its answer, or throws what it threw. It must not
// be called from inside a work function: the database thread would then wait for itself for ever.
std::string Store::inDatabase(const Work& work) {
    Call call(work);
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Tested under the mutex that guards the closing, so a call is either refused here or in
        // the queue before the thread can see the end; a queued call does not get lost.
        if (!_accepting) throw DbError("the database is not open");
        _queue.push_back(&call);
    }
    _queueWake.notify_one();
    call.done.acquire();
    if (call.error) std::rethrow_exception(call.error);
    return std::move(call.answer);
}

void Store::databaseLoop() {
    std::vector<Call*> calls;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // Closing does not cut the queue short: the thread leaves once the queue is empty, so
            // calls accepted before the closing still run.
            _queueWake.wait(lock, [this] { return !_queue.empty() || !_accepting; });
            if (_queue.empty()) return;  // closing, and every call answered
            // `calls` is empty here, so the swap leaves an empty queue in which the next batch
            // gathers while this one runs without holding up its callers.
            calls.swap(_queue);
        }
        runTogether(calls);
        for (Call* call : calls) call->done.release();  // the caller may go on (and end the call) at once
        // The pointers are dead once their callers go on. Left in place, they would return to the
        // queue at the next swap.
        calls.clear();
    }
}

void Store::runTogether(const std::vector<Call*>& calls) {
    // Keeps the checkpoint thread's final copy out for as long as the batch's transaction is open.
    std::lock_guard lock(_mutex);
    try {
        Transaction t(_db);
        for (Call* call : calls) {
            // A failure that ended the transaction (a full disk) leaves nothing to build on.
            if (sqlite3_get_autocommit(_db.handle())) throw DbError("the transaction was rolled back");
            try {
                Savepoint part(_db);
                call->answer = (*call->work)(part);
            } catch (...) {
                // The failure stays with its own call, and the loop goes on to the next one in the
                // same transaction.
                call->error = std::current_exception();
            }
        }
        t.commit();
    } catch (...) {
        // Nothing of these calls is kept: none of them is answered as done.
        const std::exception_ptr error = std::current_exception();
        // A call that already has an answer gets the error as well, since its changes were not
        // committed; inDatabase() looks at the error before the answer. A call that failed by
        // itself keeps its own error.
        for (Call* call : calls)
            if (!call->error) call->error = error;
    }
}

void Store::stopDatabaseThread() {
    // Does nothing when the thread was never started or is already joined, which is the case when
    // open() closes a fresh store.
    if (!_databaseThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _accepting = false;
    }
    _queueWake.notify_one();
    _databaseThread.join();
}

std::int64_t Store::meta(const std::string& key, std::int64_t fallback) {
    Stmt q(_db, "SELECT value FROM meta WHERE key = ?");
    q.bind(1, key);
    return q.step() ? q.getInt(0) : fallback;
}

bool Store::playerExists(const std::string& id) {
    Stmt q(_db, "SELECT 1 FROM players WHERE id = ?");
    q.bind(1, id);
    return q.step();
}

std::string Store::photoUrl(const std::string& id, bool social) const {
    // An empty string stands for a player without a social account; the callers pass it to
    // addStringOrNull. _baseUrl has to come without a slash at its end, because one is added here.
    return social ? _baseUrl + "/" + id + "/picture" : std::string();
}

Store::Jackpot Store::jackpotOf(int row) {
    // The whole jackpot follows from the row's lowest bet. For a lowest bet of 300 it starts at
    // 60000, is capped at 240000 and grows by 20 a second (60000 / 3000), so it takes 9000 seconds
    // to reach the cap. The row is not checked here: callers pass 0 to kLocationRows - 1.
    const int step = kMinBetStepByRow[row];
    Jackpot j{};
    j.minTrigger = 200.0 * kBetLadder[step];
    j.trigger = 4.0 * j.minTrigger;
    j.rate = std::max(1.0, std::round(j.minTrigger / 3000.0));
    // Five bets, each two steps up the ladder, held at step 22: from step 16 they are 16, 18, 20,
    // 22 and 22.
    for (int k = 0; k < 5; ++k) j.bets[k] = kBetLadder[std::min(22, step + 2 * k)];
    return j;
}

// ---------------------------------------------------------------------------------------
// The daily-bonus calendar: the day after a collected one becomes ready a day of the
// server's clock after the collection; the calendar moves on by at most one day at a time,
// and starts again at day 1 after day 30.

void Store::advanceDaily(const std::string& id, std::int64_t now) {
    Stmt q(_db, "SELECT daily_index, daily_status, daily_ready_at FROM players WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return;
    std::int64_t index = q.getInt(0);
    std::string status = q.getText(1);
    const std::int64_t readyAt = q.getInt(2);
    // A stored calendar with a wrong length or an index out of range starts afresh. Later code
    // indexes the string with the stored index, so this repair is what keeps that in range.
    if (status.size() != static_cast<size_t>(kDays) || index < 0 || index >= kDays) {
        status = freshDailyStatus();
        index = 0;
    } else if (status[static_cast<size_t>(index)] == '2' && now >= readyAt) {
        // A collected day whose wait is over gives way to the next: index 4 becomes 5 and its
        // character '1'. After index 29 a new calendar begins.
        ++index;
        if (index >= kDays) {
            index = 0;
            status = freshDailyStatus();
        } else {
            status[static_cast<size_t>(index)] = '1';
        }
    } else {
        // Either the day is ready and not yet collected, or the wait is still running: there is
        // nothing to write.
        return;
    }
    Stmt u(_db, "UPDATE players SET daily_index = ?, daily_status = ? WHERE id = ?");
    u.bind(1, index).bind(2, status).bind(3, id).run();
}

// ---------------------------------------------------------------------------------------
// Tournaments: rounds of a fixed length of the server's clock; players join a bucket of the
// round when they first report or look; the score is the sum of the bets reported in the
// round. When a round is over its buckets' three best players get 70, 20 and 10 percent of
// the bucket's prize pool as tournament credit.

std::int64_t Store::round(std::int64_t now) const {
    // A round lasts at least a second, so the division below is defined whatever the options say.
    // Negative times round down as positive ones do: with 60 seconds, 59 is in round 0 and both -1
    // and -60 are in round -1. Plain division would put -1 in round 0 as well.
    const std::int64_t len = std::max(1, _options.tournamentSeconds);
    return now >= 0 ? now / len : -((-now + len - 1) / len);
}

std::int64_t Store::bucketIdOf(std::int64_t r, std::int64_t bucket) const {
    // Packs round and bucket into one number for the answers: round 123456 and bucket 7 give
    // 23456007. The double remainder keeps negative rounds from giving negative ids. The number
    // repeats after 100000 rounds, so the queries go by round and bucket instead.
    return (((r % 100000) + 100000) % 100000) * 1000 + (bucket % 1000);
}

double Store::bucketPool(std::int64_t r, std::int64_t bucket) {
    // SUM over no rows is NULL, hence the COALESCE. The pool is 100000 plus a twentieth of the
    // bets: bets of 2000000 make it 200000. It grows until the round ends.
    Stmt q(_db, "SELECT COALESCE(SUM(score), 0) FROM tournament_entries WHERE round = ? AND bucket = ?");
    q.bind(1, r).bind(2, bucket);
    const double total = q.step() ? q.getDouble(0) : 0.0;
    return std::round(100000.0 + 0.05 * total);
}

void Store::settleTournaments(std::int64_t now) {
    const std::int64_t current = round(now);
    std::vector<std::int64_t> open;
    {
        // Finds rounds that are over, have entries and carry no settled mark. There is no timer: a
        // round is settled by the first call that comes here after its end, however late. The list
        // is read completely before the payments begin.
        Stmt q(_db,
               "SELECT DISTINCT e.round FROM tournament_entries e LEFT JOIN tournament_rounds r ON r.round = e.round "
               "WHERE e.round < ? AND r.round IS NULL");
        q.bind(1, current);
        while (q.step()) open.push_back(q.getInt(0));
    }
    for (const std::int64_t r : open) {
        std::vector<std::int64_t> buckets;
        {
            Stmt q(_db, "SELECT DISTINCT bucket FROM tournament_entries WHERE round = ?");
            q.bind(1, r);
            while (q.step()) buckets.push_back(q.getInt(0));
        }
        for (const std::int64_t b : buckets) {
            const double pool = bucketPool(r, b);
            static const double shares[3] = {0.7, 0.2, 0.1};
            // Players without a bet win nothing. Equal scores go to the one who joined earlier,
            // then by id; userAnswer() and getTournamentInfo() rank by the same order, so a change
            // must be made in all three.
            Stmt top(_db,
                     "SELECT player FROM tournament_entries WHERE round = ? AND bucket = ? AND score > 0 "
                     "ORDER BY score DESC, joined_at ASC, player ASC LIMIT 3");
            top.bind(1, r).bind(2, b);
            std::vector<std::string> winners;
            while (top.step()) winners.push_back(top.getText(0));
            for (size_t i = 0; i < winners.size(); ++i) {
                // From a pool of 200000 the three get 140000, 40000 and 20000. With fewer winners
                // the remaining shares are not handed out.
                Stmt pay(_db,
                         "UPDATE players SET tournament_credit = tournament_credit + ?, "
                         "tournament_wins = tournament_wins + 1 WHERE id = ?");
                pay.bind(1, std::round(pool * shares[i])).bind(2, winners[i]).run();
            }
        }
        // The mark is what prevents a second payment. It is written in the same savepoint as the
        // payments, so both are kept or both undone, and an undone round is settled by a later
        // call.
        Stmt done(_db, "INSERT OR IGNORE INTO tournament_rounds(round, settled) VALUES(?, 1)");
        done.bind(1, r).run();
    }
}

std::int64_t Store::joinTournament(const std::string& id, std::int64_t r, std::int64_t now) {
    {
        // A player who has joined keeps the bucket, so joining again in the same round changes
        // nothing.
        Stmt q(_db, "SELECT bucket FROM tournament_entries WHERE round = ? AND player = ?");
        q.bind(1, r).bind(2, id);
        if (q.step()) return q.getInt(0);
    }
    Stmt count(_db, "SELECT COUNT(*) FROM tournament_entries WHERE round = ?");
    count.bind(1, r);
    const std::int64_t n = count.step() ? count.getInt(0) : 0;
    // Buckets fill in order of joining and are numbered from 1: with a size of 50, the 50th player
    // (n = 49) is in bucket 1 and the 51st in bucket 2. Calls run one after the other on the
    // database thread, so two players cannot both act on the same count.
    const std::int64_t bucket = n / std::max(1, _options.tournamentBucketSize) + 1;
    Stmt ins(_db, "INSERT INTO tournament_entries(round, player, bucket, score, avg_bet, joined_at) VALUES(?, ?, ?, 0, 0, ?)");
    ins.bind(1, r).bind(2, id).bind(3, bucket).bind(4, now).run();
    return bucket;
}

int Store::friendCount(const std::string& id) {
    // The join leaves out ids without a player record, which inviteFriend accepts as friends.
    Stmt q(_db, "SELECT COUNT(*) FROM friends f JOIN players p ON p.id = f.b WHERE f.a = ? AND f.b <> f.a");
    q.bind(1, id);
    return q.step() ? static_cast<int>(q.getInt(0)) : 0;
}

// The opening most calls share: the id under `key` must be well formed; then, on the database
// thread and in a savepoint of its own, the player must exist (for KnownPlayer) and `body`
// runs with the id and the savepoint. A body keeps what it changed; a refusal leaves the
// savepoint to roll back, so a refused call changes nothing.
template <class Body>
std::string Store::forPlayer(const Params& p, const char* key, Need need, Body&& body) {
    // Tested on the caller's thread, so a malformed request does not take up the database thread.
    const std::string* id = get(p, key);
    if (!id || !isValidId(*id)) return fail(std::string("missing or malformed ") + key);
    // Capturing by reference is sound here because inDatabase() does not return before the
    // function has run.
    return inDatabase([&](Savepoint& t) -> std::string {
        // With AnyId a missing player is left to the body, which may create one, notice that its
        // update changed no row, or answer with an empty result.
        if (need == Need::KnownPlayer && !playerExists(*id)) return fail("unknown player");
        return body(*id, t);
    });
}

// ---------------------------------------------------------------------------------------
// The user answer: the player's record with the profile as uploaded and the values the
// game reads at start-up (tournament, VIP, weekday slots, daily bonus, timers, jackpots).

std::string Store::userAnswer(const std::string& id) {
    // One reading of the clock serves the whole answer, so its remaining times agree with each
    // other. The next two calls may write and come before the query, so that the record read
    // already has the new day and any prize just paid. Callers have to keep the savepoint, or
    // those changes are lost.
    const std::int64_t now = _clock();
    advanceDaily(id, now);
    settleTournaments(now);
    Stmt q(_db,
           "SELECT name, level, credit, xp, vip_level, vip_point, social, profile, daily_index, daily_status, "
           "daily_ready_at, scratch_due, ticket_due, spin_due, tournament_credit, tournament_wins, country "
           "FROM players WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return fail("unknown player");

    JsonObject o;
    o.add("flag", 1).add("id", id).add("name", q.getText(0));
    o.add("level", q.getInt(1)).add("credit", q.getDouble(2)).add("xp", q.getInt(3));
    o.add("vipLevel", q.getInt(4)).add("vipPoint", q.getInt(5));
    o.add("country", q.getText(16));
    if (q.isNull(7)) o.addNull("profile");
    else o.add("profile", q.getText(7));
    o.addStringOrNull("photo", photoUrl(id, q.getInt(6) != 0));

    o.add("tournamentCredit", q.getDouble(14)).add("tournamentWinCount", q.getInt(15));
    const std::int64_t r = round(now);
    // Both stay 0 when the player has not joined the current round. Reading the record does not
    // join, whereas getTournamentInfo does.
    std::int64_t bucketId = 0, myOrder = 0;
    double payout = 0;
    {
        Stmt e(_db, "SELECT bucket, score, joined_at FROM tournament_entries WHERE round = ? AND player = ?");
        e.bind(1, r).bind(2, id);
        if (e.step()) {
            const std::int64_t bucket = e.getInt(0);
            bucketId = bucketIdOf(r, bucket);
            payout = bucketPool(r, bucket);
            // Counts the entries ahead of this player in the settling order; with two ahead the
            // place is 3.
            Stmt rank(_db,
                      "SELECT COUNT(*) FROM tournament_entries WHERE round = ? AND bucket = ? AND "
                      "(score > ? OR (score = ? AND (joined_at < ? OR (joined_at = ? AND player < ?))))");
            rank.bind(1, r).bind(2, bucket).bind(3, e.getDouble(1)).bind(4, e.getDouble(1));
            rank.bind(5, e.getInt(2)).bind(6, e.getInt(2)).bind(7, id);
            myOrder = rank.step() ? rank.getInt(0) + 1 : 0;
        }
    }
    const std::int64_t len = std::max(1, _options.tournamentSeconds);
    o.add("bucketId", bucketId).add("myOrder", myOrder);
    // Seconds to the end of the round: with a length of 3600 and the time 36100, the round is 10
    // and 11 * 3600 - 36100 = 3500 are left.
    o.add("tournamentTime", (r + 1) * len - now).add("tournamentPayout", payout);

    // Each weekday event on its own day (0 = Sunday).
    static const char* const kDaysOfWeek[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                               "saturday"};
    for (int d = 0; d < 7; ++d) o.add(kDaysOfWeek[d], d);

    const std::int64_t index = q.getInt(8);
    const std::string status = q.getText(9);
    o.add("dailyStatus", status).add("dailyIndex", index);
    // The bounds are tested before the string is indexed. Only a collected day has a wait to
    // report; a ready one answers 0, whatever daily_ready_at holds.
    const bool collected = index >= 0 && index < kDays && status.size() == static_cast<size_t>(kDays) &&
                           status[static_cast<size_t>(index)] == '2';
    o.add("dailyTime", collected ? std::max<std::int64_t>(0, q.getInt(10) - now) : std::int64_t{0});
    o.add("rune_level", 0);
    // The table stores the times at which these fall due, and the answer gives the seconds left. A
    // timer that was never set is 0 in the table and comes out as 0 here.
    o.add("scratch_time", std::max<std::int64_t>(0, q.getInt(11) - now));
    o.add("ticket_time", std::max<std::int64_t>(0, q.getInt(12) - now));
    o.add("spin_time", std::max<std::int64_t>(0, q.getInt(13) - now));

    // The keys count from 1 and the rows from 0, and in the bet keys the bet comes before the row:
    // the second bet of row 0 is "bet_value_2_1".
    for (int row = 0; row < kLocationRows; ++row) {
        const Jackpot j = jackpotOf(row);
        const std::string n = std::to_string(row + 1);
        o.add("increment_rate_" + n, static_cast<std::int64_t>(j.rate));
        o.add("min_trigger_" + n, j.minTrigger);
        o.add("trigger_value_" + n, j.trigger);
        for (int k = 0; k < 5; ++k) o.add("bet_value_" + std::to_string(k + 1) + "_" + n, j.bets[k]);
    }
    return o.str();
}

// ---------------------------------------------------------------------------------------
// Players

std::string Store::getUserInfo(const Params& p) {
    return forPlayer(p, "id", Need::KnownPlayer, [&](const std::string& id, Savepoint& t) {
        std::string answer = userAnswer(id);
        // Needed although this is a query: userAnswer() may have moved the calendar on or paid
        // tournament prizes.
        t.keep();
        return answer;
    });
}

std::string Store::createUser(const Params& p) {
    const std::string* name = get(p, "name");
    if (!name || !isValidName(*name)) return fail("missing or malformed name");
    // These defaults stand for fields that are not sent. A field that is sent but does not parse
    // refuses the whole call.
    std::int64_t level = 1, xp = 0, fbStatus = 0;
    double credit = 0;
    if (const auto* v = get(p, "level")) {
        const auto n = parseInt(*v);
        if (!n) return fail("malformed level");
        // A level out of range is moved to the nearest limit here, while setUserInfo refuses it.
        level = std::clamp<std::int64_t>(*n, 1, 300);
    }
    if (const auto* v = get(p, "credit")) {
        const auto n = parseNumber(*v);
        if (!n || *n < 0 || *n > 1e15) return fail("malformed credit");
        credit = *n;
    }
    if (const auto* v = get(p, "xp")) {
        const auto n = parseInt(*v);
        if (!n) return fail("malformed xp");
        xp = std::max<std::int64_t>(0, *n);
    }
    if (const auto* v = get(p, "fb_status")) {
        const auto n = parseInt(*v);
        if (!n) return fail("malformed fb_status");
        fbStatus = *n != 0 ? 1 : 0;
    }
    std::string country;
    if (const auto* v = get(p, "country")) {
        // A country that is too long or has other characters than letters does not refuse the
        // call; the field stays empty.
        if (v->size() <= 8 && std::all_of(v->begin(), v->end(), [](unsigned char c) { return std::isalpha(c); }))
            country = *v;
    }
    return forPlayer(p, "username", Need::AnyId, [&](const std::string& username, Savepoint& t) {
        // Registering an id that exists (a repeated request) gives the stored player unchanged.
        if (!playerExists(username)) {
            const std::int64_t now = _clock();
            Stmt ins(_db,
                     "INSERT INTO players(id, name, level, credit, xp, fb_status, country, daily_status, "
                     "daily_ready_at, created_at, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // The starting credits are a lower limit: with a limit of 1000, a player who sends 250
            // starts with 1000 and one who sends 5000 keeps 5000.
            ins.bind(1, username).bind(2, *name).bind(3, level).bind(4, std::max(credit, _options.startingCredits));
            ins.bind(5, xp).bind(6, fbStatus).bind(7, country).bind(8, freshDailyStatus()).bind(9, now);
            ins.bind(10, now).bind(11, now).run();
        }
        std::string answer = userAnswer(username);
        t.keep();
        return answer;
    });
}

std::string Store::setUserInfo(const Params& p) {
    // All five fields are required, so an update replaces the whole set and cannot leave a new
    // profile beside an old credit.
    const std::string* vipLevelText = get(p, "vipLevel");
    const std::string* vipPointText = get(p, "vipPoint");
    const std::string* levelText = get(p, "level");
    const std::string* creditText = get(p, "credit");
    const std::string* profile = get(p, "profile");
    if (!vipLevelText || !vipPointText || !levelText || !creditText || !profile) return fail("missing field");
    const auto vipLevel = parseInt(*vipLevelText);
    const auto vipPoint = parseInt(*vipPointText);
    const auto level = parseInt(*levelText);
    const auto credit = parseNumber(*creditText);
    if (!vipLevel || *vipLevel < 0 || *vipLevel > 9) return fail("malformed vipLevel");
    if (!vipPoint || *vipPoint < 0 || *vipPoint > 2000000000) return fail("malformed vipPoint");
    if (!level || *level < 1 || *level > 300) return fail("malformed level");
    if (!credit || *credit < 0 || *credit > 1e15) return fail("malformed credit");
    std::string why;
    // Decoding and parsing a large profile happens here, on the caller's thread, so that other
    // calls do not wait for it. The text is stored in the hex form it came in.
    if (!isValidProfile(*profile, _options.maxProfileHexChars, why)) return fail(why);

    return forPlayer(p, "id", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        Stmt u(_db,
               "UPDATE players SET vip_level = ?, vip_point = ?, level = ?, credit = ?, profile = ?, updated_at = ? "
               "WHERE id = ?");
        u.bind(1, *vipLevel).bind(2, *vipPoint).bind(3, *level).bind(4, *credit).bind(5, *profile);
        u.bind(6, _clock()).bind(7, id).run();
        // SQLite counts the rows an UPDATE matched, even when their values stay the same, so 0
        // means that there is no such player.
        if (_db.changes() == 0) return fail("unknown player");
        t.keep();
        return ok();
    });
}

void Store::renamePlayer(const std::string& from, const std::string& to) {
    // The first step is a plain UPDATE, so `to` must not exist yet; the caller checks that. In the
    // friend and tournament tables OR IGNORE passes over a row whose new key is taken, and the
    // DELETE after it removes that leftover: when both ids have befriended C, one row for C
    // remains. Each DELETE must therefore follow its UPDATE.
    const char* const steps[] = {
        "UPDATE players SET id = ?1 WHERE id = ?2",
        "UPDATE OR IGNORE friends SET a = ?1 WHERE a = ?2",
        "DELETE FROM friends WHERE a = ?2",
        "UPDATE OR IGNORE friends SET b = ?1 WHERE b = ?2",
        "DELETE FROM friends WHERE b = ?2",
        "UPDATE OR IGNORE gifts SET sender = ?1 WHERE sender = ?2",
        "UPDATE OR IGNORE gifts SET receiver = ?1 WHERE receiver = ?2",
        "UPDATE OR IGNORE tournament_entries SET player = ?1 WHERE player = ?2",
        "DELETE FROM tournament_entries WHERE player = ?2",
        "UPDATE jackpot_wins SET player = ?1 WHERE player = ?2",
    };
    for (const char* sql : steps) {
        Stmt s(_db, sql);
        s.bind(1, to).bind(2, from).run();
    }
    // If the two ids were friends with each other, the renaming has made a player their own
    // friend; that row goes.
    _db.exec("DELETE FROM friends WHERE a = b");
}

std::string Store::updatePlayerWithFacebook(const Params& p) {
    const std::string* userId = get(p, "userId");
    const std::string* userName = get(p, "userName");
    if (!userId || !isValidId(*userId)) return fail("missing or malformed userId");
    if (!userName || !isValidName(*userName)) return fail("missing or malformed userName");
    return forPlayer(p, "newId", Need::AnyId, [&](const std::string& newId, Savepoint& t) {
        const std::int64_t now = _clock();
        // Three cases: the social id has a record and is used as it is; it has none and the
        // guest's record is renamed to it; or neither exists and a new player gets the starting
        // credits.
        if (!playerExists(newId)) {
            if (playerExists(*userId)) {
                // The guest's account moves to the social id, with everything that names it.
                renamePlayer(*userId, newId);
            } else {
                Stmt ins(_db,
                         "INSERT INTO players(id, name, credit, daily_status, daily_ready_at, created_at, updated_at) "
                         "VALUES(?, ?, ?, ?, ?, ?, ?)");
                ins.bind(1, newId).bind(2, *userName).bind(3, _options.startingCredits).bind(4, freshDailyStatus());
                ins.bind(5, now).bind(6, now).bind(7, now).run();
            }
        }
        // An account that is already linked keeps its own progress; the guest record stays as it was.
        Stmt u(_db, "UPDATE players SET name = ?, social = 1, fb_status = 1, updated_at = ? WHERE id = ?");
        // Runs in all three cases, so the name and the social mark are current before userAnswer()
        // builds the answer with its photo.
        u.bind(1, *userName).bind(2, now).bind(3, newId).run();
        std::string answer = userAnswer(newId);
        t.keep();
        return answer;
    });
}

std::string Store::updateNickName(const Params& p) {
    const std::string* userName = get(p, "userName");
    if (!userName || !isValidName(*userName)) return fail("missing or malformed userName");
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        Stmt u(_db, "UPDATE players SET name = ?, updated_at = ? WHERE id = ?");
        u.bind(1, *userName).bind(2, _clock()).bind(3, id).run();
        if (_db.changes() == 0) return fail("unknown player");
        t.keep();
        return ok();
    });
}

// ---------------------------------------------------------------------------------------
// Content calls

std::string Store::getPromoTime(const Params&) {
    return JsonObject()
        .add("flag", 1)
        .add("multi_value", _options.multiValue)
        .add("rich_status", _options.richStatus)
        .add("version", _options.appVersion)
        .add("test", _options.versionTest)
        .str();
}

std::string Store::getBonusGameName(const Params& p) {
    if (const auto* index = get(p, "index"); index && !parseInt(*index)) return fail("malformed index");
    return JsonObject().add("flag", 1).add("data", _content.bonusGamesPlist()).str();
}

std::string Store::getNewReelRule(const Params& p) {
    const std::string* theme = get(p, "themeName");
    if (!theme) return fail("missing themeName");
    const int kind = _content.kindOfTheme(*theme);
    if (kind < 0) return fail("unknown theme");
    std::int64_t paid = 0;
    if (const auto* v = get(p, "paidUser")) {
        const auto n = parseInt(*v);
        if (!n) return fail("malformed paidUser");
        paid = *n != 0 ? 1 : 0;
    }
    JsonObject o;
    o.add("flag", 1).add("location", kind).add("location_type", paid);
    // The game gets three rule texts, data0 to data2. If one is missing the call is refused as a
    // whole, and what was gathered in `o` is dropped.
    for (int j = 0; j < 3; ++j) {
        const std::string* text = _content.reelRule(kind, j);
        if (!text) return fail("no reel rules for this theme");
        o.add("data" + std::to_string(j), *text);
    }
    return o.str();
}

// ---------------------------------------------------------------------------------------
// Daily bonus

std::optional<Store::Daily> Store::daily(const std::string& id, std::int64_t now) {
    // The calendar is brought up to date before it is read. For a player that exists this also
    // guarantees an index of 0 to 29 and a string of 30 characters, which the callers rely on when
    // they index it. Callers must keep the savepoint if the advance is to last.
    advanceDaily(id, now);
    Stmt q(_db, "SELECT daily_index, daily_status, daily_ready_at FROM players WHERE id = ?");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return Daily{q.getInt(0), q.getText(1), q.getInt(2)};
}

namespace {
// The 1-based day a daily-bonus call names.
std::optional<std::int64_t> dayOf(const Params& p) {
    // Missing, malformed and out-of-range days all come back as nullopt. Callers subtract 1 to get
    // the index into the status string, so day 1 is index 0.
    const std::string* text = get(p, "index");
    const auto day = text ? parseInt(*text) : std::nullopt;
    return day && *day >= 1 && *day <= kDays ? day : std::nullopt;
}
}  // namespace

std::string Store::dailyBonusStatus(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        const std::int64_t now = _clock();
        const auto d = daily(id, now);
        if (!d) return fail("unknown player");
        const bool collected =
            d->status.size() == static_cast<size_t>(kDays) && d->status[static_cast<size_t>(d->index)] == '2';
        std::string answer = JsonObject()
                                 .add("flag", 1)
                                 .add("dailyStatus", d->status)
                                 .add("dailyIndex", d->index)
                                 .add("dailyTime", collected ? std::max<std::int64_t>(0, d->readyAt - now) : 0)
                                 .str();
        // daily() may have moved the calendar on, and the answer already shows the new day.
        t.keep();
        return answer;
    });
}

std::string Store::readyDailyBonus(const Params& p) {
    const auto day = dayOf(p);
    if (!day) return fail("malformed index");
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        // The server's own clock decides; the call only confirms whether that day is ready.
        const auto d = daily(id, _clock());
        if (!d) return fail("unknown player");
        const bool ready = d->index == *day - 1 && d->status[static_cast<size_t>(*day - 1)] == '1';
        // Kept even when the answer is a refusal: the calendar's advance depends on the clock and
        // not on which day was asked for.
        t.keep();
        return ready ? ok() : fail("that day is not ready");
    });
}

std::string Store::getDailyBonus(const Params& p) {
    const auto day = dayOf(p);
    if (!day) return fail("malformed index");
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        const std::int64_t now = _clock();
        auto d = daily(id, now);
        if (!d) return fail("unknown player");
        // Tests the position as well as the state, so the current day alone can be collected, and
        // once. A refusal here undoes the advance made by daily(), but the next call makes it
        // again from the same stored values.
        if (d->index != *day - 1 || d->status[static_cast<size_t>(d->index)] != '1')
            return fail("that day cannot be collected");
        // Marks the day as collected and starts its wait: collected at time 1000, the next day is
        // ready at 87400. No credit is added here; the player's credit is what the game reports
        // through setUserInfo.
        d->status[static_cast<size_t>(d->index)] = '2';
        Stmt u(_db, "UPDATE players SET daily_status = ?, daily_ready_at = ? WHERE id = ?");
        u.bind(1, d->status).bind(2, now + kDay).bind(3, id).run();
        t.keep();
        return ok();
    });
}

std::string Store::updateScratchTime(const Params& p) {
    const std::string* hours = get(p, "happyTime");
    const auto h = hours ? parseInt(*hours) : std::nullopt;
    if (!h || *h < 1 || *h > 48) return fail("malformed happyTime");
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        Stmt u(_db, "UPDATE players SET scratch_due = ? WHERE id = ?");
        // Stores the time at which the wait ends, so 2 hours at time 1000 gives 8200. A new call
        // replaces a wait that is still running.
        u.bind(1, _clock() + *h * 3600).bind(2, id).run();
        if (_db.changes() == 0) return fail("unknown player");
        t.keep();
        return ok();
    });
}

std::string Store::updateTicketTime(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint& t) {
        Stmt u(_db, "UPDATE players SET ticket_due = ? WHERE id = ?");
        u.bind(1, _clock() + kTicketSeconds).bind(2, id).run();
        if (_db.changes() == 0) return fail("unknown player");
        t.keep();
        return ok();
    });
}

// ---------------------------------------------------------------------------------------
// Friends, gifts and the bank

std::string Store::inviteFriend(const Params& p) {
    const std::string* friendId = get(p, "friendId");
    if (!friendId || !isValidId(*friendId)) return fail("missing or malformed friendId");
    return forPlayer(p, "userId", Need::KnownPlayer, [&](const std::string& id, Savepoint& t) {
        if (id == *friendId) return fail("a player cannot invite themselves");
        const std::int64_t now = _clock();
        // Friendship holds in both directions at once, as two rows, without an answer from the
        // friend. Repeating the invitation changes nothing and keeps the first date. The friend's
        // id need not belong to a player yet.
        Stmt ins(_db, "INSERT OR IGNORE INTO friends(a, b, created_at) VALUES(?, ?, ?)");
        ins.bind(1, id).bind(2, *friendId).bind(3, now).run();
        // A statement that has been run must be reset before SQLite accepts new values for it.
        ins.reset();
        ins.bind(1, *friendId).bind(2, id).bind(3, now).run();
        t.keep();
        return ok();
    });
}

std::string Store::findFriend(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint&) {
        // The answer's "flag" is the number of friends who play.
        return JsonObject().add("flag", friendCount(id)).str();
    });
}

std::string Store::getFriendInfo(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint&) {
        Stmt q(_db,
               "SELECT p.id, p.name FROM friends f JOIN players p ON p.id = f.b WHERE f.a = ? AND f.b <> f.a "
               "ORDER BY f.created_at, p.id LIMIT ?");
        q.bind(1, id).bind(2, kMaxListed);
        std::vector<std::pair<std::string, std::string>> friends;
        while (q.step()) friends.emplace_back(q.getText(0), q.getText(1));
        JsonObject o;
        // "count" is the number listed, at most kMaxListed, while findFriend counts without that
        // limit. The rows are collected first because the count is written ahead of them.
        o.add("flag", friends.empty() ? 0 : 1).add("count", static_cast<std::int64_t>(friends.size()));
        int n = 0;
        for (const auto& [fid, fname] : friends) {
            ++n;
            o.add("id" + std::to_string(n), fid).add("name" + std::to_string(n), fname);
        }
        return o.str();
    });
}

std::string Store::sendGift(const Params& p) {
    const std::string* receiver = get(p, "receiver");
    const std::string* typeText = get(p, "type");
    const std::string* amountText = get(p, "amount");
    if (!receiver || !isValidId(*receiver)) return fail("missing or malformed receiver");
    // A missing field and an unreadable one both become nullopt and get the same refusal below.
    const auto type = typeText ? parseInt(*typeText) : std::nullopt;
    const auto amount = amountText ? parseInt(*amountText) : std::nullopt;
    if (!type || *type < 1 || *type > 4) return fail("malformed type");
    if (!amount || *amount < 0 || *amount > 100000000) return fail("malformed amount");
    return forPlayer(p, "sender", Need::KnownPlayer, [&](const std::string& sender, Savepoint& t) {
        if (sender == *receiver) return fail("a player cannot send a gift to themselves");
        if (!playerExists(*receiver)) return fail("unknown player");
        {
            // One direction is enough to ask for, since inviteFriend writes both. Nothing is taken
            // from the sender for the gift.
            Stmt q(_db, "SELECT 1 FROM friends WHERE a = ? AND b = ?");
            q.bind(1, sender).bind(2, *receiver);
            if (!q.step()) return fail("not friends");
        }
        const std::int64_t now = _clock();
        // One gift from a sender to a receiver per day of the server's clock.
        Stmt ins(_db,
                 "INSERT OR IGNORE INTO gifts(sender, receiver, kind, amount, day, sent_at) VALUES(?, ?, ?, ?, ?, ?)");
        // The day is a number counted from the clock's zero, not a span of 24 hours: gifts at
        // 86399 and 86400 fall on days 0 and 1 and are both accepted.
        ins.bind(1, sender).bind(2, *receiver).bind(3, *type).bind(4, *amount).bind(5, now / kDay).bind(6, now).run();
        // No row was added, so the unique index on sender, receiver and day already holds one.
        if (_db.changes() == 0) return fail("gift already sent today");
        t.keep();
        return ok();
    });
}

std::string Store::checkGift(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint&) {
        // The LEFT JOIN keeps gifts whose sender has no record and names them "guest" plus the id.
        // The oldest come first and claimed ones drop out, so with 60 waiting the last 10 appear
        // once earlier ones are claimed.
        Stmt q(_db,
               "SELECT g.id, g.sender, COALESCE(s.name, 'guest' || g.sender), g.kind, g.amount FROM gifts g "
               "LEFT JOIN players s ON s.id = g.sender WHERE g.receiver = ? AND g.claimed_at IS NULL "
               "ORDER BY g.id LIMIT ?");
        q.bind(1, id).bind(2, kMaxListed);
        struct Gift {
            std::int64_t id, kind, amount;
            std::string sender, name;
        };
        std::vector<Gift> gifts;
        while (q.step()) gifts.push_back({q.getInt(0), q.getInt(3), q.getInt(4), q.getText(1), q.getText(2)});
        // The answer's "flag" is the number of gifts listed.
        JsonObject o;
        o.add("flag", static_cast<std::int64_t>(gifts.size()));
        for (size_t i = 0; i < gifts.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            o.add("sender" + n, gifts[i].sender).add("id" + n, gifts[i].id).add("name" + n, gifts[i].name);
            o.add("gift" + n, gifts[i].kind).add("gift_amount" + n, gifts[i].amount);
        }
        return o.str();
    });
}

std::string Store::getGiftCount(const Params& p) {
    return forPlayer(p, "userId", Need::AnyId, [&](const std::string& id, Savepoint&) {
        // Counts without the limit of checkGift, so the number can be larger than the list.
        Stmt q(_db, "SELECT COUNT(*) FROM gifts WHERE receiver = ? AND claimed_at IS NULL");
        q.bind(1, id);
        return JsonObject().add("flag", q.step() ? q.getInt(0) : 0).str();
    });
}

std::string Store::getGift(const Params& p) {
    const std::string* idText = get(p, "id");
    const auto giftId = idText ? parseInt(*idText) : std::nullopt;
    if (!giftId || *giftId <= 0) return fail("missing or malformed id");
    // The game names only the gift; when a client also names the player, it must be the receiver.
    const std::string* userId = get(p, "userId");
    if (userId && !isValidId(*userId)) return fail("malformed userId");
    // Goes straight to inDatabase(), because "id" names a gift here and the player is optional.
    return inDatabase([&](Savepoint& t) -> std::string {
        if (userId) {
            // The test for claimed_at in the UPDATE itself makes a gift claimable once: a second
            // claim matches no row and is refused below.
            Stmt u(_db, "UPDATE gifts SET claimed_at = ? WHERE id = ? AND claimed_at IS NULL AND receiver = ?");
            u.bind(1, _clock()).bind(2, *giftId).bind(3, *userId).run();
        } else {
            Stmt u(_db, "UPDATE gifts SET claimed_at = ? WHERE id = ? AND claimed_at IS NULL");
            u.bind(1, _clock()).bind(2, *giftId).run();
        }
        if (_db.changes() == 0) return fail("no such gift waiting");
        // Tells the game what was in the gift; the player's stored credit is not changed by
        // claiming it.
        Stmt q(_db, "SELECT kind, amount FROM gifts WHERE id = ?");
        q.bind(1, *giftId);
        std::string answer =
            q.step() ? JsonObject().add("flag", 1).add("gift", q.getInt(0)).add("amount", q.getInt(1)).str() : ok();
        t.keep();
        return answer;
    });
}

std::string Store::checkBank(const Params& p) {
    return forPlayer(p, "userId", Need::KnownPlayer, [&](const std::string&, Savepoint&) {
        // The server keeps no deposits of its own for the bank: nothing is added.
        return JsonObject().add("flag", 1).add("result", 0).str();
    });
}

// ---------------------------------------------------------------------------------------
// Tournaments

std::string Store::updateTournament(const Params& p) {
    const std::string* avgText = get(p, "avg_bet");
    const std::string* betText = get(p, "betNow");
    const auto avg = avgText ? parseNumber(*avgText) : std::nullopt;
    const auto bet = betText ? parseNumber(*betText) : std::nullopt;
    if (!avg || *avg < 0 || *avg > 1e12) return fail("malformed avg_bet");
    if (!bet || *bet < 0 || *bet > 1e12) return fail("malformed betNow");
    return forPlayer(p, "userId", Need::KnownPlayer, [&](const std::string& id, Savepoint& t) {
        const std::int64_t now = _clock();
        // Finished rounds are settled first, then the bet goes to the round of the same `now`, so
        // a bet reported after the end of a round counts for the new one.
        settleTournaments(now);
        const std::int64_t r = round(now);
        joinTournament(id, r, now);
        Stmt u(_db, "UPDATE tournament_entries SET score = score + ?, avg_bet = ? WHERE round = ? AND player = ?");
        // The score gains the whole part of the bet (12.7 adds 12), while the average is replaced
        // by the value just reported.
        u.bind(1, std::floor(*bet)).bind(2, *avg).bind(3, r).bind(4, id).run();
        t.keep();
        return ok();
    });
}

std::string Store::getTournamentInfo(const Params& p) {
    return forPlayer(p, "userId", Need::KnownPlayer, [&](const std::string& id, Savepoint& t) {
        const std::int64_t now = _clock();
        settleTournaments(now);
        const std::int64_t r = round(now);
        // Looking at the tournament joins it, so the caller has an entry in the list below even
        // without a bet.
        const std::int64_t bucket = joinTournament(id, r, now);
        Stmt q(_db,
               "SELECT e.player, e.score, COALESCE(p.social, 0) FROM tournament_entries e LEFT JOIN players p "
               "ON p.id = e.player WHERE e.round = ? AND e.bucket = ? "
               "ORDER BY e.score DESC, e.joined_at ASC, e.player ASC");
        q.bind(1, r).bind(2, bucket);
        JsonObject o;
        o.add("flag", 1).add("bucketId", bucketIdOf(r, bucket)).add("tournamentPayout", bucketPool(r, bucket));
        const std::int64_t len = std::max(1, _options.tournamentSeconds);
        o.add("tournamentTime", (r + 1) * len - now);
        int place = 0;
        std::int64_t myOrder = 0;
        while (q.step()) {
            ++place;
            const std::string player = q.getText(0);
            if (player == id) myOrder = place;
            // Fifteen places are listed, but the loop runs on through the bucket, because the
            // caller's own place may lie further down.
            if (place > 15) continue;
            const std::string n = std::to_string(place);
            o.add("userId_" + n, player).add("bet_" + n, q.getDouble(1));
            o.addStringOrNull("photo_" + n, photoUrl(player, q.getInt(2) != 0));
        }
        o.add("myOrder", myOrder);
        t.keep();
        return o.str();
    });
}

// ---------------------------------------------------------------------------------------
// Jackpot winners

std::string Store::checkWinner(const Params& p) {
    const std::string* locationText = get(p, "location");
    const auto row = locationText ? parseInt(*locationText) : std::nullopt;
    // The range has to be tested before kRowKind is read. The location here is the row itself,
    // counted from 0.
    if (!row || *row < 0 || *row >= kLocationRows || kRowKind[*row] < 0) return fail("malformed location");
    return forPlayer(p, "userId", Need::KnownPlayer, [&](const std::string& id, Savepoint& t) {
        const std::int64_t now = _clock();
        // The jackpot has been growing since the last win at this location, or since the database
        // was made if there was none.
        std::int64_t since = meta("created_at", now);
        {
            Stmt q(_db, "SELECT won_at FROM jackpot_wins WHERE location = ? ORDER BY id DESC LIMIT 1");
            q.bind(1, *row);
            if (q.step()) {
                since = q.getInt(0);
                // A jackpot won a moment ago cannot be won again at once.
                if (now - since < _options.jackpotCooldownSeconds) return fail("jackpot not available");
            }
        }
        const Jackpot j = jackpotOf(static_cast<int>(*row));
        // With a start of 60000, a rate of 20 and a cap of 240000, a win 1000 seconds after the
        // last one is worth 80000; from 9000 seconds on it stays at 240000. The max() treats a
        // clock that went backwards as no time passed.
        const double value =
            std::min(j.trigger, j.minTrigger + j.rate * static_cast<double>(std::max<std::int64_t>(0, now - since)));
        Stmt ins(_db, "INSERT INTO jackpot_wins(location, player, amount, won_at) VALUES(?, ?, ?, ?)");
        // The new row also restarts the jackpot, since its won_at is what the next win counts
        // from. The winner's stored credit is not touched.
        ins.bind(1, *row).bind(2, id).bind(3, std::round(value)).bind(4, now).run();
        t.keep();
        return ok();
    });
}

std::string Store::getWinner(const Params& p) {
    const std::string* locationText = get(p, "location");
    // The location is the row plus one here.
    const auto n = locationText ? parseInt(*locationText) : std::nullopt;
    if (!n || *n < 1 || *n > kLocationRows) return fail("malformed location");
    const int row = static_cast<int>(*n - 1);
    return inDatabase([&](Savepoint&) {
        JsonObject o;
        o.add("flag", 1);
        Stmt q(_db,
               "SELECT w.player, w.amount, p.name, COALESCE(p.social, 0) FROM jackpot_wins w LEFT JOIN players p "
               "ON p.id = w.player WHERE w.location = ? ORDER BY w.id DESC LIMIT 1");
        q.bind(1, row);
        // Without a win at this location the answer has the flag and the target value and no
        // winner fields. A winner without a player record gets a null name.
        if (q.step()) {
            const std::string player = q.getText(0);
            o.add("winner", player);
            if (q.isNull(2)) o.addNull("winner_name");
            else o.add("winner_name", q.getText(2));
            o.addStringOrNull("winner_photo", photoUrl(player, q.getInt(3) != 0));
            o.add("win_amount", q.getDouble(1));
        }
        // This is the cap the jackpot grows to, not its value at the moment.
        o.add("targetValue", jackpotOf(row).trigger);
        return o.str();
    });
}

std::string Store::getWinnerList(const Params& p) {
    std::int64_t count = 19;
    if (const auto* v = get(p, "location_num")) {
        const auto n = parseInt(*v);
        if (!n || *n < 1 || *n > kLocationRows) return fail("malformed location_num");
        count = *n;
    }
    return inDatabase([&](Savepoint&) {
        JsonObject o;
        o.add("flag", 1);
        // The highest id for a location is its latest win. For a count of 5 the rows 0 to 4 are
        // looked at and come out as winner1 to winner5; a location without a win has no key.
        Stmt q(_db,
               "SELECT w.location, COALESCE(p.name, 'guest' || w.player) FROM jackpot_wins w LEFT JOIN players p "
               "ON p.id = w.player WHERE w.id IN (SELECT MAX(id) FROM jackpot_wins GROUP BY location) "
               "AND w.location < ? ORDER BY w.location");
        q.bind(1, count);
        while (q.step()) o.add("winner" + std::to_string(q.getInt(0) + 1), q.getText(1));
        return o.str();
    });
}

// ---------------------------------------------------------------------------------------
// The social network stand-in

void Store::addSocialUser(const std::string& token, const std::string& id, const std::string& name) {
    inDatabase([&](Savepoint& t) {
        // Token and id are each unique in the table, so the new pair can collide with two
        // different rows, one through each; both are removed first, or the INSERT would fail.
        Stmt del(_db, "DELETE FROM social_users WHERE token = ? OR id = ?");
        del.bind(1, token).bind(2, id).run();
        Stmt ins(_db, "INSERT INTO social_users(token, id, name) VALUES(?, ?, ?)");
        ins.bind(1, token).bind(2, id).bind(3, name).run();
        t.keep();
        // The functions run by inDatabase() return a string; there is nothing to tell here.
        return std::string();
    });
}

std::optional<std::string> Store::socialMe(const std::string& token) {
    // nullopt means that the token was not usable. The JSON built below has no "flag", unlike the
    // answers of the game's own calls.
    if (token.empty() || token.size() > 512) return std::nullopt;
    return inDatabase([&](Savepoint& t) {
        Stmt q(_db, "SELECT id, name FROM social_users WHERE token = ?");
        q.bind(1, token);
        std::string id, name;
        if (q.step()) {
            id = q.getText(0);
            name = q.getText(1);
        } else {
            // A token seen for the first time gets a user of its own.
            Stmt next(_db, "SELECT COALESCE(MAX(seq), 0) + 1 FROM social_users");
            const std::int64_t seq = next.step() ? next.getInt(0) : 1;
            // With seq 7 the id is 100000000000007 and the name "Social Player 7".
            id = std::to_string(100000000000000LL + seq);
            name = "Social Player " + std::to_string(seq);
            Stmt ins(_db, "INSERT INTO social_users(token, id, name) VALUES(?, ?, ?)");
            ins.bind(1, token).bind(2, id).bind(3, name).run();
        }
        // Keeps the user just added, so the same token gets the same id next time.
        t.keep();
        return JsonObject().add("id", id).add("name", name).str();
    });
}

bool Store::hasPicture(const std::string& id) {
    if (!isValidId(id)) return false;
    // The answer travels through the database thread as a string, so yes is "1" and no is the
    // empty string. Both the network's users and the players count, and ?1 is bound once for the
    // two queries.
    return !inDatabase([&](Savepoint&) {
               Stmt q(_db, "SELECT 1 FROM social_users WHERE id = ?1 UNION SELECT 1 FROM players WHERE id = ?1");
               q.bind(1, id);
               return std::string(q.step() ? "1" : "");
           }).empty();
}

}  // namespace devserver
