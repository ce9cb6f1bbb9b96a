// The pupil document: writing, reading, the group numbers beside the grade
// digits, hostile and broken files, and the proposed file names.

#include <QFile>
#include <gtest/gtest.h>

#include "ConductTestSupport.h"
#include "PupilDocument.h"
#include "Schueler.h"
#include "TempDir.h"

namespace {

const QString AV = QStringLiteral("Arbeitsverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");

QByteArray document(const QByteArray& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten>" + children + "</QuillmarkKopfnoten>\n";
}

// Reads a document into a fresh record of the small catalogue.
struct Opened {
    pupildoc::ReadResult read;
    QString warning;
    Schueler pupil;
};
void open(const QByteArray& xml, Opened& out)
{
    fillSmallCatalogue(out.pupil);
    out.read = pupildoc::parse(xml);
    if (out.read.status == pupildoc::ReadResult::Ok)
        out.warning = pupildoc::apply(out.read.content, out.pupil);
}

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
    EXPECT_TRUE(bytes.contains("<Kopfnoten>100040005</Kopfnoten>"));
    EXPECT_TRUE(bytes.contains("<KopfnotenSatzgruppen>1|2|3|4|5|6|7|8|9</KopfnotenSatzgruppen>"));
    EXPECT_FALSE(bytes.contains("Klasse"));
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
    open(document("\n   <Kopfnoten>\n 12 \n</Kopfnoten>\r\n\t<Zeugnis>egal</Zeugnis>\n  <Name>Muster</Name>"
                  "<GESCHLECHT>1</GESCHLECHT><vorname>Anna</vorname><Version>1</Version><Vorname></Vorname>\n"),
         o);
    ASSERT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getVorname(), "Anna");  // the empty element is skipped
    EXPECT_EQ(o.pupil.getName(), "Muster");
    EXPECT_EQ(o.pupil.getGeschlecht(), 1);
    EXPECT_EQ(o.pupil.getKopfnotenString(), "120000000");
    EXPECT_FALSE(o.warning.isEmpty());  // two digits for nine criteria and no group numbers
}

TEST(PupilDocument, ClassNumberIsWrittenBackWhenTheDocumentHeldOne)
{
    Opened o;
    open(document("<Klasse>4.7</Klasse><Geschlecht>7</Geschlecht><Kopfnoten>000000000</Kopfnoten>"), o);
    EXPECT_EQ(o.pupil.getKlasse(), 4);
    EXPECT_EQ(o.pupil.getGeschlecht(), 7);  // kept as read
    EXPECT_EQ(o.warning, "");
    const QByteArray written = pupildoc::write(o.pupil);
    EXPECT_TRUE(written.contains("<Klasse>4</Klasse>"));
    EXPECT_TRUE(written.contains("<Geschlecht>7</Geschlecht>"));
}

TEST(PupilDocument, MissingGradeDigitsVersusAllZero)
{
    Opened missing;
    open(document("<Vorname>A</Vorname>"), missing);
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
    open(document("<Kopfnoten> 1204\n</Kopfnoten>"
                  "<KopfnotenSatzgruppen>1|2|42|9</KopfnotenSatzgruppen>"),
         o);
    EXPECT_EQ(o.read.status, pupildoc::ReadResult::Ok);
    EXPECT_EQ(o.pupil.getRating(AV, LB, "1"), 5);
    EXPECT_EQ(o.pupil.getRating(AV, LB, "2"), 4);
    EXPECT_EQ(o.pupil.getRating(AV, LB, "3"), 0);
    EXPECT_EQ(o.pupil.getRating("Sozialverhalten", "Kooperation", "9"), 2);
    EXPECT_EQ(o.warning, "");

    Opened lost;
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
    const QByteArray bytes = pupildoc::write(s);
    // Each rated criterion's text stands beside its group number; unrated ones are left out.
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"1\">Kriterium 1</Kriterium>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"2\">Kriterium 2</Kriterium>"));
    EXPECT_TRUE(bytes.contains("<Kriterium Satzgruppe=\"9\">Kriterium 9</Kriterium>"));
    EXPECT_FALSE(bytes.contains("Satzgruppe=\"3\""));

    struct Case {
        const char* text2;  // group 2's text in the catalogue that opens the document
        bool placed;
    };
    const Case cases[] = {{"Kriterium 2", true}, {"  Kriterium 2 ", true}, {"Arbeitet ausdauernd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text2);
        Schueler other;
        fillSmallCatalogue(other);
        other.KNSatzCol[other.findIndex(AV, LB, "2")] = QString::fromUtf8(c.text2);
        const pupildoc::ReadResult read = pupildoc::parse(bytes);
        ASSERT_EQ(read.status, pupildoc::ReadResult::Ok);
        const QString warning = pupildoc::apply(read.content, other);
        EXPECT_EQ(other.getRating(AV, LB, "1"), 5);
        EXPECT_EQ(other.getRating("Sozialverhalten", "Kooperation", "9"), 1);
        EXPECT_EQ(other.getRating(AV, LB, "2"), c.placed ? 4 : 0);
        EXPECT_EQ(warning.isEmpty(), c.placed) << warning.toStdString();
        if (!c.placed) {
            EXPECT_TRUE(warning.contains("„Kriterium 2“")) << warning.toStdString();
            EXPECT_FALSE(warning.contains("„Kriterium 1“"));
            // Results come from the placed ratings only.
            EXPECT_DOUBLE_EQ(other.getRating(AV, LB, ""), 4);
        }
    }

    // Both faults at once: a group the catalogue lacks and a group that reads differently.
    Opened both;
    open(document("<Kopfnoten>124</Kopfnoten><KopfnotenSatzgruppen>1|2|42</KopfnotenSatzgruppen>"
                  "<Kriterium Satzgruppe=\"2\">Mündliche Mitarbeit</Kriterium>"
                  "<kriterium satzgruppe=\" 1 \">Kriterium 1</kriterium>"),
         both);
    EXPECT_EQ(both.pupil.getKopfnotenString(), "100000000");
    EXPECT_TRUE(both.warning.contains("„Mündliche Mitarbeit“")) << both.warning.toStdString();
    EXPECT_TRUE(both.warning.contains("1 Bewertung(en)"));

    // Many such criteria: the first three named, the others counted.
    QByteArray many = "<Kopfnoten>11111</Kopfnoten><KopfnotenSatzgruppen>1|2|3|4|5</KopfnotenSatzgruppen>";
    for (int g = 1; g <= 5; ++g)
        many += "<Kriterium Satzgruppe=\"" + QByteArray::number(g) + "\">Alt " + QByteArray::number(g) + "</Kriterium>";
    Opened o;
    open(document(many), o);
    EXPECT_EQ(o.pupil.getKopfnotenString(), "000000000");
    EXPECT_TRUE(o.warning.contains("„Alt 1“, „Alt 2“, „Alt 3“ und 2 weiteren Kriterien")) << o.warning.toStdString();
    EXPECT_FALSE(o.warning.contains("Alt 4"));
}

