#include "SentenceDBOpener.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "SqliteLibrary.h"
#include "StartupLog.h"

namespace {

const QByteArray kPlainSQLiteHeader("SQLite format 3\0", 16);

// What the program can tell of a file before the database engine sees it. The
// file is opened without waiting (a FIFO would block a plain open) and looked
// at through that same descriptor.
struct FileLook {
    bool regular = false;
    bool readable = false;
    qint64 size = 0;
    QByteArray head;  // the first bytes, up to 4 KiB (enough to tell a file's kind)
    // Where nothing may be written beside the file: a read-only medium (a
    // locked stick, a CD), or a folder the teacher may not write in.
    bool readOnlyMedium = false;
    bool readOnlyFolder = false;
};

// A plain SQLite file in write-ahead-log mode (file format versions 2 at
// offsets 18 and 19). The engine needs its shared-memory file beside it even
// to read it, so where nothing can be written it does not open at all,
// however whole it is.
bool isWalDatabase(const QByteArray& head)
{
    return head.size() > 19 && head.startsWith(kPlainSQLiteHeader) && head.at(18) == 2 && head.at(19) == 2;
}

// Text of some kind (a database starts with its header or with random salt).
bool looksLikeText(const QByteArray& head)
{
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A character cut off at the end of the head does not count.
    const QString decoded = utf8.decode(head.left(head.size() - 3));
    return !utf8.hasError() && !decoded.isEmpty();
}

// Bytes that cannot be told from random ones, as every page of an encrypted
// database is (salt, cipher text, check sum): a chi-square test of the byte
// values. Random bytes stay far below the bound (it lies eight standard
// deviations above their mean); any file with a structure of its own, even one
// whose first bytes happen to spell a known type's mark, lies far above it.
bool looksRandom(const QByteArray& bytes)
{
    if (bytes.size() < 1024)
        return false;
    std::array<int, 256> counts{};
    for (const char c : bytes)
        ++counts[static_cast<unsigned char>(c)];
    const double expected = bytes.size() / 256.0;
    double chiSquare = 0;
    for (const int n : counts)
        chiSquare += (n - expected) * (n - expected) / expected;
    return chiSquare < 255 + 8 * std::sqrt(2 * 255.0);
}

// The kind of file its own mark at its start names, in German words, for the
// well-known marks of four bytes and more; none for any other start. Such a
// file is what its mark says, however random its content looks: compressed
// data does. (The salt of an encrypted database begins like one of these
// once in four billion files.)
const char* kindOfMark(const QByteArray& head)
{
    const auto at = [&head](const char* mark, qsizetype size) {
        return head.size() >= size && std::memcmp(head.constData(), mark, size_t(size)) == 0;
    };
    if (at("PK\x03\x04", 4) || at("PK\x05\x06", 4) || at("PK\x07\x08", 4) || at("\xfd" "7zXZ\0", 6) ||
        at("7z\xbc\xaf\x27\x1c", 6))
        return "ein Archiv";
    // gzip's mark is two bytes and its method one: its flags' reserved bits
    // and its extra-flags byte make it long enough.
    if (at("\x1f\x8b\x08", 3) && head.size() >= 10 && (static_cast<unsigned char>(head.at(3)) & 0xe0) == 0 &&
        (head.at(8) == 0 || head.at(8) == 2 || head.at(8) == 4))
        return "ein Archiv";
    if (at("\x89PNG\r\n\x1a\n", 8))
        return "ein Bild";
    if (at("%PDF-", 5))
        return "ein PDF- oder PostScript-Dokument";
    if (at("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8))
        return "ein Dokument einer Textverarbeitung oder Tabellenkalkulation";
    if (at("\x7f" "ELF", 4))
        return "ein Programm";
    return nullptr;
}

FileLook lookAt(const QString& path)
{
    FileLook look;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        look.regular = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
        return look;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        look.regular = true;
        look.readable = true;
        look.size = st.st_size;
        char head[4096];
        const ssize_t got = ::read(fd, head, sizeof head);
        if (got > 0)
            look.head = QByteArray(head, int(got));
    }
    ::close(fd);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs fs;
    look.readOnlyMedium = ::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
    look.readOnlyFolder = ::access(folder.constData(), W_OK) != 0;
    return look;
}

// What a file is that opens neither with the key nor without one (or is
// text, which never does), in the teacher's words: its kind where its content tells it, else why a file of
// ours would not open.
QString describeUnopenedFile(const QString& name, const FileLook& look)
{
    const QString notOurs = QStringLiteral("%1 ist %2, keine Datenbank mit Formulierungshilfen.");
    const QString anotherKey = QStringLiteral("%1 ist keine Datenbank mit Formulierungshilfen, oder sie ist mit "
                                              "einem anderen Schlüssel verschlüsselt.")
                                   .arg(name);
    const QString truncated =
        QStringLiteral("%1 ist unvollständig (abgeschnitten) und lässt sich nicht öffnen.").arg(name);
    if (isWalDatabase(look.head) && (look.readOnlyMedium || look.readOnlyFolder))
        return QStringLiteral("%1 ist eine SQLite-Datenbank im WAL-Modus und liegt %2. Eine solche Datenbank lässt "
                              "sich nur öffnen, wo neben ihr geschrieben werden darf. Bitte kopieren Sie die Datei "
                              "in einen Ordner, in dem Sie schreiben dürfen, und wählen Sie die Kopie.")
            .arg(name, look.readOnlyMedium ? QStringLiteral("auf einem schreibgeschützten Datenträger")
                                           : QStringLiteral("in einem schreibgeschützten Ordner"));
    if (look.head.startsWith(kPlainSQLiteHeader))
        return QStringLiteral("%1 ist eine SQLite-Datenbank, die sich nicht öffnen lässt (beschädigt oder "
                              "unvollständig).")
            .arg(name);
    // A file's own mark first; then pages of an encrypted file, whose random
    // salt may happen to begin like a short mark of another kind, so that
    // the kind is not guessed from the content's type.
    const char* const marked = kindOfMark(look.head);
    if (!marked && looksRandom(look.head))
        return look.size % 1024 != 0 ? truncated : anotherKey;
    const QMimeType type = QMimeDatabase().mimeTypeForData(look.head);
    const QString typeName = type.name();
    const auto isA = [&](const char* other) { return type.inherits(QLatin1String(other)); };
    if (isA("application/pdf") || isA("application/postscript"))
        return notOurs.arg(name, QStringLiteral("ein PDF- oder PostScript-Dokument"));
    if (typeName.contains(QLatin1String("opendocument")) || typeName.contains(QLatin1String("officedocument")) ||
        isA("application/msword") || isA("application/vnd.ms-excel") || isA("application/rtf") ||
        isA("text/rtf") || isA("application/x-ole-storage"))
        return notOurs.arg(name, QStringLiteral("ein Dokument einer Textverarbeitung oder Tabellenkalkulation"));
    if (typeName.startsWith(QLatin1String("image/")))
        return notOurs.arg(name, QStringLiteral("ein Bild"));
    if (typeName.startsWith(QLatin1String("audio/")) || typeName.startsWith(QLatin1String("video/")))
        return notOurs.arg(name, QStringLiteral("eine Ton- oder Videodatei"));
    if (isA("application/zip") || isA("application/gzip") || isA("application/x-tar") ||
        isA("application/x-7z-compressed") || isA("application/x-xz") || isA("application/x-bzip") ||
        isA("application/zstd"))
        return notOurs.arg(name, QStringLiteral("ein Archiv"));
    if (marked)
        return notOurs.arg(name, QString::fromUtf8(marked));
    if (looksLikeText(look.head) || isA("text/plain"))
        return notOurs.arg(name, QStringLiteral("eine Textdatei"));
    if (isA("application/x-executable") || isA("application/x-sharedlib"))
        return notOurs.arg(name, QStringLiteral("ein Programm"));
    if (!type.isDefault())
        return notOurs.arg(name, QStringLiteral("eine Datei vom Typ „%1“").arg(type.comment()));
    // Nothing tells the content: the program's encrypted files look like this.
    // Their pages come in whole kilobytes; anything else was cut off.
    if (look.size % 1024 != 0)
        return truncated;
    return anotherKey;
}

// A sentence database is a regular file that opens with the program's key
// or, as a plain SQLite file, without one, that holds the sentence table and
// whose pages are whole. On success `db` is connected (a plain file stays
// plain); otherwise the answer says, in the teacher's words, what is wrong
// with the file, which is left as it is.
QString openSentenceDatabaseFile(SentenceDatabase& db, const QString& path)
{
    const QString name = QStringLiteral("„%1“").arg(QFileInfo(path).fileName());
    const FileLook look = lookAt(path);
    if (!look.regular)
        return QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(name);
    if (!look.readable)
        return QStringLiteral("%1 lässt sich nicht lesen: Es fehlt die Berechtigung.").arg(name);
    if (look.size == 0)
        return QStringLiteral("%1 ist leer.").arg(name);
    // Text of some kind is never a database (one starts with its header or
    // with random salt) and is not handed to the engine.
    if (looksLikeText(look.head))
        return describeUnopenedFile(name, look);

    if (!db.openWithKeyOrPlain(path)) {
        // Without its library no file opens; that is the reason, not the file.
        if (!sqliteLibrary().loaded())
            return sqliteLibrary().problem;
        return describeUnopenedFile(name, look);
    }
    const std::optional<SqlResultSet> tables = db.select(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {QStringLiteral("Saetze")});
    if (!tables || tables->rowCount() != 1 || tables->valueAt(0, 0) == QLatin1String("0")) {
        db.close();
        return QStringLiteral("%1 enthält keine Formulierungshilfen: Die Tabelle der Sätze fehlt.").arg(name);
    }
    // Damaged pages would show as empty lists later; they are told now.
    const std::optional<SqlResultSet> check = db.select(QStringLiteral("PRAGMA quick_check(1)"));
    if (!check || check->rowCount() != 1 || check->valueAt(0, 0) != QLatin1String("ok")) {
        db.close();
        return QStringLiteral("%1 ist beschädigt: Teile der Datei lassen sich nicht mehr lesen.").arg(name);
    }
    return QString();
}

}  // namespace

QString SentenceDBOpener::keyCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/keys");
}

