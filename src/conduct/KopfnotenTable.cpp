/*
 * Reads the conduct-grade catalogue rows with Satznr 0, either all at once to build a pupil's
 * criteria table with header rows per category run, or one criterion at a time for its current
 * text and weight. Both read Gewicht through text::val, so they agree on the weight.
 */
#include "KopfnotenTable.h"

#include "Schueler.h"
#include "SqlDatabase.h"
#include "TextFunctions.h"

#include <QVariant>

bool initKopfnotensaetzeTable(Schueler& pupil, SqlDatabase& db)
{
    const std::optional<SqlResultSet> rows =
        db.select(QStringLiteral("SELECT DISTINCT Kategorie, Unterkategorie, Satzgruppennr, Satz, Gewicht, Aenderbar "
                                 "FROM Kopfnotensaetze WHERE Satznr = 0 ORDER BY Satzgruppennr"),
                  {});
    if (!rows)
        return false;
    const int kategorie = rows->columnIndex(QStringLiteral("Kategorie"));
    const int unterkategorie = rows->columnIndex(QStringLiteral("Unterkategorie"));
    const int satzgruppennr = rows->columnIndex(QStringLiteral("Satzgruppennr"));
    const int satz = rows->columnIndex(QStringLiteral("Satz"));
    const int gewicht = rows->columnIndex(QStringLiteral("Gewicht"));
    const int aenderbar = rows->columnIndex(QStringLiteral("Aenderbar"));
    QString previousMain, previousSub;
    int id = 1;
    // Names compare case-insensitively, so "a" after "A" opens no new header; previousMain starts
    // empty, so a first row with an empty Kategorie gets no main-category row.
    const auto differs = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) != 0; };
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString main = rows->valueAt(r, kategorie);
        const QString sub = rows->valueAt(r, unterkategorie);
        const bool newMain = differs(main, previousMain);
        if (newMain)
            pupil.AddKNTableRow(id++, main, QString(), QString(), QString(), 1, 0, false);
        // A new main category always opens its own sub-category row, also when
        // its first sub-category bears the name of the one before it.
        if (!sub.isEmpty() && (newMain || differs(sub, previousSub)))
            pupil.AddKNTableRow(id++, main, sub, QString(), QString(), 1, 0, false);
        previousMain = main;
        previousSub = sub;
        // Ids run on across header and criterion rows: groups 1 and 2 in A/x, then 3 in B/x, give
        // 1 A, 2 A/x, 3 and 4 the criteria, 5 B, 6 B/x, 7 group 3. Only an Aenderbar of exactly
        // "1" makes a row editable.
        pupil.AddKNTableRow(id++, main, sub, rows->valueAt(r, satzgruppennr), rows->valueAt(r, satz),
                            text::val(rows->valueAt(r, gewicht)),
                            0, rows->valueAt(r, aenderbar).compare(QLatin1String("1"), Qt::CaseInsensitive) == 0);
    }
    return true;
}

std::optional<StoredCriterion> readCriterion(SqlDatabase& db, const QString& mainCat, const QString& subCat,
                                             const QString& group)
{
    // The group number as the table stores it: a number.
    bool isNumber = false;
    const qlonglong number = group.trimmed().toLongLong(&isNumber);
    // A group like " 3" is bound as the integer 3; any other group is bound as text.
    const QVariant groupValue = isNumber ? QVariant(number) : QVariant(group);
    const std::optional<SqlResultSet> rows =
        db.select(QStringLiteral("SELECT Satz, Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = ? AND "
                                 "Kategorie = ? AND Unterkategorie = ? AND Satznr = 0"),
                  {groupValue, mainCat, subCat});
    // A failed query and a missing row both give none; with several rows the first is taken.
    if (!rows || rows->rowCount() < 1)
        return std::nullopt;
    return StoredCriterion{rows->valueAt(0, 0), text::val(rows->valueAt(0, 1))};
}
