/*
 * Builds the program's eight file types once, as a static table, and names what kind of file a
 * path is. The fixed accessors index into that table with the Index enum, so the enum order must
 * match the order of the make() calls. TypeOfFile matches a name by extension against the table.
 * KindOfFile weighs Qt's MIME database against the table's German labels. FileLine wraps that kind
 * into a message line.
 */
#include "FileTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Positions in All(): reordering the table without this enum makes the named accessors return the
// wrong types.
enum Index { kNewDb, kOldDb, kSentenceDb, kBinary, kSchueler1, kAppText, kSchueler2, kText };

// Turns the UTF-8 literals into one entry; mimeType and conformsTo are never set here, so they
// stay empty.
FileType make(const char* name, const char* extension, const char* macType, const char* macCreator,
              bool imported, const char* identifierSuffix, const char* label)
{
    FileType t;
    t.label = QString::fromUtf8(label);
    t.name = QString::fromUtf8(name);
    t.extension = QString::fromUtf8(extension);
    t.macType = QString::fromUtf8(macType);
    t.macCreator = QString::fromUtf8(macCreator);
    t.imported = imported;
    // An empty suffix leaves the identifier empty, as for the binary and both text types.
    // Otherwise the identifier is kIdentifierPrefix followed by the suffix.
    if (*identifierSuffix)
        t.identifier = FileTypes::kIdentifierPrefix + QString::fromUtf8(identifierSuffix);
    return t;
}

}  // namespace

QString FileType::dialogFilter() const
{
    // Example: label "Kopfnoten-Dokument" with extension ".qmkopfnoten" gives "Kopfnoten-Dokument
    // (*.qmkopfnoten)". An empty extension gives "Programm (*)".
    return label + QStringLiteral(" (*") + extension + QLatin1Char(')');
}

const std::vector<FileType>& FileTypes::All()
{
    // Built on the first call and kept for the program's life, so the references returned by the
    // accessors stay valid.
    static const std::vector<FileType> types{
        make("Orvane/newdatabase", ".rbd", "Rdb2", "????", true, ".qmman.realnewdatabase", "Satzdatenbank"),
        make("Orvane/database", ".rbd", "Rdb2", "RBv2", true, ".qmman.realolddatabase", "Satzdatenbank"),
        make("QMMan/SentenceDB", ".rbd", "????", "QMMb", false, ".qmman.sentencedatabase", "Satzdatenbank"),
        make("application/binary", "", "", "", true, "", "Programm"),
        make("QMMan/schueler1", ".qmk", "TEXT", "QMMb", true, ".qmman.kopfnoten-old", "Älteres Kopfnoten-Dokument"),
        make("application/text", ".txt", "TEXT", "????", true, "", "Textdatei"),
        make("QMMan/schueler2", ".qmkopfnoten", "TEXT", "QMMb", false, ".qmman.kopfnoten", "Kopfnoten-Dokument"),
        make("text", "", "TEXT", "R*ch", true, "", "Text"),
    };
    return types;
}

void FileTypes::Initialize()
{
    // Calling All() forces the static table into being; later calls find it already built.
    All();
}

const FileType& FileTypes::OrvaneNewdatabase() { return All()[kNewDb]; }
const FileType& FileTypes::OrvaneDatabase() { return All()[kOldDb]; }
const FileType& FileTypes::QMManSentenceDB() { return All()[kSentenceDb]; }
const FileType& FileTypes::ApplicationBinary() { return All()[kBinary]; }
const FileType& FileTypes::QMManSchueler1XML() { return All()[kSchueler1]; }
const FileType& FileTypes::ApplicationText() { return All()[kAppText]; }
const FileType& FileTypes::QMManSchueler2XML() { return All()[kSchueler2]; }
const FileType& FileTypes::Text() { return All()[kText]; }

QString FileTypes::TypeOfFile(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    // No table entry has ".avo", so it is checked before the loop and yields the new-database
    // type's name.
    if (fileName.endsWith(QLatin1String(".avo"), Qt::CaseInsensitive))
        return OrvaneNewdatabase().name;
    // Registration order breaks ties. All three ".rbd" types match "x.rbd", so the first (the new
    // database) always wins. Types with an empty extension never match. The size check needs at
    // least one character before the extension, so a file named only ".rbd" matches nothing.
    for (const FileType& type : All()) {
        if (!type.extension.isEmpty() && fileName.size() > type.extension.size()
            && fileName.endsWith(type.extension, Qt::CaseInsensitive))
            return type.name;
    }
    return {};
}

