#include "PupilDocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "FileFunctions.h"
#include "KopfnotenTransfer.h"
#include "Schueler.h"
#include "TextFunctions.h"

namespace pupildoc {

namespace {

const QString kRoot = QStringLiteral("QuillmarkKopfnoten");
const QString kGroupsElement = QStringLiteral("KopfnotenSatzgruppen");
const QString kCriterionElement = QStringLiteral("Kriterium");
const QString kGroupAttribute = QStringLiteral("Satzgruppe");
const QString kMainCatAttribute = QStringLiteral("Kategorie");
const QString kSubCatAttribute = QStringLiteral("Unterkategorie");
constexpr int kEntityExpansionLimit = 1024;
// Criteria named in the warning about another catalogue; the rest are counted.
constexpr int kNamedCriteria = 3;
// A pupil document is three levels deep; this leaves room for any harmless
// wrapping and stops a document built to exhaust the stack.
constexpr int kMaxDepth = 256;

bool is(QStringView name, const QString& wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// One element below the root, by its name; `value` without the white space around it.
void take(const QString& element, const Content::Criterion& criterion, const QString& value, Content& c)
{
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
    else if (is(element, kCriterionElement) && !criterion.group.isEmpty())
        c.criteria.append({criterion.group, value, criterion.mainCat, criterion.subCat});
}

// Texts as a reader takes them: any run of white space (a line break, the
// indentation of a text another tool wrapped) is one blank, none at the
// ends; case is ignored, and so is the Unicode form: a catalogue made on a
// Mac holds "ü" as "u" and a combining diaeresis.
bool sameWords(const QString& a, const QString& b)
{
    const auto words = [](const QString& text) { return text.normalized(QString::NormalizationForm_C).simplified(); };
    return words(a).compare(words(b), Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& text)
{
    return QStringLiteral("„%1“").arg(text.simplified());
}

// "„A“, „B“, „C“ und 2 weiteren Kriterien": the message box has room for a few names.
QString someNames(const QStringList& names)
{
    QString text = names.mid(0, kNamedCriteria).join(QStringLiteral(", "));
    if (names.size() > kNamedCriteria)
        text += QStringLiteral(" und %1 weiteren Kriterien").arg(names.size() - kNamedCriteria);
    return text;
}

// A document without group numbers: its digits by position.
QString applyByPosition(const QString& digits, Schueler& pupil)
{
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
    int depth = 0;
    // The element below the root being read, and its text so far (the text
    // of any elements inside it included).
    QString element;
    Content::Criterion attributes;
    QString value;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty())
                return xmlError(QStringLiteral("Das Dokument deklariert Entitäten; ein Schülerdokument enthält keine."));
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return xmlError(QStringLiteral("Das Dokument ist zu tief verschachtelt für ein Schülerdokument."));
            if (depth == 1) {
                rootSeen = true;
                // Another root is no pupil, but the whole document must still be well-formed XML.
                if (!is(reader.name(), kRoot))
                    result.status = ReadResult::WrongRoot;
            } else if (depth == 2) {
                element = reader.name().toString();
                const QXmlStreamAttributes a = reader.attributes();
                attributes.group = a.value(kGroupAttribute).toString().trimmed();
                attributes.mainCat = a.value(kMainCatAttribute).toString().simplified();
                attributes.subCat = a.value(kSubCatAttribute).toString().simplified();
                value.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 2 && result.status == ReadResult::Ok)
                value += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2 && result.status == ReadResult::Ok && !value.trimmed().isEmpty())
                take(element, attributes, value.trimmed(), result.content);
            --depth;
            break;
        default:
            break;
        }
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
    // A pipe or a device would block or never end: only regular files.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return xmlError(QStringLiteral("„%1“ ist keine gewöhnliche Datei.").arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return xmlError(file.errorString());
    if (file.size() > files::kLargestPupilDocument)
        return xmlError(QStringLiteral("Die Datei ist zu groß für ein Schülerdokument."));
    const QByteArray bytes = file.read(files::kLargestPupilDocument + 1);
    if (bytes.size() > files::kLargestPupilDocument)
        return xmlError(QStringLiteral("Die Datei ist zu groß für ein Schülerdokument."));
    return parse(bytes);
}

QString apply(const Content& content, Schueler& pupil)
{
    if (content.vorname)
        pupil.setVorname(cleanName(*content.vorname).trimmed());
    if (content.name)
        pupil.setName(cleanName(*content.name).trimmed());
    if (content.klasse)
        pupil.setKlasse(text::intValInt(content.klasse->trimmed()));
    if (content.geschlecht)
        pupil.setGeschlecht(text::intValInt(content.geschlecht->trimmed()));
    if (!content.kopfnoten)
        return QString();
    QString digits = content.kopfnoten->trimmed();
    if (!content.groups)
        return applyByPosition(digits, pupil);

    QStringList groups = content.groups->trimmed().split(QLatin1Char('|'));
    for (QString& g : groups)
        g = g.trimmed();
    QStringList warnings;
    const auto unrate = [&](const QString& group) {
        for (int p = 0; p < digits.size() && p < groups.size(); ++p)
            if (groups[p].compare(group, Qt::CaseInsensitive) == 0)
                digits[p] = QLatin1Char('0');
    };
    const auto nameOf = [&](const QString& group) {
        const int row = pupil.findIndex(QString(), QString(), group);
        return row >= 0 ? quoted(pupil.KNSatzCol[row]) : QStringLiteral("Satzgruppe %1").arg(group);
    };

    // A group number written twice with different grades: neither is the rating.
    QHash<QString, int> ratingOf;
    QStringList twice;
    for (int p = 0; p < digits.size() && p < groups.size(); ++p) {
        const QString key = groups[p].toLower();
        const int rating = kntransfer::ratingOfDigit(digits[p]);
        const auto seen = ratingOf.constFind(key);
        if (seen == ratingOf.constEnd())
            ratingOf.insert(key, rating);
        else if (*seen != rating && !twice.contains(key))
            twice.append(key);
    }
    QStringList twiceNames;
    for (const QString& group : twice) {
        twiceNames.append(nameOf(group));
        unrate(group);
    }
    if (!twiceNames.isEmpty())
        warnings.append(QStringLiteral("Dieses Schülerdokument ist beschädigt: Es enthält für %1 mehrere "
                                       "verschiedene Bewertungen. Nicht angezeigt werden deshalb die Bewertungen zu "
                                       "%2. Die Datei bleibt unverändert, bis Sie den Schüler sichern.")
                            .arg(twice.size() == 1 ? QStringLiteral("ein Kriterium")
                                                   : QStringLiteral("%1 Kriterien").arg(twice.size()),
                                 someNames(twiceNames)));

    // Whether each rated criterion is the one of its group number here.
    int same = 0;
    int other = 0;
    QList<const Content::Criterion*> others;
    QList<const Content::Criterion*> undecided;
    for (const Content::Criterion& c : content.criteria) {
        const int row = pupil.findIndex(QString(), QString(), c.group);
        if (row < 0 || ratingOf.value(c.group.toLower()) == 0 || twice.contains(c.group.toLower()))
            continue;  // not rated here, or told about already
        bool matches;
        if (!c.mainCat.isEmpty() || !c.subCat.isEmpty()) {
            // The categories alone do not tell a renumbered catalogue, whose
            // groups hold other criteria of the same categories; a text the
            // teacher cannot edit must read the same as well.
            matches = sameWords(c.mainCat, pupil.KNMainCatsCol[row]) && sameWords(c.subCat, pupil.KNSubCatsCol[row]) &&
                      (pupil.KNSatzAenderbarCol[row] || sameWords(c.text, pupil.KNSatzCol[row]));
        } else if (sameWords(c.text, pupil.KNSatzCol[row])) {
            matches = true;
        } else if (pupil.KNSatzAenderbarCol[row]) {
            // A teacher may have edited this text since.
            undecided.append(&c);
            continue;
        } else {
            matches = false;
        }
        if (matches) {
            ++same;
        } else {
            ++other;
            others.append(&c);
        }
    }
    const bool sameGroups = groups == pupil.getKopfnotenGroups().split(QLatin1Char('|'));
    if (other > 0 || (same == 0 && !sameGroups))
        others += undecided;
    if (!others.isEmpty()) {
        QStringList names;
        for (const Content::Criterion& c : content.criteria) {  // in the document's order
            if (!others.contains(&c))
                continue;
            names.append(quoted(c.text));
            unrate(c.group);
        }
        warnings.append(QStringLiteral("Dieses Schülerdokument wurde mit einem anderen Kriterienkatalog "
                                       "bewertet. Nicht angezeigt werden die Bewertungen zu %1. Die Datei "
                                       "bleibt unverändert, bis Sie den Schüler sichern.")
                            .arg(someNames(names)));
    }
    const int unplaced = pupil.setKopfnotenByGroups(digits, groups.join(QLatin1Char('|')));
    if (unplaced > 0)
        warnings.append(QStringLiteral("%1 Bewertung(en) dieses Schülerdokuments gehören zu Kriterien, die es "
                                       "in der geöffneten Datenbank nicht gibt. Sie werden nicht angezeigt und "
                                       "beim nächsten Sichern nicht mehr gespeichert.")
                            .arg(unplaced));
    return warnings.join(QStringLiteral("\n\n"));
}

QByteArray write(const Schueler& pupil, QString* error)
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
        xml.writeAttribute(kMainCatAttribute, pupil.KNMainCatsCol[i]);
        xml.writeAttribute(kSubCatAttribute, pupil.KNSubCatsCol[i]);
        xml.writeCharacters(pupil.KNSatzCol[i]);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer drops what XML cannot hold (a control character, half of a
    // surrogate pair) and only flags it: such a document is never saved.
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("Der Vor- oder Nachname enthält ein Zeichen, das sich nicht sichern lässt. "
                                    "Bitte geben Sie den Namen neu ein.");
        return QByteArray();
    }
    return bytes;
}

bool writeFile(const QString& path, const Schueler& pupil, QString* error)
{
    const QByteArray bytes = write(pupil, error);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return files::openToSave(file, error) && files::writeToSave(file, bytes, error) &&
           files::commitSaved(file, error);
}

QString cleanName(const QString& text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
            ++i;  // a whole pair: a character beyond the first plane
            continue;
        }
        const char16_t u = c.unicode();
        const bool xmlCannotHold = c.isSurrogate() || u == 0xfffe || u == 0xffff;
        if (c.category() == QChar::Other_Control || xmlCannotHold)
            clean[i] = QLatin1Char(' ');
    }
    return clean;
}

QByteArray fingerprint(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

QString withExtension(const QString& path)
{
    if (path.isEmpty() || path.endsWith(kExtension, Qt::CaseInsensitive))
        return path;
    return path + kExtension;
}

QString defaultName(const Schueler& pupil)
{
    QString name = pupil.getName() + QStringLiteral(", ") + pupil.getVorname() + kExtension;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // A name that begins with a point is a hidden file, which the open
    // dialog never lists.
    qsizetype points = 0;
    while (points < name.size() && name.at(points) == QLatin1Char('.'))
        ++points;
    return name.mid(points);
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
