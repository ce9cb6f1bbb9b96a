// The sentence-list printing window and its printout, printed by the fake
// printer into a PDF that poppler reads back.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include "ListBox.h"

#include "FileTypes.h"
#include "FullDisk.h"
#include "Menu.h"
#include "PdfProbe.h"
#include "PrefsDialog.h"
#include "SessionEnd.h"
#include "AppFixture.h"
#include "SentenceDbFixture.h"
#include "PrintSentencesWindow.h"
#include "SentenceWindow.h"

namespace {

// The date line every printout is expected to open with; the assembly and opening tests compare
// both pTempPrintContainer and the PDF's text against it word for word.
const QString kToday = QStringLiteral("Sonntag, 13. Dezember 2026");

// Each test builds or opens a sentence database, takes the printing window singleton and drives a
// print run by queuing answers for the fake printer dialogs before pressing Print.
class SentenceList : public AppFixture {
protected:
    // The fixture gets preferences and a fake printer whose output is a PDF that the tests read
    // back with pdf::.
    SentenceList() : AppFixture({.prefs = true, .pdfPrinter = true}) {}
    // Deutsch/Lesen (3-4) with grades 1, 2 and 0, and a long list for
    // Mathematik (5-6) that needs several pages.
    void buildDatabase()
    {
        // The database file lives in the test's home folder, so it goes with the test.
        SentenceDbFixture fx(home.file("s.avo"));
        // The arguments after the three category names are grade, level range from and to, and
        // record number. For example, grade 1, levels 3 to 4 and record 12 print as "Klasse: 3-4",
        // "Stufe: 1" and "12-1  Liest gern.". Record 12 also carries the Du forms for the Du test.
        fx.saetze("Fächer", "Deutsch", "Lesen", 1, 3, 4, 12, {"Liest gern.", "Liest flüssig."},
                  {"Du liest gern.", "Du liest flüssig."})
            .saetze("Fächer", "Deutsch", "Lesen", 2, 3, 4, 13, {"Liest meist gern."})
            .saetze("Fächer", "Deutsch", "Lesen", 0, 3, 4, 14, {"Lesen ist wichtig."});
        // 150 sentences in one block make the list run over at least three pages, which the page
        // tests assert.
        QStringList many;
        for (int i = 1; i <= 150; ++i)
            many << QStringLiteral("_ rechnet Aufgabe %1 sicher und schnell.").arg(i);
        fx.saetze("Fächer", "Mathematik", "Rechnen", 1, 5, 6, 20, many);
        // The fixture is closed before the app opens the file.
        fx.close();
        open(fx.path());
    }
    // instance() makes a new window once the old one is closed, as the closed-window test shows.
    PrintSentencesWindow& window() { return PrintSentencesWindow::instance(); }
    // Selects the list rows whose category cell is `cell` (first match each).
    void select(PrintSentencesWindow& w, const QStringList& cells)
    {
        // Only the first row matching each cell is selected. Selecting one "Deutsch : Lesen" row
        // still prints its grades 0, 1 and 2, as the assembly test shows.
        for (const QString& cell : cells) {
            const auto found = w.CatListBox->findItems(cell, Qt::MatchExactly, 3);
            // A failed ASSERT here returns from this helper only; the calling test runs on.
            ASSERT_FALSE(found.isEmpty()) << cell.toStdString();
            found.first()->setSelected(true);
        }
    }
    // Presses Print with both printer dialogs confirmed; the texts of the
    // message that follows.
    QStringList printTold(PrintSentencesWindow& w)
    {
        // One answer is queued per dialog and taken in order: page set-up, then print.
        answerDialogs(true, true);
        QStringList shown;
        // The recorder must be queued before the click, because the message dialog opens and
        // closes inside click().
        recordNextMessage(shown);
        w.PrintButton->click();
        // The list is empty when the run showed no message.
        return shown;
    }
    bool buttonsShown(PrintSentencesWindow& w)
    {
        // The idle state. While a run is under way, Cancel and Print hide and the progress bar
        // shows, as the cancel test checks.
        return !w.CancelButton->isHidden() && !w.PrintButton->isHidden() && w.PrintProgressBar->isHidden();
    }
};

// Only grades 1 and 0 are listed, and only for levels 1 to 10. Grade 2, a range starting at 0 and
// a range ending at 11 are each left out once.
TEST_F(SentenceList, ListsBestGradeAndGradeZeroRecordsOfLevelsOneToTenInQueryOrder)
{
    SentenceDbFixture fx(home.file("s.avo"));
    // Record numbers 5 to 12 keep each record apart in the expected rows.
    fx.saetze("Fächer", "Deutsch", "Lesen", 1, 3, 4, 5, {"a"})
        .saetze("Fächer", "Deutsch", "Lesen", 0, 3, 4, 6, {"b"})
        .saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 3, 4, 7, {"c"})
        .saetze("Fächer", "Deutsch", "Lesen", 2, 3, 4, 8, {"not listed: grade 2"})
        .saetze("Fächer", "Sport", "Laufen", 1, 0, 3, 9, {"not listed: level 0"})
        .saetze("Fächer", "Sport", "Werfen", 1, 5, 11, 10, {"not listed: level 11"})
        .saetze("Sozialverhalten", "Hilfe", "Alle", 1, 1, 10, 11, {"d"})
        .saetze("Sozial\\verhalten", "Rat : Tat", "Alle", 1, 2, 2, 12, {"e"});
    fx.close();
    open(fx.path());

