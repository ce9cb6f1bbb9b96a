// The SQLCipher wrapper: opening and creating files, encryption, bound
// values, the in-memory result set and the error of the last statement.

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "SqlDatabase.h"
#include "TempDir.h"
#include "TextFunctions.h"

namespace {

// A fixed key shared by every test here, so a file written by one SqlDatabase can be reopened by
// another; the tests only need it to differ from "another key" and from the empty key.
const QByteArray kTestKey = QByteArrayLiteral("test key, not the program's");

// Reads up to `size` raw bytes from the start of the file, bypassing SQLite, so tests can inspect
// what actually lies on disk; yields fewer bytes for a shorter file and an empty array if the file
// cannot be opened.
QByteArray fileStart(const QString& path, int size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(size);
}

// A new database with table t(i integer, r real, s varchar, b blob).
void createTable(SqlDatabase& db, const QString& path, const QByteArray& key)
{
    // The file and key must be set before createDatabaseFile, which uses both; a failing ASSERT
    // here ends only this helper, not the calling test.
    db.setDatabaseFile(path);
    db.setEncryptionKey(key);
    ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (i integer, r real, s varchar, b blob)")));
}

}  // namespace

TEST(SqlDatabase, ConnectNeverCreatesAMissingFile)
{
    TempDir tmp;
    SqlDatabase db;
    db.setDatabaseFile(tmp.file("missing.avo"));
    // Unlike creation, connect expects the file to exist: on a missing path it fails, leaves the
    // object closed and sets the error.
    EXPECT_FALSE(db.connect());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.error());
    // The failed connect must not leave an empty database file behind as a side effect.
    EXPECT_FALSE(QFileInfo::exists(tmp.file("missing.avo")));
}

TEST(SqlDatabase, CreatedFileIsEncryptedAndOpensOnlyWithItsKey)
{
    TempDir tmp;
    const QString path = tmp.file("enc.avo");
    {
        SqlDatabase db;
        createTable(db, path, kTestKey);
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {QStringLiteral("geheim")}));
    }
    // An unencrypted SQLite file begins with the header text "SQLite format 3" and keeps schema
    // and cell text readable, so none of these three strings may appear in the first page.
    const QByteArray start = fileStart(path, 4096);
    EXPECT_FALSE(start.startsWith("SQLite format 3"));
    EXPECT_FALSE(start.contains("geheim"));
    EXPECT_FALSE(start.contains("CREATE TABLE"));

    SqlDatabase right;
    right.setDatabaseFile(path);
    right.setEncryptionKey(kTestKey);
    ASSERT_TRUE(right.connect());
    auto rows = right.select(QStringLiteral("SELECT s FROM t"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value(QStringLiteral("s")), QStringLiteral("geheim"));

    // Both a different key and no key at all must be rejected on an encrypted file.
    for (const QByteArray& key : {QByteArray("another key"), QByteArray()}) {
        SqlDatabase wrong;
        wrong.setDatabaseFile(path);
        wrong.setEncryptionKey(key);
        EXPECT_FALSE(wrong.connect());
        EXPECT_FALSE(wrong.isOpen());
        EXPECT_TRUE(wrong.error());
    }
}

// An empty key at creation gives a plain SQLite file; supplying a key to such a file makes connect
// fail, while connecting with no key succeeds.
TEST(SqlDatabase, PlainFileOpensWithoutKeyButNotWithOne)
{
    TempDir tmp;
    const QString path = tmp.file("plain.rbd");
    {
        SqlDatabase db;
        createTable(db, path, QByteArray());
    }
    // The first 16 bytes hold the standard SQLite header, so a plain file starts with its readable
    // text.
    EXPECT_TRUE(fileStart(path, 16).startsWith("SQLite format 3"));
    SqlDatabase withKey;
    withKey.setDatabaseFile(path);
    withKey.setEncryptionKey(kTestKey);
    EXPECT_FALSE(withKey.connect());
    SqlDatabase without;
    without.setDatabaseFile(path);
    EXPECT_TRUE(without.connect());
}

TEST(SqlDatabase, CreateRefusesAnExistingFile)
{
    TempDir tmp;
    const QString path = tmp.file("x.avo");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    SqlDatabase db;
    db.setDatabaseFile(path);
    EXPECT_FALSE(db.createDatabaseFile());
    // The file still holds exactly its seven bytes, so a refused create neither truncated nor
    // wrote anything.
    EXPECT_EQ(fileStart(path, 100), QByteArray("keep me"));
}

