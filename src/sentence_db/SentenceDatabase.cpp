/*
 * Wraps the sentence database: its tables, indexes and every query and write the program makes on
 * them. Reads bind class levels and grades as numbers only after bareNumber() accepts them, build
 * line lists as UTF-8 and decode once, and turn the stored carriage returns into the program's
 * line end. Per-call state is the grade order (pHasNoteOrderASC, pBestNoteString) set by
 * setGradeOrderFromDatabase(), which the category queries need first. Writes either check that
 * exactly one row matches and then update it, or, in the IfUnchanged forms, compare the stored
 * value with what was read inside a transaction and report Changed when it differs.
 */
#include "SentenceDatabase.h"

#include "SentenceStatements.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Services.h"
#include "TextFunctions.h"

#ifndef QM_DB_KEY
#error "QM_DB_KEY must be set by the build"
#endif

namespace {

// A record's lines are joined by carriage returns in the file; the program's
// line end is one character too (an ASCII one), so a character-for-character
// swap does it. The swap goes in blocks of a fixed length, which the compiler
// turns into vector instructions (QString::replace takes one character at a
// time, a tenth of the time of a sentence query).
template <typename Char>
void swapLineEnds(Char* chars, size_t size)
{
    // Precondition of the byte-for-byte swap: the line end must be one character that is also one
    // byte in UTF-8, else the same routine could not serve both UTF-16 and UTF-8 buffers.
    Q_ASSERT(text::kLineEnd.size() == 1 && text::kLineEnd.front().unicode() < 0x80);
    const Char lineEnd = Char(text::kLineEnd.front().unicode());
    constexpr size_t kBlock = 32;
    size_t i = 0;
    // Whole blocks first, then the rest: with 70 characters two blocks cover 0 to 63 and the tail
    // loop handles 64 to 69.
    for (; i + kBlock <= size; i += kBlock) {
        Char* const block = chars + i;
        for (size_t k = 0; k < kBlock; ++k)
            block[k] = block[k] == Char('\r') ? lineEnd : block[k];
    }
    for (; i < size; ++i)
        chars[i] = chars[i] == Char('\r') ? lineEnd : chars[i];
}

void toLineEnds(QString& sentences)
{
    // data() on a shared string detaches it first, so only this copy is changed.
    if (!sentences.isEmpty())
        swapLineEnds(reinterpret_cast<char16_t*>(sentences.data()), size_t(sentences.size()));
}

// A record's stored sentences decoded with the program's line ends. The swap
// goes on a copy of the UTF-8 bytes (a carriage return is one byte there and
// the line end one ASCII character), which stays in the processor's cache,
// instead of on the decoded text, twice the size.
QString recordText(QByteArrayView stored, std::string& scratch)
{
    // `scratch` is passed in so one buffer is reused across many rows instead of one allocation
    // per record.
    scratch.assign(stored.data(), size_t(stored.size()));
    swapLineEnds(scratch.data(), scratch.size());
    return QString::fromUtf8(scratch.data(), qsizetype(scratch.size()));
}

// A record number as text::intVal reads it. The engine's text of an integer
// is read straight from its bytes when it has at most 15 digits (which a
// double, and so text::intVal, holds exactly); any other text goes the long
// way.
qint64 recordNumber(QByteArrayView stored)
{
    // Empty text or more than 15 characters takes the slow path, as do a sign or any non-digit:
    // "1203" is read here as 1203, "-3" goes to text::intVal.
    if (stored.isEmpty() || stored.size() > 15)
        return text::intVal(QString::fromUtf8(stored));
    qint64 nr = 0;
    for (const char c : stored) {
        if (c < '0' || c > '9')
            return text::intVal(QString::fromUtf8(stored));
        nr = nr * 10 + (c - '0');
    }
    return nr;
}

// The line end as UTF-8, built once for the list joins below.
const std::string kLineEndUtf8 = text::kLineEnd.toStdString();

void append(std::string& text, QByteArrayView part)
{
    text.append(part.data(), size_t(part.size()));
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString sentencesColumn(bool useDu)
{
    return useDu ? QStringLiteral("DuSentences") : QStringLiteral("Sentences");
}

// A statement on the sentence column in its two forms, made once: `head`,
// then Sentences or DuSentences, then `tail`.
class SentencesStatement {
public:
    // Both forms are built at construction, so a static instance makes each statement text once
    // per process.
    SentencesStatement(const char* head, const char* tail)
        : m_plain(QLatin1String(head) + sentencesColumn(false) + QLatin1String(tail)),
          m_du(QLatin1String(head) + sentencesColumn(true) + QLatin1String(tail))
    {
    }
    const QString& operator()(bool useDu) const { return useDu ? m_du : m_plain; }

private:
    QString m_plain, m_du;
};

// The sentence columns are declared "Binary", which gives them numeric
// affinity: a sentence that looks like a number would be stored as one and
// read back changed ("007" as "7"). Stored as UTF-8 bytes they stay exact.
QVariant sentencesValue(const QString& text)
{
    return QVariant(text.toUtf8());
}

// The values of one column as a line list (joined as UTF-8, decoded once).
QString joinRows(const SqlResultSet& rows, int column)
{
    // Three rows "a", "b", "c" give "a", line end, "b", line end, "c": separators only between
    // rows, none after the last; no rows give an empty list.
    std::string list;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (r > 0)
            list += kLineEndUtf8;
        append(list, rows.utf8At(r, column));
    }
    return fromUtf8(list);
}

}  // namespace

SentenceDatabase::SentenceDatabase()
{
    // The key given by the build; openWithKeyOrPlain() may clear it when the file opens only
    // without it.
    setEncryptionKey(QByteArrayLiteral(QM_DB_KEY));
}

// ---------------------------------------------------------------------------
// Helpers