    PrintSentencesWindow& w = window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Satzlistendruck");
    QStringList rows;
    for (int i = 0; i < w.CatListBox->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.CatListBox->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
    }
    // The columns are level from, level to, category, and area : subarea. Backslashes and " : " in
    // the names stay as they are. The rows keep the query's order, so two "Deutsch : Lesen" rows
    // (grades 1 and 0) stand side by side.
    EXPECT_EQ(rows, QStringList({"1|10|Sozialverhalten|Hilfe : Alle", "2|2|Sozial\\verhalten|Rat : Tat : Alle",
                                 "3|4|Arbeitsverhalten|Fleiß : Alle", "3|4|Fächer|Deutsch : Lesen",
                                 "3|4|Fächer|Deutsch : Lesen"}));
    // A freshly opened window has nothing selected.
    EXPECT_TRUE(w.CatListBox->selectedItems().isEmpty());
    // The fields stay whole, whatever the texts hold.
    EXPECT_EQ(w.rowData(1), (PrintSentencesWindow::CatRow{"2", "2", "Sozial\\verhalten", "Rat : Tat", "Alle"}));

    // PushButton2 selects all five rows and PushButton1 clears the selection, as the counts show.
    w.PushButton2->click();
    EXPECT_EQ(w.CatListBox->selectedItems().size(), 5);
    w.PushButton1->click();
    EXPECT_TRUE(w.CatListBox->selectedItems().isEmpty());
}

TEST_F(SentenceList, RowsPaintedByPositionAndSelectedWithClicks)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    ui::ListBox* list = w.CatListBox;
    ASSERT_EQ(list->rowCount(), 3);
    // Light yellow and light green in turn, also below the last row.
    const QImage shot = list->viewport()->grab().toImage();
    // The test takes every row to be as high as the first.
    const int rowHeight = list->visualItemRect(list->rowItem(0)).height();
    // With r going to 5, past the three rows, the test checks that the colours go on alternating
    // in the empty space. For example, r = 3 is odd, so it expects colour 2.
    for (int r = 0; r < 6; ++r) {
        const QColor expected = app->GetListColor(r % 2 == 0 ? 1 : 2);
        // The sample point is 3 pixels from the right edge at mid-row, away from any cell text.
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, r * rowHeight + rowHeight / 2), expected) << r;
    }
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->rowItem(row)).center());
    };
    // A plain click selects row 0 alone; Ctrl adds row 2 without dropping row 0.
    click(0, {});
    click(2, Qt::ControlModifier);
    EXPECT_TRUE(w.isRowSelected(0) && !w.isRowSelected(1) && w.isRowSelected(2));
    // Ctrl on a selected row deselects it.
    click(0, Qt::ControlModifier);
    EXPECT_FALSE(w.isRowSelected(0));
    // The last selected row stays selected.
    click(2, Qt::ControlModifier);
    // Ctrl on the only selected row leaves it selected.
    EXPECT_TRUE(w.isRowSelected(2));
    // A click at 5 row heights falls below the three rows and leaves the selection as it is.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 5 * rowHeight));
    EXPECT_TRUE(w.isRowSelected(2));
    // Shift extends from row 2 back to row 0, so all three rows are selected.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(list->selectedItems().size(), 3);
    // Setting QM_PRINT_ARTIFACTS also keeps a screenshot of the window.
    if (const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS"); !keep.isEmpty())
        w.grab().save(keep + "/PrintSentencesWindow.png");
}