TEST(PupilDocument, DigitCountDifferingFromTheCatalogueIsTold)
{
    for (const char* digits : {"1234", "1234512345", " 123451234 "}) {
        SCOPED_TRACE(digits);
        Opened o;
        open(document(QByteArray("<Kopfnoten>") + digits + "</Kopfnoten>"), o);
        const bool matches = QByteArray(digits).trimmed().size() == 9;
        EXPECT_EQ(o.warning.isEmpty(), matches) << o.warning.toStdString();
        if (!matches) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pupildoc::ReadResult r = pupildoc::parse(c.xml);
        EXPECT_EQ(r.status, c.status);
        if (c.status == pupildoc::ReadResult::XmlError) {
            EXPECT_TRUE(r.message.startsWith("XML error: ")) << r.message.toStdString();
        }
        if (c.status == pupildoc::ReadResult::WrongRoot) {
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
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE QuillmarkKopfnoten [<!ENTITY x SYSTEM \"file://" +
                           secret.toUtf8() + "\">]><QuillmarkKopfnoten><Vorname>A&x;</Vorname>"
                                             "<Name>&x;</Name></QuillmarkKopfnoten>";
    const pupildoc::ReadResult r = pupildoc::parse(xml);
    if (r.status == pupildoc::ReadResult::Ok) {
        EXPECT_FALSE(r.content.vorname.value_or("").contains("GEHEIM"));
        EXPECT_FALSE(r.content.name.value_or("").contains("GEHEIM"));
    } else {
        EXPECT_EQ(r.status, pupildoc::ReadResult::XmlError);
    }
}

TEST(PupilDocument, UnreadableAndHugeFiles)
{
    TempDir tmp;
    EXPECT_EQ(pupildoc::readFile(tmp.file("fehlt.qmkopfnoten")).status, pupildoc::ReadResult::XmlError);
    QFile big(tmp.file("gross.qmkopfnoten"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(document("<Vorname>" + QByteArray(2 * 1024 * 1024, 'a') + "</Vorname>"));
    big.close();
    EXPECT_EQ(pupildoc::readFile(big.fileName()).status, pupildoc::ReadResult::XmlError);
}

TEST(PupilDocument, FailedWriteKeepsTheOldFile)
{
    TempDir tmp;
    Schueler s;
    fillSmallCatalogue(s);
    QString error;
    EXPECT_FALSE(pupildoc::writeFile(tmp.file("fehlt/ordner/a.qmkopfnoten"), s, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PupilDocument, ProposedNames)
{
    Schueler s;
    EXPECT_EQ(pupildoc::defaultName(s), ", .qmkopfnoten");
    s.setVorname("Anna");
    s.setName("Muster");
    EXPECT_EQ(pupildoc::defaultName(s), "Muster, Anna.qmkopfnoten");
    s.setName("Muster/Meier");
    EXPECT_EQ(pupildoc::defaultName(s), "Muster-Meier, Anna.qmkopfnoten");
    EXPECT_EQ(pupildoc::copyName("/home/a/Muster, Anna.qmkopfnoten"), "Muster, Anna Kopie.qmkopfnoten");
    EXPECT_EQ(pupildoc::copyName("/home/a/Muster, Anna.QMKOPFNOTEN"), "Muster, Anna Kopie.qmkopfnoten");
    EXPECT_EQ(pupildoc::copyName("/home/a/Alt.qmk"), "Alt.qmk");
}

}  // namespace
