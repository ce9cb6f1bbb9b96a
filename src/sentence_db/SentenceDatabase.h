#pragma once

#include <vector>
// The connection to the encrypted sentence database and the queries and
// updates the program makes on its tables Saetze, Standardsaetze and
// Kopfnotensaetze (but for the three readers named below). Results are line lists: items joined by "\n", no line end
// after the last item, the empty text for none.
//
// Every value reaches SQL as a bound parameter. Where the statements compare
// with a bare number (class level, best grade, grade, sentence-group number)
// the value is bound as a number; a text that is no number makes the
// statement fail as a malformed statement would: queries give the empty
// text, updates report an error.
//
// Three places read on the connection themselves, with statements of their
// own: KopfnotenTable.cpp (the conduct criteria, one criterion),
// PrintSentencesWindow::BuildCatList (the printable categories) and
// SentenceDBOpener.cpp (a file's check before it is taken). A reading query
// of a window's own runs on the program's connection, binding every value:
//
//   SentenceDatabase& db = *App::instance().sentenceDatabase();
//   const auto best = SentenceDatabase::bareNumber(db.pBestNoteString);
//   const std::optional<SqlResultSet> rows = best
//       ? db.select("SELECT ... FROM Saetze WHERE (Note = ? OR Note = 0) ORDER BY ...", {*best})
//       : std::nullopt;
//   if (!rows) return {};  // the statement failed
//   for (int r = 0; r < rows->rowCount(); ++r) rows->valueAt(r, "Kategorie") ...

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

#include "RecordTexts.h"
#include "SqlDatabase.h"

namespace platform {
class Random;
}

class SentenceDatabase : public SqlDatabase {
public:
    // A new, unconnected instance with the program's encryption key. (SQLite
    // has no user accounts: the connection takes no user name or password.)
    SentenceDatabase();

    // True when grade "1" is the best and grade lists ascend.
    bool pHasNoteOrderASC = true;
    // The best grade as text ("1" unless the database says otherwise).
    QString pBestNoteString = QStringLiteral("1");

    // ---- File and connection -------------------------------------------------
    // Connects to the existing file `path` with the key and, when that fails,
    // once more without a key (a plain SQLite file, which stays plain).
    // Nothing is created. When neither opens, the key stays set.
    bool openWithKeyOrPlain(const QString& path);
    // Sets the grade order from the best grade of class level 1 (after opening).
    void setGradeOrderFromDatabase();
    // The grade of record 1 for a class level: empty when the statement fails
    // (for instance a class level that is no number), "1" when there is no
    // such record.
    QString getSectionFromCatNum1(const QString& classLevel);
    // The file and its folder (where the journal goes) may be written.
    bool isEditable() const;
    // Creates the asked tables on the open connection (Kopfnotensaetze is
    // dropped first). Returns the engine's message of each failed statement.
    QStringList createTables(bool saetze, bool standardsaetze, bool kopfnotensaetze);
    // Adds the indexes that make every query of the program fast on a large
    // database (a few milliseconds for 20,000 records instead of a scan of
    // the whole encrypted file). Optional: every query works without them.
    // For files we build ourselves; existing indexes are kept. Returns the
    // engine's message of each failed statement.
    QStringList createIndexes();
    static QStringList indexStatements();
    // The creation statements.
    static QString createSaetzeStatement();
    static QString createStandardsaetzeStatement();
    static QString createKopfnotensaetzeStatement();

    // ---- Categories and grades (table Saetze) ------------------------------------
    // `classLevel` is the class level as text ("1" to "10").
    struct CategoryLists {
        QString categories;       // "Kategorie : Subkategorie" per record, by Nr
        QString superCategories;  // line i: the super category of line i above
    };
    CategoryLists getCategories(const QString& classLevel);
    QString getSuperCategories(const QString& classLevel);
    QString getMainCats(const QString& classLevel, const QString& superCategory);
    QString getSubCats(const QString& classLevel, const QString& superCategory, const QString& category);
    QString getSubCatSections(const QString& classLevel, const QString& superCategory,
                              const QString& category, const QString& subCategory);

