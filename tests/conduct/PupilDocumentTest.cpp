// The pupil document: writing, reading, the group numbers beside the grade
// digits, hostile and broken files, and the proposed file names.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileFunctions.h"
#include "ConductTestSupport.h"
#include "DemoSource.h"
#include "FullDisk.h"
#include "PupilDocument.h"
#include "Schueler.h"
#include "TempDir.h"

namespace {

const QString AV = QStringLiteral("Arbeitsverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");

// Wraps the given elements in the XML declaration and the root element the reader looks for, so
// each case states only its body.
QByteArray document(const QByteArray& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten>" + children + "</QuillmarkKopfnoten>\n";
}

// Reads a document into a fresh record of the small catalogue.
struct Opened {
    // Status and content of the parse; the content is only applied when the status is Ok.
    pupildoc::ReadResult read;
    // The text apply returns about ratings it could not place; it stays empty when parsing failed.
    QString warning;
    Schueler pupil;
};
// The catalogue is filled first because apply places ratings on the rows the record already holds.
void open(const QByteArray& xml, Opened& out)
{
    fillSmallCatalogue(out.pupil);
    out.read = pupildoc::parse(xml);
    if (out.read.status == pupildoc::ReadResult::Ok)
        out.warning = pupildoc::apply(out.read.content, out.pupil);
}

// Umlauts and the XML special characters & < > in names must come back unchanged after a write to
// disk and a read.
TEST(PupilDocument, RoundTripWithUmlautsAndRatings)
{
    TempDir tmp;
    Schueler s;
    fillSmallCatalogue(s);
    s.setVorname("Jürgen-Öskar");
    s.setName("Weiß & <Söhne>");
    s.setGeschlecht(1);
    s.setRating(AV, LB, "1", 5);
    s.setRating(AV, "Sorgfalt", "5", 2);
    s.setRating("Sozialverhalten", "Kooperation", "9", 1);
    const QString path = tmp.file("Weiß.qmkopfnoten");
    ASSERT_TRUE(pupildoc::writeFile(path, s));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Nine criteria of the small catalogue in group order. Rating 5 is written as '1', 2 as '4'
    // and 1 as '5', and unrated criteria as '0'. So groups 1, 5 and 9 give 100040005.
    EXPECT_TRUE(bytes.contains("<Kopfnoten>100040005</Kopfnoten>"));
    // Every criterion's group number is listed, rated or not, so the digits can be put back on
    // their groups.
    EXPECT_TRUE(bytes.contains("<KopfnotenSatzgruppen>1|2|3|4|5|6|7|8|9</KopfnotenSatzgruppen>"));
    // A record without a class number writes no Klasse element.
    EXPECT_FALSE(bytes.contains("Klasse"));
    // The elements appear in a fixed order: Version, Vorname, Name, Geschlecht, Kopfnoten.
    EXPECT_LT(bytes.indexOf("<Version>2"), bytes.indexOf("<Vorname>"));
    EXPECT_LT(bytes.indexOf("<Vorname>"), bytes.indexOf("<Name>"));
    EXPECT_LT(bytes.indexOf("<Name>"), bytes.indexOf("<Geschlecht>1"));
    EXPECT_LT(bytes.indexOf("<Geschlecht>"), bytes.indexOf("<Kopfnoten>"));

    Schueler back;
    fillSmallCatalogue(back);
    const pupildoc::ReadResult read = pupildoc::readFile(path);
    ASSERT_EQ(read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(pupildoc::apply(read.content, back), "");
    EXPECT_EQ(back.getVorname(), "Jürgen-Öskar");
    EXPECT_EQ(back.getName(), "Weiß & <Söhne>");
    EXPECT_EQ(back.getGeschlecht(), 1);
    EXPECT_EQ(back.getKopfnotenString(), "100040005");
    EXPECT_DOUBLE_EQ(back.getRating(AV, "", ""), 2.875);  // (4 + 1.75) / 2
    EXPECT_FALSE(back.hasKlasse());
}

TEST(PupilDocument, ReorderedIndentedAndUnknownElementsReadTheSame)
{
    Opened o;
    // Element names match regardless of case ("GESCHLECHT", "vorname"), and the unknown Zeugnis
    // element is ignored. Blank space around the digits is trimmed, and the empty Vorname after a
    // filled one does not overwrite it.
    open(document("\n   <Kopfnoten>\n 12 \n</Kopfnoten>\r\n\t<Zeugnis>egal</Zeugnis>\n  <Name>Muster</Name>"
                  "<GESCHLECHT>1</GESCHLECHT><vorname>Anna</vorname><Version>1</Version><Vorname></Vorname>\n"),
         o);
    ASSERT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getVorname(), "Anna");  // the empty element is skipped
    EXPECT_EQ(o.pupil.getName(), "Muster");
    EXPECT_EQ(o.pupil.getGeschlecht(), 1);
    // Without group numbers the digits are placed by position, and the missing seven count as
    // unrated.
    EXPECT_EQ(o.pupil.getKopfnotenString(), "120000000");
    EXPECT_FALSE(o.warning.isEmpty());  // two digits for nine criteria and no group numbers
}

TEST(PupilDocument, ClassNumberIsWrittenBackWhenTheDocumentHeldOne)
{
    Opened o;
    // "4.7" is read as class 4, and Geschlecht 7 is taken as it stands without a warning.
    open(document("<Klasse>4.7</Klasse><Geschlecht>7</Geschlecht><Kopfnoten>000000000</Kopfnoten>"), o);
    EXPECT_EQ(o.pupil.getKlasse(), 4);
    EXPECT_EQ(o.pupil.getGeschlecht(), 7);  // kept as read
    EXPECT_EQ(o.warning, "");
    const QByteArray written = pupildoc::write(o.pupil);
    // Once read, the class number goes out again with the next write.
    EXPECT_TRUE(written.contains("<Klasse>4</Klasse>"));
    EXPECT_TRUE(written.contains("<Geschlecht>7</Geschlecht>"));
}

TEST(PupilDocument, MissingGradeDigitsVersusAllZero)
{
    Opened missing;
    open(document("<Vorname>A</Vorname>"), missing);
    // No Kopfnoten element and a string of zeros both leave every result at 0. A missing element
    // gives no warning.
    EXPECT_EQ(missing.pupil.getRating(AV, "", ""), 0);
    EXPECT_EQ(missing.warning, "");
    Opened zeros;
    open(document("<Kopfnoten>000000000</Kopfnoten>"), zeros);
    EXPECT_EQ(zeros.pupil.getRating(AV, "", ""), 0);  // nothing rated is 0, also after reading
    EXPECT_EQ(zeros.pupil.getRating(AV, LB, ""), 0);
}

TEST(PupilDocument, RatingsStayOnTheirCriteriaWithAnotherCatalogue)
{
    // Written with a catalogue in which group 3 did not exist yet and group 42 still did.
    Opened o;
    // The digits are trimmed and paired with the groups 1, 2, 42 and 9 in that order. Group 42
    // holds '0', so leaving it out loses nothing and gives no warning. Group 9's '4' becomes
    // rating 2 on the ninth criterion.
    open(document("<Kopfnoten> 1204\n</Kopfnoten>"
                  "<KopfnotenSatzgruppen>1|2|42|9</KopfnotenSatzgruppen>"),
         o);
    EXPECT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getRating(AV, LB, "1"), 5);
    EXPECT_EQ(o.pupil.getRating(AV, LB, "2"), 4);
    // Group 3 is absent from the document, so it stays unrated.
    EXPECT_EQ(o.pupil.getRating(AV, LB, "3"), 0);
    EXPECT_EQ(o.pupil.getRating("Sozialverhalten", "Kooperation", "9"), 2);
    EXPECT_EQ(o.warning, "");