std::optional<QVariant> SentenceDatabase::bareNumber(const QString& text)
{
    // What SQL reads as a numeric literal, with an optional sign and blanks
    // around it: digits with at most one decimal point, then an exponent.
    const QString trimmed = text.trimmed();
    // Examples traced: " -12 " is integral and gives the integer -12; "3." and ".5" give doubles;
    // "." has no digits and "1e" no exponent digits, so both give nothing; "1e5" gives the double
    // 100000.
    const qsizetype n = trimmed.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype at) { return at < n && trimmed.at(at) >= u'0' && trimmed.at(at) <= u'9'; };
    if (i < n && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-'))
        ++i;
    bool digits = false, integral = true;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && trimmed.at(i) == u'.') {
        ++i;
        integral = false;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (trimmed.at(i) == u'e' || trimmed.at(i) == u'E')) {
        ++i;
        integral = false;
        if (i < n && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    // An integral text too large for qlonglong falls through to the double conversion, so
    // "99999999999999999999" gives a double.
    if (integral) {
        const qlonglong value = trimmed.toLongLong(&ok);
        if (ok)
            return QVariant(value);
    }
    const double value = trimmed.toDouble(&ok);
    // An overflowing exponent such as "1e999" converts to infinity and is refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

SentenceDatabase::CategoryLine SentenceDatabase::splitCategoryLine(const QString& line, const QString& separator)
{
    CategoryLine parts;
    // Only the first two fields count. With separator " : ", "Deutsch : Lesen 2" gives category
    // "Deutsch", rest "Lesen 2", sub-category "Lesen" and grade "2": the grade is the last single
    // character of the rest.
    const QStringList fields = line.split(separator);
    parts.category = fields.value(0).trimmed();
    const QString rest = fields.value(1).trimmed();
    // Without a separator the rest is empty, and sub-category and grade keep CategoryLine's
    // defaults.
    if (!rest.isEmpty()) {
        parts.subCategory = rest.left(rest.size() - 1).trimmed();
        parts.grade = rest.right(1).trimmed();
    }
    return parts;
}

SentenceDatabase::WriteOutcome SentenceDatabase::failed()
{
    WriteOutcome out;
    out.status = WriteOutcome::Failed;
    // When the engine recorded no error code, the generic code stands in for both codes, so the
    // outcome never reports failure with code zero.
    out.errorCode = errorCode() ? errorCode() : genericErrorCode();
    out.extendedErrorCode = errorCode() ? extendedErrorCode() : out.errorCode;
    out.errorMessage = errorMessage();
    return out;
}

QString SentenceDatabase::singleColumnList(const QString& sql, const QVariantList& values)
{
    // A failed query gives a null string; rows are joined with line ends between them.
    const std::optional<SqlResultSet> rows = select(sql, values);
    if (!rows)
        return QString();
    return joinRows(*rows, 0);
}

// ---------------------------------------------------------------------------
// File and connection

bool SentenceDatabase::openWithKeyOrPlain(const QString& path)
{
    setDatabaseFile(path);
    // With the key first: an encrypted file opens this way.
    if (connect())
        return true;
    const QByteArray key = encryptionKey();
    // Then without any key, for a plain file; on success the key stays cleared, so later connects
    // also open without it.
    setEncryptionKey(QByteArray());
    if (connect())
        return true;
    // Neither way: the next connect tries the key again.
    setEncryptionKey(key);
    return false;
}

void SentenceDatabase::setGradeOrderFromDatabase()
{
    // The grade of sentence number 1 at class level 1 is taken as the best grade: when it is "1",
    // grades run ascending.
    const QString best = getSectionFromCatNum1(QStringLiteral("1"));
    pHasNoteOrderASC = best == QLatin1String("1");
    // When the query fails this is empty, and the category queries below then return nothing, as
    // bareNumber() refuses the empty text.
    pBestNoteString = best;
}

QString SentenceDatabase::getSectionFromCatNum1(const QString& classLevel)
{
    const std::optional<QVariant> level = bareNumber(classLevel);
    // A class level that is not a number gives a null string, with nothing queried.
    if (!level)
        return QString();
    const std::optional<SqlResultSet> rows =
        select(QStringLiteral("select Note from Saetze where Nr = ? and Startklasse <= ? and Endklasse >= ? "
                              "ORDER BY rowid"),
               {QStringLiteral("1"), *level, *level});
    if (!rows)
        return QString();
    // No matching record counts as best grade "1", that is ascending order.
    if (rows->rowCount() == 0)
        return QStringLiteral("1");
    return rows->valueAt(0, 0);
}

bool SentenceDatabase::isEditable() const
{
    // Open, a file name set and not opened read-only are needed before the file system is asked.
    if (!isOpen() || databaseFile().isEmpty() || isReadOnly())
        return false;
    const QFileInfo file(databaseFile());
    if (!file.isFile() || !file.isWritable())
        return false;
    // The folder must be writable too, as the engine makes its journal file beside the database
    // when it writes.
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && folder.isWritable();
}

QStringList SentenceDatabase::indexStatements()
{
    // IF NOT EXISTS makes running these again on a database that has them harmless.
    return {
        // The category lists of a class level: best grade or 0, class range;
        // covering, so the (large) sentence columns are never read.
        QStringLiteral("CREATE INDEX IF NOT EXISTS qm_saetze_klasse ON Saetze "
                       "(Note, Startklasse, Endklasse, Nr, Oberkategorie, Kategorie, Subkategorie)"),
        // The sentences and grades of one sub-category (with or without the
        // super category), and the write-back.
        QStringLiteral("CREATE INDEX IF NOT EXISTS qm_saetze_schluessel ON Saetze "
                       "(Kategorie, Subkategorie, Oberkategorie, Note, Startklasse, Endklasse)"),
        // Sentence numbers.
        QStringLiteral("CREATE INDEX IF NOT EXISTS qm_saetze_nr ON Saetze (Nr, Startklasse, Endklasse)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS qm_kopfnoten_sgn ON Kopfnotensaetze (Satzgruppennr, Satznr)"),
    };
}

QStringList SentenceDatabase::createIndexes()
{
    QStringList errors;
    // Every statement is tried even after one fails; each failure adds its message, so an empty
    // list means all were made.
    for (const QString& sql : indexStatements()) {
        if (!execute(sql))
            errors << errorMessage();
    }
    return errors;
}

QString SentenceDatabase::createSaetzeStatement()
{
    // The column order of the new table is the order of this array.
    static const std::pair<const char*, const char*> columns[] = {
        {"Oberkategorie", "VarChar"}, {"Endklasse", "Integer"},   {"id", "Integer"},
        {"Kategorie", "VarChar"},     {"Note", "Integer"},        {"Nr", "Integer"},
        {"Sentences", "Binary"},      {"Startklasse", "Integer"}, {"Subkategorie", "VarChar"},
        {"DuSentences", "Binary"},
    };
    QString sql = QStringLiteral("CREATE TABLE Saetze (");
    const int count = int(std::size(columns));
    // Each column goes on its own line after "\r" and three blanks, with ", " between columns and
    // ")" after the last: "CREATE TABLE Saetze (\r   Oberkategorie VarChar, \r   Endklasse
    // Integer, …\r   DuSentences Binary)".
    for (int i = 0; i < count; ++i) {
        sql += QStringLiteral("\r   ") + QLatin1String(columns[i].first) + QLatin1Char(' ') +
               QLatin1String(columns[i].second);
        sql += i + 1 < count ? QStringLiteral(", ") : QStringLiteral(")");
    }
    return sql;
}

QString SentenceDatabase::createStandardsaetzeStatement()
{
    return QStringLiteral(
        "CREATE TABLE Standardsaetze (Kategorie varchar, Katnr integer, Satznr integer, Appendixnr integer, "
        "Sentence varchar)");
}

QString SentenceDatabase::createKopfnotensaetzeStatement()
{
    return QStringLiteral(
        "CREATE TABLE Kopfnotensaetze (Kategorie varchar, Unterkategorie varchar, Satzgruppennr integer, "
        "Satznr integer, Satz varchar, DuSatz varchar, Gewicht float, Aenderbar integer)");
}

QStringList SentenceDatabase::createTables(bool saetze, bool standardsaetze, bool kopfnotensaetze)
{
    QStringList errors;
    auto run = [&](const QString& sql) {
        if (!execute(sql))
            errors << errorMessage();
    };
    // Saetze and Standardsaetze are made without IF NOT EXISTS, so on a database that has them the
    // statement fails and its message is returned.
    if (saetze)
        run(createSaetzeStatement());
    if (standardsaetze)
        run(createStandardsaetzeStatement());
    if (kopfnotensaetze) {
        // The conduct-grade table is always made anew: dropped first, so it starts empty.
        run(QStringLiteral("DROP TABLE IF EXISTS Kopfnotensaetze"));
        run(createKopfnotensaetzeStatement());
    }
    return errors;
}

// ---------------------------------------------------------------------------
// Categories and grades
//
// The statements and why they are ordered as they are: SentenceStatements.h.

SentenceDatabase::CategoryLists SentenceDatabase::getCategories(const QString& classLevel)
{
    CategoryLists lists;
    // Both the best grade string and the class level must read as numbers, or the lists stay
    // empty.
    const std::optional<QVariant> best = bareNumber(pBestNoteString);
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!best || !level)
        return lists;
    const std::optional<SqlResultSet> rows = select(
        QLatin1String(sentence_sql::kCategories),
        {*best, *level, *level});
    if (!rows)
        return lists;
    std::string categories, superCategories;  // built as UTF-8, decoded once
    // The two lists run in parallel: line r of each comes from row r, with category and
    // sub-category joined by " : " and the super category alone.
    for (int r = 0; r < rows->rowCount(); ++r) {
        if (r > 0) {
            categories += kLineEndUtf8;
            superCategories += kLineEndUtf8;
        }
        append(categories, rows->utf8At(r, 1));
        categories += " : ";
        append(categories, rows->utf8At(r, 2));
        append(superCategories, rows->utf8At(r, 0));
    }
    lists.categories = fromUtf8(categories);
    lists.superCategories = fromUtf8(superCategories);
    return lists;
}

QString SentenceDatabase::getSuperCategories(const QString& classLevel)
{
    const std::optional<QVariant> best = bareNumber(pBestNoteString);
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!best || !level)
        return QString();
    // Static: the statement text is made once per process.
    static const QString sql = QLatin1String(sentence_sql::kSuperCategories);
    return singleColumnList(sql, {*best, *level, *level});
}

