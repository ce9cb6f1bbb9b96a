#pragma once
// Fills a pupil's criteria table from the conduct-grade catalogue of a
// sentence database (table Kopfnotensaetze, the rows with Satznr 0).

class Schueler;
class SqlDatabase;

// Appends a main-category row in front of each run of one Kategorie, a
// sub-category row in front of each run of one Unterkategorie within it, and
// one criterion row per sentence group, in sentence-group order. False when
// the query failed (no such table); the table then stays empty.
bool initKopfnotensaetzeTable(Schueler& pupil, SqlDatabase& db);
