#include "PupilDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "Schueler.h"
#include "TextFunctions.h"

namespace pupildoc {

namespace {

const QString kRoot = QStringLiteral("QuillmarkKopfnoten");
const QString kGroupsElement = QStringLiteral("KopfnotenSatzgruppen");
const QString kCriterionElement = QStringLiteral("Kriterium");
const QString kGroupAttribute = QStringLiteral("Satzgruppe");
// A pupil document is a few hundred bytes; anything far larger is no pupil.
constexpr qint64 kMaxFileSize = 1024 * 1024;
constexpr int kEntityExpansionLimit = 1024;
// Criteria named in the warning about another catalogue; the rest are counted.
constexpr int kNamedCriteria = 3;

bool is(QStringView name, const QString& wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

ReadResult xmlError(const QString& reason)
{
    ReadResult result;
    result.status = ReadResult::XmlError;
    result.message = QStringLiteral("XML error: ") + reason;
    return result;
}

}  // namespace

ReadResult parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    ReadResult result;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!rootSeen) {
            rootSeen = true;
            if (!is(reader.name(), kRoot)) {
                result.status = ReadResult::WrongRoot;
                // The whole document must still be well-formed XML.
                while (!reader.atEnd())
                    reader.readNext();
                break;
            }
            continue;
        }
        const QString element = reader.name().toString();
        const QString group = reader.attributes().value(kGroupAttribute).toString().trimmed();
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (reader.hasError())
            break;
        if (value.isEmpty())
            continue;
        Content& c = result.content;
        if (is(element, QStringLiteral("Vorname")))
            c.vorname = value;
        else if (is(element, QStringLiteral("Name")))
            c.name = value;
        else if (is(element, QStringLiteral("Geschlecht")))
            c.geschlecht = value;
        else if (is(element, QStringLiteral("Klasse")))
            c.klasse = value;
        else if (is(element, QStringLiteral("Kopfnoten")))
            c.kopfnoten = value;
        else if (is(element, kGroupsElement))
            c.groups = value;
        else if (is(element, kCriterionElement) && !group.isEmpty())
            c.criteria.append({group, value});
    }
    if (reader.hasError())
        return xmlError(reader.errorString());
    if (!rootSeen)
        return xmlError(QStringLiteral("Premature end of document."));
    if (result.status == ReadResult::WrongRoot)
        result.content = Content();
    return result;
}

ReadResult readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return xmlError(file.errorString());
    if (file.size() > kMaxFileSize)
        return xmlError(QStringLiteral("Die Datei ist zu groß für ein Schülerdokument."));
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize)
        return xmlError(QStringLiteral("Die Datei ist zu groß für ein Schülerdokument."));
    return parse(bytes);
}

QString apply(const Content& content, Schueler& pupil)
{
    if (content.vorname)
        pupil.setVorname(*content.vorname);
    if (content.name)
        pupil.setName(*content.name);
    if (content.klasse)
        pupil.setKlasse(text::intValInt(*content.klasse));
    if (content.geschlecht)
        pupil.setGeschlecht(text::intValInt(*content.geschlecht));
    if (!content.kopfnoten)
        return QString();
    QString digits = content.kopfnoten->trimmed();
    if (content.groups) {
        // A group number whose criterion reads differently here is another
        // criterion: its rating is not placed on it.
        const QStringList groups = content.groups->trimmed().split(QLatin1Char('|'));
        QStringList others;
        for (const auto& [group, recorded] : content.criteria) {
            const int row = pupil.findIndex(QString(), QString(), group);
            if (row < 0 || pupil.KNSatzCol[row].trimmed() == recorded.trimmed())
                continue;
            others.append(QStringLiteral("„%1“").arg(recorded.trimmed()));
            for (int p = 0; p < digits.size() && p < groups.size(); ++p)
                if (groups[p].trimmed().compare(group, Qt::CaseInsensitive) == 0)
                    digits[p] = QLatin1Char('0');
        }
        QStringList warnings;
        if (!others.isEmpty()) {
            // The message box has room for a few names.
            QString names = others.mid(0, kNamedCriteria).join(QStringLiteral(", "));
            if (others.size() > kNamedCriteria)
                names += QStringLiteral(" und %1 weiteren Kriterien").arg(others.size() - kNamedCriteria);
            warnings.append(QStringLiteral("Dieses Schülerdokument wurde mit einem anderen Kriterienkatalog "
                                           "bewertet. Nicht angezeigt werden die Bewertungen zu %1. Die Datei "
                                           "bleibt unverändert, bis Sie den Schüler sichern.")
                                .arg(names));
        }
        const int unplaced = pupil.setKopfnotenByGroups(digits, *content.groups);
        if (unplaced > 0)
            warnings.append(QStringLiteral("%1 Bewertung(en) dieses Schülerdokuments gehören zu Kriterien, die es "
                                           "in der geöffneten Datenbank nicht gibt. Sie werden nicht angezeigt und "
                                           "beim nächsten Sichern nicht mehr gespeichert.")
                                .arg(unplaced));
        return warnings.join(QStringLiteral("\n\n"));
    }
    pupil.setKopfnoten(digits);
    const int criteria = pupil.criterionCount();
    if (digits.size() == criteria)
        return QString();
    return QStringLiteral("Dieses Schülerdokument enthält %1 Kopfnoten, die geöffnete Datenbank aber %2 Kriterien. "
                          "Die Bewertungen können deshalb bei anderen Kriterien stehen als beim Sichern. Bitte "
                          "prüfen Sie die Bewertungen, bevor Sie das Dokument sichern.")
        .arg(digits.size())
        .arg(criteria);
}

QByteArray write(const Schueler& pupil)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("2"));
    xml.writeTextElement(QStringLiteral("Vorname"), pupil.getVorname());
    xml.writeTextElement(QStringLiteral("Name"), pupil.getName());
    xml.writeTextElement(QStringLiteral("Geschlecht"), QString::number(pupil.getGeschlecht()));
    if (pupil.hasKlasse())
        xml.writeTextElement(QStringLiteral("Klasse"), QString::number(pupil.getKlasse()));
    xml.writeTextElement(QStringLiteral("Kopfnoten"), pupil.getKopfnotenString());
    xml.writeTextElement(kGroupsElement, pupil.getKopfnotenGroups());
    for (int i = 0; i < pupil.rowCount(); ++i) {
        const double r = std::trunc(pupil.KNRatingCol[i]);
        if (pupil.KNSatzgruppenCol[i].isEmpty() || r < 1 || r > 5)
            continue;
        xml.writeStartElement(kCriterionElement);
        xml.writeAttribute(kGroupAttribute, pupil.KNSatzgruppenCol[i]);
        xml.writeCharacters(pupil.KNSatzCol[i]);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool writeFile(const QString& path, const Schueler& pupil, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = write(pupil);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString defaultName(const Schueler& pupil)
{
    QString name = pupil.getName() + QStringLiteral(", ") + pupil.getVorname() + kExtension;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString copyName(const QString& filePath)
{
    QString name = QFileInfo(filePath).fileName();
    const qsizetype at = name.indexOf(kExtension, 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.replace(at, kExtension.size(), QStringLiteral(" Kopie") + kExtension);
    return name;
}

}  // namespace pupildoc
