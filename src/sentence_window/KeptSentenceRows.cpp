/*
 * Stores rows of the sentence list as JSON objects in kept files named by a fixed prefix and
 * suffix, and reads them back. `encode` and `decode` are the two halves of one format: `write` and
 * `keep` use the first, `claim` runs the second on each file the kept store hands over. The file's
 * own path is never written into the JSON.
 */
#include "KeptSentenceRows.h"

#include <QJsonObject>

namespace keptrows {

namespace {

const QString kPrefix = QStringLiteral("formulierungen-");
const QString kSuffix = QStringLiteral(".qmformulierungen");

// The keys here must match those `decode` reads; `file` is left out, since it comes from where the
// file lies.
QJsonObject encode(const Rows& rows)
{
    QJsonObject o;
    o[QStringLiteral("superCategory")] = rows.place.superCategory;
    o[QStringLiteral("category")] = rows.place.category;
    o[QStringLiteral("subCategory")] = rows.place.subCategory;
    o[QStringLiteral("grade")] = rows.place.grade;
    o[QStringLiteral("categoryLine")] = rows.place.categoryLine;
    o[QStringLiteral("classLevel")] = rows.place.classLevel;
    o[QStringLiteral("useDu")] = rows.place.useDu;
    o[QStringLiteral("read")] = rows.read;
    o[QStringLiteral("text")] = rows.text;
    o[QStringLiteral("database")] = rows.database;
    return o;
}

bool decode(const QJsonObject& o, Rows* rows)
{
    // Only these six keys must hold strings. `categoryLine`, `classLevel`, `useDu` and `database`
    // may be absent or of another type, and then take Qt's defaults (empty, 0, false). A refusal
    // returns before `rows` is touched.
    for (const char* key : {"superCategory", "category", "subCategory", "grade", "read", "text"})
        if (!o.value(QLatin1String(key)).isString())
            return false;
    rows->place.superCategory = o.value(QStringLiteral("superCategory")).toString();
    rows->place.category = o.value(QStringLiteral("category")).toString();
    rows->place.subCategory = o.value(QStringLiteral("subCategory")).toString();
    rows->place.grade = o.value(QStringLiteral("grade")).toString();
    rows->place.categoryLine = o.value(QStringLiteral("categoryLine")).toString();
    rows->place.classLevel = o.value(QStringLiteral("classLevel")).toInt();
    rows->place.useDu = o.value(QStringLiteral("useDu")).toBool();
    rows->read = o.value(QStringLiteral("read")).toString();
    rows->text = o.value(QStringLiteral("text")).toString();
    rows->database = o.value(QStringLiteral("database")).toString();
    return true;
}

}  // namespace

kept::File newFile()
{
    return kept::File(kPrefix, kSuffix);
}

bool write(kept::File& file, const QString& folder, const Rows& rows, QString* error)
{
    return file.write(folder, encode(rows), error);
}

QString keep(const QString& folder, const Rows& rows, QString* error)
{
    // A fresh file each call, so every kept set of rows gets a file of its own.
    kept::File file = newFile();
    if (!write(file, folder, rows, error))
        return QString();
    // The path is read while the file is still held, before it is let go of.
    const QString path = file.path();
    file.release();
    return path;
}

QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable)
{
    return kept::claimAs<Claim>(
        folder, kPrefix, kSuffix,
        [](const kept::Claim& held, Claim* rows) {
            // Set before decoding, as `decode` never writes `file`; the claimed file's path is the
            // only source for it.
            rows->rows.file = held.file;
            return decode(held.content, &rows->rows);
        },
        unreadable);
}

bool remove(const QString& file)
{
    return kept::remove(file);
}

}  // namespace keptrows