    Opened lost;
    // Here group 42 holds '5', a real rating the catalogue has no place for. It is dropped and
    // counted in the warning, while group 9's '3' still lands on the ninth digit.
    open(document("<Kopfnoten>153</Kopfnoten><KopfnotenSatzgruppen>1|42|9</KopfnotenSatzgruppen>"), lost);
    EXPECT_EQ(lost.pupil.getKopfnotenString(), "100000003");
    EXPECT_TRUE(lost.warning.startsWith("1 Bewertung(en)")) << lost.warning.toStdString();
}

TEST(PupilDocument, ARatingWhoseCriterionReadsDifferentlyHereIsNamedAndNotPlaced)
{
    Schueler s;
    fillSmallCatalogue(s);
    s.setRating(AV, LB, "1", 5);
    s.setRating(AV, LB, "2", 4);
    s.setRating("Sozialverhalten", "Kooperation", "9", 1);
    // Written from a record whose groups 1, 2 and 9 are rated.
    const QByteArray bytes = pupildoc::write(s);
    // Each rated criterion's text and categories stand beside its group
    // number; unrated ones are left out.
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"1\" Kategorie=\"Arbeitsverhalten\" "
                               "Unterkategorie=\"Lernbereitschaft\">Kriterium 1</Kriterium>"))
        << bytes.constData();
    // Group 2 is rated 4 and is recorded with its categories and current text, so a reader can
    // check the criterion is the same one.
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"2\" Kategorie=\"Arbeitsverhalten\" "
                               "Unterkategorie=\"Lernbereitschaft\">Kriterium 2</Kriterium>"));
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"9\" Kategorie=\"Sozialverhalten\" "
                               "Unterkategorie=\"Kooperation\">Kriterium 9</Kriterium>"));
    // Group 3 is unrated and so gets no Kriterium element.
    EXPECT_FALSE(bytes.contains("Satzgruppe=\"3\""));

    struct Case {
        const char* text2;  // group 2's text in the catalogue that opens the document
        const char* sub2;   // and its sub-category there
        bool placed;
    };
    // The text of criterion 2 may be edited: an edited text is still criterion 2.
    const Case cases[] = {{"Kriterium 2", "Lernbereitschaft", true},
                          {"  Kriterium 2 ", "Lernbereitschaft", true},
                          {"Arbeitet ausdauernd", "Lernbereitschaft", true},
                          {"Kriterium 2", "Ausdauer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text2) + " / " + c.sub2);
        Schueler other;
        fillSmallCatalogue(other);
        // Row of group 2 in the opening catalogue. Only this catalogue is changed; the document
        // still holds the original text and sub-category.
        const int row2 = other.findIndex(AV, LB, "2");
        other.KNSatzCol[row2] = QString::fromUtf8(c.text2);
        other.KNSubCatsCol[row2] = QString::fromUtf8(c.sub2);
        const pupildoc::ReadResult read = pupildoc::parse(bytes);
        ASSERT_EQ(read.status, pupildoc::ReadResult::Ok);
        const QString warning = pupildoc::apply(read.content, other);
        EXPECT_EQ(other.getRating(AV, LB, "1"), 5);
        EXPECT_EQ(other.getRating("Sozialverhalten", "Kooperation", "9"), 1);
        // Changed blanks and an edited text still match group 2, but another sub-category does
        // not. Such a rating stays 0 rather than landing on a criterion that may mean something
        // else.
        EXPECT_EQ(other.getRating(AV, LB, "2"), c.placed ? 4 : 0);
        EXPECT_EQ(warning.isEmpty(), c.placed) << warning.toStdString();
        if (!c.placed) {
            // The warning names the criterion by the text the document holds, in German quotation
            // marks, and leaves placed criteria unnamed.
            EXPECT_TRUE(warning.contains("„Kriterium 2“")) << warning.toStdString();
            EXPECT_FALSE(warning.contains("„Kriterium 1“"));
            // Results come from the placed ratings only.
            EXPECT_DOUBLE_EQ(other.getRating(AV, LB, ""), 4);
            // Only group 1 (rating 5, digit '1') and group 9 (rating 1, digit '5') remain.
            EXPECT_EQ(other.getKopfnotenString(), "100000005");
        }
    }

    // Both faults at once: a group the catalogue lacks and a group that reads
    // differently (a document written before categories were recorded; the
    // text of criterion 3 cannot be edited).
    Opened both;
    // Group 3 carries no categories and a text that differs from the fixed text of group 3 here,
    // so its '2' is not placed. The lower-case element and the padded attribute " 1 " still match
    // group 1. Group 42's '4' has no criterion at all and is counted.
    open(document("<Kopfnoten>124</Kopfnoten><KopfnotenSatzgruppen>1|3|42</KopfnotenSatzgruppen>"
                  "<Kriterium Satzgruppe=\"3\">Mündliche Mitarbeit</Kriterium>"
                  "<kriterium satzgruppe=\" 1 \">Kriterium 1</kriterium>"),
         both);
    EXPECT_EQ(both.pupil.getKopfnotenString(), "100000000");
    EXPECT_TRUE(both.warning.contains("„Mündliche Mitarbeit“")) << both.warning.toStdString();
    EXPECT_TRUE(both.warning.contains("1 Bewertung(en)"));

    // Many such criteria: the first three named, the others counted.
    QByteArray many = "<Kopfnoten>11111</Kopfnoten><KopfnotenSatzgruppen>1|2|3|4|5</KopfnotenSatzgruppen>";
    // Groups 1 to 5 each hold '1' under a text "Alt g" that matches none of their criteria, so all
    // five are refused.
    for (int g = 1; g <= 5; ++g)
        many += "<Kriterium Satzgruppe=\"" + QByteArray::number(g) + "\">Alt " + QByteArray::number(g) + "</Kriterium>";
    Opened o;
    open(document(many), o);
    EXPECT_EQ(o.pupil.getKopfnotenString(), "000000000");
    EXPECT_TRUE(o.warning.contains("„Alt 1“, „Alt 2“, „Alt 3“ und 2 weiteren Kriterien")) << o.warning.toStdString();
    EXPECT_FALSE(o.warning.contains("Alt 4"));
}