TEST(SqlDatabase, ValuesReadBackAsText)
{
    TempDir tmp;
    SqlDatabase db;
    createTable(db, tmp.file("v.avo"), kTestKey);
    // Quotes, a semicolon and a comment marker: bound as a value, this text is stored literally
    // and never runs as SQL.
    const QString odd = QStringLiteral("O'Brien sagt \"Grüß Gott\"; DROP TABLE t; --");
    // 1234567890123 is beyond the 32-bit range, so reading back "1234567890123" shows 64-bit
    // integers are kept whole; the bytes with a CR come back as the same text.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                           {qint64(1234567890123), 1.5, odd, QByteArray("Zeile 1\rZeile 2")}));
    // A null QVariant and a null QString both read back as an empty QString, so value() cannot
    // tell NULL from empty text.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                           {QVariant(), QVariant(), QString(), QVariant()}));
    // insertRecord takes column-value pairs; the columns it does not name (r and b) stay NULL.
    ASSERT_TRUE(db.insertRecord(QStringLiteral("t"), {{QStringLiteral("i"), -7}, {QStringLiteral("s"), QStringLiteral("x")}}));

    // ORDER BY rowid fixes the rows in insertion order; the alias "Blob" is what columnNames
    // reports for b.
    auto rows = db.select(QStringLiteral("SELECT i, r, s, b AS Blob FROM t ORDER BY rowid"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->columnNames(), QStringList({"i", "r", "s", "Blob"}));
    // Lookups by name ignore case: "I" finds "i" and "blob" finds "Blob"; an unknown name gives an
    // empty string rather than an error.
    EXPECT_EQ(rows->value(QStringLiteral("I")), QStringLiteral("1234567890123"));  // names ignore case
    EXPECT_EQ(rows->value(QStringLiteral("r")), QStringLiteral("1.5"));
    EXPECT_EQ(rows->value(QStringLiteral("s")), odd);
    EXPECT_EQ(rows->value(QStringLiteral("blob")), QStringLiteral("Zeile 1\rZeile 2"));
    EXPECT_EQ(rows->value(QStringLiteral("nosuch")), QString());
    // moveNext advances the cursor that value() reads from; the second row is the all-NULL one.
    rows->moveNext();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rows->value(c), QString()) << c;  // NULL and empty text
    rows->moveNext();
    EXPECT_EQ(rows->value(QStringLiteral("i")), QStringLiteral("-7"));
    rows->moveNext();
    // After the third moveNext the cursor is past the last row, where value gives an empty string;
    // moveNext then stays there and moveFirst returns to row 0.
    EXPECT_TRUE(rows->atEnd());
    EXPECT_EQ(rows->value(0), QString());
    rows->moveNext();  // stays at the end
    EXPECT_TRUE(rows->atEnd());
    rows->moveFirst();
    EXPECT_FALSE(rows->atEnd());
    EXPECT_EQ(rows->currentRow(), 0);

    // The apostrophe text finds its row when bound.
    auto found = db.select(QStringLiteral("SELECT count(*) AS n FROM t WHERE s = ?"), {odd});
    // Of the three rows only the first has s equal to the odd text, so the bound comparison counts
    // exactly 1.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(QStringLiteral("n")), QStringLiteral("1"));
}

