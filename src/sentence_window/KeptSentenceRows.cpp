#include "KeptSentenceRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "FileFunctions.h"

namespace keptrows {

namespace {

const QString kPrefix = QStringLiteral("formulierungen-");
const QString kSuffix = QStringLiteral(".qmformulierungen");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool privateFolder(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    if (!info.exists() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!QFileInfo(folder).isDir() ||
        !QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ kann nicht nur für Sie lesbar gemacht werden.")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QByteArray encode(const Rows& rows)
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
    return QJsonDocument(o).toJson();
}

bool decode(const QByteArray& data, Rows* rows)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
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

// A new file of `folder`, created here and nowhere else (O_EXCL), 0600.
QString claimNewName(const QString& folder)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name =
            QStringLiteral("%1%2-%3-%4%5")
                .arg(kPrefix)
                .arg(QDateTime::currentMSecsSinceEpoch())
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                .arg(kSuffix);
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            return file.fileName();
        if (file.exists())
            continue;
        return QString();
    }
    return QString();
}

}  // namespace

QString keep(const QString& folder, const Rows& rows, QString* error)
{
    if (!privateFolder(folder, error))
        return QString();
    const QString path = claimNewName(folder);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Im Ordner „%1“ kann keine Datei angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    QSaveFile file(path);
    const QByteArray data = encode(rows);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) || file.write(data) != data.size() ||
        !file.commit()) {
        if (error)
            *error = QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        QFile::remove(path);
        return QString();
    }
    // Its name on the disk too, for a start after a crash. (Where that
    // fails, the file stays: it may have reached the disk all the same.)
    if (const int code = files::syncFolder(folder)) {
        if (error)
            *error = QStringLiteral("„%1“ kann nicht sicher geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(path),
                              files::writeFailure(code, QString::fromLocal8Bit(std::strerror(code))));
        return QString();
    }
    return path;
}

QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable)
{
    QList<std::shared_ptr<Claim>> claims;
    const QDir dir(folder);
    // The names begin with the time they were kept: sorted by name, oldest first.
    const QStringList names =
        dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile())
            continue;
        auto held = std::make_shared<Claim>();
        held->lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        held->lock->setStaleLockTime(0);
        if (!held->lock->tryLock(0))
            continue;  // another program offers it now
        // Removed meanwhile by the program that held it.
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !decode(file.readAll(), &held->rows)) {
            if (unreadable)
                *unreadable << QDir::toNativeSeparators(path);
            continue;
        }
        held->rows.file = path;
        claims << held;
    }
    return claims;
}

bool remove(const QString& file)
{
    return QFile::remove(file);
}

}  // namespace keptrows