QString SentenceDatabase::getMainCats(const QString& classLevel, const QString& superCategory)
{
    const std::optional<QVariant> best = bareNumber(pBestNoteString);
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!best || !level)
        return QString();
    static const QString sql = QLatin1String(sentence_sql::kMainCategories);
    return singleColumnList(sql, {superCategory, *best, *level, *level});
}

QString SentenceDatabase::getSubCats(const QString& classLevel, const QString& superCategory,
                                     const QString& category)
{
    const std::optional<QVariant> best = bareNumber(pBestNoteString);
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!best || !level)
        return QString();
    static const QString sql = QLatin1String(sentence_sql::kSubCategories);
    return singleColumnList(sql, {superCategory, category, *best, *level, *level});
}

QString SentenceDatabase::getSubCatSections(const QString& classLevel, const QString& superCategory,
                                            const QString& category, const QString& subCategory)
{
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!level)
        return QString();
    static const QString head = QLatin1String(sentence_sql::kGradesHead);
    // The grades of a sub-category are ordered the way the best grade runs: ascending when the
    // best grade is 1, else descending.
    static const QString ascending = head + QStringLiteral("ASC");
    static const QString descending = head + QStringLiteral("DESC");
    return singleColumnList(pHasNoteOrderASC ? ascending : descending,
                            {superCategory, category, subCategory, *level, *level});
}

// ---------------------------------------------------------------------------
// Standard sentences

QString SentenceDatabase::getStdCategories()
{
    static const QString sql = QLatin1String(sentence_sql::kStdCategories);
    return singleColumnList(sql, {});
}