namespace {

// A type of the system's MIME database in German words; empty when the table
// has none for it.
QString kindOfMimeType(const QMimeType& type)
{
    // Order matters. inherits() also holds for subtypes, and office formats can be ZIP-based, so
    // the office checks come before the archive check. text/plain, which many types inherit, comes
    // last.
    const QString name = type.name();
    const auto isA = [&type](const char* other) { return type.inherits(QLatin1String(other)); };
    const auto has = [&name](const char* part) { return name.contains(QLatin1String(part)); };
    if (isA("application/pdf"))
        return QStringLiteral("PDF-Dokument");
    if (isA("application/postscript"))
        return QStringLiteral("PostScript-Dokument");
    if (name.startsWith(QLatin1String("image/")))
        return QStringLiteral("Bild");
    if (name.startsWith(QLatin1String("audio/")))
        return QStringLiteral("Tondatei");
    if (name.startsWith(QLatin1String("video/")))
        return QStringLiteral("Video");
    if (has("spreadsheet") || has("ms-excel") || isA("text/csv"))
        return QStringLiteral("Tabelle");
    if (has("presentation") || has("ms-powerpoint"))
        return QStringLiteral("Präsentation");
    if (has("opendocument.text") || has("wordprocessingml") || isA("application/msword") ||
        isA("application/rtf") || isA("text/rtf") || has("abiword"))
        return QStringLiteral("Textdokument");
    if (has("opendocument") || has("officedocument") || isA("application/x-ole-storage"))
        return QStringLiteral("Office-Dokument");
    if (isA("application/x-sqlite3") || isA("application/vnd.sqlite3"))
        return QStringLiteral("SQLite-Datenbank");
    if (isA("application/zip") || isA("application/gzip") || isA("application/x-tar") ||
        isA("application/x-7z-compressed") || isA("application/x-xz") || isA("application/x-bzip") ||
        isA("application/zstd") || isA("application/vnd.rar"))
        return QStringLiteral("Archiv");
    if (isA("application/x-executable") || isA("application/x-sharedlib") || isA("application/x-pie-executable"))
        return QStringLiteral("Programm");
    if (isA("application/xml") || isA("text/xml"))
        return QStringLiteral("XML-Datei");
    if (isA("text/html"))
        return QStringLiteral("Webseite");
    if (isA("text/plain"))
        return QStringLiteral("Textdatei");
    return {};
}

// The German label of the type of ours that the file's name gives; empty for none.
QString labelOfOurType(const QString& path)
{
    // Looks up the label by the name TypeOfFile returns, so for ".rbd" it is the label of the
    // first entry with that name.
    const QString typeName = FileTypes::TypeOfFile(path);
    for (const FileType& type : FileTypes::All()) {
        if (type.name == typeName)
            return type.label;
    }
    return {};
}

}  // namespace

QString FileTypes::KindOfFile(const QString& path)
{
    const QFileInfo info(path);
    // Folders are answered first, so a folder with a dotted name is never typed by its extension.
    if (info.isDir())
        return QStringLiteral("Ordner");
    const QMimeDatabase mimes;
    // A missing file has no content to read, so only its extension is matched. A MIME kind beats
    // our own label here, and "Datei" is the last fallback.
    if (!info.exists()) {
        const QString byName = kindOfMimeType(mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension));
        if (!byName.isEmpty())
            return byName;
        const QString ours = labelOfOurType(path);
        return ours.isEmpty() ? QStringLiteral("Datei") : ours;
    }
    // Reached by an existing path that is neither a folder nor a regular file, such as a device or
    // a socket.
    if (!info.isFile())
        return QStringLiteral("keine gewöhnliche Datei");
    // An empty file gives its content nothing to tell, so it is named before the content match.
    if (info.size() == 0)
        return QStringLiteral("leere Datei");
    // The name and the content together (a photo renamed to ".qmkopfnoten"
    // is told by its content, an office document by its name: its content is
    // a mere ZIP archive).
    const QMimeType type = mimes.mimeTypeForFile(info, QMimeDatabase::MatchDefault);
    const QString kind = kindOfMimeType(type);
    // Plain text and XML are what our own documents are too: our name says more.
    const bool tellsLittle = kind == QLatin1String("Textdatei") || kind == QLatin1String("XML-Datei");
    // Example: a PNG renamed to ".qmkopfnoten" returns "Bild" here. A real pupil document, seen as
    // XML or plain text, falls through to our label "Kopfnoten-Dokument".
    if (!kind.isEmpty() && !tellsLittle)
        return kind;
    const QString ours = labelOfOurType(path);
    if (!ours.isEmpty())
        return ours;
    // No label of ours, so the weak "Textdatei" or "XML-Datei" is still better than nothing.
    if (!kind.isEmpty())
        return kind;
    // isDefault() means the database found nothing better than its fallback type. Otherwise the
    // type's own description is shown, in whatever language the MIME database supplies.
    return type.isDefault() ? QStringLiteral("unbekannte Art") : type.comment();
}

QString FileTypes::FileLine(const QString& path)
{
    const QFileInfo info(path);
    const QString kind = KindOfFile(path);
    // A path with no file-name part is shown whole. A dangling symlink fails exists() but passes
    // isSymLink(), so it is not called missing.
    return QStringLiteral("Datei: „%1“ (%2%3)")
        .arg(info.fileName().isEmpty() ? path : info.fileName(), kind,
             info.exists() || info.isSymLink() ? QString() : QStringLiteral(", nicht gefunden"));
}