std::unique_ptr<SentenceDatabase> SentenceDBOpener::open(const QString& path, QString* problem)
{
    return openWithKeysIn(path, keyCacheFolder(), problem);
}

std::unique_ptr<SentenceDatabase> SentenceDBOpener::openWithKeysIn(const QString& path, const QString& keyCache,
                                                                   QString* problem)
{
    auto db = std::make_unique<SentenceDatabase>();
    db->setKeyCacheFolder(keyCache);
    const QString reason = openSentenceDatabaseFile(*db, path);
    if (problem)
        *problem = reason;
    if (!reason.isEmpty())
        db.reset();
    return db;
}

QString SentenceDBOpener::check(const QString& path)
{
    SentenceDatabase probe;
    probe.setKeyCacheFolder(keyCacheFolder());
    const QString problem = openSentenceDatabaseFile(probe, QFileInfo(path).absoluteFilePath());
    probe.close();
    return problem;
}

void SentenceDBOpener::startAhead(const QString& path)
{
    // The folder is looked up here: the worker asks nothing of the application.
    const QString keyCache = keyCacheFolder();
    m_ahead = std::async(std::launch::async,
                         [path, keyCache] {
                             OpenedAhead opened{path, openWithKeysIn(path, keyCache, nullptr)};
                             if (opened.db)
                                 startup::markDatabaseOpen("worker thread: sentence database opened",
                                                           opened.db->keyOrigin());
                             return opened;
                         });
}

std::unique_ptr<SentenceDatabase> SentenceDBOpener::takeOpenedAhead(const QString& path)
{
    if (!m_ahead.valid())
        return nullptr;
    OpenedAhead opened = m_ahead.get();
    if (opened.path != path)
        return nullptr;  // closed with it
    return std::move(opened.db);
}