QString SentenceDatabase::getSentences2CategoryStd(const QString& category)
{
    // Appendixnr 0 marks a main standard sentence; the appendices of a sentence have Appendixnr
    // above 0 and share its Satznr.
    return singleColumnList(
        QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Appendixnr = 0"), {category});
}

QString SentenceDatabase::getAppendices2StdSentences(const QString& category, qint64 sentenceNumber)
{
    return singleColumnList(
        QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Satznr = ? and Appendixnr > 0"),
        {category, sentenceNumber});
}

std::vector<SentenceDatabase::StdSentence> SentenceDatabase::getStdSentences(const QString& category)
{
    std::vector<StdSentence> sentences;
    const std::optional<SqlResultSet> rows = select(
        QStringLiteral("select Satznr, Sentence from Standardsaetze where Kategorie = ? and Appendixnr = 0"),
        {category});
    if (!rows)
        return sentences;
    for (int row = 0; row < rows->rowCount(); ++row)
        sentences.push_back({text::intVal(rows->valueAt(row, 0)), rows->valueAt(row, 1)});
    return sentences;
}

QStringList SentenceDatabase::getStdAppendices(const QString& category, qint64 satznr)
{
    QStringList appendices;
    const std::optional<SqlResultSet> rows = select(
        QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Satznr = ? and Appendixnr > 0"),
        {category, satznr});
    if (!rows)
        return appendices;
    for (int row = 0; row < rows->rowCount(); ++row)
        appendices << rows->valueAt(row, 0);
    return appendices;
}

// ---------------------------------------------------------------------------
// Sentences

QString SentenceDatabase::firstRecordSentences(const QString& sql, const QVariantList& values, bool numbered)
{
    const std::optional<SqlResultSet> rows = select(sql, values);
    // A failed query and one without rows both give an empty text.
    if (!rows || rows->rowCount() == 0)
        return QString();
    // Only the first row counts; column 0 holds the sentences, column 1 the record number used for
    // numbering.
    return recordSentences(rows->valueAt(0, 0), recordNumber(rows->utf8At(0, 1)), numbered);
}

QString SentenceDatabase::recordSentences(QString sentences, qint64 nr, bool numbered)
{
    // The line-end swap comes first, so the split below finds the program's line ends.
    toLineEnds(sentences);
    if (!numbered || sentences.isEmpty())
        return sentences;
    const QStringList lines = sentences.split(text::kLineEnd);
    QString numberedText;
    for (int i = 0; i < lines.size(); ++i) {
        // Record 12 with lines "A" and "B" gives "12-1  A", line end, "12-2  B", line end: every
        // line, the last included, ends with a line end.
        numberedText += QString::number(nr) + QLatin1Char('-') + QString::number(i + 1) + QStringLiteral("  ") +
                        lines.at(i) + text::kLineEnd;
    }
    return numberedText;
}

QString SentenceDatabase::getSentences2Category(const QString& superCategory, const QString& category,
                                                const QString& subCategory, const QString& grade, int classLevel,
                                                bool useDu, bool numbered)
{
    static const SentencesStatement sql(sentence_sql::kSelect, sentence_sql::kSentencesByKeysTail);
    return firstRecordSentences(sql(useDu), {superCategory, category, subCategory, grade, classLevel, classLevel},
                                numbered);
}

QString SentenceDatabase::getSentences2Category(const QString& categoryLine, int classLevel, bool useDu,
                                                bool numbered)
{
    const CategoryLine parts = splitCategoryLine(categoryLine, QStringLiteral(" : "));
    // A category line whose grade is not a number gives an empty text, with nothing queried.
    const std::optional<QVariant> grade = bareNumber(parts.grade);
    if (!grade)
        return QString();
    static const SentencesStatement sql(sentence_sql::kSelect, sentence_sql::kSentencesByCategoryLineTail);
    // This form binds no super category: the line holds only category, sub-category and grade.
    return firstRecordSentences(sql(useDu), {parts.category, parts.subCategory, *grade, classLevel, classLevel},
                                numbered);
}

namespace {

// The columns of the one pass over Saetze that getSentencesByGrade reads,
// then one column per class level that tells whether the record serves it.
enum GradePassColumn { Super, Category, Sub, Note, Grade, Nr, Sentences, FirstLevel };

// The class levels of `wanted`, each once, ascending.
std::vector<qint64> distinctLevels(const std::vector<SentenceDatabase::SubCategoryAt>& wanted)
{
    std::vector<qint64> levels;
    for (const SentenceDatabase::SubCategoryAt& w : wanted)
        levels.push_back(w.classLevel);
    std::sort(levels.begin(), levels.end());
    // Sorted then made unique: levels 5, 3, 5 give 3, 5, the order the level columns of the pass
    // follow.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

// The records serving any of the levels, in table order, read in one pass
// (an encrypted table costs its decryption on every pass), with one column per
// level that tells whether the record serves it. The category columns are
// compared as the bound texts of the single queries compare them: stored
// text, byte for byte. `Grade` is the grade that "Note = ?" with a whole
// number finds (integer or real of that value), else NULL. The level values
// are appended to `values`.
QString gradePassSql(const std::vector<qint64>& levels, bool useDu, QVariantList& values)
{
    QStringList serves;
    for (size_t l = 0; l < levels.size(); ++l) {
        // Numbered parameters let each level be bound once though it appears twice, in its column
        // and in the WHERE clause: levels 3 and 5 give ?1 and ?2 and append 3 and 5 to `values`.
        serves << QStringLiteral("(Startklasse <= ?%1 AND Endklasse >= ?%1)").arg(l + 1);
        values << levels[l];
    }
    // Grade is whole for a Note stored as 2 or 2.0 and NULL for 2.5 or for a Note stored as text.
    return QStringLiteral("SELECT Oberkategorie, Kategorie, Subkategorie, Note, CASE WHEN typeof(Note) IN ('integer', "
                          "'real') AND Note = CAST(Note AS INTEGER) THEN CAST(Note AS INTEGER) END AS Grade, Nr, ") +
           sentencesColumn(useDu) + QStringLiteral(", ") + serves.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Saetze WHERE typeof(Oberkategorie) = 'text' AND typeof(Kategorie) = 'text' AND "
                          "typeof(Subkategorie) = 'text' AND (") +
           serves.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY rowid");
}

// One key for the three texts, unambiguous whatever bytes they hold.
QByteArray subCategoryKey(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    QByteArray k;
    // Each part is prefixed by its length: ("ab", "c", "") gives "2:ab1:c0:" and ("a", "bc", "")
    // gives "1:a2:bc0:", so no two different triples share a key.
    for (QByteArrayView part : {a, b, c})
        k += QByteArray::number(part.size()) + ':' + part.toByteArray();
    return k;
}

// The rows of the pass per sub-category, in table order.
QHash<QByteArray, QList<int>> rowsBySubCategory(const SqlResultSet& rows)
{
    QHash<QByteArray, QList<int>> records;
    // Rows are appended in increasing row order, so each list keeps table order.
    for (int r = 0; r < rows.rowCount(); ++r)
        records[subCategoryKey(rows.utf8At(r, Super), rows.utf8At(r, Category), rows.utf8At(r, Sub))].append(r);
    return records;
}

// The records of sub-category `w` that serve the level in column `servesLevel`.
QList<int> recordsServing(const SqlResultSet& rows, const QHash<QByteArray, QList<int>>& bySubCategory,
                          const SentenceDatabase::SubCategoryAt& w, int servesLevel)
{
    QList<int> mine;
    for (const int r : bySubCategory.value(subCategoryKey(w.superCategory.toUtf8(), w.category.toUtf8(),
                                                          w.subCategory.toUtf8())))
        if (rows.utf8At(r, servesLevel) == "1")
            mine << r;
    return mine;
}

// The grade list: what the distinct grade texts of the records read as whole
// numbers, ascending.
QList<int> gradesOf(const SqlResultSet& rows, const QList<int>& records)
{
    QList<int> grades;
    for (const int r : records) {
        for (const QString& line : text::splitLines(rows.valueAt(r, Note))) {
            bool ok = false;
            // Note text may hold several lines; each line that reads as a whole number adds one
            // grade, and repeats are dropped before the sort: lines "2" and "1" give 1, 2.
            const int g = line.trimmed().toInt(&ok);
            if (ok && !grades.contains(g))
                grades << g;
        }
    }
    std::sort(grades.begin(), grades.end());
    return grades;
}

// The first of the records, in table order, whose grade is `grade`; -1 when
// there is none.
int firstRecordOfGrade(const SqlResultSet& rows, const QList<int>& records, int grade)
{
    const QByteArray wantedGrade = QByteArray::number(grade);
    for (const int r : records) {
        // Compared with the Grade column, whole numbers only, so a grade found in a Note stored as
        // text may have no record here.
        if (rows.utf8At(r, Grade) == wantedGrade)
            return r;
    }
    return -1;
}

}  // namespace

std::optional<std::vector<std::vector<SentenceDatabase::GradeSentences>>> SentenceDatabase::getSentencesByGrade(
    const std::vector<SubCategoryAt>& wanted, bool useDu, bool numbered,
    const std::function<bool(qint64 level, int answered)>& levelDone)
{
    const std::vector<qint64> levels = distinctLevels(wanted);
    // No wanted sub-categories is an empty result, not a failure; a failed pass is nullopt.
    if (levels.empty())
        return std::vector<std::vector<GradeSentences>>();
    QVariantList values;
    const QString sql = gradePassSql(levels, useDu, values);
    const std::optional<SqlResultSet> rows = select(sql, values);
    if (!rows)
        return std::nullopt;
    const QHash<QByteArray, QList<int>> bySubCategory = rowsBySubCategory(*rows);

    // One result list per wanted entry, at the same index; each entry has exactly one level, so it
    // is filled once.
    std::vector<std::vector<GradeSentences>> found(wanted.size());
    int answered = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        const int servesLevel = FirstLevel + int(l);
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i].classLevel != levels[l])
                continue;
            // `answered` counts the entries done over all levels so far, which levelDone receives
            // after each level.
            ++answered;
            const QList<int> mine = recordsServing(*rows, bySubCategory, wanted[i], servesLevel);
            for (const int g : gradesOf(*rows, mine)) {
                GradeSentences entry{g, {}};
                const int r = firstRecordOfGrade(*rows, mine, g);
                // A grade without a record of that whole grade is still listed, with empty
                // sentences.
                if (r >= 0)
                    entry.sentences =
                        recordSentences(rows->valueAt(r, Sentences), text::intVal(rows->valueAt(r, Nr)), numbered);
                found[i].push_back(std::move(entry));
            }
        }
        // levelDone returning false stops the work and the whole result is dropped.
        if (levelDone && !levelDone(levels[l], answered))
            return std::nullopt;
    }
    return found;
}