TEST_F(SentenceList, AssemblesOneBlockPerGradeWithSentencesInAscendingGradeOrder)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    select(w, {"Deutsch : Lesen"});
    answerDialogs(true, true);
    w.PrintButton->click();
    // The text is a header, a date and a blank line, then one block per grade in ascending order
    // (0, 1, 2). Each block is a Klasse line, a Stufe line and sentences numbered record-index,
    // followed by two blank lines.
    EXPECT_EQ(w.pTempPrintContainer,
              "SATZLISTENDRUCK Quillmark\nDatum: " + kToday + "\n\n"
              "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 0\n14-1  Lesen ist wichtig.\n\n\n"
              "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 1\n12-1  Liest gern.\n12-2  Liest flüssig.\n\n\n"
              "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 2\n13-1  Liest meist gern.\n\n\n");
    // The paper margin in points. The page tests find the page number's left edge and the rules'
    // ends at this 40.
    EXPECT_EQ(w.pPaperMargin, 40);
    // Each dialog is asked exactly once, page set-up first.
    EXPECT_EQ(fake->printing->log, QStringList({"pageSetup PrintSentencesWindow", "print none"}));

    ASSERT_EQ(pdf::pageCount(pdfPath()), 1);
    const QString page = pdf::pageTexts(pdfPath()).value(0);
    EXPECT_TRUE(page.contains("Datum: " + kToday)) << page.toStdString();
    // pdftotext reads the two blanks after "3-4" and after "12-1" as one.
    EXPECT_TRUE(page.contains("Klasse: 3-4 Fächer : Deutsch : Lesen\nStufe: 1\n12-1 Liest gern.\n12-2 Liest flüssig."))
        << page.toStdString();
    // The page holds the assembled text, line by line (pdftotext reads two
    // blanks as one).
    for (QString line : w.pTempPrintContainer.split('\n'))
        EXPECT_TRUE(page.contains(line.replace("  ", " "))) << line.toStdString();
    // The window is back to idle after a finished run.
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, DuFlagPrintsTheDuSentences)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    // The flag swaps in the Du forms stored with record 12.
    w.pUseDuSentences = true;
    select(w, {"Deutsch : Lesen"});
    answerDialogs(true, true);
    w.PrintButton->click();
    EXPECT_TRUE(w.pTempPrintContainer.contains("Stufe: 1\n12-1  Du liest gern.\n12-2  Du liest flüssig.\n"));
    EXPECT_TRUE(pdf::pageTexts(pdfPath()).value(0).contains("12-1 Du liest gern."));
}

