#pragma once
// The reading statements behind one click in the main window. SentenceDatabase
// runs them; the benchmark runs the very same texts on the raw SQLite API.
//
// The distinct lists are ordered by the smallest record number of each value
// (GROUP BY ... ORDER BY MIN(Nr)); a DISTINCT list ordered by a column it does
// not select has no defined order in SQLite. Ties, and the queries that read
// only the first matching record, follow the table order (rowid), so that
// the optional indexes never change a result.

namespace sentence_sql {

// Bound: best grade, class level, class level.
inline constexpr char kCategories[] =
    "SELECT Oberkategorie, Kategorie, Subkategorie, Nr FROM Saetze WHERE (Note = ? OR Note = 0) "
    "and Startklasse <= ? AND Endklasse >= ? ORDER BY Nr, rowid";
inline constexpr char kSuperCategories[] =
    "SELECT Oberkategorie FROM Saetze WHERE (Note = ? OR Note = 0) and Startklasse <= ? "
    "AND Endklasse >= ? GROUP BY Oberkategorie ORDER BY MIN(Nr), MIN(rowid)";
// Bound: super category, best grade, class level, class level.
inline constexpr char kMainCategories[] =
    "SELECT Kategorie FROM Saetze WHERE Oberkategorie = ? and (Note = ? OR Note = 0) and "
    "Startklasse <= ? AND Endklasse >= ? GROUP BY Kategorie ORDER BY MIN(Nr), MIN(rowid)";
// Bound: super category, category, best grade, class level, class level.
inline constexpr char kSubCategories[] =
    "SELECT Subkategorie FROM Saetze WHERE Oberkategorie = ? and Kategorie = ? and "
    "(Note = ? OR Note = 0) and Startklasse <= ? AND Endklasse >= ? "
    "GROUP BY Subkategorie ORDER BY MIN(Nr), MIN(rowid)";
// Bound: super category, category, sub-category, class level, class level.
// Followed by "ASC" or "DESC".
inline constexpr char kGradesHead[] =
    "SELECT DISTINCT Note FROM Saetze WHERE Oberkategorie = ? and Kategorie = ? and "
    "Subkategorie = ? and Startklasse <= ? AND Endklasse >= ? ORDER BY Note ";
inline constexpr char kStdCategories[] = "SELECT DISTINCT Kategorie FROM Standardsaetze ORDER BY Kategorie";

// The sentence statements read "select <Sentences or DuSentences>" and a tail.
inline constexpr char kSelect[] = "select ";
// Bound: super category, category, sub-category, grade, class level, class level.
inline constexpr char kSentencesByKeysTail[] =
    ", Nr from Saetze where Oberkategorie = ? and Kategorie = ? and "
    "Subkategorie = ? and Note = ? and Startklasse <= ? and Endklasse >= ? ORDER BY rowid";
// Bound: category, sub-category, grade, class level, class level.
inline constexpr char kSentencesByCategoryLineTail[] =
    ", Nr from Saetze where Kategorie = ? and Subkategorie = ? and Note = ? "
    "and Startklasse <= ? and Endklasse >= ? ORDER BY rowid";
// Bound: record number (as text), class level, class level.
inline constexpr char kSentencesByNumberTail[] =
    " from Saetze where Nr = ? and Startklasse <= ? and Endklasse >= ? ORDER BY rowid";

// Many record numbers at once: kSelect, the column, kSentencesByNumbersHead,
// one "?" per number joined by ",", kSentencesByNumbersTail.
// Bound: the record numbers (as integers), class level, class level.
inline constexpr char kSentencesByNumbersHead[] = ", Nr from Saetze where Nr IN (";
inline constexpr char kSentencesByNumbersTail[] = ") and Startklasse <= ? and Endklasse >= ? ORDER BY rowid";
// The numbers, sorted and each once, go in chunks of two fixed sizes, so that
// two statement texts serve every list; the unused places of the last chunk
// repeat its last number. A list of more than the small chunk goes in large
// chunks: a file without an index on Nr is read whole for each chunk, so the
// large chunk is as large as SQLite's 999 parameters allow.
inline constexpr int kNumbersSmallChunk = 32;
inline constexpr int kNumbersLargeChunk = 960;

}  // namespace sentence_sql