QString SentenceDatabase::getSentences2CatNumber(qint64 nr, const QString& classLevel, bool useDu)
{
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!level)
        return QString();
    static const SentencesStatement sql(sentence_sql::kSelect, sentence_sql::kSentencesByNumberTail);
    QString sentences;
    bool first = true;
    std::string scratch;
    // The number is bound as text; the callback sees every matching row but keeps only the first.
    const bool read = selectEach(sql(useDu), {QString::number(nr), *level, *level}, [&](const SqlRow& row) {
        if (first)  // the first record in table order counts
            sentences = recordText(row.utf8At(0), scratch);
        first = false;
    });
    // A failed read gives an empty text, as does a number without records.
    return read ? sentences : QString();
}

namespace {

// The statement for one chunk of record numbers, made once for each column
// and each of the two chunk sizes.
const QString& numbersStatement(bool useDu, qsizetype chunk)
{
    using namespace sentence_sql;
    const auto make = [](bool du, int count) {
        QString sql = QLatin1String(kSelect) + sentencesColumn(du) + QLatin1String(kSentencesByNumbersHead);
        for (int i = 0; i < count; ++i)
            sql += i ? QLatin1String(",?") : QLatin1String("?");
        return sql + QLatin1String(kSentencesByNumbersTail);
    };
    // Four statements, one per column and chunk size, each made on first use.
    static const QString statements[2][2] = {
        {make(false, kNumbersSmallChunk), make(false, kNumbersLargeChunk)},
        {make(true, kNumbersSmallChunk), make(true, kNumbersLargeChunk)},
    };
    Q_ASSERT(chunk == kNumbersSmallChunk || chunk == kNumbersLargeChunk);
    // Any other chunk size is a precondition breach: it would be served the small statement with
    // the wrong number of places.
    return statements[useDu ? 1 : 0][chunk == kNumbersLargeChunk ? 1 : 0];
}

}  // namespace

