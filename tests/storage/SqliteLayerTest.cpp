#include "StorageTestSupport.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"
#include "storage/Query.h"
#include "storage/Transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

using nxsl::Connection;
using nxsl::ExceptionSl;
using nxsl::Query;

namespace {

class SqliteLayer : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body. The connection closes at the end,
    // and the tests open their own.
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        Connection connection(database);
        // An INTEGER PRIMARY KEY is unique, which the tests that provoke a duplicate key rely on.
        connection.Execute("CREATE TABLE maps(MapId INTEGER PRIMARY KEY, mapName TEXT, note TEXT)");
    }

    // Must stay declared before database, whose initialiser uses it; members are initialised in
    // order of declaration.
    ScratchFolder folder;
    const std::string database = folder / "layer.db";
};

// Every failure carries "Error: <code>,<message>. SQL: <sql>"; the layer's own failures have code 0 or SQLite's
// code with an empty message, SQLite's exec failures carry SQLite's message. A failure that SQLite reported also
// names the database file and SQLite's own description of it, for the line that goes with the text; the layer's
// own failures (code 0) have none.
TEST_F(SqliteLayer, FailuresComposeTheirTextExactly) {
    const std::string missingFolderPath = folder / "no-such-folder/x.db";
    const std::string damaged = folder / "damaged.db";
    std::ofstream(damaged, std::ios::binary) << std::string(4096, 'x');
    const struct {
        const char *what;
        std::function<void()> action;
        std::string text;
        std::string detail;
    } cases[] = {
        {"open in a missing folder", [&] { Connection c(missingFolderPath); },
         "Error: 14,Connection failed.. SQL: " + missingFolderPath,
         missingFolderPath + ": unable to open database file"},
        {"required file missing", [&] { Connection::RequireExisting(folder / "none.db"); },
         "Error: 14,Connection failed.. SQL: " + folder / "none.db", folder / "none.db: unable to open database file"},
        {"a file that is not a database",
         [&] {
             Connection c(damaged);
             Query q(c);
             q.Prepare("SELECT * FROM maps");
         },
         "Error: 26,. SQL: SELECT * FROM maps", damaged + ": file is not a database"},
        {"prepare with a syntax error",
         [&] {
             Connection c(database);
             Query q(c);
             q.Prepare("SELEC 1");
         },
         "Error: 1,. SQL: SELEC 1", database + ": near \"SELEC\": syntax error"},
        {"execute with a syntax error",
         [&] {
             Connection c(database);
             c.Execute("SELEC 1");
         },
         "Error: 1,near \"SELEC\": syntax error. SQL: SELEC 1", database + ": near \"SELEC\": syntax error"},
        {"select from a database without tables",
         [&] {
             Connection c(folder / "empty.db");
             Query q(c);
             q.Prepare("SELECT * FROM mapnames");
         },
         "Error: 1,. SQL: SELECT * FROM mapnames", folder / "empty.db: no such table: mapnames"},
        {"unknown column",
         [&] {
             Connection c(database);
             Query q(c);
             q.Prepare("SELECT * FROM maps");
             q.Step();
             q.ColumnIndex("mapid2");
         },
         "Error: 0,Field name does not exists.. SQL: mapid2", ""},
        {"step that breaks a constraint",
         [&] {
             Connection c(database);
             c.Execute("INSERT INTO maps(MapId) VALUES(1)");
             Query q(c);
             q.Prepare("INSERT INTO maps(MapId) VALUES(%i)", 1);
             q.Step();
         },
         "Error: 19,. SQL: INSERT INTO maps(MapId) VALUES(1)", database + ": UNIQUE constraint failed: maps.MapId"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            ADD_FAILURE() << "no exception";
        } catch (const ExceptionSl &error) {
            EXPECT_EQ(error.GetString(), c.text);
            EXPECT_EQ(error.GetDetail(), c.detail);
            EXPECT_EQ(error.GetLines(), c.detail.empty() ? c.text : c.text + "\n" + c.detail);
        }
    }
}

