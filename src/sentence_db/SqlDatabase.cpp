/*
 * Opens SQLite or SQLCipher database files through an engine library loaded at run time, and runs
 * SQL on them with values bound from QVariants. SqlDatabase owns the handle, the last error (code,
 * extended code, message) and a cache of prepared SqlStatements keyed by SQL text; each call sets
 * or clears that error. A statement hands back rows either all at once, as a SqlResultSet holding
 * every cell as UTF-8 in one buffer plus end offsets, or one at a time through a SqlRow callback.
 * An encrypted file is opened with a key kept from before or derived from the passphrase and the
 * file's salt. close() bumps a generation number, so statements prepared earlier refuse to run.
 */
#include "SqlDatabase.h"

#include "CipherKey.h"
#include "SqliteLibrary.h"

#include <cmath>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// When the cache holds this many statements it is emptied whole rather than trimmed one at a time.
constexpr size_t kStatementCacheSize = 64;

// The engine's functions. The library is loaded by the first open
// (openHandle); every other call needs a handle, which only an open made.
const SqliteLibrary& api()
{
    return sqliteLibrary();
}

QString quoteIdentifier(const QString& name)
{
    // Doubled quotes keep a name from ending the identifier early: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A real as a decimal number that reads back as the same value: SQLite's own
// text form writes small and large numbers with an exponent ("5.0e-05"),
// which a reader of decimal numbers takes for 5. A whole number keeps its
// ".0", as SQLite writes it.
QByteArray realText(double value)
{
    if (!std::isfinite(value))
        return value > 0 ? QByteArrayLiteral("Inf") : QByteArrayLiteral("-Inf");
    // 'f' with the shortest precision gives the fewest digits that read back exactly, with no
    // exponent: 5e-05 becomes "0.00005". 1e20 becomes "100000000000000000000", and the next step
    // adds ".0".
    QByteArray text = QString::number(value, 'f', QLocale::FloatingPointShortest).toLatin1();
    if (!text.contains('.'))
        text += ".0";
    return text;
}

// A cell's value as UTF-8 text: integers in SQLite's own text form, reals
// as decimal numbers without an exponent (made in `real`), text and blobs as
// stored, NULL as nothing. Valid until the statement steps on.
QByteArrayView cellText(const SqliteLibrary& engine, sqlite3_stmt* stmt, int column, QByteArray& real)
{
    const int type = engine.sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_FLOAT) {
        // The view returned points into `real`, so the caller must use it before the next real
        // cell overwrites that buffer.
        real = realText(engine.sqlite3_column_double(stmt, column));
        return real;
    }
    const char* bytes = type == SQLITE_BLOB ? static_cast<const char*>(engine.sqlite3_column_blob(stmt, column))
                                            : reinterpret_cast<const char*>(engine.sqlite3_column_text(stmt, column));
    // The size is read after the pointer, so it is the size of the text or blob form just fetched.
    const int size = engine.sqlite3_column_bytes(stmt, column);
    if (!bytes || size <= 0)
        return {};
    return QByteArrayView(bytes, size);
}

}  // namespace

// ---------------------------------------------------------------------------
// SqlResultSet