RecordTexts SentenceDatabase::getSentences2CatNumbers(const QList<qint64>& nrs, const QString& classLevel,
                                                     bool useDu)
{
    RecordTexts found;
    const std::optional<QVariant> level = bareNumber(classLevel);
    if (!level || nrs.isEmpty())
        return found;
    QList<qint64> distinct = nrs;
    std::sort(distinct.begin(), distinct.end());
    // Sorted and made unique, so each number is asked for once and chunks hold no repeats of their
    // own.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    found.reserve(distinct.size());
    // The chunks and why: SentenceStatements.h.
    for (qsizetype start = 0, chunk = 0; start < distinct.size(); start += chunk) {
        // The large chunk is used while more than a small chunk's worth remains; the rest goes
        // into one small chunk, padded as below.
        chunk = distinct.size() - start > sentence_sql::kNumbersSmallChunk ? sentence_sql::kNumbersLargeChunk
                                                                            : sentence_sql::kNumbersSmallChunk;
        QVariantList values;
        values.reserve(chunk + 2);
        for (qsizetype i = start; i < start + chunk; ++i)
            values << distinct.at(std::min(i, distinct.size() - 1));  // unused places repeat the last number
        values << *level << *level;
        // Each record copied straight from the engine's row: a long list
        // reads hundreds of kilobytes once. The first record of a number in
        // table order counts.
        const bool read = selectEach(numbersStatement(useDu, chunk), values, [&found](const SqlRow& row) {
            // A number already held returns an empty span, on which the swap does nothing;
            // otherwise the kept bytes are swapped at once, before the next insert can move them.
            const std::span<char> kept = found.insert(recordNumber(row.utf8At(1)), row.utf8At(0));
            swapLineEnds(kept.data(), kept.size());
        });
        // One failed chunk discards the records read by earlier chunks too.
        if (!read)
            return {};
    }
    return found;
}

QString SentenceDatabase::getRandSentence2Category(const QString& superCategory, const QString& category,
                                                   const QString& subCategory, const QString& grade,
                                                   int classLevel, bool useDu, platform::Random& random)
{
    const QString sentences =
        getSentences2Category(superCategory, category, subCategory, grade, classLevel, useDu, false);
    if (sentences.isEmpty())
        return QString();
    // Only sentences with text are picked: an emptied line keeps the numbers
    // of the lines after it but is no sentence.
    QStringList lines;
    for (const QString& line : sentences.split(text::kLineEnd))
        if (!line.trimmed().isEmpty())
            lines << line;
    if (lines.isEmpty())
        return QString();
    const int n = int(lines.size());
    // Four lines and a draw of 0.6 give floor(2.4) = 2, the third line; the clamp keeps the index
    // in range even for a draw of 1.
    int k = int(std::floor(random.uniform() * n));
    k = std::clamp(k, 0, n - 1);
    return lines.at(k);
}

SentenceDatabase::WriteOutcome SentenceDatabase::writeSentences(const QString& countSql, const QString& updateSql,
                                                                const QVariantList& keys, const QString& text)
{
    // The rows are counted first, so an ambiguous key writes nothing.
    const std::optional<SqlResultSet> rows = select(countSql, keys);
    if (!rows)
        return failed();
    WriteOutcome out;
    if (rows->rowCount() != 1) {
        out.status = WriteOutcome::NotUnique;
        return out;
    }
    // The new text is bound first, for "SET column = ?", then the keys in WHERE order.
    if (!execute(updateSql, QVariantList{sentencesValue(text)} + keys))
        return failed();
    // The update is checked again: it must have changed exactly one row, as the rows could differ
    // from those counted.
    out.status = changes() == 1 ? WriteOutcome::Written : WriteOutcome::NotUnique;
    return out;
}

QString SentenceDatabase::sentencesAsRead(const QString& stored)
{
    // Stored text as a window reads it: program line ends, no numbering, ready to compare with
    // what was read.
    return recordSentences(stored, 0, false);
}

SentenceDatabase::WriteOutcome SentenceDatabase::putSentencesIfUnchanged(const SentencesPlace& place,
                                                                         const QString& readText,
                                                                         const QString& text)
{
    QString where;
    QVariantList keys;
    if (!place.categoryLine.isEmpty()) {
        // Split on ":" alone; the trimming in splitCategoryLine removes the blanks around it.
        const CategoryLine parts = splitCategoryLine(place.categoryLine, QStringLiteral(":"));
        const std::optional<QVariant> note = bareNumber(parts.grade);
        if (!note) {
            setError(genericErrorCode(), QStringLiteral("grade is no number"));
            return failed();
        }
        where = QStringLiteral(
            " where Kategorie = ? and Subkategorie = ? and Note = ? and Startklasse <= ? and Endklasse >= ?");
        keys = {parts.category, parts.subCategory, *note, place.classLevel, place.classLevel};
    } else {
        const std::optional<QVariant> note = bareNumber(place.grade);
        if (!note) {
            setError(genericErrorCode(), QStringLiteral("grade is no number"));
            return failed();
        }
        where = QStringLiteral(" where Oberkategorie = ? and Kategorie = ? and Subkategorie = ? and Note = ? and "
                               "Startklasse <= ? and Endklasse >= ?");
        keys = {place.superCategory, place.category, place.subCategory, *note, place.classLevel, place.classLevel};
    }
    const QString column = sentencesColumn(place.useDu);
    // The stored text is turned into its read form before it is compared with `readText`, so line
    // ends do not count as a change.
    return writeIfUnchanged(QStringLiteral("select ") + column + QStringLiteral(" from Saetze") + where,
                            QStringLiteral("UPDATE Saetze SET ") + column + QStringLiteral(" = ?") + where, keys,
                            [&readText](const QString& stored) { return stored == readText; },
                            sentencesValue(text), &SentenceDatabase::sentencesAsRead);
}

