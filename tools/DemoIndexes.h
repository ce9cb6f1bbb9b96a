#pragma once
// Indexes that the demo-database builder adds to our own demo files, and the
// benchmark to its large database. They serve the queries behind one click in
// the sentence window (category lists, grades, a grade's sentences, sentence
// numbers) and the standard sentences. The program creates none of them and
// gives the same results on a file without them; they only spare the
// queries from reading (and decrypting) the whole table.

namespace demo {

inline const char* const kIndexStatements[] = {
    // Category entries and super categories of a class level: "Note = best OR
    // Note = 0" is an IN on Note, then the class range; covering, so the
    // large sentence columns are never read.
    "CREATE INDEX SaetzeNote ON Saetze (Note, Startklasse, Endklasse, Oberkategorie, Kategorie, Subkategorie, Nr)",
    // The cascade below a super category (categories, sub-categories,
    // grades) and the sentences of one grade.
    "CREATE INDEX SaetzeKategorie ON Saetze (Oberkategorie, Kategorie, Subkategorie, Note, Startklasse, Endklasse, "
    "Nr)",
    // Sentence numbers: a record by its number.
    "CREATE INDEX SaetzeNr ON Saetze (Nr, Startklasse, Endklasse)",
    // Standard sentences of a category.
    "CREATE INDEX StandardsaetzeKategorie ON Standardsaetze (Kategorie, Satznr, Appendixnr)",
    // The conduct-grade catalogue and the sentence of a criterion.
    "CREATE INDEX KopfnotensaetzeSatzgruppe ON Kopfnotensaetze (Satzgruppennr, Satznr)",
    // Statistics, so the query planner picks the narrow index.
    "ANALYZE",
};

}  // namespace demo