int SqlResultSet::columnIndex(const QString& column) const
{
    // The first name that matches, ignoring case, wins. -1 for an unknown name makes valueAt
    // return an empty string.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).compare(column, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString SqlResultSet::value(const QString& column) const
{
    return valueAt(m_row, columnIndex(column));
}

QString SqlResultSet::value(int column) const
{
    return valueAt(m_row, column);
}

QString SqlResultSet::valueAt(int row, int column) const
{
    // A NULL cell and an empty text both come back as an empty string.
    return QString::fromUtf8(utf8At(row, column));
}

QByteArrayView SqlResultSet::utf8At(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Cells are stored row by row, and m_ends[i] is where cell i ends in m_data. With 2 columns,
    // row 1 column 0 is cell 2: it starts at m_ends[1] and spans m_ends[2] - m_ends[1] bytes.
    const size_t cell = size_t(row) * size_t(columnCount()) + size_t(column);
    const qsizetype begin = cell == 0 ? 0 : m_ends[cell - 1];
    return QByteArrayView(m_data.data() + begin, m_ends[cell] - begin);
}

QString SqlResultSet::valueAt(int row, const QString& column) const
{
    return valueAt(row, columnIndex(column));
}

// ---------------------------------------------------------------------------
// SqlStatement

SqlStatement::SqlStatement(SqlDatabase* db, sqlite3_stmt* stmt)
    : m_db(db), m_stmt(stmt), m_generation(db ? db->m_generation : 0)
{
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_generation(other.m_generation)
{
}

// A statement runs only on the connection it was prepared on, while open.
bool SqlStatement::usable()
{
    // The generation is raised by every close(), so a statement prepared before a close and reopen
    // fails here even though the database is open again.
    if (m_stmt && m_db && m_db->isOpen() && m_db->m_generation == m_generation)
        return true;
    if (m_db)
        m_db->setError(SQLITE_MISUSE, QStringLiteral("no open database connection"));
    return false;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held now is finalized before the other's is taken, so it is not leaked.
        finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_generation = other.m_generation;
    }
    return *this;
}

SqlStatement::~SqlStatement()
{
    finalize();
}

void SqlStatement::finalize()
{
    if (m_stmt)
        api().sqlite3_finalize(m_stmt);  // safe after sqlite3_close_v2 of its connection
    m_stmt = nullptr;
}

int SqlStatement::parameterCount() const
{
    return m_stmt ? api().sqlite3_bind_parameter_count(m_stmt) : 0;
}

bool SqlStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return false;
    int rc = SQLITE_OK;
    // An invalid or null QVariant binds SQL NULL.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        rc = api().sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Every integer type, bool included, is stored as a 64-bit integer, so true is stored
            // as 1.
            rc = api().sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = api().sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, so the local array may die right
            // after the call.
            rc = api().sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is bound as the UTF-8 text of its toString().
            const QByteArray utf8 = value.toString().toUtf8();
            rc = api().sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc == SQLITE_OK;
}

bool SqlStatement::bindAll(const QVariantList& values)
{
    if (!m_stmt)
        return false;
    // The count must match exactly: nothing is bound when it does not, so a statement never runs
    // with stale values in some slots.
    if (values.size() != parameterCount()) {
        if (m_db)
            m_db->setError(SQLITE_RANGE, QStringLiteral("wrong number of bound values"));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < values.size(); ++i)
        ok = bind(i + 1, values.at(i)) && ok;
    return ok;
}

