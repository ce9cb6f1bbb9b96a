// The PDF file the print dialog proposes: in the documents folder, named
// after the pupil on the conduct-grade sheet and after the printed
// categories on the sentence list. Kept as it is, the proposal is the file
// the printout goes into.

#include <QDir>
#include <QFile>

#include "AppFixture.h"
#include "ListBox.h"
#include "PdfProbe.h"
#include "PrintKopfnotenformularWindow.h"
#include "PrintSentencesWindow.h"
#include "Schueler.h"
#include "SentenceDbFixture.h"
#include "KopfnotenTable.h"

namespace {

class ProposedPdf : public AppFixture {
protected:
    ProposedPdf() : AppFixture({.prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(QDir(home.path()).mkdir("Dokumente"));
        fake->paths->documents = home.file("Dokumente");
        SentenceDbFixture fx(home.file("s.avo"));
        fx.saetze("Fächer", "Deutsch", "Lesen", 1, 3, 4, 12, {"Liest gern."})
            .saetze("Fächer", "Deutsch", "Schreiben", 1, 3, 4, 13, {"Schreibt gern."})
            .saetze("Fächer", "Mathematik", "Rechnen", 1, 3, 4, 14, {"Rechnet gern."})
            .saetze("Arbeitsverhalten", "Arbeitsweise", "Sorgfalt", 1, 3, 4, 15, {"Arbeitet sorgfältig."})
            .saetze("Sozialverhalten", "Umgang mit anderen", "Hilfe", 1, 3, 4, 16, {"Hilft gern."})
            .criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber");
        fx.close();
        open(fx.path());
    }
};

struct Case {
    const char* name;
    // The conduct-grade sheet for this pupil (first name, surname), filled
    // or empty; or, with `sheet` false, the sentence list with the rows of
    // these sub-categories selected.
    bool sheet;
    QStringList given;
    bool withData;
    QString proposed;  // the file name in the documents folder
};

TEST_F(ProposedPdf, EachPrintoutProposesItsOwnNameInTheDocumentsFolderAndPrintsIntoIt)
{
    const QString longName(150, QChar(0x00e4));  // "ää...", two bytes each in UTF-8
    const Case cases[] = {
        {"the filled sheet", true, {"Anna", "Muster"}, true, "Anna Muster.pdf"},
        {"characters no file name holds", true, {" Anna/Lena\t", "Muster: \"2b\"?*<>|\\"}, true,
         "Anna-Lena Muster- -2b-------.pdf"},
        {"a name that would hide the file", true, {"..", "."}, true, "Beurteilungsbogen.pdf"},
        {"no name typed", true, {"", ""}, true, "Beurteilungsbogen.pdf"},
        {"the empty form", true, {"Anna", "Muster"}, false, "Beurteilungsbogen (leer).pdf"},
        {"a long name", true, {longName, "Muster"}, true, QString(100, QChar(0x00e4)) + ".pdf"},
        {"one category", false, {"Deutsch : Lesen"}, false, "Satzliste Deutsch.pdf"},
        {"one category twice, another", false, {"Deutsch : Lesen", "Deutsch : Schreiben", "Mathematik : Rechnen"},
         false, "Satzliste Deutsch, Mathematik.pdf"},
        {"more than three categories", false,
         {"Deutsch : Lesen", "Mathematik : Rechnen", "Arbeitsweise : Sorgfalt", "Umgang mit anderen : Hilfe"}, false,
         "Satzliste Arbeitsweise, Deutsch, Mathematik und weitere.pdf"},
        {"no row selected", false, {}, false, "Satzliste.pdf"},
    };
    const QString documents = home.file("Dokumente");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerDialogs(true, true);
        if (c.sheet) {
            Schueler pupil;
            ASSERT_TRUE(initKopfnotensaetzeTable(pupil, *app->sentenceDatabase()));
            pupil.setVorname(c.given.value(0));
            pupil.setName(c.given.value(1));
            PrintKopfnotenformularWindow::instance().PrintWindow(pupil, c.withData);
        } else {
            PrintSentencesWindow& w = PrintSentencesWindow::instance();
            w.CatListBox->clearSelection();
            for (const QString& cell : c.given) {
                const auto found = w.CatListBox->findItems(cell, Qt::MatchExactly, 3);
                ASSERT_EQ(found.size(), 1) << cell.toStdString();
                found.first()->setSelected(true);
            }
            w.PrintButton->click();
        }
        ASSERT_FALSE(fake->printing->proposedFiles.isEmpty());
        const QString expected = documents + "/" + c.proposed;
        EXPECT_EQ(fake->printing->proposedFiles.last(), expected);
        // Kept as proposed: the printout is that file.
        EXPECT_EQ(pdf::pageCount(expected), 1);
        EXPECT_TRUE(fake->dialogs->log.isEmpty()) << fake->dialogs->log.join('|').toStdString();
        QFile::remove(expected);
    }
    EXPECT_TRUE(QDir(documents).isEmpty());
}

}  // namespace