// Row by row, each cell reads as the whole result gives it; a failing
// statement ends the reading with the error.
TEST(SqlDatabase, EachRowReadsAsTheWholeResult)
{
    TempDir tmp;
    SqlDatabase db;
    createTable(db, tmp.file("e.avo"), kTestKey);
    // 0.00005 is chosen because a default double-to-text conversion would write it with an
    // exponent; its expected plain form is checked after the loop.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                           {qint64(1234567890123), 0.00005, QStringLiteral("Grüß\rGott"), QByteArray("Zeile 1\rZeile 2")}));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                           {QVariant(), 2.0, QString(), QVariant()}));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"), {-7, -1e300, QStringLiteral("x"), QVariant()}));
    // The one placeholder must be bound: "i IS NULL" keeps the all-NULL second row and "i <> 0"
    // keeps the others, so all three rows come out.
    const QString sql = QStringLiteral("SELECT i, r, s, b FROM t WHERE i IS NULL OR i <> ? ORDER BY rowid");
    const auto whole = db.select(sql, {0});
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->rowCount(), 3);
    for (int round = 0; round < 2; ++round) {  // the second run reuses the statement
        std::vector<QStringList> each;
        // selectEach calls the callback once per row; columns -1 and 4 lie outside the four
        // selected, and utf8At must give empty bytes for them.
        ASSERT_TRUE(db.selectEach(sql, {0}, [&each](const SqlRow& row) {
            QStringList cells;
            for (int c = -1; c <= 4; ++c)
                cells << QString::fromUtf8(row.utf8At(c));
            each.push_back(cells);
        }));
        EXPECT_FALSE(db.error());
        ASSERT_EQ(each.size(), 3u);
        for (int r = 0; r < 3; ++r) {
            // The expected row is an empty cell for column -1, the four cells of the whole result,
            // then an empty cell for column 4.
            QStringList cells = {QString()};
            for (int c = 0; c < 4; ++c)
                cells << whole->valueAt(r, c);
            cells << QString();
            EXPECT_EQ(each[size_t(r)], cells) << r;
        }
    }
    EXPECT_EQ(whole->valueAt(0, 1), QStringLiteral("0.00005"));

    int calls = 0;
    const auto count = [&calls](const SqlRow&) { ++calls; };
    // The table "fehlt" does not exist, so the statement fails before any row and the callback is
    // never called.
    EXPECT_FALSE(db.selectEach(QStringLiteral("SELECT * FROM fehlt"), {}, count));
    EXPECT_TRUE(db.error());
    // The statement has one placeholder but gets no value, so it is refused before running; calls
    // is still 0.
    EXPECT_FALSE(db.selectEach(sql, {}, count));  // a value missing
    EXPECT_EQ(calls, 0);
    // A statement that fails at its third row has handed over the two before.
    EXPECT_FALSE(db.selectEach(
        QStringLiteral("SELECT CASE WHEN i = -7 THEN abs(-9223372036854775807 - 1) ELSE i END FROM t ORDER BY rowid"),
        {}, count));
    // The rows come in rowid order with i = 1234567890123, NULL, -7; only the third reaches abs of
    // the smallest 64-bit integer, which has no positive 64-bit counterpart, so SQLite stops with
    // an error after the callback has seen two rows.
    EXPECT_TRUE(db.error());
    EXPECT_EQ(calls, 2);
    // The statement runs again after its failure.
    ASSERT_TRUE(db.selectEach(sql, {0}, count));
    // The successful rerun adds three rows to the two counted before: 2 + 3 = 5.
    EXPECT_EQ(calls, 5);
}

// A real comes back as the decimal number it is, never with an exponent
// that a reader of decimal numbers would stop at; whether it was bound or
// written into the statement, and whether the column is declared real or
// float (as a weight's is).
TEST(SqlDatabase, RealsReadBackAsTheNumbersTheyAre)
{
    TempDir tmp;
    SqlDatabase db;
    createTable(db, tmp.file("r.avo"), kTestKey);
    // A second table whose column is declared float rather than real, to show both declarations
    // read back the same way.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE w (Gewicht float)")));
    // Each case gives the double, the same number as a literal to write into the SQL, and the text
    // it must read back as; for example 1e-7 reads as "0.0000001", and whole values keep ".0", as
    // in 1 → "1.0".
    const struct {
        double value;
        const char* literal;
        const char* text;
    } cases[] = {
        {0.00005, "5.0e-05", "0.00005"},
        {1e-7, "1e-7", "0.0000001"},
        {0.0001, "0.0001", "0.0001"},
        {2.5, "2.5", "2.5"},
        {1, "1.0", "1.0"},
        {-0.25, "-0.25", "-0.25"},
        {123456.789, "123456.789", "123456.789"},
        {1e15, "1e15", "1000000000000000.0"},
        {1e20, "1.0e+20", "100000000000000000000.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        // Both tables are emptied for each case, so exactly two rows come back from each select.
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM t")));
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM w")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (r) VALUES (?)"), {c.value}));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (r) VALUES (%1)").arg(QLatin1String(c.literal))));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO w VALUES (?)"), {c.value}));
        // The literal bound as text goes into the float column, whose declared type gives it real
        // affinity, so SQLite stores it as a real and not as the text.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO w VALUES (?)"), {QString::fromLatin1(c.literal)}));
        for (const char* sql : {"SELECT r FROM t", "SELECT Gewicht FROM w"}) {
            const auto rows = db.select(QString::fromLatin1(sql));
            ASSERT_TRUE(rows);
            ASSERT_EQ(rows->rowCount(), 2);
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(rows->valueAt(r, 0), QString::fromLatin1(c.text)) << sql << " row " << r;
                // Parsing the text back must give exactly the same double, so the decimal form
                // loses no digits.
                EXPECT_EQ(text::val(rows->valueAt(r, 0)), c.value) << sql << " row " << r;
            }
        }
    }
}