std::optional<SqlResultSet> SqlStatement::select()
{
    if (!usable())
        return std::nullopt;
    SqlResultSet result;
    const int columns = api().sqlite3_column_count(m_stmt);
    // Column names are fetched once and reused while the column count stays the same.
    if (m_columnNames.size() != columns) {
        m_columnNames.clear();
        for (int c = 0; c < columns; ++c)
            m_columnNames << QString::fromUtf8(api().sqlite3_column_name(m_stmt, c));
    }
    result.m_columns = m_columnNames;
    // The sizes of the previous run serve as reservations, so repeated queries of similar size
    // avoid growing the buffers step by step.
    result.m_data.reserve(m_lastBytes);
    result.m_ends.reserve(m_lastCells);
    const SqliteLibrary& engine = api();  // once, not for every cell
    QByteArray real;
    int rc;
    while ((rc = engine.sqlite3_step(m_stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const QByteArrayView cell = cellText(engine, m_stmt, c, real);
            // A NULL cell appends nothing, so its end equals the one before it and it reads back
            // as empty.
            result.m_data.append(cell.data(), size_t(cell.size()));
            result.m_ends.push_back(qsizetype(result.m_data.size()));
        }
        ++result.m_rowCount;
    }
    m_lastBytes = result.m_data.size();
    m_lastCells = result.m_ends.size();
    // Any step result other than SQLITE_DONE is an error. The statement is reset on both paths so
    // that it can run again after new binds.
    if (rc != SQLITE_DONE) {
        m_db->takeErrorFromHandle(rc);
        api().sqlite3_reset(m_stmt);
        return std::nullopt;
    }
    api().sqlite3_reset(m_stmt);
    m_db->clearError();
    return result;
}

QByteArrayView SqlRow::utf8At(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    return cellText(api(), m_stmt, column, m_real);
}

bool SqlStatement::selectEach(const std::function<void(const SqlRow&)>& row)
{
    if (!usable())
        return false;
    // The row object reads the statement's current row on demand, so the callback may use it only
    // while it runs.
    const SqlRow current(m_stmt, api().sqlite3_column_count(m_stmt));
    int rc;
    while ((rc = api().sqlite3_step(m_stmt)) == SQLITE_ROW)
        row(current);
    if (rc != SQLITE_DONE) {
        m_db->takeErrorFromHandle(rc);
        api().sqlite3_reset(m_stmt);
        return false;
    }
    api().sqlite3_reset(m_stmt);
    m_db->clearError();
    return true;
}

bool SqlStatement::execute()
{
    // Stepping to the end with an empty callback runs the statement and drops any rows it yields.
    return selectEach([](const SqlRow&) {});
}

// ---------------------------------------------------------------------------
// SqlDatabase

SqlDatabase::SqlDatabase() = default;

SqlDatabase::~SqlDatabase()
{
    close();
}

void SqlDatabase::setDatabaseFile(const QString& path)
{
    m_file = path;
}

void SqlDatabase::setEncryptionKey(const QByteArray& key)
{
    m_key = key;
}

int SqlDatabase::genericErrorCode()
{
    return SQLITE_ERROR;
}

int SqlDatabase::misuseErrorCode()
{
    return SQLITE_MISUSE;
}

void SqlDatabase::setError(int code, const QString& message)
{
    m_errorCode = code;
    m_extendedErrorCode = code;
    m_errorMessage = message;
}

void SqlDatabase::clearError()
{
    m_errorCode = 0;
    m_extendedErrorCode = 0;
    m_errorMessage.clear();
}

void SqlDatabase::takeErrorFromHandle(int fallbackCode)
{
    // Without a handle there is no engine message, so the fallback code (or SQLITE_MISUSE) is
    // reported with a fixed text.
    if (!m_db) {
        setError(fallbackCode ? fallbackCode : SQLITE_MISUSE, QStringLiteral("no open database connection"));
        return;
    }
    int code = api().sqlite3_errcode(m_db);
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        code = fallbackCode ? fallbackCode : SQLITE_ERROR;
    setError(code, QString::fromUtf8(api().sqlite3_errmsg(m_db)));
    const int extended = api().sqlite3_extended_errcode(m_db);
    // The extended code is kept only when it refines the primary one. SQLITE_BUSY (5) with 517
    // fits, because 517 & 0xff is 5.
    if ((extended & 0xff) == (code & 0xff))
        m_extendedErrorCode = extended;
}

bool SqlDatabase::openHandle(int flags)
{
    // Any earlier connection, together with its cached statements, is closed before a new one
    // opens.
    close();
    if (m_file.isEmpty()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("no database file"));
        return false;
    }
    if (!api().loaded()) {
        setError(SQLITE_CANTOPEN, api().problem);
        return false;
    }
    const QByteArray path = QFile::encodeName(QFileInfo(m_file).absoluteFilePath());
    sqlite3* handle = nullptr;
    // Without the engine's locking of every call: a connection serves one
    // thread at a time, as SqlDatabase itself does (its statements and its
    // error are not guarded); the start opens it on a worker thread, which
    // hands it over whole.
    const int rc = api().sqlite3_open_v2(path.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine may return a handle even when opening fails; it carries the message and must
        // be closed as well.
        setError(rc, handle ? QString::fromUtf8(api().sqlite3_errmsg(handle)) : QStringLiteral("cannot open database"));
        api().sqlite3_close_v2(handle);
        return false;
    }
    m_db = handle;
    // The engine then reports primary codes only, and its calls wait up to 2000 ms on a lock
    // instead of failing with SQLITE_BUSY at once.
    api().sqlite3_extended_result_codes(m_db, 0);
    api().sqlite3_busy_timeout(m_db, 2000);
    return true;
}

