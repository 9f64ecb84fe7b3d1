/*
 * Runs SQLite through a connection that keeps its prepared statements for reuse, and turns
 * SQLite's error codes into DbError. A Stmt borrows a statement through acquire(), binds and steps
 * it, and hands it back reset through release() when it goes out of scope. Transaction and
 * Savepoint run their control statements the same way and undo their work on destruction unless
 * commit() or keep() succeeded. The connection is opened without SQLite's own locking, so callers
 * must keep two threads from using it at once.
 */
#include "Db.h"

#include <sqlite3.h>

namespace devserver {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DbError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

Db::~Db() { close(); }

void Db::open(const std::string& path) {
    close();
    const int rc = sqlite3_open_v2(path.c_str(), &_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = _db ? sqlite3_errmsg(_db) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, so the message is copied
        // first and the handle then closed.
        sqlite3_close(_db);
        _db = nullptr;
        throw DbError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(_db, 5000);
    sqlite3_extended_result_codes(_db, 1);
}

void Db::close() {
    for (auto& [sql, c] : _statements) sqlite3_finalize(c.stmt);
    _statements.clear();
    if (_db) {
        // A statement outside the cache may still be alive here; the v2 call then puts off the
        // real close until it is finalized.
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

void Db::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw DbError(std::string("sql failed: ") + msg);
    }
}

std::int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
int Db::changes() const { return sqlite3_changes(_db); }

sqlite3_stmt* Db::acquire(const char* sql, Cached*& entry) {
    auto it = _statements.find(std::string_view(sql));
    if (it != _statements.end() && !it->second.inUse) {
        entry = &it->second;  // nodes stay where they are when the map grows
        entry->inUse = true;
        return entry->stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(_db, "prepare");
    // When the same SQL is already running, as in a nested query, the entry stays null and
    // release() finalizes this extra statement instead of keeping it.
    entry = it == _statements.end() ? &_statements.emplace(sql, Cached{stmt, true}).first->second : nullptr;
    return stmt;
}

void Db::release(sqlite3_stmt* stmt, Cached* entry) {
    if (!entry) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    entry->inUse = false;
}

Stmt::Stmt(Db& db, const char* sql) : _db(db) { _stmt = db.acquire(sql, _entry); }

Stmt::~Stmt() { Db::release(_stmt, _entry); }

Stmt& Stmt::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) fail(_db.handle(), "bind");
    return *this;
}

Stmt& Stmt::bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK) fail(_db.handle(), "bind");
    return *this;
}

Stmt& Stmt::bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(_db.handle(), "bind");
    return *this;
}

Stmt& Stmt::bindNull(int index) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) fail(_db.handle(), "bind");
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(_db.handle(), "step");
}

void Stmt::run() {
    while (step()) {
    }
}

void Stmt::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

std::int64_t Stmt::getInt(int column) const { return sqlite3_column_int64(_stmt, column); }
double Stmt::getDouble(int column) const { return sqlite3_column_double(_stmt, column); }
bool Stmt::isNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }

std::string Stmt::getText(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its length.
    const int n = sqlite3_column_bytes(_stmt, column);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// IMMEDIATE takes the write lock at the start, waiting up to the 5 seconds set in open(), rather
// than at the first write.
Transaction::Transaction(Db& db) : _db(db) { Stmt(_db, "BEGIN IMMEDIATE").run(); }

Transaction::~Transaction() {
    if (!_done) {
        try {
            Stmt(_db, "ROLLBACK").run();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    Stmt(_db, "COMMIT").run();
    // Reached only if COMMIT succeeded; when it throws, the destructor still rolls back.
    _done = true;
}

Savepoint::Savepoint(Db& db) : _db(db) { Stmt(_db, "SAVEPOINT part").run(); }

Savepoint::~Savepoint() {
    if (!_done) {
        try {
            Stmt(_db, "ROLLBACK TO part").run();
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so it must be
            // released as well.
            Stmt(_db, "RELEASE part").run();
        } catch (...) {
        }
    }
}

void Savepoint::keep() {
    Stmt(_db, "RELEASE part").run();
    _done = true;
}

}  // namespace devserver