// The conduct-grade catalogue of a demo database, as the window fills it
// from the database built from these sources.
void fillDemoCatalogue(Schueler& s, const char* country)
{
    // Reads the demo source of the given country under the test source folder set at build time.
    const QString path = QStringLiteral(QM_TEST_SOURCE_DIR "/data/%1/kopfnoten.txt").arg(country);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<demo::Criterion> criteria = demo::parseCriteria(QString::fromUtf8(file.readAll()), path);
    // The table is built in group order, as the window builds it from the database.
    std::sort(criteria.begin(), criteria.end(),
              [](const auto& a, const auto& b) { return a.satzgruppennr < b.satzgruppennr; });
    QString main, sub;
    int id = 1;
    for (const demo::Criterion& c : criteria) {
        // A main header row whenever the main category changes. A sub header row whenever either
        // category changes, so an equal sub-category name under a new main category gets its own
        // header.
        if (c.kategorie != main)
            s.AddKNTableRow(id++, c.kategorie, "", "", "", 1, 0, false);
        if (c.kategorie != main || c.unterkategorie != sub)
            s.AddKNTableRow(id++, c.kategorie, c.unterkategorie, "", "", 1, 0, false);
        main = c.kategorie;
        sub = c.unterkategorie;
        // The criterion row takes the first sentence of its group as its text, with its weight and
        // editable flag from the source, and starts unrated.
        s.AddKNTableRow(id++, main, sub, QString::number(c.satzgruppennr), c.satz[0], c.gewicht, 0, c.aenderbar);
    }
}

// A document as the program wrote it before each rated criterion recorded its categories.
QByteArray withoutCategories(QByteArray xml)
{
    // Drops both category attributes with their leading blank, leaving only Satzgruppe on each
    // Kriterium element.
    static const QRegularExpression attribute(QStringLiteral(" (Kategorie|Unterkategorie)=\"[^\"]*\""));
    return QString::fromUtf8(xml).remove(attribute).toUtf8();
}

// A document another tool re-wrapped: every criterion text and category over
// indented lines.
QByteArray rewrapped(const QByteArray& xml)
{
    QString text = QString::fromUtf8(xml);
    // One Kriterium element with its attributes, its text (no nested tags) and its closing tag, in
    // three captures.
    static const QRegularExpression criterion(QStringLiteral("(<Kriterium[^>]*>)([^<]*)(</Kriterium>)"));
    QString out;
    qsizetype from = 0;
    for (auto it = criterion.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString open = m.captured(1);
        // Each blank that follows a closing quote, which is the gap between two attributes,
        // becomes a line break and indentation, so every attribute after the first stands on its
        // own line.
        open.replace(QStringLiteral("\" "), QStringLiteral("\"\n        "));
        // The text before the match is copied as it is. The criterion text then gets its own
        // indented lines, with every blank inside it turned into a line break. "Kriterium 1"
        // becomes "Kriterium", then "1", on two lines.
        out += text.mid(from, m.capturedStart() - from) + open + QStringLiteral("\n      ") +
               m.captured(2).replace(QLatin1Char(' '), QStringLiteral("\n      ")) + QStringLiteral("\n    ") +
               m.captured(3);
        // Continues after this match; the rest after the last match is appended on return.
        from = m.capturedEnd();
    }
    return (out + text.mid(from)).toUtf8();
}

