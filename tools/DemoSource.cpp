/*
 * Reads three plain-text demo sources as UTF-8 from one folder and turns them into records:
 * sentence groups, standard sentences with their appendices, and conduct-grade criteria. Any
 * faulty line ends the run with a SourceError that names the file and the line. Each parser walks
 * the lines in order and keeps the current category names as running state, so a header or
 * sentence line takes the names set above it. Blank lines and lines starting with ';' are skipped,
 * and any other unrecognised line is an error. After parsing, checkSentences and checkCriteria
 * apply the whole-file rules: unique numbers, unbroken runs per category, and no two records
 * answering the same keys.
 */
#include "DemoSource.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <map>

namespace demo {
namespace {

// Builds the message as "file:line: message". Being [[noreturn]], it lets every check be a bare if
// without an else or return after it.
[[noreturn]] void fail(const QString& fileName, int line, const QString& message)
{
    throw SourceError(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(message).toStdString());
}

// Splits into lines, dropping a carriage return before each line end.
QStringList linesOf(const QString& text)
{
    // A text ending in a newline leaves one empty last entry, and skipLine drops it. Each caller
    // numbers lines from 1 as index + 1.
    QStringList lines = text.split(QChar('\n'));
    for (QString& l : lines)
        if (l.endsWith(QChar('\r')))
            l.chop(1);
    return lines;
}

bool skipLine(const QString& line)
{
    // Only a ';' in the very first column marks a comment; an indented ';' line is not skipped and
    // must parse as something else.
    return line.trimmed().isEmpty() || line.startsWith(QChar(';'));
}

// "Key: value" at the start of a line; false when the line has another shape.
bool keyValue(const QString& line, const QString& key, QString& value)
{
    // The match is case-sensitive and needs the colon right after the key. startsWith keeps
    // "Kategorie" from matching "Oberkategorie:" or "Subkategorie:" lines. The value is trimmed,
    // so "Kategorie:  Lesen " gives "Lesen".
    const QString prefix = key + QStringLiteral(":");
    if (!line.startsWith(prefix))
        return false;
    value = line.mid(prefix.size()).trimmed();
    return true;
}

void checkText(const QString& text, const QString& fileName, int line)
{
    // Callers pass already trimmed text, so an all-blank sentence counts as empty here. linesOf
    // removes only one trailing carriage return, so a line ending "\r\r" still has one left, and
    // that is caught here.
    if (text.isEmpty())
        fail(fileName, line, QStringLiteral("leerer Text"));
    if (text.contains(QChar('\t')) || text.contains(QChar('\r')))
        fail(fileName, line, QStringLiteral("Tabulator oder Wagenrücklauf im Text"));
}

void checkName(const QString& name, const QString& what, const QString& fileName, int line)
{
    checkText(name, fileName, line);
    if (name.contains(QStringLiteral(" : ")) || name.contains(QChar('\\')))
        fail(fileName, line, what + QStringLiteral(" darf weder \" : \" noch \"\\\" enthalten"));
}

// A "Key: name" line: checks the name and stores it in `target`.
bool nameLine(const QString& line, const QString& key, QString& target, const QString& fileName, int n)
{
    // A line with another key returns false, so callers can chain several keys with ||. A matching
    // key with a bad name throws instead of falling through to the next key.
    QString value;
    if (!keyValue(line, key, value))
        return false;
    checkName(value, key, fileName, n);
    target = value;
    return true;
}

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: nicht lesbar: %2").arg(path, f.errorString()).toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(f.readAll());
    // Any invalid byte sequence in the file sets the decoder's error flag, so the whole file is
    // rejected, not just the faulty part.
    if (decoder.hasError())
        throw SourceError(QStringLiteral("%1: kein gültiges UTF-8").arg(path).toStdString());
    return text;
}

}  // namespace

