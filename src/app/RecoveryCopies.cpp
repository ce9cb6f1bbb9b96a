#include "RecoveryCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include <unistd.h>

namespace recovery {

namespace {

const QString kDocumentSuffix = QStringLiteral(".qmkopfnoten");
const QString kInfoSuffix = QStringLiteral(".info");
const QString kIdPrefix = QStringLiteral("schueler-");

int numberOf(const QString& id)
{
    return id.mid(kIdPrefix.size()).toInt();
}

// One line per value; a value never holds a line break (file names and pupil
// names are cleaned of control characters before they get here, and the
// ones that are not are escaped).
QString escaped(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return out;
}

QString unescaped(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace

QString Store::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Wiederherstellung");
}

QString Store::documentPath(const QString& id) const
{
    return m_folder + QLatin1Char('/') + id + kDocumentSuffix;
}

QString Store::infoPath(const QString& id) const
{
    return m_folder + QLatin1Char('/') + id + kInfoSuffix;
}

QString Store::newId() const
{
    int highest = 0;
    const QStringList names = QDir(m_folder).entryList({kIdPrefix + QStringLiteral("*")}, QDir::Files);
    for (const QString& name : names)
        highest = std::max(highest, numberOf(QFileInfo(name).completeBaseName()));
    return kIdPrefix + QString::number(highest + 1);
}

bool Store::keep(const Copy& copy, const std::function<bool(const QString&, QString*)>& writeDocument,
                 QString* error)
{
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(m_folder);
        return false;
    }
    if (!writeDocument(documentPath(copy.id), error))
        return false;
    const QByteArray info = (QStringLiteral("file=") + escaped(copy.documentFile) + QStringLiteral("\nname=") +
                             escaped(copy.pupilName) + QStringLiteral("\nseen=") +
                             QString::fromLatin1(copy.seenOnDisk.toHex()) + QLatin1Char('\n'))
                                .toUtf8();
    QSaveFile file(infoPath(copy.id));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(info) == info.size() && file.flush() &&
                         ::fsync(file.handle()) == 0 && file.error() == QFileDevice::NoError && file.commit();
    if (!written) {
        if (file.isOpen())
            file.cancelWriting();
        if (error)
            *error = QStringLiteral("„%1“ kann nicht geschrieben werden.").arg(infoPath(copy.id));
        return false;
    }
    return true;
}

QList<Copy> Store::copies() const
{
    QList<Copy> found;
    static const QRegularExpression idPattern(QStringLiteral("^schueler-[0-9]+$"));
    const QStringList names = QDir(m_folder).entryList({kIdPrefix + QStringLiteral("*") + kDocumentSuffix}, QDir::Files);
    for (const QString& name : names) {
        Copy copy;
        copy.id = name.chopped(kDocumentSuffix.size());
        if (!idPattern.match(copy.id).hasMatch())
            continue;
        copy.document = documentPath(copy.id);
        QFile info(infoPath(copy.id));
        if (info.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(info.readAll()).split(QLatin1Char('\n'))) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                const QString key = line.left(eq);
                const QString value = line.mid(eq + 1);
                if (key == QStringLiteral("file"))
                    copy.documentFile = unescaped(value);
                else if (key == QStringLiteral("name"))
                    copy.pupilName = unescaped(value);
                else if (key == QStringLiteral("seen"))
                    copy.seenOnDisk = QByteArray::fromHex(value.toLatin1());
            }
        }
        found << copy;
    }
    std::sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) { return numberOf(a.id) < numberOf(b.id); });
    return found;
}

void Store::remove(const QString& id)
{
    if (id.isEmpty())
        return;
    QFile::remove(documentPath(id));
    QFile::remove(infoPath(id));
}

}  // namespace recovery