TEST(PupilDocument, EditedCriterionTextsKeepTheirRatingsAnotherCatalogueIsTold)
{
    enum Form { New, Old };
    // Criteria of the German catalogue: 1 "Interesse und Lernbereitschaft"
    // (fixed text), 4 "Bearbeitung freiwilliger Zusatzaufgaben" and 7
    // "Zeiteinteilung bei Arbeitsaufträgen" (texts the teacher may edit).
    // Of the Swiss one: 1 "Arbeitet aktiv im Unterricht mit" (fixed), 4
    // "Erledigt die Hausaufgaben" (editable). Both have groups 1 to 8.
    struct Case {
        const char* name;
        const char* writtenOn;  // the catalogue the pupil was rated and saved on
        QList<int> rated;       // its groups rated, each with the grade 2
        Form form;
        bool rewrap;            // re-wrapped by another tool
        const char* openedOn;
        // Texts of the opening catalogue changed since: group -> text.
        QList<std::pair<int, const char*>> edits;
        bool kept;  // every rating back on its criterion, no warning
        // Texts of the catalogue the pupil was saved on: group -> text.
        QList<std::pair<int, const char*>> writtenEdits = {};
        // Told: the groups whose ratings are not shown (none given: all of them).
        QList<int> dropped = {};
    };
    // Each case names the written and the opening catalogue, the groups rated, the form and any
    // re-wrap. It lists text edits on either side, whether every rating should come back, and
    // which groups are expected to be dropped.
    const Case cases[] = {
        {"as written", "de", {1, 4, 7}, New, false, "de", {}, true},
        {"as written, older form", "de", {1, 4, 7}, Old, false, "de", {}, true},
        {"both editable texts edited", "de", {1, 4, 7}, New, false, "de",
         {{4, "Freiwillige Aufgaben"}, {7, "Zeiteinteilung\nbei Aufträgen"}}, true},
        {"both edited, older form", "de", {1, 4, 7}, Old, false, "de",
         {{4, "Freiwillige Aufgaben"}, {7, "Zeiteinteilung\nbei Aufträgen"}}, true},
        {"only the edited ones rated, older form", "de", {4, 7}, Old, false, "de",
         {{4, "Freiwillige Aufgaben"}, {7, "Zeiteinteilung bei Aufträgen"}}, true},
        {"CR LF and blanks in the catalogue", "de", {1, 4, 7}, Old, false, "de",
         {{1, " Interesse und\r\nLernbereitschaft"}, {4, "Bearbeitung freiwilliger\rZusatzaufgaben "}}, true},
        {"a text holding CR LF when saved, older form", "de", {1, 4, 7}, Old, false, "de",
         {{4, "Bearbeitung\r\nfreiwilliger Zusatzaufgaben"}}, true, {{4, "Bearbeitung\r\nfreiwilliger Zusatzaufgaben"}}},
        {"a text holding CR LF when saved", "de", {1, 4, 7}, New, false, "de",
         {{4, "Bearbeitung\r\nfreiwilliger Zusatzaufgaben"}}, true, {{4, "Bearbeitung\r\nfreiwilliger Zusatzaufgaben"}}},
        {"re-wrapped over indented lines", "de", {1, 4, 7}, New, true, "de", {}, true},
        {"re-wrapped, older form", "de", {1, 4, 7}, Old, true, "de", {}, true},
        {"re-wrapped, older form, texts edited", "de", {1, 4, 7}, Old, true, "de",
         {{4, "Freiwillige Aufgaben"}}, true},
        {"German on Swiss", "de", {1, 4, 7}, New, false, "ch", {}, false},
        {"German on Swiss, older form", "de", {1, 4, 7}, Old, false, "ch", {}, false},
        {"German on Swiss, only an editable one rated, older form", "de", {4}, Old, false, "ch", {}, false},
        {"German on Swiss, re-wrapped", "de", {1, 4, 7}, New, true, "ch", {}, false},
        {"Swiss on German", "ch", {1, 4}, New, false, "de", {}, false},
        {"Swiss on German, older form", "ch", {1, 4}, Old, false, "de", {}, false},
        {"Swiss on German, only an editable one rated, older form", "ch", {4}, Old, false, "de", {}, false},
        // A renumbered catalogue: groups 1 and 2 (fixed texts, one sub-category) trade places.
        {"renumbered", "de", {1, 4, 7}, New, false, "de",
         {{1, "Mündliche Mitarbeit"}, {2, "Interesse und Lernbereitschaft"}}, false, {}, {1}},
        {"renumbered, re-wrapped", "de", {1, 4, 7}, New, true, "de",
         {{1, "Mündliche Mitarbeit"}, {2, "Interesse und Lernbereitschaft"}}, false, {}, {1}},
        {"renumbered, older form", "de", {1, 4, 7}, Old, false, "de",
         {{1, "Mündliche Mitarbeit"}, {2, "Interesse und Lernbereitschaft"}}, false, {}, {1}},
        {"a fixed text with other blanks and line breaks", "de", {1, 4, 7}, New, false, "de",
         {{1, " Interesse  und\r\nLernbereitschaft "}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schueler rated;
        // The helper's ASSERT only leaves the helper, so its failure is checked here before the
        // record is used.
        ASSERT_NO_FATAL_FAILURE(fillDemoCatalogue(rated, c.writtenOn));
        // Rows are found by the group number alone, with both categories given as empty strings.
        for (const auto& [group, text] : c.writtenEdits)
            rated.KNSatzCol[rated.findIndex("", "", QString::number(group))] = QString::fromUtf8(text);
        // Rating 4 is stored as digit '2', the grade 2 named in the comment above.
        for (int g : c.rated)
            rated.setRating(rated.KNMainCatsCol[rated.findIndex("", "", QString::number(g))],
                            rated.KNSubCatsCol[rated.findIndex("", "", QString::number(g))], QString::number(g), 4);
        QByteArray xml = pupildoc::write(rated);
        ASSERT_FALSE(xml.isEmpty());
        // The older form is made first and then re-wrapped, so both changes can be combined in one
        // case.
        if (c.form == Old)
            xml = withoutCategories(xml);
        if (c.rewrap)
            xml = rewrapped(xml);
        // Confirms the conversion did what the case claims: categories present only in the new
        // form.
        ASSERT_EQ(xml.contains("Unterkategorie="), c.form == New) << xml.constData();

        Schueler opened;
        ASSERT_NO_FATAL_FAILURE(fillDemoCatalogue(opened, c.openedOn));
        // Changes since the save are made to the opening catalogue only.
        for (const auto& [group, text] : c.edits)
            opened.KNSatzCol[opened.findIndex("", "", QString::number(group))] = QString::fromUtf8(text);
        const pupildoc::ReadResult read = pupildoc::parse(xml);
        ASSERT_EQ(read.status, pupildoc::ReadResult::Ok) << read.message.toStdString();
        const QString warning = pupildoc::apply(read.content, opened);
        if (c.kept) {
            EXPECT_EQ(warning, "");
            // Kept means the digit string read back equals the one written, position by position.
            EXPECT_EQ(opened.getKopfnotenString(), rated.getKopfnotenString());
        } else {
            EXPECT_TRUE(warning.contains("anderen Kriterienkatalog")) << warning.toStdString();
            // Without listed groups, nothing of the document may be placed. Otherwise the written
            // digits stay apart from the listed groups, taken by position g - 1. In "renumbered",
            // groups 1, 4 and 7 rated give 20020020 and dropping group 1 leaves 00020020.
            QString shown = c.dropped.isEmpty() ? QString(opened.criterionCount(), QLatin1Char('0'))
                                                : rated.getKopfnotenString();
            for (int g : c.dropped)
                shown[g - 1] = QLatin1Char('0');
            EXPECT_EQ(opened.getKopfnotenString(), shown);
        }
    }
}

// Every category and criterion text of a catalogue decomposed, as a
// database made on a Mac holds them ("ü" as "u" and a combining diaeresis).
void decompose(Schueler& s)
{
    // NFD turns each composed umlaut into a base letter and a combining mark, in categories and
    // criterion texts alike.
    for (QList<QString>* column : {&s.KNMainCatsCol, &s.KNSubCatsCol, &s.KNSatzCol})
        for (QString& text : *column)
            text = text.normalized(QString::NormalizationForm_D);
}

TEST(PupilDocument, CatalogueTextsInAnotherUnicodeFormAreTheSameCriteria)
{
    struct Case {
        const char* name;
        const char* country;
        bool writtenDecomposed;  // the catalogue the pupil was saved on
        bool openedDecomposed;   // the catalogue that opens the document
        bool olderForm;          // written before categories were recorded
    };
    const Case cases[] = {
        {"saved before, opened on a decomposed catalogue", "de", false, true, false},
        {"the same, older form", "de", false, true, true},
        {"saved on a decomposed catalogue, opened on a composed one", "de", true, false, false},
        {"the same, older form", "de", true, false, true},
        {"Swiss, opened on a decomposed catalogue", "ch", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.country);
        Schueler rated;
        ASSERT_NO_FATAL_FAILURE(fillDemoCatalogue(rated, c.country));
        if (c.writtenDecomposed)
            decompose(rated);
        // Every criterion rated, the umlauts of fixed texts and of
        // sub-categories ("Selbstständigkeit") among them.
        for (int row = 0, n = 0; row < rated.rowCount(); ++row)
            if (!rated.KNSatzgruppenCol[row].isEmpty())
                rated.setRating(rated.KNMainCatsCol[row], rated.KNSubCatsCol[row], rated.KNSatzgruppenCol[row],
                                1 + n++ % 5);
        QByteArray xml = pupildoc::write(rated);
        ASSERT_FALSE(xml.isEmpty());
        if (c.olderForm)
            xml = withoutCategories(xml);

        // Fills the opening catalogue, decomposed as the case says, then parses and applies. Its
        // ASSERTs only leave the lambda, so each call is wrapped below.
        const auto openOn = [&](const QByteArray& document, Schueler& opened, QString& warning) {
            ASSERT_NO_FATAL_FAILURE(fillDemoCatalogue(opened, c.country));
            if (c.openedDecomposed)
                decompose(opened);
            const pupildoc::ReadResult read = pupildoc::parse(document);
            ASSERT_EQ(read.status, pupildoc::ReadResult::Ok) << read.message.toStdString();
            warning = pupildoc::apply(read.content, opened);
        };
        Schueler opened;
        QString warning;
        ASSERT_NO_FATAL_FAILURE(openOn(xml, opened, warning));
        EXPECT_EQ(warning, "") << warning.toStdString();
        EXPECT_EQ(opened.getKopfnotenString(), rated.getKopfnotenString());

        // The next save keeps every rating, and so does the next opening.
        Schueler again;
        // The record as opened is written again and read on the same kind of catalogue. The texts
        // written in the other Unicode form must still match.
        ASSERT_NO_FATAL_FAILURE(openOn(pupildoc::write(opened), again, warning));
        EXPECT_EQ(warning, "") << warning.toStdString();
        EXPECT_EQ(again.getKopfnotenString(), rated.getKopfnotenString());
    }
}

TEST(PupilDocument, ValuesOnIndentedLinesReadAsWritten)
{
    // As an XML formatter writes a document: each value on a line of its own.
    Opened o;
    // Every value stands on its own indented line, with tabs and CR LF around the name. The group
    // list has blanks and a line break around its separators.
    open(document("\n  <Version>\n    2\n  </Version>\n  <Vorname>\n    Anna\n  </Vorname>\n"
                  "  <Name>\n\t Muster-Weiß \r\n  </Name>\n  <Geschlecht>\n    1\n  </Geschlecht>\n"
                  "  <Klasse>\n    3\n  </Klasse>\n  <Kopfnoten>\n    1200\n  </Kopfnoten>\n"
                  "  <KopfnotenSatzgruppen>\n    1 | 2|\n3|4\n  </KopfnotenSatzgruppen>\n"),
         o);
    ASSERT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getVorname(), "Anna");
    // Only the space around the value is removed; the hyphen and the umlaut stay.
    EXPECT_EQ(o.pupil.getName(), "Muster-Weiß");
    EXPECT_EQ(o.pupil.getGeschlecht(), 1);
    EXPECT_EQ(o.pupil.getKlasse(), 3);
    // The four digits meet groups 1 to 4 and the remaining five criteria count as unrated.
    EXPECT_EQ(o.pupil.getKopfnotenString(), "120000000");
    EXPECT_EQ(o.warning, "");
    // Saved again, the values stand as read.
    const QByteArray written = pupildoc::write(o.pupil);
    // Each value is written back without the space it was read with.
    for (const char* element : {"<Vorname>Anna</Vorname>", "<Name>Muster-Weiß</Name>", "<Geschlecht>1</Geschlecht>",
                                "<Klasse>3</Klasse>", "<Kopfnoten>120000000</Kopfnoten>"})
        EXPECT_TRUE(written.contains(element)) << element << "\n" << written.constData();
}

TEST(PupilDocument, AGroupNumberTwiceWithDifferentGradesIsToldAndNotPlaced)
{
    struct Case {
        const char* digits;
        const char* groups;
        const char* ratings;  // what the pupil shows
        bool told;
    };
    // "231" with 1|1|2 gives group 1 both '2' and '3', so group 1 is left out and only group 2's
    // '1' shows. In "120" with 1|2|1, group 1 is once '1' and once '0', which also conflicts.
    // "221" repeats one grade and places both groups.
    const Case cases[] = {
        {"231", "1|1|2", "010000000", true},   // group 1 graded 2 and 3
        {"120", "1|2|1", "020000000", true},   // group 1 graded 1 and left unrated
        {"221", "1|1|2", "210000000", false},  // the same grade twice loses nothing
        {"2314", "1|2|3|4", "231400000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " / " + c.groups);
        Opened o;
        open(document(QByteArray("<Kopfnoten>") + c.digits + "</Kopfnoten><KopfnotenSatzgruppen>" + c.groups +
                      "</KopfnotenSatzgruppen>"),
             o);
        EXPECT_EQ(o.pupil.getKopfnotenString(), c.ratings);
        // A conflict is told by naming the criterion and saying the file is damaged; no warning
        // otherwise.
        EXPECT_EQ(o.warning.contains("„Kriterium 1“"), c.told) << o.warning.toStdString();
        EXPECT_EQ(o.warning.contains("beschädigt"), c.told) << o.warning.toStdString();
    }
}

TEST(PupilDocument, DigitCountDifferingFromTheCatalogueIsTold)
{
    // Four and ten digits differ from the nine criteria. The third string holds nine digits once
    // its blanks are trimmed.
    for (const char* digits : {"1234", "1234512345", " 123451234 "}) {
        SCOPED_TRACE(digits);
        Opened o;
        open(document(QByteArray("<Kopfnoten>") + digits + "</Kopfnoten>"), o);
        const bool matches = QByteArray(digits).trimmed().size() == 9;
        EXPECT_EQ(o.warning.isEmpty(), matches) << o.warning.toStdString();
        if (!matches) {
            // The warning names how many criteria the catalogue has.
            EXPECT_TRUE(o.warning.contains("9 Kriterien"));
        }
    }
}

TEST(PupilDocument, BrokenAndForeignFiles)
{
    struct Case {
        const char* name;
        QByteArray xml;
        pupildoc::ReadResult::Status status;
    };
    // A short document the truncated case cuts in half, so the parse ends inside an element.
    const QByteArray valid = document("<Vorname>Anna</Vorname><Kopfnoten>1</Kopfnoten>");
    const Case cases[] = {
        {"truncated", valid.left(valid.size() / 2), pupildoc::ReadResult::XmlError},
        {"empty", QByteArray(), pupildoc::ReadResult::XmlError},
        {"not XML", "Vorname=Anna", pupildoc::ReadResult::XmlError},
        {"wrong root", "<?xml version=\"1.0\"?><Zeugnis><Vorname>Anna</Vorname></Zeugnis>",
         pupildoc::ReadResult::WrongRoot},
        {"root in other case", "<quillmarkkopfnoten><Vorname>Anna</Vorname></quillmarkkopfnoten>",
         pupildoc::ReadResult::Ok},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE QuillmarkKopfnoten [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<QuillmarkKopfnoten><Vorname>&e;</Vorname></QuillmarkKopfnoten>",
         pupildoc::ReadResult::XmlError},
        // Each reference stays below Qt's own limit per entity, so only our
        // reader stops the 2,000-fold expansion of this 7 KB document.
        {"many laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE QuillmarkKopfnoten [<!ENTITY a \"" + QByteArray(4000, 'a') +
             "\">]><QuillmarkKopfnoten><Vorname>" + QByteArray("&a;").repeated(2000) +
             "</Vorname></QuillmarkKopfnoten>",
         pupildoc::ReadResult::XmlError},
        {"60,000 levels deep", document(QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000)),
         pupildoc::ReadResult::XmlError},
        {"deep below another root",
         "<Zeugnis>" + QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000) + "</Zeugnis>",
         pupildoc::ReadResult::XmlError},
        {"a few levels are fine", document("<Vorname><b><i>Anna</i></b></Vorname>"), pupildoc::ReadResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pupildoc::ReadResult r = pupildoc::parse(c.xml);
        // On failure, prints how long any Vorname that got through would be.
        EXPECT_EQ(r.status, c.status) << r.content.vorname.value_or("").size();
        if (c.status == pupildoc::ReadResult::XmlError) {
            EXPECT_TRUE(r.message.startsWith("XML error: ")) << r.message.toStdString();
        }
        if (c.status == pupildoc::ReadResult::WrongRoot) {
            // A wrong root yields no content at all, not even the Vorname below it.
            EXPECT_FALSE(r.content.vorname.has_value());
        }
    }
}

TEST(PupilDocument, ExternalEntitiesAreNeverRead)
{
    TempDir tmp;
    const QString secret = tmp.file("geheim.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GEHEIM");
    }
    // A file URL, a plain path and a PUBLIC declaration with a file URL all point at the same file
    // of known contents.
    for (const QByteArray& declaration :
         {"SYSTEM \"file://" + secret.toUtf8() + "\"", "SYSTEM \"" + secret.toUtf8() + "\"",
          "PUBLIC \"-//Q//x\" \"file://" + secret.toUtf8() + "\""}) {
        SCOPED_TRACE(declaration.constData());
        const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE QuillmarkKopfnoten [<!ENTITY x " + declaration +
                               ">]><QuillmarkKopfnoten><Vorname>A&x;</Vorname><Name>&x;</Name>"
                               "</QuillmarkKopfnoten>";
        const pupildoc::ReadResult r = pupildoc::parse(xml);
        // Refused as a whole: no name of it reaches the window, read or not.
        EXPECT_EQ(r.status, pupildoc::ReadResult::XmlError);
        EXPECT_TRUE(r.message.startsWith("XML error: ")) << r.message.toStdString();
        EXPECT_FALSE(r.content.vorname.has_value());
        EXPECT_FALSE(r.content.name.has_value());
        // The file's contents must not appear in the error message either.
        EXPECT_FALSE(r.message.contains("GEHEIM"));
    }
}

TEST(PupilDocument, UnreadableHugeAndIrregularFiles)
{
    TempDir tmp;
    // A missing file, a document over 2 MiB and a folder are each refused with an XML error.
    EXPECT_EQ(pupildoc::readFile(tmp.file("fehlt.qmkopfnoten")).status, pupildoc::ReadResult::XmlError);
    QFile big(tmp.file("gross.qmkopfnoten"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(document("<Vorname>" + QByteArray(2 * 1024 * 1024, 'a') + "</Vorname>"));
    big.close();
    EXPECT_EQ(pupildoc::readFile(big.fileName()).status, pupildoc::ReadResult::XmlError);
    EXPECT_EQ(pupildoc::readFile(tmp.path()).status, pupildoc::ReadResult::XmlError);

    // A pipe named like a document is refused at once; opened, it would wait
    // for a writer forever. (When the reader hangs, a writer frees it here.)
    const QString fifo = tmp.file("x.qmkopfnoten");
    // A named pipe given the document's extension, with no writer attached.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Reading on its own thread lets the test notice a reader blocked on the pipe instead of
    // hanging with it.
    auto reading = std::async(std::launch::async, [fifo] { return pupildoc::readFile(fifo); });
    const bool answered = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Opening the write end releases a reader blocked in its own open, so get() below returns
        // even when the reader waited.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ::close(writer);
    }
    const pupildoc::ReadResult r = reading.get();
    EXPECT_TRUE(answered) << "the reader waited on the pipe";
    EXPECT_EQ(r.status, pupildoc::ReadResult::XmlError);
    // The message says the path is not a regular file.
    EXPECT_TRUE(r.message.contains("keine gewöhnliche Datei")) << r.message.toStdString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A missing file yields a marker instead of empty bytes, so comparing it with the old contents
    // fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
}

// The names of the files in a folder, but the filler.
QStringList filesIn(const QString& folder)
{
    // Hidden names are listed too, so a temporary file left under a dot name would show.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("voll");
    return names;
}

// Anna's document of the small catalogue written first; each case then
// tries to write `s` over it, and `old` holds the bytes that must stay.
class PupilDocumentOverwrite : public ::testing::Test {
protected:
    // Writes Anna's document to the given path and keeps its bytes in old. Its ASSERT only leaves
    // this helper, so callers wrap it.
    void writeAnna(const QString& at)
    {
        path = at;
        fillSmallCatalogue(s);
        s.setVorname("Anna");
        ASSERT_TRUE(pupildoc::writeFile(path, s));
        old = bytesOf(path);
    }
    TempDir tmp;
    QString path;
    Schueler s;
    QByteArray old;
};

TEST_F(PupilDocumentOverwrite, AFullDiskKeepsTheOldFileByteForByte)
{
    // Mounting needs root; without it the test is skipped, not failed.
    const FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // The old document is written before the disk is filled, so there is a file to overwrite.
    ASSERT_NO_FATAL_FAILURE(writeAnna(disk.file("Muster, Anna.qmkopfnoten")));
    disk.fill();

    s.setRating(AV, LB, "1", 5);
    // A 3000-character name makes the new document larger than whatever space the fill left.
    s.setName(QString(3000, QLatin1Char('M')));  // more than any page left
    QString error;
    EXPECT_FALSE(pupildoc::writeFile(path, s, &error));
    EXPECT_EQ(error, "Auf dem Datenträger ist nicht genug Platz frei.");
    EXPECT_EQ(bytesOf(path), old);
    // Only the old document remains: a failed save leaves no other file behind.
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Muster, Anna.qmkopfnoten"}));  // no temporary file left
}

TEST_F(PupilDocumentOverwrite, AFailedWriteKeepsTheOldFileByteForByte)
{
    // A limit on the size of files written, in a child process of its own
    // (with the signal that would end it ignored, the write fails instead).
    ASSERT_NO_FATAL_FAILURE(writeAnna(tmp.file("Muster, Anna.qmkopfnoten")));
    // The old file is larger than the 100-byte limit set in the child, so neither version can be
    // written whole under it.
    ASSERT_GT(old.size(), 200);

    s.setName(QString(3000, QLatin1Char('M')));
    int pipeEnds[2];
    // Carries the child's error text to the parent.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The limit is set in a child so that it and the ignored signal do not affect the test
    // process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool written = pupildoc::writeFile(path, s, &error);
        const QByteArray told = error.toUtf8();
        // Exit 3 if the text cannot be sent, 1 if the save claimed success, 0 if it reported
        // failure as it should. _exit leaves the test framework's teardown to the parent.
        if (::write(pipeEnds[1], told.constData(), size_t(told.size())) < 0)
            ::_exit(3);
        ::_exit(written ? 1 : 0);
    }
    ::close(pipeEnds[1]);
    QByteArray told;
    char buffer[512];
    // Reads until end of file, which comes once the child exits. The parent's own write end was
    // closed above, or the read would never end.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0 means the save was reported as failed.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save was reported as done";
    EXPECT_EQ(QString::fromUtf8(told), "Die Datei wäre größer, als auf diesem Datenträger erlaubt ist.");
    EXPECT_EQ(bytesOf(path), old);
    EXPECT_EQ(filesIn(tmp.path()), QStringList({"Muster, Anna.qmkopfnoten"}));

    // A folder that does not exist: told as such.
    QString error;
    // Saving into a missing folder fails with its own message, without a forked child or a file
    // limit.
    EXPECT_FALSE(pupildoc::writeFile(tmp.file("fehlt/ordner/a.qmkopfnoten"), s, &error));
    EXPECT_EQ(error, "Der Ordner existiert nicht.");
}

TEST_F(PupilDocumentOverwrite, NamesTheXmlCannotHoldAreNeverReportedAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(writeAnna(tmp.file("a.qmkopfnoten")));
    // A vertical tab, a lone high surrogate, a lone low surrogate and U+FFFF are each set raw,
    // without cleaning.
    for (const QString& name : {QString("Anna\vLena"), QString("Anna") + QChar(0xd800), QString(QChar(0xdc00)) + "x",
                                QString("Anna") + QChar(0xffff)}) {
        SCOPED_TRACE(name.toStdString());
        s.setName(name);
        QString error;
        // Building the document fails with an empty result and an error naming the characters.
        EXPECT_TRUE(pupildoc::write(s, &error).isEmpty());
        EXPECT_TRUE(error.contains("Zeichen")) << error.toStdString();
        error.clear();
        EXPECT_FALSE(pupildoc::writeFile(path, s, &error));
        EXPECT_TRUE(error.contains("Zeichen")) << error.toStdString();
        // The refused save leaves the earlier document unchanged.
        EXPECT_EQ(bytesOf(path), old);
    }
}

TEST(PupilDocument, ControlCharactersInNamesBecomeSpaces)
{
    // One emoji, made of a surrogate pair in UTF-16.
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const struct {
        QString typed, kept;
    } cases[] = {
        {"Anna\vLena", "Anna Lena"},
        {"Anna\tLena\r\n", "Anna Lena  "},
        {QString("A") + QChar(0x7f) + QChar(0x85) + "B", "A  B"},
        {QString("A") + QChar(0xd800) + "B" + QChar(0xdc00), "A B "},
        {QString("A") + QChar(0xfffe), "A "},
        {"Jürgen-Öskar " + smile, "Jürgen-Öskar " + smile},  // a pair whole is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each character XML cannot hold becomes one space, so "\r\n" turns into two. This covers
        // C0 controls, 0x7f, 0x85, lone surrogates and U+FFFE. A complete surrogate pair stays.
        EXPECT_EQ(pupildoc::cleanName(c.typed), c.kept);
    }
    // Read from a document, names are cleaned alike.
    Opened o;
    // Character references decode to a tab and a CR LF, which are then cleaned as typed names are.
    open(document("<Vorname>Anna&#9;Lena</Vorname><Name>M&#13;&#10;</Name>"), o);
    EXPECT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getVorname(), "Anna Lena");
    EXPECT_EQ(o.pupil.getName(), "M");  // the line break at its end is white space around it
}