// The super category, category, sub-category and class range persist until a later line replaces
// them. Each "Note d (Nr n)" header opens a record with the values current at that point. "- "
// lines add sentences to the newest record, and "  du: " lines give the sentence just before them
// its informal form.
std::vector<SentenceRecord> parseSentences(const QString& text, const QString& fileName)
{
    // Both patterns are anchored to the whole line or value, so a trailing blank after the closing
    // parenthesis makes the header an unknown line. The grade is a single digit.
    static const QRegularExpression header(QStringLiteral(R"(^Note (\d) \(Nr (\d+)\)$)"));
    static const QRegularExpression range(QStringLiteral(R"(^(\d+)-(\d+)$)"));
    std::vector<SentenceRecord> records;
    QString ober, kat, sub;
    int from = 0, to = 0;
    const QStringList lines = linesOf(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int n = i + 1;
        if (skipLine(line))
            continue;
        QString value;
        if (nameLine(line, QStringLiteral("Oberkategorie"), ober, fileName, n) ||
            nameLine(line, QStringLiteral("Kategorie"), kat, fileName, n) ||
            nameLine(line, QStringLiteral("Subkategorie"), sub, fileName, n))
            continue;
        if (keyValue(line, QStringLiteral("Klassen"), value)) {
            const auto m = range.match(value);
            if (!m.hasMatch())
                fail(fileName, n, QStringLiteral("Klassen: erwartet <von>-<bis>"));
            from = m.captured(1).toInt();
            to = m.captured(2).toInt();
            // Because from is at least 1 once set, from == 0 later means "no Klassen line yet".
            // For example, "5-10" is accepted, while "0-4", "3-11" and "7-5" fail.
            if (from < 1 || to > 10 || from > to)
                fail(fileName, n, QStringLiteral("Klassenbereich außerhalb von 1 bis 10"));
        } else if (const auto m = header.match(line); m.hasMatch()) {
            if (ober.isEmpty() || kat.isEmpty() || sub.isEmpty() || from == 0)
                fail(fileName, n, QStringLiteral("Oberkategorie, Kategorie, Subkategorie oder Klassen fehlen"));
            SentenceRecord r;
            r.oberkategorie = ober;
            r.kategorie = kat;
            r.subkategorie = sub;
            r.note = m.captured(1).toInt();
            r.nr = m.captured(2).toLongLong();
            r.startklasse = from;
            r.endklasse = to;
            r.line = n;
            records.push_back(r);
        } else if (line.startsWith(QStringLiteral("- "))) {
            if (records.empty() || records.back().line == 0)
                fail(fileName, n, QStringLiteral("Satz vor dem ersten \"Note\""));
            const QString s = line.mid(2).trimmed();
            checkText(s, fileName, n);
            SentenceRecord& r = records.back();
            // Once any du form exists, every earlier sentence needs one. With 2 sentences and 1 du
            // form, the sentence before this line lacked its du form, so the error names the line
            // above.
            if (!r.duSentences.isEmpty() && r.duSentences.size() != r.sentences.size())
                fail(fileName, n - 1, QStringLiteral("Du-Form fehlt"));
            r.sentences << s;
        } else if (line.startsWith(QStringLiteral("  du: "))) {
            if (records.empty() || records.back().sentences.isEmpty())
                fail(fileName, n, QStringLiteral("Du-Form ohne Satz"));
            SentenceRecord& r = records.back();
            // A du form must directly follow its own sentence: there must be exactly one fewer du
            // form than sentences. With 3 sentences and 2 du forms the line is accepted. With 3 du
            // forms it is a duplicate; with 1 du form the previous sentence's du form is missing.
            if (r.duSentences.size() != r.sentences.size() - 1)
                fail(fileName, n, QStringLiteral("Du-Form fehlt beim Satz davor oder steht doppelt"));
            // Six characters are skipped: the two blanks, "du:" and the blank after it.
            const QString s = line.mid(6).trimmed();
            checkText(s, fileName, n);
            r.duSentences << s;
        } else {
            fail(fileName, n, QStringLiteral("unbekannte Zeile: ") + line);
        }
    }
    // These checks run at the end because the per-line checks only look back. A missing du form on
    // a group's last sentence is never seen by a later sentence line, so only this pass catches
    // it.
    for (const SentenceRecord& r : records) {
        if (r.sentences.isEmpty())
            fail(fileName, r.line, QStringLiteral("Satzgruppe ohne Sätze"));
        if (!r.duSentences.isEmpty() && r.duSentences.size() != r.sentences.size())
            fail(fileName, r.line, QStringLiteral("nicht jeder Satz hat seine Du-Form"));
    }
    checkSentences(records, fileName);
    return records;
}

