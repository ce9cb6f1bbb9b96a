#include "KeptCriterionTexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "App.h"
#include "AppWindows.h"
#include "KopfnotenTable.h"
#include "SessionEnd.h"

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

// Each text with what is stored now (`now`, parallel to `texts`): when that
// changed since the teacher began, she is told so.
QString listed(const QList<Text>& texts, const QStringList& now)
{
    QString list;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const Text& t = texts.at(i);
        list += QStringLiteral("\n• %1 / %2: „%3“ ").arg(t.mainCat, t.subCat, t.text);
        list += now.at(i) == t.stored
                    ? QStringLiteral("(gesichert ist „%1“)").arg(t.stored)
                    : QStringLiteral("(gesichert war „%1“, als Sie ihn änderten; inzwischen wurde er an anderer "
                                     "Stelle geändert, gesichert ist jetzt „%2“)")
                          .arg(t.stored, now.at(i));
    }
    return list;
}

// What the open database holds for each of `texts` now (where it cannot be
// read, what it held when the teacher began).
QStringList storedNow(const QList<Text>& texts)
{
    QStringList now;
    SentenceDatabase* db = App::instance().sentenceDatabase();
    for (const Text& t : texts) {
        const std::optional<StoredCriterion> stored =
            db ? readCriterion(*db, t.mainCat, t.subCat, t.group) : std::nullopt;
        now << (stored ? stored->satz : t.stored);
    }
    return now;
}

void offerOne(const Texts& kept, QWidget* window)
{
    App& app = App::instance();
    const QString intro =
        QStringLiteral("Das Programm wurde zuletzt beendet, während geänderte Kriterientexte noch nicht in der "
                       "Formulierungshilfen-Datenbank gesichert waren (sie konnte nicht beschrieben werden, z. B. "
                       "weil ein anderes Programm sie gerade benutzte):\n");
    // A question: a database handed over meanwhile waits for the answer.
    SessionEnd::Question question(window);
    // Written only into the database they were typed for.
    const auto ownDatabaseOpen = [&kept] { return App::instance().belongsToDatabaseInUse(kept.database); };
    if (!ownDatabaseOpen()) {
        QString explanation = intro;
        for (const Text& t : kept.texts)
            explanation += QStringLiteral("\n• %1 / %2: „%3“").arg(t.mainCat, t.subCat, t.text);
        explanation += QStringLiteral("\n\nSie gehören zur Formulierungshilfen-Datenbank „%1“, die jetzt nicht "
                                      "geöffnet ist. Mit „Später“ werden Sie beim nächsten Start wieder gefragt.")
                           .arg(QDir::toNativeSeparators(kept.database));
        if (app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Später"), QStringLiteral("Verwerfen"),
                                  QString()) == 0 &&
            question.answered())
            kept::remove(kept.file);
        return;
    }
    QList<Text> left = kept.texts;
    for (;;) {
        // Each time what is stored now: a text changed since is told, and
        // "Sichern" writes only over the text the teacher was shown.
        QStringList now = storedNow(left);
        const QString explanation =
            intro + listed(left, now) +
            QStringLiteral("\n\nSollen sie jetzt gesichert werden? Mit „Später“ werden Sie beim nächsten Start "
                           "wieder gefragt.");
        const int answer = app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Sichern"),
                                                 QStringLiteral("Verwerfen"), QStringLiteral("Später"));
        // Ended meanwhile, or another database in use since: the texts stay
        // kept for theirs.
        if (answer < 0 || !question.answered() || (answer == 1 && !ownDatabaseOpen()))
            return;
        if (answer == 0) {
            kept::remove(kept.file);
            return;
        }
        // A refusal is told by App, a text changed meanwhile by the question
        // that comes again.
        while (!left.isEmpty() && app.putSatz(left.first().mainCat, left.first().subCat, left.first().group,
                                              left.first().text, now.first())
                                      .ok()) {
            left.removeFirst();
            now.removeFirst();
        }
        if (left.isEmpty()) {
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
    // The offers hold the main window's questions (a database handed over
    // meanwhile waits for them).
    const auto& mainWindow = appwindows::registry().sentenceWindow;
    QWidget* window = nullptr;
    for (const std::shared_ptr<Claim>& held : claim(folder, &unreadable)) {
        if (!window && mainWindow)
            window = mainWindow();
        offerOne(held->texts, window);
    }
    App::instance().offerToSetAside(kOfferTitle, QStringLiteral("Diese aufbewahrten Kriterientexte"), unreadable);
}

}  // namespace keptcriteria