TEST_F(SentenceList, EveryPageHasHeaderRulesAndItsNumber)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    // Selecting all rows brings in the 150 Mathematik sentences and so several pages.
    w.PushButton2->click();
    answerDialogs(true, true);
    w.PrintButton->click();

    const int pages = pdf::pageCount(pdfPath());
    ASSERT_GE(pages, 3);
    const QStringList texts = pdf::pageTexts(pdfPath());
    // pageTexts splits at form feeds; the count must match pdfinfo's page count.
    ASSERT_EQ(texts.size(), pages);
    const auto words = pdf::words(pdfPath());
    for (int n = 1; n <= pages; ++n) {
        const QString& text = texts[n - 1];
        // Both header lines open every page, not only the first.
        EXPECT_TRUE(text.startsWith("Quillmark 11.5\nSatzbausteine aus der Formulierungshilfen-Datenbank\n")) << n;
        EXPECT_TRUE(text.contains(QStringLiteral("\nSeite %1\n").arg(n))) << n;
        // Header baseline at 40, page number baseline at H - 20.
        const pdf::Page& page = words[size_t(n - 1)];
        // "Seite" must appear exactly once per page, so the box checks below look at the page
        // number.
        const auto seite = page.find("Seite");
        ASSERT_EQ(seite.size(), 1u) << n;
        EXPECT_NEAR(seite[0].box.left(), 40, 1);
        // The box bottom should lie near the baseline, at page height minus 20 (about 821.9 on
        // A4's 841.89). A 3.5 point tolerance allows for the glyph box.
        EXPECT_NEAR(seite[0].box.bottom(), page.size.height() - 20, 3.5);
        // At 72 dpi one pixel is one point, so the positions from the page layout can be checked
        // in pixels.
        const QImage image = pdf::render(pdfPath(), n);
        ASSERT_FALSE(image.isNull());
        const int w = image.width(), h = image.height();
        // A rule counts on row y or y - 1, so it may fall on either pixel row. Its span of 41 to w
        // - 42 lies just inside the 40 point margins.
        auto rule = [&](int y) { return pdf::darkRow(image, y, 41, w - 42) || pdf::darkRow(image, y - 1, 41, w - 42); };
        EXPECT_TRUE(rule(60)) << "top rule, page " << n;
        EXPECT_TRUE(rule(h - 60)) << "bottom rule, page " << n;
        // Row 100 must not be a full dark row, so a page that is dark all over fails the test.
        EXPECT_FALSE(rule(100)) << n;
    }
    // The text runs on from page to page without losing a line.
    const QString all = texts.join(QString());
    // Record 20's sentences, numbered 1 to 150, must all appear once the pages are joined, so no
    // line is lost at a page break.
    for (int i = 1; i <= 150; ++i)
        ASSERT_TRUE(all.contains(QStringLiteral("20-%1 _ rechnet Aufgabe %1 sicher").arg(i))) << i;
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, NothingSelectedPrintsTheOpeningOnOnePage)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    answerDialogs(true, true);
    w.PrintButton->click();
    // pdftotext gives the page frame's text first because it is drawn first.
    ASSERT_EQ(pdf::pageCount(pdfPath()), 1);
    // In the order drawn: the page frame, then the text.
    EXPECT_EQ(pdf::pageTexts(pdfPath()).value(0).trimmed(),
              "Quillmark 11.5\nSatzbausteine aus der Formulierungshilfen-Datenbank\nSeite 1\n"
              "SATZLISTENDRUCK Quillmark\nDatum: " + kToday);
}

TEST_F(SentenceList, EmptyListPrintsNoPage)
{
    SentenceDbFixture fx(home.file("s.avo"));
    // A grade 3 record is neither the best grade nor grade 0, so the list stays empty.
    fx.saetze("Fächer", "Deutsch", "Lesen", 3, 3, 4, 5, {"a"});
    fx.close();
    open(fx.path());
    PrintSentencesWindow& w = window();
    EXPECT_EQ(w.CatListBox->topLevelItemCount(), 0);
    const QStringList shown = printTold(w);
    // Both dialogs were still asked before the empty list was found.
    EXPECT_EQ(fake->printing->log.size(), 2);
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(buttonsShown(w));
    EXPECT_TRUE(shown.contains("Nichts zu drucken!")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("Die Liste enthält keine Satzbereiche. Es wurde nichts gedruckt."));
    // Neither the PDF nor any partly written file beside it may remain.
    EXPECT_TRUE(QDir(home.path()).entryList({"out.pdf*"}).isEmpty()) << "no temporary file stays";
}

