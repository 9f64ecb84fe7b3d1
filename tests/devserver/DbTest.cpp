// The database layer's kept statements: the same SQL used twice at once, and after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Db.h"

using devserver::Db;
using devserver::DbError;
using devserver::Stmt;

namespace {

TEST(Db, KeptStatementsStayIndependentAndUsableAfterAFailure) {
    const auto dir = std::filesystem::temp_directory_path() / ("devserver-db-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        Db db;
        db.open((dir / "t.sqlite3").string());
        db.exec("CREATE TABLE t(k INTEGER PRIMARY KEY)");
        const char* insert = "INSERT INTO t(k) VALUES(?)";
        for (int k = 1; k <= 3; ++k) Stmt(db, insert).bind(1, k).run();

        // A second use of a statement while the first still steps gets one of its own.
        const char* all = "SELECT k FROM t ORDER BY k";
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        Stmt outer(db, all);
        while (outer.step()) {
            Stmt inner(db, all);
            while (inner.step()) pairs.emplace_back(outer.getInt(0), inner.getInt(0));
        }
        EXPECT_EQ(pairs.size(), 9u);
        EXPECT_EQ(pairs.back(), std::make_pair(std::int64_t{3}, std::int64_t{3}));

        // A statement that failed is reset and unbound when handed out again.
        EXPECT_THROW(Stmt(db, insert).bind(1, 2).run(), DbError);
        Stmt(db, insert).bind(1, 4).run();
        Stmt count(db, "SELECT COUNT(*) FROM t");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.getInt(0), 4);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