    // ---- Standard sentences ------------------------------------------------------
    QString getStdCategories();
    QString getSentences2CategoryStd(const QString& category);
    QString getAppendices2StdSentences(const QString& category, qint64 sentenceNumber);
    // The standard sentences of a category, each with its own Satznr (the key
    // of its appendices), in the database's order; a sentence holding a line
    // break stays one entry.
    struct StdSentence {
        qint64 satznr = 0;
        QString sentence;
    };
    std::vector<StdSentence> getStdSentences(const QString& category);
    // The appendices of one standard sentence, one entry each.
    QStringList getStdAppendices(const QString& category, qint64 satznr);

    // ---- Sentences (table Saetze) ---------------------------------------------
    // The sentences of the first record matching the keys; numbered gives
    // "Nr-i  sentence" lines, each ending with a line end.
    QString getSentences2Category(const QString& superCategory, const QString& category,
                                  const QString& subCategory, const QString& grade, int classLevel,
                                  bool useDu, bool numbered);
    // The same for a category line "Kategorie : Subkategorie N".
    QString getSentences2Category(const QString& categoryLine, int classLevel, bool useDu, bool numbered);
    // All sentences of the first record with number `nr` serving the class level.
    QString getSentences2CatNumber(qint64 nr, const QString& classLevel, bool useDu);
    // The same for many record numbers in one statement (for number lists):
    // each number that has a record maps to what getSentences2CatNumber gives,
    // in UTF-8. A number list takes one line of each record, so only that
    // line is decoded (transfer::sentenceOnLine), not the whole record.
    RecordTexts getSentences2CatNumbers(const QList<qint64>& nrs, const QString& classLevel, bool useDu);
    // The sentences of many sub-categories by grade, each as getSubCatSections
    // lists the grades of the sub-category at the class level (those that read
    // as whole numbers, ascending) with what getSentences2Category gives for
    // each, the empty text included. The table is read once, not twice and
    // more per sub-category: a database without indexes answers thousands of
    // sub-categories in a blink.
    struct SubCategoryAt {
        QString superCategory, category, subCategory;
        qint64 classLevel = 0;
    };
    struct GradeSentences {
        int grade = 0;
        QString sentences;
        bool operator==(const GradeSentences&) const = default;
    };
    // One list per entry of `wanted`, in its order. `levelDone(level, n)` runs
    // after each class level, ascending, with the number of entries answered
    // so far; answering false cancels (nullopt). Nullopt also when the table
    // cannot be read.
    std::optional<std::vector<std::vector<GradeSentences>>> getSentencesByGrade(
        const std::vector<SubCategoryAt>& wanted, bool useDu, bool numbered,
        const std::function<bool(qint64 level, int answered)>& levelDone = {});
    // One sentence of a grade, picked with `random`.
    QString getRandSentence2Category(const QString& superCategory, const QString& category,
                                     const QString& subCategory, const QString& grade, int classLevel,
                                     bool useDu, platform::Random& random);

    // Outcome of an update.
    struct WriteOutcome {
        enum Status { Written, NotUnique, Changed, Failed };
        Status status = Failed;
        int errorCode = 0;  // the engine's code when Failed
        int extendedErrorCode = 0;  // the same in detail (SqlDatabase::extendedErrorCode)
        QString errorMessage;
        QString storedText;  // when Changed: the sentences stored now, as the queries give them
        double storedWeight = 0;  // when a weight Changed: the weight stored now, as read
        bool ok() const { return status == Written; }
    };
    // Where a grade's sentences stand: by the four keys, or, when
    // `categoryLine` is set ("Kategorie : Subkategorie N"), by that line
    // whatever the super category (the four keys then unused).
    struct SentencesPlace {
        QString superCategory, category, subCategory, grade;
        QString categoryLine;
        int classLevel = 0;
        bool useDu = false;
        bool operator==(const SentencesPlace&) const = default;
    };
    // The sentences of a place as the queries give them (line ends in place
    // of the stored carriage returns).
    static QString sentencesAsRead(const QString& stored);
    // Writes a grade's sentences (joined by carriage returns) only while the
    // record still holds `readText` (as getSentences2Category gave it):
    // the comparison and the update run in one transaction that holds the
    // write lock, so another program on the same file cannot write between
    // them. Otherwise writes nothing: Changed with the stored sentences, or
    // NotUnique when not exactly one record matches.
    WriteOutcome putSentencesIfUnchanged(const SentencesPlace& place, const QString& readText, const QString& text);
    // Writes a grade's sentences (joined by carriage returns) when exactly one
    // record matches; otherwise writes nothing and says NotUnique.
    WriteOutcome putSentences2Category(const QString& superCategory, const QString& category,
                                       const QString& subCategory, const QString& grade, int classLevel,
                                       bool useDu, const QString& text);
    WriteOutcome putSentences2Category(const QString& categoryLine, int classLevel, bool useDu,
                                       const QString& text);