TEST_F(SentenceList, CancelAtEitherDialogPrintsNothingAndBringsTheButtonsBack)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    select(w, {"Deutsch : Lesen"});

    // The page set-up is refused, so the print dialog is never reached.
    answerDialogs(false, true);
    w.PrintButton->click();
    EXPECT_EQ(fake->printing->log, QStringList({"pageSetup PrintSentencesWindow"}));
    // The text is assembled only after page set-up is confirmed.
    EXPECT_TRUE(w.pTempPrintContainer.isEmpty());
    EXPECT_TRUE(buttonsShown(w));

    // The print answer queued with the refusal was never taken. Clearing it means the next run's
    // print dialog gets the new false, not that leftover true.
    fake->printing->log.clear();
    fake->printing->printAnswers.clear();
    bool hiddenWhileAsked = false;
    // This runs while the print dialog is open and records whether the window already shows its
    // printing state.
    fake->printing->onPrintDialog = [&] {
        hiddenWhileAsked = w.CancelButton->isHidden() && w.PrintButton->isHidden() && !w.PrintProgressBar->isHidden();
    };
    answerDialogs(true, false);
    w.PrintButton->click();
    EXPECT_TRUE(hiddenWhileAsked);
    EXPECT_EQ(fake->printing->log.size(), 2);
    // The text was already assembled before the print dialog was refused.
    EXPECT_TRUE(w.pTempPrintContainer.contains("Stufe: 2"));
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(buttonsShown(w));
    // A cancelled run keeps the selection and the window.
    EXPECT_EQ(w.CatListBox->selectedItems().size(), 1);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SentenceList, CancelWhilePrintingLeavesNoOutput)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    w.PushButton2->click();
    // Cancelling the progress dialog when the second page starts stops the run partway through.
    fake->printing->onNewPage = [&](int page) {
        if (page == 2)
            w.findChild<QProgressDialog*>("PrintProgressDialog")->cancel();
    };
    answerDialogs(true, true);
    w.PrintButton->click();
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(buttonsShown(w));
    // The fake dialog log stays empty, so no message was shown.
    EXPECT_TRUE(fake->dialogs->log.isEmpty()) << "a cancelled run says nothing";

    // Printed again to the end: the whole list, every page.
    fake->printing->onNewPage = {};
    // The hook was cleared just before, so this run goes to the end.
    answerDialogs(true, true);
    w.PrintButton->click();
    const QStringList pages = pdf::pageTexts(pdfPath());
    ASSERT_GE(pages.size(), 3);
    // The last page carries its own number, so every page was printed.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Seite %1").arg(pages.size())));
    EXPECT_TRUE(pages.last().contains("Aufgabe 150 sicher"));
}

