#include "KeptCriterionTexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "App.h"
#include "FileFunctions.h"

namespace keptcriteria {

namespace {

const QString kPrefix = QStringLiteral("kriterientexte-");
const QString kSuffix = QStringLiteral(".qmkriterientexte");
const QString kOfferTitle = QStringLiteral("Nicht gesicherte Kriterientexte");

QJsonObject encode(const Texts& texts)
{
    QJsonArray list;
    for (const Text& t : texts.texts) {
        QJsonObject o;
        o[QStringLiteral("category")] = t.mainCat;
        o[QStringLiteral("subCategory")] = t.subCat;
        o[QStringLiteral("group")] = t.group;
        o[QStringLiteral("text")] = t.text;
        o[QStringLiteral("stored")] = t.stored;
        list.append(o);
    }
    QJsonObject o;
    o[QStringLiteral("database")] = texts.database;
    o[QStringLiteral("texts")] = list;
    return o;
}

bool decode(const QJsonObject& o, Texts* texts)
{
    if (!o.value(QStringLiteral("texts")).isArray())
        return false;
    texts->database = o.value(QStringLiteral("database")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("texts")).toArray()) {
        const QJsonObject t = v.toObject();
        for (const char* key : {"category", "subCategory", "group", "text"})
            if (!t.value(QLatin1String(key)).isString())
                return false;
        texts->texts.append({t.value(QStringLiteral("category")).toString(),
                             t.value(QStringLiteral("subCategory")).toString(),
                             t.value(QStringLiteral("group")).toString(), t.value(QStringLiteral("text")).toString(),
                             t.value(QStringLiteral("stored")).toString()});
    }
    return !texts->texts.isEmpty();
}

QString listed(const QList<Text>& texts)
{
    QString list;
    for (const Text& t : texts)
        list += QStringLiteral("\n• %1 / %2: „%3“ (gesichert ist „%4“)").arg(t.mainCat, t.subCat, t.text, t.stored);
    return list;
}

void offerOne(const Texts& kept)
{
    App& app = App::instance();
    QString explanation =
        QStringLiteral("Das Programm wurde zuletzt beendet, während geänderte Kriterientexte noch nicht in der "
                       "Formulierungshilfen-Datenbank gesichert waren (sie konnte nicht beschrieben werden, z. B. "
                       "weil ein anderes Programm sie gerade benutzte):\n") +
        listed(kept.texts);
    const SentenceDatabase* db = app.sentenceDatabase();
    if (!kept.database.isEmpty() && (!db || !files::sameFile(kept.database, db->databaseFile()))) {
        // Written only into the database they were typed for.
        explanation += QStringLiteral("\n\nSie gehören zur Formulierungshilfen-Datenbank „%1“, die jetzt nicht "
                                      "geöffnet ist. Mit „Später“ werden Sie beim nächsten Start wieder gefragt.")
                           .arg(QDir::toNativeSeparators(kept.database));
        if (app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Später"), QStringLiteral("Verwerfen"),
                                  QString()) == 0)
            kept::remove(kept.file);
        return;
    }
    explanation += QStringLiteral("\n\nSollen sie jetzt gesichert werden? Mit „Später“ werden Sie beim nächsten "
                                  "Start wieder gefragt.");
    QList<Text> left = kept.texts;
    for (;;) {
        const int answer = app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Sichern"),
                                                 QStringLiteral("Verwerfen"), QStringLiteral("Später"));
        if (answer < 0)
            return;
        // A refusal is told by App, and the question comes again.
        while (answer == 1 && !left.isEmpty() &&
               app.PutSatz2SGN(left.first().mainCat, left.first().subCat, left.first().group, left.first().text))
            left.removeFirst();
        if (left.isEmpty() || answer == 0) {
            kept::remove(kept.file);
            return;
        }
    }
}

}  // namespace

kept::File newFile()
{
    return kept::File(kPrefix, kSuffix);
}

bool write(kept::File& file, const QString& folder, const Texts& texts, QString* error)
{
    return file.write(folder, encode(texts), error);
}

QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable)
{
    return kept::claimAs<Claim>(
        folder, kPrefix, kSuffix,
        [](const kept::Claim& held, Claim* texts) {
            texts->texts.file = held.file;
            return decode(held.content, &texts->texts);
        },
        unreadable);
}

void offer(const QString& folder)
{
    QStringList unreadable;
    for (const std::shared_ptr<Claim>& held : claim(folder, &unreadable))
        offerOne(held->texts);
    App::instance().offerToSetAside(kOfferTitle, QStringLiteral("Diese aufbewahrten Kriterientexte"), unreadable);
}

}  // namespace keptcriteria
