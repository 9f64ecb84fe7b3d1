#pragma once
// A thin RAII layer over SQLite. Every statement with outside values is prepared and bound;
// no SQL text is ever built from request data.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when missing) the database file. Throws DbError.
    void open(const std::string& path);
    void close();
    bool isOpen() const { return _db != nullptr; }

    // Runs SQL text without parameters (schema, pragmas, transaction control).
    void exec(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;

    sqlite3* handle() const { return _db; }

private:
    friend class Stmt;
    // Prepared statements are kept for reuse, by their SQL text: preparing costs more than
    // running most of the server's statements. One in use is not handed out a second time.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    // The statement for `sql`, and its entry when it is kept (null: finalized on release).
    sqlite3_stmt* acquire(const char* sql, Cached*& entry);
    static void release(sqlite3_stmt* stmt, Cached* entry);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    sqlite3* _db = nullptr;
    std::unordered_map<std::string, Cached, TextHash, std::equal_to<>> _statements;
};

class Stmt {
public:
    Stmt(Db& db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    Stmt& bind(int index, std::int64_t value);
    Stmt& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Stmt& bind(int index, double value);
    Stmt& bind(int index, std::string_view value);
    Stmt& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Stmt& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Stmt& bindNull(int index);

    // Steps once: true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::int64_t getInt(int column) const;
    double getDouble(int column) const;
    std::string getText(int column) const;
    bool isNull(int column) const;

private:
    Db& _db;
    Db::Cached* _entry = nullptr;
    sqlite3_stmt* _stmt = nullptr;
};

// BEGIN IMMEDIATE … COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& _db;
    bool _done = false;
};

// A part of an open transaction that can be undone on its own: SAVEPOINT … RELEASE, rolled
// back to its start when left without keep() (by a refusal or an exception). What it keeps
// lasts only when the enclosing transaction commits.
class Savepoint {
public:
    explicit Savepoint(Db& db);
    ~Savepoint();
    void keep();

private:
    Db& _db;
    bool _done = false;
};

}  // namespace devserver
