#pragma once
// Indexes that the demo-database builder adds to our own demo files, and the
// benchmark to its large database. They serve the queries behind one click in
// the sentence window (category lists, a grade's sentences, a sentence
// number) and the conduct-grade catalogue. The program creates none of them
// and gives the same results on a file without them.

namespace demo {

inline const char* const kIndexStatements[] = {
    // Category lists and the sentences of a grade: the class range, then the
    // columns those statements test and list, so they never read the
    // (large) sentence columns of records they do not return.
    "CREATE INDEX SaetzeKlassen ON Saetze (Startklasse, Endklasse, Note, Oberkategorie, Kategorie, Subkategorie, Nr)",
    // Sentence numbers: a record by its number.
    "CREATE INDEX SaetzeNr ON Saetze (Nr, Startklasse, Endklasse)",
    // The conduct-grade catalogue and the sentence of a criterion.
    "CREATE INDEX KopfnotensaetzeSatzgruppe ON Kopfnotensaetze (Satzgruppennr, Satznr)",
    // Standard sentences of a category.
    "CREATE INDEX StandardsaetzeKategorie ON Standardsaetze (Kategorie, Satznr, Appendixnr)",
};

}  // namespace demo