bool SqlDatabase::keyAndProbe(const QByteArray& key)
{
    if (!key.isEmpty()) {
        // The key must be set before the first page is read.
        const int rc = api().sqlite3_key(m_db, key.constData(), int(key.size()));
        if (rc != SQLITE_OK) {
            takeErrorFromHandle(SQLITE_ERROR);
            return false;
        }
        // The file format of SQLCipher 3. A build against SQLCipher 4 needs
        // this to read and write our files; version 3 ignores it.
        api().sqlite3_exec(m_db, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    }
    // Reading the schema proves that the key (or its absence) fits the file.
    const int rc = api().sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A wrong key, or a key given for a plain file, fails here, typically with SQLITE_NOTADB.
    if (rc != SQLITE_OK) {
        takeErrorFromHandle(rc);
        return false;
    }
    // Every page read from an encrypted file is decrypted; keep up to 32 MiB
    // of decrypted pages so that repeated queries do not decrypt again.
    api().sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    return true;
}

bool SqlDatabase::connectWithDerivedKey()
{
    // A plain SQLite file begins with these 16 bytes, while an encrypted file begins with its
    // salt.
    static const QByteArray plainHeader("SQLite format 3\0", cipherkey::kSaltSize);
    const QByteArray salt = cipherkey::saltOfFile(m_file);
    // A file too short for a salt is no database; SQLCipher says so.
    if (salt.size() != cipherkey::kSaltSize)
        return keyAndProbe(m_key);
    // No key opens a plain file; none is derived for it.
    if (salt == plainHeader) {
        setError(SQLITE_NOTADB, QStringLiteral("file is not encrypted"));
        return false;
    }
    // A key found for this passphrase and salt is tried first. It is dropped only when it does not
    // fit, and then the key is derived anew on a fresh handle.
    const cipherkey::KeyCache cache(m_keyCacheFolder);
    QByteArray key = cache.find(m_key, salt);
    if (!key.isEmpty()) {
        QByteArray raw = cipherkey::rawKeyText(key);
        const bool opened = keyAndProbe(raw);
        // Key material is wiped from memory as soon as the probe is done, whether it opened the
        // file or not.
        cipherkey::wipe(raw);
        cipherkey::wipe(key);
        if (opened) {
            m_keyOrigin = KeyOrigin::Kept;
            return true;
        }
        // Only a key that does not fit is dropped; a file locked by another
        // program or unreadable fails the same way with any key.
        if ((m_errorCode & 0xff) != SQLITE_NOTADB)
            return false;
        cache.drop(m_key, salt);
        // The engine keeps the key it was given: a new handle for the next.
        if (!openHandle(SQLITE_OPEN_READWRITE))
            return false;
    }
    // Deriving is the slow path. It is reached when nothing was found or when the found key has
    // been dropped.
    key = cipherkey::derive(m_key, salt);
    if (key.isEmpty()) {
        setError(SQLITE_NOMEM, QStringLiteral("the key could not be derived"));
        return false;
    }
    QByteArray raw = cipherkey::rawKeyText(key);
    const bool opened = keyAndProbe(raw);
    cipherkey::wipe(raw);
    if (opened) {
        m_keyOrigin = KeyOrigin::Derived;
        // A key is stored only after it has opened the file.
        cache.store(m_key, salt, key);
    }
    cipherkey::wipe(key);
    return opened;
}

bool SqlDatabase::closeKeepingError()
{
    const int code = m_errorCode;
    const int extended = m_extendedErrorCode;
    const QString message = m_errorMessage;
    // close() itself sets no error, but the fields are saved and restored so that the caller still
    // sees the cause of the failure. Returning false lets callers return the result directly.
    close();
    setError(code, message);
    m_extendedErrorCode = extended;
    return false;
}

bool SqlDatabase::connect()
{
    // Reset first, so a failed connect leaves no origin from an earlier one.
    m_keyOrigin = KeyOrigin::None;
    if (!openHandle(SQLITE_OPEN_READWRITE))
        return false;
    // With no passphrase the file must be plain SQLite, and the probe alone decides.
    if (!(m_key.isEmpty() ? keyAndProbe(QByteArray()) : connectWithDerivedKey()))
        return closeKeepingError();
    clearError();
    return true;
}

bool SqlDatabase::createDatabaseFile()
{
    // An existing file is refused, so a second create can never open or overwrite data that is
    // already there.
    if (QFileInfo::exists(m_file)) {
        setError(SQLITE_CANTOPEN, QStringLiteral("the database file exists already"));
        return false;
    }
    if (!openHandle(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    // A new file gets its salt, and its key, from SQLCipher.
    if (!keyAndProbe(m_key))
        return closeKeepingError();
    // Write the first page now, so that the new file is a whole (encrypted)
    // database even before it gets its first table.
    if (api().sqlite3_exec(m_db, "CREATE TABLE qm_init(x); DROP TABLE qm_init",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        // On failure the handle is closed, but the file the open just created is left on disk.
        takeErrorFromHandle(SQLITE_ERROR);
        return closeKeepingError();
    }
    clearError();
    return true;
}

bool SqlDatabase::commit()
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("no open database connection"));
        return false;
    }
    // In autocommit mode no transaction is open, so there is nothing to commit and the call
    // succeeds.
    if (api().sqlite3_get_autocommit(m_db)) {
        clearError();
        return true;
    }
    return execute(QStringLiteral("COMMIT"));
}

bool SqlDatabase::beginTransaction(bool immediate)
{
    return execute(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

bool SqlDatabase::inTransaction() const
{
    return m_db && !api().sqlite3_get_autocommit(m_db);
}

QString SqlDatabase::errorReason(int code)
{
    // The engine refuses to write a file that is no longer the one it opened.
    if (code == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("Die Datenbankdatei wurde ersetzt, verschoben oder gelöscht, seit Quillmark sie "
                              "geöffnet hat; in sie wird nichts mehr geschrieben. Bitte beenden Sie Quillmark und "
                              "starten Sie es neu.");
    // Extended codes are reduced to their primary code, so SQLITE_IOERR_READ (266) reads as
    // SQLITE_IOERR (10).
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie "
                              "es gleich noch einmal.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Die Datenbankdatei darf nicht geändert werden (schreibgeschützt oder ohne "
                              "Schreibrecht).");
    case SQLITE_IOERR:
        return QStringLiteral("Die Datenbankdatei konnte nicht gelesen oder geschrieben werden (zum Beispiel ein "
                              "getrenntes Netzlaufwerk oder ein entfernter Datenträger).");
    case SQLITE_FULL:
        return QStringLiteral("Der Datenträger der Datenbank ist voll.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Die Datenbankdatei ist beschädigt.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Die Datenbankdatei lässt sich nicht öffnen.");
    case SQLITE_NOMEM:
        return QStringLiteral("Es ist nicht genug Arbeitsspeicher frei.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Die Datenbank hat die Änderung abgewiesen: eine ihrer Regeln verbietet sie.");
    case SQLITE_MISUSE:
        return QStringLiteral("Die Verbindung zur Datenbank ist geschlossen.");
    case SQLITE_ERROR:
        return QStringLiteral("Die Datenbank hat den Befehl abgelehnt (die Tabelle fehlt oder ist anders "
                              "aufgebaut).");
    default:
        return QStringLiteral("Die Datenbank meldet einen unbekannten Fehler.");
    }
}

bool SqlDatabase::rollback()
{
    // With no transaction open this succeeds at once. Without a handle, execute() fails and sets
    // the error.
    if (m_db && api().sqlite3_get_autocommit(m_db))
        return true;
    return execute(QStringLiteral("ROLLBACK"));
}

void SqlDatabase::close()
{
    // Emptying the cache finalizes its statements before their handle is closed.
    m_cache.clear();
    if (m_db) {
        // An open transaction is rolled back explicitly, so nothing left uncommitted is carried
        // into the close.
        if (!api().sqlite3_get_autocommit(m_db))
            api().sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        api().sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // The generation is raised even when no handle was open, so every statement handed out earlier
    // stops running.
    ++m_generation;
}

bool SqlDatabase::isReadOnly() const
{
    // Having no handle counts as read-only.
    return !m_db || api().sqlite3_db_readonly(m_db, "main") != 0;
}

SqlStatement SqlDatabase::prepare(const QString& sql)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("no open database connection"));
        return SqlStatement(this, nullptr);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = api().sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    // The engine can succeed with no statement when the text holds only whitespace or comments;
    // that case is reported as an empty statement.
    if (rc != SQLITE_OK || !stmt) {
        if (stmt)
            api().sqlite3_finalize(stmt);
        if (rc == SQLITE_OK)
            setError(SQLITE_ERROR, QStringLiteral("empty statement"));
        else
            takeErrorFromHandle(rc);
        return SqlStatement(this, nullptr);
    }
    clearError();
    return SqlStatement(this, stmt);
}

// The returned pointer lives only until the cache is emptied, which happens on close() or when a
// new text arrives while 64 statements are held.
SqlStatement* SqlDatabase::cachedStatement(const QString& sql)
{
    // Every value is bound anew by bindAll(), so a cached statement needs no
    // clearing of its old values.
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd())
        return it.value().get();
    SqlStatement stmt = prepare(sql);
    if (!stmt.isValid())
        return nullptr;
    // The new statement is made before the cache is emptied, so a failed prepare leaves the cache
    // as it was.
    if (size_t(m_cache.size()) >= kStatementCacheSize)
        m_cache.clear();
    auto inserted = m_cache.insert(sql, std::make_shared<SqlStatement>(std::move(stmt)));
    return inserted.value().get();
}