TEST(SqlDatabase, FailedStatementsGiveNoResultAndSetTheError)
{
    TempDir tmp;
    SqlDatabase db;
    createTable(db, tmp.file("e.avo"), kTestKey);

    // A failed select yields no result object; the error code is the generic one and the message
    // names the unknown column.
    EXPECT_FALSE(db.select(QStringLiteral("SELECT nosuch FROM t")));
    EXPECT_TRUE(db.error());
    EXPECT_EQ(db.errorCode(), SqlDatabase::genericErrorCode());
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("nosuch")));

    // A good statement clears the error.
    EXPECT_TRUE(db.select(QStringLiteral("SELECT i FROM t")));
    EXPECT_FALSE(db.error());
    EXPECT_EQ(db.errorCode(), 0);

    // A wrong number of values is refused rather than run half-bound.
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO t (i, s) VALUES (?, ?)"), {1}));
    EXPECT_TRUE(db.error());
    auto count = db.select(QStringLiteral("SELECT count(*) FROM t"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->value(0), QStringLiteral("0"));

    // t already exists, and SQLite's own message text comes through errorMessage.
    EXPECT_FALSE(db.execute(QStringLiteral("CREATE TABLE t (x)")));
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("already exists")));
}

TEST(SqlDatabase, PreparedStatementRunsAgainWithNewValues)
{
    TempDir tmp;
    SqlDatabase db;
    createTable(db, tmp.file("p.avo"), kTestKey);
    // A prepared statement can be bound and run repeatedly; bindAll fills the placeholders in
    // order.
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO t (i, s) VALUES (?, ?)"));
    ASSERT_TRUE(insert.isValid());
    EXPECT_EQ(insert.parameterCount(), 2);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(insert.bindAll({i, QStringLiteral("s%1").arg(i)}));
        ASSERT_TRUE(insert.execute());
    }
    // changes() reports the rows touched by the last statement only, so it is 1, not 3.
    EXPECT_EQ(db.changes(), 1);
    SqlStatement query = db.prepare(QStringLiteral("SELECT s FROM t WHERE i >= ? ORDER BY i"));
    // Placeholder positions start at 1; with i >= 2 the rows are s2 and s3, so row 1 is "s3".
    ASSERT_TRUE(query.bind(1, 2));
    auto rows = query.select();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->valueAt(1, QStringLiteral("s")), QStringLiteral("s3"));
    // Rebinding and selecting again reuses the same statement, and i >= 3 leaves one row.
    ASSERT_TRUE(query.bind(1, 3));
    EXPECT_EQ(query.select()->rowCount(), 1);

    // A syntax error gives an invalid statement and sets the connection's error.
    EXPECT_FALSE(db.prepare(QStringLiteral("SELEC nonsense")).isValid());
    EXPECT_TRUE(db.error());

    // After the connection closes, an old statement fails instead of running.
    db.close();
    // After close, the old statement reports the misuse code, and select, execute and commit on
    // the closed connection all fail.
    EXPECT_FALSE(query.select());
    EXPECT_EQ(db.errorCode(), SqlDatabase::misuseErrorCode());
    EXPECT_FALSE(db.select(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db.execute(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db.commit());
}

TEST(SqlDatabase, ChangesAreDurableWithoutCommitAndTransactionsCommit)
{
    TempDir tmp;
    const QString path = tmp.file("d.avo");
    {
        SqlDatabase db;
        createTable(db, path, kTestKey);
        // Outside a transaction each statement is committed at once, so the commit that follows
        // has nothing to do and still returns true.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (i) VALUES (1)")));
        EXPECT_TRUE(db.commit());  // nothing open: a successful no-op
        ASSERT_TRUE(db.beginTransaction());
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (i) VALUES (2)")));
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(db.beginTransaction());
        // Row 3 stays in an open transaction when db is destroyed and is rolled back, so the other
        // connection sees only "1,2".
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t (i) VALUES (3)")));
        // closed with the transaction open: rolled back
    }
    // A second connection sees the autocommitted and the committed rows at once.
    SqlDatabase other;
    other.setDatabaseFile(path);
    other.setEncryptionKey(kTestKey);
    ASSERT_TRUE(other.connect());
    auto rows = other.select(QStringLiteral("SELECT group_concat(i) FROM t"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value(0), QStringLiteral("1,2"));
}
