#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "foundation/Logger.h"

using namespace orvella;

namespace {

std::shared_ptr<Connection> memoryDb() {
    auto db = Connection::open(":memory:", kOpenReadWriteCreate);
    EXPECT_TRUE(db);
    return db;
}

} // namespace

TEST(SqliteLayer, StatementsWithoutRowsCompleteWhenExecuted) {
    auto db = memoryDb();
    auto c = db->execute("create table t (id integer primary key, name text)");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->next());
    c = db->execute("insert into t (name) values (?)", {"Vega"});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->next());
    EXPECT_EQ(db->lastrowid(), 1);
    db->execute("insert into t (name) values ('Deneb')");
    EXPECT_EQ(db->lastrowid(), 2);
}

TEST(SqliteLayer, EmptyResultLeavesTheCursorIdle) {
    auto db = memoryDb();
    db->executescript("create table t (x); insert into t values (1);");
    auto c = db->cursor();
    c->execute("select x from t where x > 5");
    EXPECT_FALSE(c->next());
    EXPECT_FALSE(c->fetchArray());
    EXPECT_TRUE(c->fetchall().empty());
    int n = 0;
    for (const Row& r : *c) {
        (void)r;
        ++n;
    }
    EXPECT_EQ(n, 0);
}

TEST(SqliteLayer, FirstRowWaitsForNextAndIterationContinues) {
    auto db = memoryDb();
    db->executescript("create table t (x); insert into t values (1), (2), (3), (4);");
    auto c = db->cursor();
    c->execute("select x from t order by x");
    EXPECT_EQ(c->next()->int64AtColumn(0), 1);
    EXPECT_EQ(c->next()->int64AtColumn(0), 2);
    for (const Row& r : *c) {
        EXPECT_EQ(r.int64AtColumn(0), 3);
        break;
    }
    std::vector<std::int64_t> rest;
    for (const Row& r : *c)
        rest.push_back(*r.int64AtColumn(0));
    EXPECT_EQ(rest, std::vector<std::int64_t>{4});
    EXPECT_FALSE(c->next());
}

TEST(SqliteLayer, ParametersBindByType) {
    auto db = memoryDb();
    auto c = db->cursor();
    // 64-bit identifiers keep their full width.
    c->execute("select ?, ?, ?, ? is null, length(?), ?",
               {std::int64_t(5000000000), 2.5, "text", true, std::string("ab\0cd", 5), Value()});
    auto row = c->next();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->int64AtColumn(0), 5000000000);
    EXPECT_EQ(row->doubleAtColumn(1), 2.5);
    EXPECT_EQ(row->stringAtColumn(2), "text");
    EXPECT_EQ(row->int64AtColumn(3), 1) << "a Boolean stays unbound and compares as NULL";
    EXPECT_EQ(row->int64AtColumn(4), 2) << "text is cut at a NUL byte";
    EXPECT_FALSE(row->int64AtColumn(5));

    c->execute("select ?, length(?)", {Bytes{1, 2, 3}, Bytes{}});
    row = c->next();
    EXPECT_EQ(row->blobAtColumn(0), (Bytes{1, 2, 3}));
    EXPECT_EQ(row->int64AtColumn(1), 0);
}

TEST(SqliteLayer, RowArrayGivesTypedValues) {
    auto db = memoryDb();
    auto c = db->cursor();
    c->execute("select 7, 1.5, 'abc', x'', null, cast(x'61ff62' as text)");
    ValueList values = c->next()->array();
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], Value(std::int64_t(7)));
    EXPECT_EQ(values[1], Value(1.5));
    EXPECT_EQ(values[2], Value("abc"));
    EXPECT_TRUE(values[3].isNull());
    EXPECT_TRUE(values[4].isNull());
    EXPECT_EQ(values[5], Value("a\xEF\xBF\xBD"
                               "b"))
        << "ill-formed UTF-8 becomes U+FFFD";
}

TEST(SqliteLayer, RowIsAViewOfTheCurrentRow) {
    auto db = memoryDb();
    db->executescript("create table t (x); insert into t values (1), (2);");
    auto c = db->cursor();
    c->execute("select x from t order by x");
    auto first = c->next();
    c->next();
    EXPECT_EQ(first->int64AtColumn(0), 2) << "the row reads the statement's current row";
    EXPECT_FALSE(c->next());
    EXPECT_FALSE(first->int64AtColumn(0)) << "after the end the row reads nothing";
    EXPECT_TRUE(first->array().empty());
}

TEST(SqliteLayer, ErrorsCarrySQLiteMessage) {
    auto db = memoryDb();
    testing::internal::CaptureStderr();
    try {
        db->cursor()->execute("select * from nope");
        FAIL() << "no error raised";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.text, "no such table: nope");
    }
    EXPECT_FALSE(db->execute("select * from nope"));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[error] Ledra: no such table: nope\n[error] Ledra: no such table: nope\n");
}

TEST(SqliteLayer, ErrorInTheMiddleOfAQueryIsRaised) {
    auto db = memoryDb();
    db->executescript("create table t (i, x); insert into t values (1, -5), (2, -9223372036854775808);");
    auto c = db->cursor();
    testing::internal::CaptureStderr();
    c->execute("select abs(x) from t");
    EXPECT_EQ(c->next()->int64AtColumn(0), 5);
    try {
        c->next();
        FAIL() << "a failing step was taken for the end of the rows";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.text, "integer overflow");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] Ledra: integer overflow\n");
    EXPECT_FALSE(c->next()) << "the failed statement is finalised";
}

TEST(SqliteLayer, OpeningAMissingFile) {
    test::TempDir dir;
    std::string path = (dir.path() / "missing.db").string();
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Connection::open(path, kOpenReadOnlyFullMutex));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] Ledra: unable to open database file\n");
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log.str().find("Could not open file: " + path), std::string::npos) << log.str();

    auto created = Connection::open(path, kOpenReadWriteCreate);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->cursor()->fetchall().size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(SqliteLayer, CursorKeepsItsConnectionAlive) {
    std::shared_ptr<Cursor> c;
    {
        auto db = memoryDb();
        db->executescript("create table t (x); insert into t values (42);");
        c = db->cursor();
    }
    c->execute("select x from t");
    EXPECT_EQ(c->next()->int64AtColumn(0), 42);
}