    // ---- Conduct grades (table Kopfnotensaetze) ------------------------------------
    QString getKopfnotenMainCats();
    QString getKopfnotenSubCats(const QString& category);
    // The sentence of a criterion for a rating 1 to 5 (5 best); rating 0 gives
    // the criterion text.
    QString getKopfnotenSentence(const QString& sentenceGroup, int rating, bool useDu);
    WriteOutcome putGewicht2SGN(const QString& category, const QString& subCategory,
                                const QString& sentenceGroup, double weight);
    WriteOutcome putSatz2SGN(const QString& category, const QString& subCategory,
                             const QString& sentenceGroup, const QString& text);
    // Writes a criterion's text only while its criterion row still holds
    // `readText`, as putSentencesIfUnchanged writes sentences.
    WriteOutcome putSatzIfUnchanged(const QString& category, const QString& subCategory,
                                    const QString& sentenceGroup, const QString& readText, const QString& text);
    // Writes a criterion's weight only while its criterion row still holds
    // the number `readWeight` (as read from the Gewicht column), as
    // putSentencesIfUnchanged writes sentences; Changed gives the stored
    // weight in storedWeight.
    WriteOutcome putGewichtIfUnchanged(const QString& category, const QString& subCategory,
                                       const QString& sentenceGroup, double readWeight, double weight);

    // ---- Inserting rows --------------------------------------------------------
    // One row each; nothing is committed here. On failure, `report` (when
    // given) receives the engine's message and the row's identification.
    bool insertDBRec(const QString& superCategory, const QString& category, const QString& subCategory,
                     qint64 grade, qint64 firstClass, qint64 lastClass, qint64 nr,
                     const QString& sentences, const QString& duSentences, QString* report = nullptr);
    bool insertStdDBRec(const QString& category, qint64 katnr, qint64 satznr, qint64 appendixnr,
                        const QString& sentence, QString* report = nullptr);
    bool insertKopfnotenDBRec(const QString& category, const QString& subCategory, qint64 satzgruppennr,
                              qint64 satznr, const QString& satz, const QString& duSatz,
                              const QString& aenderbar, QString* report = nullptr);

    // ---- Helpers for statements of other windows ------------------------------------
    // A text that stands bare in a statement, as the value to bind: an
    // integer or a decimal number (surrounding blanks allowed); none when the
    // text is no number.
    static std::optional<QVariant> bareNumber(const QString& text);
    // The parts of a category line "Kategorie : Subkategorie N", split at
    // `separator`: the category is the first field, the rest the second
    // field; the grade is the rest's last character, the sub-category the
    // rest without it; each trimmed. The queries split at " : ", the
    // write-back at ":".
    struct CategoryLine {
        QString category, subCategory, grade;
    };
    static CategoryLine splitCategoryLine(const QString& line, const QString& separator);

private:
    // The sentences of the first record a "select <sentence column>, Nr ..." finds.
    QString firstRecordSentences(const QString& sql, const QVariantList& values, bool numbered);
    // A record's stored sentences as the sentence queries give them.
    static QString recordSentences(QString sentences, qint64 nr, bool numbered);
    QString singleColumnList(const QString& sql, const QVariantList& values);
    WriteOutcome writeSentences(const QString& countSql, const QString& updateSql, const QVariantList& keys,
                                const QString& text);
    WriteOutcome failed();
    // Writes `value` by `updateSql` (its one parameter first, then `keys`)
    // only while the one row `selectSql` finds for `keys` holds what was
    // read (`holdsRead` on the stored value as `asRead` gives it), in one
    // transaction that holds the write lock.
    WriteOutcome writeIfUnchanged(const QString& selectSql, const QString& updateSql, const QVariantList& keys,
                                  const std::function<bool(const QString&)>& holdsRead, const QVariant& value,
                                  QString (*asRead)(const QString&));
};