TEST(PupilDocument, SameFileThroughLinksAndDots)
{
    TempDir tmp;
    const QString file = tmp.file("a.qmkopfnoten");
    // An empty file is enough; sameFile is given paths that lead to the same file.
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkpath(tmp.file("sub"));
    ASSERT_TRUE(QFile::link(file, tmp.file("sub/link.qmkopfnoten")));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(tmp.file("hart.qmkopfnoten")).constData()),
              0);
    QFile(tmp.file("b.qmkopfnoten")).open(QIODevice::WriteOnly);
    // A symbolic link in a subfolder, a hard link under another name and a path through ".." all
    // count as the same file.
    EXPECT_TRUE(files::sameFile(file, tmp.file("sub/link.qmkopfnoten")));
    EXPECT_TRUE(files::sameFile(file, tmp.file("hart.qmkopfnoten")));
    EXPECT_TRUE(files::sameFile(file, tmp.file("sub/../a.qmkopfnoten")));
    // Two paths to a file that does not exist still match once ".." is resolved.
    EXPECT_TRUE(files::sameFile(tmp.file("neu.qmkopfnoten"), tmp.file("sub/../neu.qmkopfnoten")));
    EXPECT_FALSE(files::sameFile(file, tmp.file("b.qmkopfnoten")));
    // A file and a path to a missing one never count as the same.
    EXPECT_FALSE(files::sameFile(file, tmp.file("neu.qmkopfnoten")));
}

