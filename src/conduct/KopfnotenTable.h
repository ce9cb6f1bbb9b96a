#pragma once
// Fills a pupil's criteria table from the conduct-grade catalogue of a
// sentence database (table Kopfnotensaetze, the rows with Satznr 0).

#include <QString>
#include <optional>

class Schueler;
class SqlDatabase;

// Appends a main-category row in front of each run of one Kategorie, a
// sub-category row in front of each run of one Unterkategorie within it, and
// one criterion row per sentence group, in sentence-group order. False when
// the query failed (no such table); the table then stays empty.
bool initKopfnotensaetzeTable(Schueler& pupil, SqlDatabase& db);

// What the catalogue holds now for one criterion (its criterion row): its
// text and weight, read as the table above reads them. None when the row
// cannot be read.
struct StoredCriterion {
    QString satz;
    double gewicht = 0;
};
std::optional<StoredCriterion> readCriterion(SqlDatabase& db, const QString& mainCat, const QString& subCat,
                                             const QString& group);