TEST_F(SentenceList, OutputThatCannotBeWrittenWholeIsToldAndLeavesNoFile)
{
    // Room for a few kilobytes, not for the whole list's pages.
    FullDisk disk(8);
    // Without the small volume mounted, the test cannot run and is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    buildDatabase();
    // The fake printer's output is sent onto the small volume.
    fake->printing->pdfPath = disk.file("Satzliste.pdf");
    PrintSentencesWindow& w = window();
    w.PushButton2->click();
    const QStringList shown = printTold(w);
    EXPECT_TRUE(shown.contains("Drucken nicht möglich!")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.join('|').contains("Die Druckausgabe konnte nicht vollständig geschrieben werden"))
        << shown.join('|').toStdString();
    // Nothing partly written remains on the volume.
    EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString();
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, AFailedTableReadIsToldAndNothingIsPrinted)
{
    buildDatabase();
    PrintSentencesWindow& w = window();
    w.PushButton2->click();
    // The table goes after the list was built.
    ASSERT_TRUE(app->sentenceDatabase()->execute("ALTER TABLE Saetze RENAME TO Weg", {}));
    const QStringList shown = printTold(w);
    EXPECT_TRUE(shown.contains("Drucken nicht möglich!")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.join('|').contains("Die Satzbausteine konnten nicht aus der Datenbank gelesen werden (Fehler "))
        << shown.join('|').toStdString();
    // The read fails after page set-up, so the print dialog is never shown.
    EXPECT_EQ(fake->printing->log, QStringList({"pageSetup PrintSentencesWindow"}));
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, WithoutAnyPrinterTheTeacherIsTold)
{
    buildDatabase();
    // The fake printing service reports no printer at all.
    fake->printing->available = false;
    QStringList shown;
    // The recorder goes first because the message appears inside the click.
    recordNextMessage(shown);
    PrintSentencesWindow& w = window();
    w.PrintButton->click();
    // The missing printer is signalled with a beep as well as a message.
    EXPECT_EQ(fake->sound->beeps, 1);
    EXPECT_TRUE(shown.contains("Drucker nicht gefunden!")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"));
    // No printer dialog is opened.
    EXPECT_TRUE(fake->printing->log.isEmpty());
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, EachOutputThatCannotBeWrittenIsToldWhyAboveTheWindow)
{
    buildDatabase();
    // A directory whose name ends in .pdf is the "folder" case.
    ASSERT_TRUE(QDir(home.path()).mkdir("Ordner.pdf"));
    const QString fifo = home.file("Rohr.pdf");
    // mkfifo returns 0 on success; the pipe is the "not a regular file" case.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FullDisk disk(8);  // room for a few kilobytes, not for the list's pages
    struct Case {
        const char* name;
        QString path;
        QString reason;
    };
    std::vector<Case> cases = {
        {"a folder that is missing", home.file("Fehlt/Satzliste.pdf"),
         "Den Ordner „" + home.file("Fehlt") + "“ gibt es nicht. Bitte wählen Sie einen vorhandenen Ordner."},
        {"a folder", home.file("Ordner.pdf"),
         "„" + home.file("Ordner.pdf") + "“ ist ein Ordner. Bitte geben Sie einen Dateinamen an."},
        {"a FIFO", fifo,
         "„" + fifo + "“ ist keine gewöhnliche Datei (sondern zum Beispiel eine Pipe oder ein Gerät). Bitte geben "
                      "Sie einen anderen Dateinamen an."},
    };
    // The full-disk case runs only where the small volume could be mounted.
    if (disk.mounted())
        cases.push_back({"a full disk", disk.file("Satzliste.pdf"),
                         "Die Druckausgabe konnte nicht vollständig geschrieben werden (auf dem Datenträger ist kein "
                         "Platz mehr frei). Es wurde nichts gedruckt."});
    PrintSentencesWindow& w = window();
    w.PushButton2->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sends the output to its own path; the queued answers confirm both dialogs
        // again.
        fake->printing->pdfPath = c.path;
        answerDialogs(true, true);
        ShownMessage shown;
        recordNextMessage(shown);
        w.PrintButton->click();
        // Each message holds exactly two texts: the title and the case's reason.
        EXPECT_EQ(shown.texts, QStringList({"Drucken nicht möglich!", c.reason}));
        EXPECT_EQ(shown.parent, &w) << "the message stands above the printing window";
        EXPECT_FALSE(shown.progressShown) << "no progress box over the message";
        EXPECT_TRUE(buttonsShown(w));
    }
    // QDir::System lists the pipe. The only .pdf among the home folder's files is the pipe made
    // above, so no case left a file.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::System).filter(".pdf"), QStringList({"Rohr.pdf"}));
    if (disk.mounted()) {
        EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString();
    }
}

// A heading ("Klasse: ...", "Stufe: ...") never stands alone at the foot of a
// page: it begins the next page with its first sentence.
TEST_F(SentenceList, AHeadingMovesToTheNextPageWithItsFirstSentence)
{
    {
        // Blocks of 1 to 9 sentences, some with long sentences over two
        // lines: page ends fall everywhere in the blocks.
        SentenceDbFixture fx(home.file("s.avo"));
        // There are 60 records, each its own block with a Klasse and a Stufe line.
        for (int nr = 1; nr <= 60; ++nr) {
            QStringList sentences;
            // The count 1 + (nr * 7) % 9 runs from 1 to 9. For example, nr = 1 gives 8 sentences,
            // nr = 2 gives 6 and nr = 9 gives 1. Every fourth record has sentences long enough to
            // wrap.
            for (int k = 1; k <= 1 + (nr * 7) % 9; ++k)
                sentences << (nr % 4 == 0 ? QStringLiteral("_ schreibt Aufsatz %1 mit vielen eigenen Gedanken, "
                                                           "klaren Absätzen und einem Schluss, der alles noch "
                                                           "einmal zusammenfasst und abrundet.")
                                                .arg(k)
                                          : QStringLiteral("_ löst Aufgabe %1.").arg(k));
            // The two-digit numbers (Fach 01, Fach 02, ...) keep the names apart from one another.
            fx.saetze("Fächer", QStringLiteral("Fach %1").arg(nr, 2, 10, QLatin1Char('0')), "Bereich", 1, 1, 4, nr,
                      sentences);
        }
        fx.close();
        open(fx.path());
    }
    PrintSentencesWindow& w = window();
    w.PushButton2->click();
    answerDialogs(true, true);
    w.PrintButton->click();
    const QStringList pages = pdf::pageTexts(pdfPath());
    // At least five pages give page breaks at many places within the blocks.
    ASSERT_GE(pages.size(), 5);
    int headings = 0;
    for (int n = 1; n <= pages.size(); ++n) {
        // Blank lines are dropped, so the last entry is the page's last printed line.
        QStringList lines = pages[n - 1].split('\n', Qt::SkipEmptyParts);
        // The header's two lines and the page number come first, then the
        // text block.
        const qsizetype seite = lines.indexOf(QStringLiteral("Seite %1").arg(n));
        // Exactly the two header lines stand before "Seite n".
        ASSERT_EQ(seite, 2) << pages[n - 1].toStdString();
        lines = lines.mid(seite + 1);
        ASSERT_FALSE(lines.isEmpty()) << n;
        // Klasse and Stufe lines are counted over all pages for the total check below.
        headings += int(lines.filter(QRegularExpression("^(Klasse|Stufe): ")).size());
        EXPECT_FALSE(lines.last().startsWith("Klasse: ") || lines.last().startsWith("Stufe: "))
            << "page " << n << " ends with " << lines.last().toStdString();
        // A page that begins a block's sentences shows its heading above them.
        if (lines.first().startsWith("Stufe: ")) {
            // A page that starts with Stufe left its Klasse line at the foot of the page before.
            ADD_FAILURE() << "page " << n << " begins with a heading's second line";
        }
    }
    // 60 blocks with two heading lines each make 120. A heading printed twice, or lost, changes
    // the count.
    EXPECT_EQ(headings, 2 * 60) << "every heading printed once";
}

