#pragma once
// A small RAII wrapper around one SQLCipher connection: open or create a
// file (optionally encrypted), prepared statements with bound parameters,
// result sets read completely into memory, and the error of the last
// statement. Nothing outside this wrapper sees a raw sqlite3 handle. The
// engine is reached through SqliteLibrary, loaded by the first open; when it
// cannot be loaded, every open fails with the reason as its error message.
//
// Values are bound from QVariant: QString -> text (UTF-8), integer and bool
// types -> 64-bit integer, double -> real, QByteArray -> blob, an invalid
// QVariant or std::nullptr_t -> NULL. An empty QString binds as empty text.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqlDatabase;

// The rows of one SELECT, read into memory. Every value is text: integers as
// plain digits, reals as decimal numbers without an exponent ("0.00005",
// "2.0"; the shortest digits that read back as the stored value), NULL as
// the empty text.
// Starts on the first row.
class SqlResultSet {
public:
    SqlResultSet() = default;

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columnNames() const { return m_columns; }

    void moveFirst() { m_row = 0; }
    void moveNext()
    {
        if (m_row < rowCount())
            ++m_row;
    }
    bool atEnd() const { return m_row >= rowCount(); }
    int currentRow() const { return m_row; }

    // The current row's value of the named column (case-insensitive, as SQL
    // names are); empty when there is no current row or no such column.
    QString value(const QString& column) const;
    QString value(int column) const;
    // Any row, any column.
    QString valueAt(int row, int column) const;
    QString valueAt(int row, const QString& column) const;
    // The stored UTF-8 bytes of a cell, valid while the result set lives
    // (for building large texts with one decoding).
    QByteArrayView utf8At(int row, int column) const;
    // Index of a named column, -1 when the result has none.
    int columnIndex(const QString& column) const;

private:
    friend class SqlStatement;
    QStringList m_columns;
    // Every cell's UTF-8 bytes one after the other, row by row; cell i spans
    // m_ends[i - 1] (0 for the first) to m_ends[i]. Decoded when asked for.
    std::string m_data;
    std::vector<qsizetype> m_ends;
    int m_rowCount = 0;
    int m_row = 0;
};

// The current row of a statement run by SqlDatabase::selectEach: each cell
// as SqlResultSet::utf8At gives it, valid while the row is current.
class SqlRow {
public:
    QByteArrayView utf8At(int column) const;

private:
    friend class SqlStatement;
    SqlRow(sqlite3_stmt* stmt, int columns) : m_stmt(stmt), m_columns(columns) {}
    sqlite3_stmt* m_stmt;
    int m_columns;
    mutable QByteArray m_real;  // the text of a real, made when asked for
};

// One prepared statement. Parameters are numbered from 1 in the order of the
// "?" placeholders. After select() or execute() the statement is reset and
// can be bound and run again.
class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // False when preparing failed (the connection then holds the error).
    bool isValid() const { return m_stmt != nullptr; }
    int parameterCount() const;

    // Binds one value; false when the index is out of range or the
    // statement is not valid.
    bool bind(int index, const QVariant& value);
    // Binds values to the parameters 1, 2, ... in order.
    bool bindAll(const QVariantList& values);

    // Runs the statement and reads all its rows. No result set when the
    // statement is invalid or fails; the connection then holds the error.
    std::optional<SqlResultSet> select();
    // Runs the statement and hands each row to `row` while it is current,
    // without keeping a copy; `row` runs no statement of the connection.
    // False when the statement is invalid or fails (the rows handed over
    // until then stay handed over); the connection then holds the error.
    bool selectEach(const std::function<void(const SqlRow&)>& row);
    // Runs the statement to its end, ignoring rows. True on success; the
    // connection's error flag, code and message tell the outcome.
    bool execute();

private:
    friend class SqlDatabase;
    SqlStatement(SqlDatabase* db, sqlite3_stmt* stmt);
    void finalize();
    bool usable();

    SqlDatabase* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    quint64 m_generation = 0;  // the connection's generation it was prepared on
    QStringList m_columnNames;  // read at the first select
    // The size of the last result: the next one, most often about as large,
    // gets its room at once instead of growing (and being copied) in steps.
    size_t m_lastBytes = 0;
    size_t m_lastCells = 0;
};

// One connection, used by one thread at a time (it may pass from one thread
// to another, as the start's worker hands it over). Destroying it closes it
// (see close()).
class SqlDatabase {
public:
    SqlDatabase();
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // ---- Connecting --------------------------------------------------------
    // The file to connect to; read back by callers that test it.
    void setDatabaseFile(const QString& path);
    QString databaseFile() const { return m_file; }
    // The encryption key (the passphrase); empty for a plain SQLite file.
    // Never logged.
    void setEncryptionKey(const QByteArray& key);
    bool hasEncryptionKey() const { return !m_key.isEmpty(); }
    // The folder in which the key derived for an existing encrypted file is
    // kept for later connections (see CipherKey.h); empty, as it starts,
    // keeps nothing.
    void setKeyCacheFolder(const QString& folder) { m_keyCacheFolder = folder; }
    QString keyCacheFolder() const { return m_keyCacheFolder; }