std::optional<SqlResultSet> SqlDatabase::select(const QString& sql, const QVariantList& values)
{
    // select, selectEach and execute share one path: a cached statement, every value bound anew,
    // then the run.
    SqlStatement* stmt = cachedStatement(sql);
    if (!stmt || !stmt->bindAll(values))
        return std::nullopt;
    return stmt->select();
}

bool SqlDatabase::selectEach(const QString& sql, const QVariantList& values,
                             const std::function<void(const SqlRow&)>& row)
{
    SqlStatement* stmt = cachedStatement(sql);
    if (!stmt || !stmt->bindAll(values))
        return false;
    return stmt->selectEach(row);
}

bool SqlDatabase::execute(const QString& sql, const QVariantList& values)
{
    SqlStatement* stmt = cachedStatement(sql);
    if (!stmt || !stmt->bindAll(values))
        return false;
    return stmt->execute();
}

bool SqlDatabase::insertRecord(const QString& table, const std::vector<std::pair<QString, QVariant>>& columns)
{
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : columns) {
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        values << value;
    }
    // For table t and columns a, b the text is INSERT INTO "t" ("a", "b") VALUES (?, ?). Each
    // distinct set of columns gets its own cache entry.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(table), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    return execute(sql, values);
}

int SqlDatabase::changes() const
{
    // The count is that of the most recent INSERT, UPDATE or DELETE on this connection, and 0 when
    // no handle is open.
    return m_db ? api().sqlite3_changes(m_db) : 0;
}