TEST(PupilDocument, TheExtensionIsAddedToATypedName)
{
    // The extension is added unless the name already ends in it. A dot inside the name, as in "Dr.
    // Schmidt" or "Schmidt, L.", does not count as an extension.
    EXPECT_EQ(pupildoc::withExtension("/d/Lena Schmidt"), "/d/Lena Schmidt.qmkopfnoten");
    EXPECT_EQ(pupildoc::withExtension("/d/Dr. Schmidt"), "/d/Dr. Schmidt.qmkopfnoten");
    EXPECT_EQ(pupildoc::withExtension("/d/Schmidt, L."), "/d/Schmidt, L..qmkopfnoten");
    EXPECT_EQ(pupildoc::withExtension("/d/Lena.qmkopfnoten"), "/d/Lena.qmkopfnoten");
    // The check ignores case, and the name keeps its own spelling.
    EXPECT_EQ(pupildoc::withExtension("/d/Lena.QMKOPFNOTEN"), "/d/Lena.QMKOPFNOTEN");
    EXPECT_EQ(pupildoc::withExtension(""), "");
}

TEST(PupilDocument, ProposedNames)
{
    Schueler s;
    // The proposal is "Name, Vorname" with the extension, so an empty record gives only the comma
    // and blank.
    EXPECT_EQ(pupildoc::defaultName(s), ", .qmkopfnoten");
    s.setVorname("Anna");
    s.setName("Muster");
    EXPECT_EQ(pupildoc::defaultName(s), "Muster, Anna.qmkopfnoten");
    s.setName("Muster/Meier");
    // A slash in a name would make a folder, so it becomes a hyphen.
    EXPECT_EQ(pupildoc::defaultName(s), "Muster-Meier, Anna.qmkopfnoten");
    // A copy drops the folder, adds " Kopie" before the extension and writes the extension in
    // lower case. A file with another extension keeps its own name.
    EXPECT_EQ(pupildoc::copyName("/home/a/Muster, Anna.qmkopfnoten"), "Muster, Anna Kopie.qmkopfnoten");
    EXPECT_EQ(pupildoc::copyName("/home/a/Muster, Anna.QMKOPFNOTEN"), "Muster, Anna Kopie.qmkopfnoten");
    EXPECT_EQ(pupildoc::copyName("/home/a/Alt.qmk"), "Alt.qmk");
}

}  // namespace