TEST_F(SentenceList, SwissDemoDatabasePrintsItsBestGradeSix)
{
    open(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rurizazaririvuzezoz2010-Schweiz.rbd"));
    // This database's best grade is 6, so its blocks read "Stufe: 6", not 1.
    ASSERT_EQ(app->sentenceDatabase()->pBestNoteString, "6");
    PrintSentencesWindow& w = window();
    ASSERT_GT(w.CatListBox->topLevelItemCount(), 0);
    w.CatListBox->topLevelItem(0)->setSelected(true);
    answerDialogs(true, true);
    w.PrintButton->click();
    EXPECT_TRUE(w.pTempPrintContainer.contains("\nStufe: 6\n")) << w.pTempPrintContainer.toStdString();
    EXPECT_TRUE(pdf::pageTexts(pdfPath()).join(QString()).contains("\nStufe: 6\n"));
}

TEST_F(SentenceList, ClosedWindowIsNotHandedOutWhileItAwaitsDeletion)
{
    buildDatabase();
    QPointer<PrintSentencesWindow> closed = &window();
    closed->close();  // deleted later, when events are next processed
    // close() only schedules deletion, so the object is still alive here.
    ASSERT_FALSE(closed.isNull());
    // A window that is closing no longer counts as existing.
    EXPECT_FALSE(PrintSentencesWindow::exists());
    PrintSentencesWindow& w = window();
    // instance() therefore makes a new window rather than returning the closing one.
    ASSERT_NE(&w, closed.data());
    // The closed window goes while the new one prints; the run goes on.
    fake->printing->onNewPage = [&](int) { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    w.PushButton2->click();
    answerDialogs(true, true);
    w.PrintButton->click();
    // The posted deletion ran during the print run and the run still finished.
    EXPECT_TRUE(closed.isNull());
    EXPECT_GE(pdf::pageCount(pdfPath()), 3);
    EXPECT_TRUE(buttonsShown(w));
}

TEST_F(SentenceList, MainWindowCommandOpensOneWindowWithItsDuFlag)
{
    buildDatabase();
    // The Menu singleton is created before the main window command is used; TearDown destroys it.
    Menu::instance();
    SentenceWindow& main = SentenceWindow::instance();
    main.pCurrUseDu = true;
    // The command's result is checked to be false.
    EXPECT_FALSE(main._PrintSentenceListItem_Action());
    ASSERT_TRUE(PrintSentencesWindow::exists());
    PrintSentencesWindow* first = &PrintSentencesWindow::instance();
    // The window takes its Du flag from the main window's pCurrUseDu.
    EXPECT_TRUE(first->pUseDuSentences);
    EXPECT_TRUE(first->isVisible());
    first->CatListBox->topLevelItem(0)->setSelected(true);
    main.pCurrUseDu = false;
    // A second command reuses the open window and updates its flag, but keeps its selection.
    main._PrintSentenceListItem_Action();
    EXPECT_EQ(&PrintSentencesWindow::instance(), first);
    EXPECT_FALSE(first->pUseDuSentences);
    EXPECT_EQ(first->CatListBox->selectedItems().size(), 1);

    // Closing ends the window; the next command makes a new one without selection.
    QPointer<PrintSentencesWindow> closing = first;
    // Escape closes the window. QTRY_VERIFY then waits until the deferred deletion has run.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(closing->isVisible());
    QTRY_VERIFY(closing.isNull());
    EXPECT_FALSE(PrintSentencesWindow::exists());
    main._PrintSentenceListItem_Action();
    // The new window starts with nothing selected.
    EXPECT_TRUE(PrintSentencesWindow::instance().CatListBox->selectedItems().isEmpty());
}

// Another database handed over while the window is open: the list shows the
// categories of the database in use, never those of one no longer open.
// While a printout runs (its page set-up open), the switch waits for it, so
// the printout reads the catalogue its rows came from.
TEST_F(SentenceList, TheListFollowsADatabaseSwitchThatWaitsForThePrintout)
{
    FileTypes::Initialize();
    PrefsDialog::registerClass();
    buildDatabase();
    // s.avo is set in the preferences as the sentence database.
    app->prefs()->SetSentencesDBName(home.file("s.avo"));
    const QString swiss = home.file("ch.rbd");
    {
        SentenceDbFixture fx(swiss);
        fx.saetze("Fachbereiche", "Natur", "Forschen", 1, 1, 6, 1, {"Forscht gern."});
        fx.close();
    }
    // The rows are compared by their category and area : subarea columns.
    const auto rows = [](PrintSentencesWindow& w) {
        QStringList shown;
        for (int i = 0; i < w.CatListBox->rowCount(); ++i)
            shown << w.CatListBox->cellText(i, 2) + "|" + w.CatListBox->cellText(i, 3);
        return shown;
    };
    const QStringList german{"Fächer|Deutsch : Lesen", "Fächer|Deutsch : Lesen", "Fächer|Mathematik : Rechnen"};
    PrintSentencesWindow& w = window();
    ASSERT_EQ(rows(w), german);
    w.PushButton2->click();
    // This runs while the page set-up dialog is open, that is, in the middle of the printout.
    fake->printing->whilePageSetup = [&] {
        // A second start hands the Swiss database over now: its files wait
        // while a dialog of the teacher's is open.
        app->sessionEnd().afterQuestions("documents", [&] { app->Event_OpenDocument(swiss); });
        // Inside the printout the old database is still in use.
        EXPECT_EQ(databaseInUse(), "s.avo") << "the switch waits for the printout";
    };
    printTold(w);
    // A finished printout shows no message, so the recorder printTold queued was never used. It is
    // dropped so that no later dialog meets it.
    fake->dialogs->execAnswers.clear();
    const QString printed = pdf::pageTexts(pdfPath()).join('\n');
    // The printout holds s.avo's sentences, the catalogue its rows came from.
    EXPECT_TRUE(printed.contains("Liest gern.")) << printed.toStdString();
    // The hand-over goes on from the event loop, once the printout is over.
    QTest::qWait(20);
    // After a short turn of the event loop, the switch has happened.
    EXPECT_EQ(databaseInUse(), "ch.rbd");
    ASSERT_TRUE(PrintSentencesWindow::exists());
    // The same window stays open; it is not replaced.
    EXPECT_EQ(&window(), &w);
    EXPECT_EQ(rows(w), QStringList({"Fachbereiche|Natur : Forschen"}));
    // After the switch the list shows the Swiss rows, with nothing selected.
    EXPECT_TRUE(w.CatListBox->selectedItems().isEmpty());

    // With nothing running, the list follows at once.
    app->Event_OpenDocument(home.file("s.avo"));
    // With no printout running, the switch and the new list follow at once.
    EXPECT_EQ(databaseInUse(), "s.avo");
    EXPECT_EQ(rows(w), german);
}

}  // namespace
