/*
 * Builds a large sentence database file through SentenceDatabase's own create and insert calls,
 * all inside one transaction that is committed at the end. The steps run in a fixed order: create
 * the file and tables, insert the graded sentence records level by level, then the standard
 * sentences and the conduct-grade sentences, add the optional indexes, and commit. Each step goes
 * through check, so the first failure throws with the database's error message. The returned shape
 * gives the super-category names and the actual record count.
 */
#include "LargeDatabase.h"

#include <stdexcept>

#include "SentenceDatabase.h"

namespace bench {
namespace {

const char* const kSupers[] = {"Arbeitsverhalten", "Sozialverhalten", "Fächer", "Lernentwicklung", "Förderung"};
const char* const kSentenceParts[] = {
    "#Er/Sie# arbeitet im Bereich %1 stets aufmerksam und mit großem Eifer mit.",
    "_s Beiträge zum Thema %1 sind durchdacht und bringen die Klasse weiter.",
    "#Seine/Ihre# Hefte zu %1 sind sauber und vollständig geführt.",
    "_ löst Aufgaben aus dem Bereich %1 meist selbstständig und sicher.",
    "Bei %1 braucht _ gelegentlich eine Ermunterung, arbeitet dann aber zügig weiter.",
    "#Er/Sie# hilft anderen Kindern gern, wenn es um %1 geht.",
    "Im Bereich %1 zeigt _ deutliche Fortschritte gegenüber dem letzten Halbjahr.",
    "_ sollte die Übungen zu %1 regelmäßig wiederholen.",
};

// Turns a failed step into std::runtime_error, labelled with the step name and followed by db's
// current error message.
void check(bool ok, SentenceDatabase& db, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + db.errorMessage().toStdString());
}

}  // namespace

LargeDatabaseShape writeLargeDatabase(const QString& path, bool indexes, int categories)
{
    // records starts at its default of 20000 and is overwritten with the real count once the
    // records are written.
    LargeDatabaseShape shape;
    for (const char* s : kSupers)
        shape.superCategories << QString::fromUtf8(s);

    SentenceDatabase db;
    db.setDatabaseFile(path);
    check(db.createDatabaseFile(), db, "create");
    // createTables reports success with an empty result, so anything non-empty counts as a
    // failure.
    check(db.createTables(true, true, true).isEmpty(), db, "tables");
    check(db.beginTransaction(), db, "begin");

    // Per class level: 5 super categories x 8 categories (or as many as
    // asked) x 10 sub-categories x 5 grades = 2,000 records at 8; record
    // numbers run on over all levels and form one block per super category
    // within each level.
    const int subCategories = 10, grades = 5;
    qint64 nr = 0;
    for (int level = 1; level <= 10; ++level) {
        for (int s = 0; s < int(std::size(kSupers)); ++s) {
            for (int c = 1; c <= categories; ++c) {
                for (int u = 1; u <= subCategories; ++u) {
                    for (int g = 1; g <= grades; ++g) {
                        ++nr;
                        // For example, nr=1 gives 5 sentences and nr=5 gives 4.
                        const int count = 4 + int(nr % 5);  // 4 to 8 sentences
                        QStringList sentences, du;
                        for (int i = 0; i < count; ++i) {
                            const QString topic = QStringLiteral("Thema %1.%2.%3").arg(c).arg(u).arg(i + 1);
                            // Templates rotate with nr+i over all 8 parts, so nr=1, i=0 uses the
                            // second part with the topic "Thema 1.1.1".
                            sentences << QString::fromUtf8(kSentenceParts[(nr + i) % 8]).arg(topic);
                            du << QStringLiteral("Du arbeitest bei %1 mit.").arg(topic);
                        }
                        // Only the first super category gets Du sentences; every other one stores
                        // an empty QString.
                        check(db.insertDBRec(shape.superCategories[s], QStringLiteral("Kategorie %1").arg(c),
                                             QStringLiteral("Bereich %1").arg(u), g, level, level, nr,
                                             sentences.join(QChar(13)), s == 0 ? du.join(QChar(13)) : QString()),
                              db, "Saetze");
                    }
                }
            }
        }
    }
    // With 8 categories the count is 10 levels x 2,000 = 20,000.
    shape.records = int(nr);

    // Writes 10 x 10 x 4 = 400 standard sentences; the name runs backwards, so k=1 gives "Standard
    // 10".
    for (int k = 1; k <= 10; ++k)
        for (int s = 1; s <= 10; ++s)
            for (int a = 0; a <= 3; ++a)
                check(db.insertStdDBRec(QStringLiteral("Standard %1").arg(11 - k), k, s, a,
                                        QStringLiteral("_ hat Standardsatz %1 mit Ergänzung %2").arg(s).arg(a)),
                      db, "Standardsaetze");

    // 2 x 3 x 9 = 54 groups numbered 1 to 54 straight through, with 6 sentences each, 324 rows in
    // all.
    qint64 group = 0;
    for (int m = 1; m <= 2; ++m)
        for (int u = 1; u <= 3; ++u)
            for (int c = 1; c <= 9; ++c) {
                ++group;
                for (int n = 0; n <= 5; ++n)
                    check(db.insertKopfnotenDBRec(QStringLiteral("Hauptkategorie %1").arg(m),
                                                  QStringLiteral("Unterkategorie %1.%2").arg(m).arg(u), group, n,
                                                  QStringLiteral("Kriterium %1 Satz %2").arg(group).arg(n),
                                                  QStringLiteral("Du-Satz %1").arg(n), QStringLiteral("1")),
                          db, "Kopfnotensaetze");
            }

    // The indexes are created inside the open transaction, before the commit.
    if (indexes)
        check(db.createIndexes().isEmpty(), db, "index");
    check(db.commit(), db, "commit");
    db.close();
    return shape;
}

}  // namespace bench