void checkSentences(const std::vector<SentenceRecord>& records, const QString& fileName)
{
    // std::map keeps the records ordered by number, so the run check below sees ascending numbers
    // whatever order the file lists them in. A duplicate number is reported with the line of its
    // first use.
    std::map<qint64, const SentenceRecord*> byNr;
    for (const SentenceRecord& r : records) {
        auto [it, fresh] = byNr.emplace(r.nr, &r);
        if (!fresh)
            fail(fileName, r.line, QStringLiteral("Nr %1 steht schon in Zeile %2").arg(r.nr).arg(it->second->line));
    }
    // Each super category: one unbroken run of record numbers.
    QSet<QString> finished;
    QString current;
    qint64 previous = 0;
    // Numbers must rise by exactly one only within a super category; a switch to a new one allows
    // any jump. For example, A with 1 to 3 followed by B with 7 passes. A returning at 8 after B
    // fails as interrupted, and a 5 between 4 and 6 missing fails as a gap.
    for (const auto& [nr, r] : byNr) {
        if (r->oberkategorie != current) {
            if (finished.contains(r->oberkategorie))
                fail(fileName, r->line, QStringLiteral("die Nummern der Oberkategorie \"%1\" sind unterbrochen").arg(r->oberkategorie));
            if (!current.isEmpty())
                finished.insert(current);
            current = r->oberkategorie;
        } else if (nr != previous + 1) {
            fail(fileName, r->line, QStringLiteral("Lücke in den Nummern vor Nr %1").arg(nr));
        }
        previous = nr;
    }
    // A grade's sentences are found (and written back) by category,
    // sub-category, grade and class level, with or without the super
    // category: two records answering the same keys for one class level
    // would hide one another and block the write-back.
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const SentenceRecord& a = records[i];
            const SentenceRecord& b = records[j];
            if (a.kategorie == b.kategorie && a.subkategorie == b.subkategorie && a.note == b.note &&
                a.startklasse <= b.endklasse && b.startklasse <= a.endklasse)
                fail(fileName, a.line,
                     QStringLiteral("Kategorie, Subkategorie, Note und Klassen überschneiden sich mit Zeile %1")
                         .arg(b.line));
        }
    const auto one = byNr.find(1);
    if (one == byNr.end() || one->second->startklasse != 1)
        fail(fileName, 1, QStringLiteral("Nr 1 fehlt oder gilt nicht für Klasse 1 (sie bestimmt die beste Note)"));
}

// katnr counts the Kategorie lines, so a name repeated later gets a new number. satznr restarts at
// 0 with each category. A main sentence row carries appendix 0 and its "  + " lines get 1, 2 and
// so on. For example, the second sentence's first appendix becomes (katnr, 2, 1).
std::vector<StandardRow> parseStandardSentences(const QString& text, const QString& fileName)
{
    std::vector<StandardRow> rows;
    QString kat;
    qint64 katnr = 0, satznr = 0, appendixnr = 0;
    const QStringList lines = linesOf(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int n = i + 1;
        if (skipLine(line))
            continue;
        if (nameLine(line, QStringLiteral("Kategorie"), kat, fileName, n)) {
            ++katnr;
            satznr = 0;
        } else if (line.startsWith(QStringLiteral("- "))) {
            if (kat.isEmpty())
                fail(fileName, n, QStringLiteral("Satz vor der ersten Kategorie"));
            const QString s = line.mid(2).trimmed();
            checkText(s, fileName, n);
            ++satznr;
            appendixnr = 0;
            rows.push_back({kat, katnr, satznr, 0, s});
        } else if (line.startsWith(QStringLiteral("  + "))) {
            // satznr is also 0 right after a new Kategorie line, so an appendix placed before that
            // category's first sentence fails too.
            if (satznr == 0)
                fail(fileName, n, QStringLiteral("Ergänzung ohne Standardsatz"));
            const QString s = line.mid(4).trimmed();
            checkText(s, fileName, n);
            rows.push_back({kat, katnr, satznr, ++appendixnr, s});
        } else {
            fail(fileName, n, QStringLiteral("unbekannte Zeile: ") + line);
        }
    }
    return rows;
}