SentenceDatabase::WriteOutcome SentenceDatabase::putSatzIfUnchanged(const QString& category,
                                                                    const QString& subCategory,
                                                                    const QString& sentenceGroup,
                                                                    const QString& readText, const QString& text)
{
    const std::optional<QVariant> group = bareNumber(sentenceGroup);
    if (!group) {
        setError(genericErrorCode(), QStringLiteral("sentence group is no number"));
        return failed();
    }
    const QString where =
        QStringLiteral(" where Satzgruppennr = ? and Kategorie = ? and Unterkategorie = ? and Satznr = 0");
    return writeIfUnchanged(QStringLiteral("select Satz from Kopfnotensaetze") + where,
                            QStringLiteral("UPDATE Kopfnotensaetze SET Satz = ?") + where,
                            {*group, category, subCategory},
                            [&readText](const QString& stored) { return stored == readText; }, text,
                            [](const QString& stored) { return stored; });
}

SentenceDatabase::WriteOutcome SentenceDatabase::putGewichtIfUnchanged(const QString& category,
                                                                       const QString& subCategory,
                                                                       const QString& sentenceGroup,
                                                                       double readWeight, double weight)
{
    const std::optional<QVariant> group = bareNumber(sentenceGroup);
    if (!group || !std::isfinite(weight)) {
        setError(genericErrorCode(), QStringLiteral("sentence group or weight is no number"));
        return failed();
    }
    // Numbers compared, not texts: a real reads back as the very double it
    // stores, so the weight read once equals the stored one exactly.
    const QString where =
        QStringLiteral(" where Satzgruppennr = ? and Kategorie = ? and Unterkategorie = ? and Satznr = 0");
    WriteOutcome out = writeIfUnchanged(
        QStringLiteral("select Gewicht from Kopfnotensaetze") + where,
        QStringLiteral("UPDATE Kopfnotensaetze SET Gewicht = ?") + where, {*group, category, subCategory},
        [readWeight](const QString& stored) { return text::val(stored) == readWeight; }, weight,
        [](const QString& stored) { return stored; });
    if (out.status == WriteOutcome::Changed)
        out.storedWeight = text::val(out.storedText);
    return out;
}

SentenceDatabase::WriteOutcome SentenceDatabase::writeIfUnchanged(const QString& selectSql, const QString& updateSql,
                                                                  const QVariantList& keys,
                                                                  const std::function<bool(const QString&)>& holdsRead,
                                                                  const QVariant& value,
                                                                  QString (*asRead)(const QString&))
{
    // Inside a transaction of the caller (an import) the statements are part
    // of it; otherwise they get one of their own that holds the write lock
    // from the first read on.
    const bool own = !inTransaction();
    // beginTransaction(true) holds the write lock from the start, so no other writer can change
    // the row between the read and the update.
    if (own && !beginTransaction(true))
        return failed();
    const auto giveUp = [&](WriteOutcome out) {
        // Only a transaction of this call is rolled back; in a caller's transaction the caller
        // decides.
        if (own)
            rollback();
        return out;
    };

    const std::optional<SqlResultSet> rows = select(selectSql, keys);
    if (!rows)
        return giveUp(failed());
    WriteOutcome out;
    // None or several matching rows are NotUnique, with nothing written.
    if (rows->rowCount() != 1) {
        out.status = WriteOutcome::NotUnique;
        return giveUp(out);
    }
    const QString storedNow = asRead(rows->valueAt(0, 0));
    // A stored value other than the one read is reported as Changed with its current read form,
    // and nothing is written.
    if (!holdsRead(storedNow)) {
        out.status = WriteOutcome::Changed;
        out.storedText = storedNow;
        return giveUp(out);
    }
    if (!execute(updateSql, QVariantList{value} + keys))
        return giveUp(failed());
    // The update must change exactly one row; otherwise an own transaction undoes it.
    if (changes() != 1) {
        out.status = WriteOutcome::NotUnique;
        return giveUp(out);
    }
    // A failed commit is reported as a failure.
    if (own && !commit())
        return giveUp(failed());
    out.status = WriteOutcome::Written;
    return out;
}

SentenceDatabase::WriteOutcome SentenceDatabase::putSentences2Category(const QString& superCategory,
                                                                       const QString& category,
                                                                       const QString& subCategory,
                                                                       const QString& grade, int classLevel,
                                                                       bool useDu, const QString& text)
{
    // Unlike the IfUnchanged forms, these write whatever is stored, after checking only that the
    // key matches one row.
    const std::optional<QVariant> note = bareNumber(grade);
    if (!note) {
        setError(genericErrorCode(), QStringLiteral("grade is no number"));
        return failed();
    }
    const QString where = QStringLiteral(" where Oberkategorie = ? and Kategorie = ? and Subkategorie = ? and "
                                         "Note = ? and Startklasse <= ? and Endklasse >= ?");
    const QString column = sentencesColumn(useDu);
    return writeSentences(QStringLiteral("select ") + column + QStringLiteral(" from Saetze") + where,
                          QStringLiteral("UPDATE Saetze SET ") + column + QStringLiteral(" = ?") + where,
                          {superCategory, category, subCategory, *note, classLevel, classLevel}, text);
}

SentenceDatabase::WriteOutcome SentenceDatabase::putSentences2Category(const QString& categoryLine, int classLevel,
                                                                       bool useDu, const QString& text)
{
    // The line form matches without the super category.
    const CategoryLine parts = splitCategoryLine(categoryLine, QStringLiteral(":"));
    const std::optional<QVariant> note = bareNumber(parts.grade);
    if (!note) {
        setError(genericErrorCode(), QStringLiteral("grade is no number"));
        return failed();
    }
    const QString where = QStringLiteral(
        " where Kategorie = ? and Subkategorie = ? and Note = ? and Startklasse <= ? and Endklasse >= ?");
    const QString column = sentencesColumn(useDu);
    return writeSentences(QStringLiteral("select ") + column + QStringLiteral(" from Saetze") + where,
                          QStringLiteral("UPDATE Saetze SET ") + column + QStringLiteral(" = ?") + where,
                          {parts.category, parts.subCategory, *note, classLevel, classLevel}, text);
}

// ---------------------------------------------------------------------------
// Conduct grades

QString SentenceDatabase::getKopfnotenMainCats()
{
    // Only rows with Satznr 0 are taken; grouped so each category appears once, in the order of
    // its smallest group number.
    return singleColumnList(QStringLiteral("SELECT Kategorie FROM Kopfnotensaetze WHERE Satznr = 0 "
                                           "GROUP BY Kategorie ORDER BY MIN(Satzgruppennr)"),
                            {});
}