    // Opens the existing database file read-write (never creates it),
    // applies the key and proves it with a read of the schema. False, and
    // closed, when the file is missing, unreadable or the key does not fit.
    // The key of an encrypted file is the one kept for its salt, else it is
    // derived (and then kept); a kept key that does not open the file is
    // dropped and derived anew. A plain SQLite file fails with a key at once.
    bool connect();
    // Where the key of the last connect() came from: none (a plain file, or
    // no connection), the cache folder, or derived then.
    enum class KeyOrigin { None, Kept, Derived };
    KeyOrigin keyOrigin() const { return m_keyOrigin; }
    // Creates a new, empty database file (the file must not exist yet) and
    // connects to it with the key. False when it cannot be created.
    bool createDatabaseFile();
    bool isOpen() const { return m_db != nullptr; }
    // Ends an open transaction, if any. Outside a transaction every change
    // is already durable, so this is then a successful no-op.
    bool commit();
    // Starts a transaction that lasts until commit() or rollback();
    // `immediate` takes the write lock at once, so that no other connection
    // (another program on a shared file) writes between its reads and writes.
    bool beginTransaction(bool immediate = false);
    // True while a transaction begun here is open.
    bool inTransaction() const;
    bool rollback();
    // Releases every statement and closes the connection. Uncommitted work of
    // an explicit transaction is rolled back.
    void close();

    // True when the engine itself refuses to write this connection's file.
    bool isReadOnly() const;

    // ---- Statements --------------------------------------------------------
    // Prepares a statement; check isValid(). The statement must not outlive
    // the connection.
    SqlStatement prepare(const QString& sql);
    // Prepares (or reuses) the statement, binds the values and reads every
    // row. No result set when the statement fails or the connection is closed.
    std::optional<SqlResultSet> select(const QString& sql, const QVariantList& values = {});
    // The same, each row handed to `row` as SqlStatement::selectEach does:
    // for a large result read once, which needs no copy of every row.
    bool selectEach(const QString& sql, const QVariantList& values, const std::function<void(const SqlRow&)>& row);
    // Prepares (or reuses) the statement, binds the values and runs it.
    bool execute(const QString& sql, const QVariantList& values = {});
    // Inserts one row: the columns by name with their values.
    bool insertRecord(const QString& table, const std::vector<std::pair<QString, QVariant>>& columns);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    // ---- Outcome of the last statement ---------------------------------------
    bool error() const { return m_errorCode != 0; }
    // The engine's primary result code (SQLITE_READONLY, SQLITE_BUSY, ...).
    int errorCode() const { return m_errorCode; }
    // The same in detail, where the engine tells more (a file replaced on
    // disk is SQLITE_READONLY_DBMOVED); else the primary code.
    int extendedErrorCode() const { return m_extendedErrorCode; }
    QString errorMessage() const { return m_errorMessage; }
    // Sets the error as if a statement had failed with it (for checks made
    // before a statement runs, such as a value that must be a number).
    void setError(int code, const QString& message);
    void clearError();

    // The reason for a failed statement in German words, for the teacher,
    // from the engine's primary or, telling more, extended result code.
    static QString errorReason(int code);

    // The engine's code for a generic SQL error and for a closed connection.
    static int genericErrorCode();
    static int misuseErrorCode();

protected:
    const QByteArray& encryptionKey() const { return m_key; }

private:
    friend class SqlStatement;
    bool openHandle(int flags);
    // Hands the engine `key` (a passphrase or a raw key; none when empty)
    // and proves it with a read of the schema.
    bool keyAndProbe(const QByteArray& key);
    bool connectWithDerivedKey();
    void takeErrorFromHandle(int fallbackCode);
    // Closes the connection after a failure; the failure stays readable.
    bool closeKeepingError();
    SqlStatement* cachedStatement(const QString& sql);

    sqlite3* m_db = nullptr;
    QString m_file;
    QByteArray m_key;
    QString m_keyCacheFolder;
    KeyOrigin m_keyOrigin = KeyOrigin::None;
    int m_errorCode = 0;
    int m_extendedErrorCode = 0;
    QString m_errorMessage;
    quint64 m_generation = 1;  // counts on at every close
    QHash<QString, std::shared_ptr<SqlStatement>> m_cache;
};