// Column names are captured at the first Step, also when it gives no row, and looked up ignoring case.
TEST_F(SqliteLayer, ColumnsResolveIgnoringCaseEvenForAnEmptyResult) {
    Connection connection(database);
    Query query(connection);
    query.Prepare("SELECT * FROM maps");
    EXPECT_FALSE(query.Step());
    for (const char *name : {"MAPID", "mapid", "MapId"})
        EXPECT_EQ(query.ColumnIndex(name), 0) << name;
    EXPECT_EQ(query.ColumnIndex("MAPNAME"), 1);
    EXPECT_THROW(query.ColumnIndex("map"), ExceptionSl); // same prefix, other length

    // A new statement on the same query has its own columns.
    query.Prepare("SELECT 7 AS seven");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetInt("SEVEN"), 7);
    // The names of the first statement must be gone, or mapid would still resolve to column 0.
    EXPECT_THROW(query.ColumnIndex("mapid"), ExceptionSl);
}

TEST_F(SqliteLayer, NullTextIsNullOrEmptyByAccessor) {
    Connection connection(database);
    connection.Execute("INSERT INTO maps(MapId, mapName, note) VALUES(1, NULL, '')");
    Query query(connection);
    query.Prepare("SELECT * FROM maps");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetText("mapname"), nullptr);
    // EXPECT_STREQ tells a null pointer from "", so this also proves that the accessor did not
    // return null.
    EXPECT_STREQ(query.GetTextOrEmpty("mapname"), "");
    ASSERT_NE(query.GetText("note"), nullptr); // an empty text is not NULL
    EXPECT_STREQ(query.GetText("note"), "");
}

// %q doubles single quotes, so a value can neither break nor change the statement.
TEST_F(SqliteLayer, QuotedTextIsStoredAndMatchedExactly) {
    Connection connection(database);
    // O'Hara is written as 'O''Hara'. The last value shows that an argument is inserted as it is
    // and not formatted a second time.
    const char *values[] = {"O'Hara", "''", "x'); DROP TABLE maps; --", "%s %i"};
    int id = 0;
    for (const char *value : values)
        connection.Execute("INSERT INTO maps(MapId, mapName) VALUES(%i, '%q')", ++id, value);

    Query query(connection);
    id = 0;
    for (const char *value : values) {
        SCOPED_TRACE(value);
        ++id;
        // Matching text and id together proves that each value sits in its own row, not merely
        // somewhere in the table.
        ASSERT_TRUE(query.Exists("SELECT * FROM maps WHERE mapName = '%q' AND MapId = %i", value, id));
    }
    EXPECT_EQ(ScalarInt(database, "SELECT count(*) FROM maps"), 4);
}

// The guard rolls back unless committed.
TEST_F(SqliteLayer, TransactionRollsBackWhenLeftUncommitted) {
    Connection connection(database);
    try {
        nxsl::Transaction transaction(connection);
        connection.Execute("INSERT INTO maps(MapId) VALUES(1)");
        // The exception skips Commit, and unwinding destroys the guard, which takes the first
        // insert back as well.
        connection.Execute("INSERT INTO maps(MapId) VALUES(1)"); // throws: duplicate key
        transaction.Commit();
        FAIL() << "no exception";
    } catch (const ExceptionSl &) {
    }
    {
        // Beginning again on the same connection works only if the rollback really ended the
        // earlier transaction.
        nxsl::Transaction transaction(connection);
        connection.Execute("INSERT INTO maps(MapId) VALUES(2)");
        transaction.Commit();
    }
    // One value checks both blocks: the list is "2" when only the committed row exists, and "1,2"
    // if the first insert had survived.
    EXPECT_EQ(ScalarInt(database, "SELECT group_concat(MapId) FROM maps"), 2);
}

// A connection waits for a write lock held by another connection instead of failing with "database is locked".
TEST_F(SqliteLayer, WriterWaitsForAnotherWritersLock) {
    Connection holder(database);
    // Takes the write lock at once and before the thread starts, so the waiter meets a held lock.
    holder.BeginImmediate();
    holder.Execute("INSERT INTO maps(MapId) VALUES(1)");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Commit();
    });
    Connection waiter(database);
    EXPECT_NO_THROW(waiter.Execute("INSERT INTO maps(MapId) VALUES(2)"));
    // Joining comes before the count, so the holder's commit is done, and a std::thread destroyed
    // while joinable would terminate the program.
    release.join();
    EXPECT_EQ(ScalarInt(database, "SELECT count(*) FROM maps"), 2);
}

} // namespace