// A criterion header carries a group number and a weight, either whole or decimal, with an
// optional ", änderbar". Its "= " line fills slot 0, lines "1 …" to "5 …" fill slots 1 to 5 in any
// order, and a "  du: " line fills the du form of the slot read last.
std::vector<Criterion> parseCriteria(const QString& text, const QString& fileName)
{
    static const QRegularExpression header(
        QStringLiteral(R"(^Kriterium (\d+) \(Gewicht (\d+(?:\.\d+)?)(, änderbar)?\)$)"));
    static const QRegularExpression sentence(QStringLiteral(R"(^([1-5]) (.+)$)"));
    std::vector<Criterion> criteria;
    QString kat, unter;
    int lastSatznr = -1;  // the row a "du:" line belongs to
    const QStringList lines = linesOf(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int n = i + 1;
        if (skipLine(line))
            continue;
        if (nameLine(line, QStringLiteral("Kategorie"), kat, fileName, n)) {
            // A new main category clears the sub-category, so each main category needs its own
            // Unterkategorie line before its first criterion.
            unter.clear();
            continue;
        }
        if (nameLine(line, QStringLiteral("Unterkategorie"), unter, fileName, n))
            continue;
        if (const auto m = header.match(line); m.hasMatch()) {
            if (kat.isEmpty() || unter.isEmpty())
                fail(fileName, n, QStringLiteral("Kategorie oder Unterkategorie fehlen"));
            Criterion c;
            c.kategorie = kat;
            c.unterkategorie = unter;
            c.satzgruppennr = m.captured(1).toLongLong();
            c.gewicht = m.captured(2).toDouble();
            c.aenderbar = !m.captured(3).isEmpty();
            c.line = n;
            criteria.push_back(c);
            lastSatznr = -1;
        } else if (line.startsWith(QStringLiteral("= "))) {
            if (criteria.empty())
                fail(fileName, n, QStringLiteral("Kriteriumstext vor dem ersten Kriterium"));
            if (!criteria.back().satz[0].isEmpty())
                fail(fileName, n, QStringLiteral("zweiter Kriteriumstext"));
            criteria.back().satz[0] = line.mid(2).trimmed();
            checkText(criteria.back().satz[0], fileName, n);
            lastSatznr = 0;
        } else if (line.startsWith(QStringLiteral("  du: "))) {
            // lastSatznr is below 0 until a text or sentence line follows a header, and both of
            // those require a criterion. This guard therefore also keeps criteria.back() from
            // running on an empty list. Each slot takes at most one du form.
            if (lastSatznr < 0 || !criteria.back().duSatz[lastSatznr].isEmpty())
                fail(fileName, n, QStringLiteral("Du-Form ohne Satz davor"));
            criteria.back().duSatz[lastSatznr] = line.mid(6).trimmed();
            checkText(criteria.back().duSatz[lastSatznr], fileName, n);
        } else if (const auto s = sentence.match(line); s.hasMatch()) {
            if (criteria.empty())
                fail(fileName, n, QStringLiteral("Satz vor dem ersten Kriterium"));
            // The pattern limits k to 1 through 5, so the index stays within slots 1 to 5.
            const int k = s.captured(1).toInt();
            if (!criteria.back().satz[k].isEmpty())
                fail(fileName, n, QStringLiteral("Satz %1 steht doppelt").arg(k));
            criteria.back().satz[k] = s.captured(2).trimmed();
            checkText(criteria.back().satz[k], fileName, n);
            lastSatznr = k;
        } else {
            fail(fileName, n, QStringLiteral("unbekannte Zeile: ") + line);
        }
    }
    checkCriteria(criteria, fileName);
    return criteria;
}