QString SentenceDatabase::getKopfnotenSubCats(const QString& category)
{
    return singleColumnList(QStringLiteral("SELECT Unterkategorie FROM Kopfnotensaetze WHERE Kategorie = ? and "
                                           "Satznr = 0 GROUP BY Unterkategorie ORDER BY MIN(Satzgruppennr)"),
                            {category});
}

QString SentenceDatabase::getKopfnotenSentence(const QString& sentenceGroup, int rating, bool useDu)
{
    // A rating of 1 gives sentence 5 and 5 gives 1; a rating of 0 or below gives sentence 0.
    const int satznr = rating > 0 ? 6 - rating : 0;
    const std::optional<SqlResultSet> rows =
        select(QStringLiteral("SELECT Kategorie, Unterkategorie, Satz, DuSatz FROM Kopfnotensaetze WHERE "
                              "Satzgruppennr = ? and Satznr = ? ORDER BY Satzgruppennr"),
               {sentenceGroup, QString::number(satznr)});
    if (!rows || rows->rowCount() == 0)
        return QString();
    // The column is chosen by name, so the form with or without "du" comes from the same row.
    return rows->valueAt(0, useDu ? QStringLiteral("DuSatz") : QStringLiteral("Satz"));
}

SentenceDatabase::WriteOutcome SentenceDatabase::putGewicht2SGN(const QString& category, const QString& subCategory,
                                                                const QString& sentenceGroup, double weight)
{
    const std::optional<QVariant> group = bareNumber(sentenceGroup);
    if (!group || !std::isfinite(weight)) {
        setError(genericErrorCode(), QStringLiteral("sentence group or weight is no number"));
        return failed();
    }
    // Written without reading first, and reported as written once the statement runs.
    if (!execute(QStringLiteral("UPDATE Kopfnotensaetze SET Gewicht = ? where Satzgruppennr = ? and Kategorie = ? "
                                "and Unterkategorie = ? and Satznr = 0"),
                 {weight, *group, category, subCategory}))
        return failed();
    WriteOutcome out;
    out.status = WriteOutcome::Written;
    return out;
}

SentenceDatabase::WriteOutcome SentenceDatabase::putSatz2SGN(const QString& category, const QString& subCategory,
                                                             const QString& sentenceGroup, const QString& text)
{
    const std::optional<QVariant> group = bareNumber(sentenceGroup);
    if (!group) {
        setError(genericErrorCode(), QStringLiteral("sentence group is no number"));
        return failed();
    }
    if (!execute(QStringLiteral("UPDATE Kopfnotensaetze SET Satz = ? where Satzgruppennr = ? and Kategorie = ? "
                                "and Unterkategorie = ? and Satznr = 0"),
                 {text, *group, category, subCategory}))
        return failed();
    WriteOutcome out;
    out.status = WriteOutcome::Written;
    return out;
}

// ---------------------------------------------------------------------------
// Inserting rows

bool SentenceDatabase::insertDBRec(const QString& superCategory, const QString& category,
                                   const QString& subCategory, qint64 grade, qint64 firstClass, qint64 lastClass,
                                   qint64 nr, const QString& sentences, const QString& duSentences, QString* report)
{
    // The id is built from first class and number: first class 5 and number 123 give 50123, which
    // the report also names.
    const qint64 id = firstClass * 10000 + nr;
    const bool ok = insertRecord(
        QStringLiteral("Saetze"),
        {
            {QStringLiteral("Nr"), nr},
            {QStringLiteral("Startklasse"), firstClass},
            {QStringLiteral("Endklasse"), lastClass},
            {QStringLiteral("Note"), grade},
            {QStringLiteral("Oberkategorie"), superCategory},
            {QStringLiteral("Kategorie"), category},
            {QStringLiteral("Subkategorie"), subCategory.isEmpty() ? QStringLiteral("Alle") : subCategory},
            {QStringLiteral("Sentences"), sentencesValue(sentences)},
            {QStringLiteral("DuSentences"), sentencesValue(duSentences)},
            {QStringLiteral("id"), id},
        });
    if (!ok && report)
        *report = errorMessage() + QStringLiteral(": ") + QString::number(id);
    return ok;
}

bool SentenceDatabase::insertStdDBRec(const QString& category, qint64 katnr, qint64 satznr, qint64 appendixnr,
                                      const QString& sentence, QString* report)
{
    const bool ok = insertRecord(QStringLiteral("Standardsaetze"), {
                                                                       {QStringLiteral("Katnr"), katnr},
                                                                       {QStringLiteral("Satznr"), satznr},
                                                                       {QStringLiteral("Appendixnr"), appendixnr},
                                                                       {QStringLiteral("Kategorie"), category},
                                                                       {QStringLiteral("Sentence"), sentence},
                                                                   });
    if (!ok && report)
        *report = errorMessage() + QStringLiteral(": ") + category + QLatin1Char('-') + QString::number(katnr) +
                  QString::number(satznr) + QString::number(appendixnr);
    return ok;
}

bool SentenceDatabase::insertKopfnotenDBRec(const QString& category, const QString& subCategory,
                                            qint64 satzgruppennr, qint64 satznr, const QString& satz,
                                            const QString& duSatz, const QString& aenderbar, QString* report)
{
    const bool ok = insertRecord(QStringLiteral("Kopfnotensaetze"),
                                 {
                                     {QStringLiteral("Satzgruppennr"), satzgruppennr},
                                     {QStringLiteral("Satznr"), satznr},
                                     {QStringLiteral("Kategorie"), category},
                                     {QStringLiteral("Unterkategorie"), subCategory},
                                     {QStringLiteral("Satz"), satz},
                                     {QStringLiteral("DuSatz"), duSatz},
                                     {QStringLiteral("Gewicht"), QStringLiteral("1")},
                                     {QStringLiteral("Aenderbar"), aenderbar},
                                 });
    if (!ok && report)
        *report = errorMessage() + QStringLiteral(": ") + category + QLatin1Char('-') +
                  QString::number(satzgruppennr) + QString::number(satznr) + satz;
    return ok;
}