void checkCriteria(const std::vector<Criterion>& criteria, const QString& fileName)
{
    QHash<QString, QString> mainOfSub;
    QHash<QString, int> perSub;
    QSet<QString> finishedSubs;
    qint64 previous = 0;
    QString currentSub;
    for (const Criterion& c : criteria) {
        // All six slots must be filled, while du forms stay optional.
        for (int k = 0; k <= 5; ++k)
            if (c.satz[k].isEmpty())
                fail(fileName, c.line, k == 0 ? QStringLiteral("Kriteriumstext fehlt")
                                              : QStringLiteral("Satz %1 fehlt").arg(k));
        // Strictly rising numbers are unique as well: 3 followed by 3 or by 2 fails.
        if (c.satzgruppennr <= previous)
            fail(fileName, c.line, QStringLiteral("Satzgruppennummern müssen eindeutig sein und aufsteigen"));
        previous = c.satzgruppennr;
        if (!(c.gewicht > 0))
            fail(fileName, c.line, QStringLiteral("Gewicht muss größer als 0 sein"));
        // A sub-category name may belong to only one main category anywhere in the file, not just
        // within the current run.
        const auto it = mainOfSub.constFind(c.unterkategorie);
        if (it != mainOfSub.cend() && *it != c.kategorie)
            fail(fileName, c.line, QStringLiteral("Unterkategorie \"%1\" gibt es schon in \"%2\"").arg(c.unterkategorie, *it));
        if (c.unterkategorie != currentSub) {
            if (finishedSubs.contains(c.unterkategorie))
                fail(fileName, c.line, QStringLiteral("Unterkategorie \"%1\" ist unterbrochen").arg(c.unterkategorie));
            if (!currentSub.isEmpty())
                finishedSubs.insert(currentSub);
            currentSub = c.unterkategorie;
        }
        mainOfSub.insert(c.unterkategorie, c.kategorie);
        // The count is per sub-category over the whole file; the tenth criterion under one name
        // fails.
        if (++perSub[c.unterkategorie] > 9)
            fail(fileName, c.line, QStringLiteral("mehr als neun Kriterien in \"%1\"").arg(c.unterkategorie));
    }
    // Each main category one unbroken run (sub-categories are, and belong to one main category).
    QSet<QString> finishedMains;
    QString currentMain;
    // Because each sub-category forms one run and has one main category, this pass only needs to
    // find a main category that returns after another has started.
    for (const Criterion& c : criteria) {
        if (c.kategorie != currentMain) {
            if (finishedMains.contains(c.kategorie))
                fail(fileName, c.line, QStringLiteral("Kategorie \"%1\" ist unterbrochen").arg(c.kategorie));
            if (!currentMain.isEmpty())
                finishedMains.insert(currentMain);
            currentMain = c.kategorie;
        }
    }
}

QString bestGrade(const std::vector<SentenceRecord>& records)
{
    // This takes the first record numbered 1 whose class range includes class 1. On a list that
    // passed checkSentences such a record exists, so the "1" fallback only applies to lists that
    // were not checked.
    for (const SentenceRecord& r : records)
        if (r.nr == 1 && r.startklasse <= 1 && r.endklasse >= 1)
            return QString::number(r.note);
    return QStringLiteral("1");
}

Sources readFolder(const QString& folder)
{
    Sources s;
    const QString saetze = folder + QStringLiteral("/saetze.txt");
    const QString standard = folder + QStringLiteral("/standardsaetze.txt");
    const QString kopfnoten = folder + QStringLiteral("/kopfnoten.txt");
    // The files are parsed in this order, and the first one that fails throws, so the later files
    // are not read.
    s.records = parseSentences(readFile(saetze), saetze);
    s.standardRows = parseStandardSentences(readFile(standard), standard);
    s.criteria = parseCriteria(readFile(kopfnoten), kopfnoten);
    return s;
}

}  // namespace demo
