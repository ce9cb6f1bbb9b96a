/*
 * The sentence-list printing dialog lists the sub-category records of the current sentence
 * database and prints the sentences of the rows the teacher selects. BuildCatList reads the
 * records into pPrintCategories and FillCatListBox shows them, tagging each list row with its
 * record's index so that rowData can find it again. A run goes from PrintSelectedCats through page
 * set-up, assembleSelectedRows (sentences into pTempPrintContainer), the printer dialog and
 * printPages to endPrintout. The run and catalogueReplaced share m_printing and
 * m_catalogueReplaced, so a database switch during a run rebuilds the list only once the run is
 * over.
 */
#include "PrintSentencesWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

#include "App.h"
#include "ControlTable.h"
#include "ListBox.h"
#include "OneInstance.h"
#include "Pictures.h"
#include "PrintFileNames.h"
#include "PrinterMessages.h"
#include "SessionEnd.h"
#include "SentenceListPages.h"
#include "SentenceListText.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {

// Holds the single window: instance() makes it, and the finished handler in the constructor lets
// it go.
ui::OneInstance<PrintSentencesWindow> g_window;

using ui::ControlKind;
constexpr int L = ui::Anchors::Left, T = ui::Anchors::Top, R = ui::Anchors::Right, B = ui::Anchors::Bottom;

// clang-format off
const ui::ControlSpec kControls[] = {
    {.name = "StaticText1", .kind = ControlKind::Label, .rect = {20, 14, 446, 45}, .anchors = L | R,
     .text = "Wählen Sie in der Liste die gewünschten Satzbereiche  aus und klicken Sie dann auf die Schaltfläche "
             "\"Drucken\".",
     .align = Qt::AlignLeft | Qt::AlignTop, .wrap = true},
    {.name = "CatListBox", .kind = ControlKind::ListBox, .rect = {18, 56, 448, 196}, .anchors = L | T | R | B, .fontSize = 11,
     .columns = 4, .widths = "15%,10%,20%,55%", .headings = "Klasse von|bis|Kategorie|Bereich", .keepSelection = true},
    {.name = "PushButton2", .kind = ControlKind::PushButton, .rect = {316, 261, 69, 22}, .anchors = R | B,
     .fontSize = ui::kParentFont, .text = "Alles"},
    {.name = "PushButton1", .kind = ControlKind::PushButton, .rect = {397, 261, 69, 22}, .anchors = R | B,
     .fontSize = ui::kParentFont, .text = "Nichts"},
    {.name = "PrintProgressBar", .kind = ControlKind::ProgressBar, .rect = {19, 270, 285, 15}, .anchors = L | R | B,
     .fontSize = ui::kParentFont, .visible = false},
    {.name = "Separator1", .kind = ControlKind::Separator, .rect = {18, 290, 448, 11}, .anchors = L | R | B,
     .fontSize = ui::kParentFont},
    {.name = "PrintContainerField", .kind = ControlKind::RichTextField, .rect = {19, 297, 227, 34},
     .anchors = L | R | B, .fontSize = 11, .visible = false},
    {.name = "CancelButton", .kind = ControlKind::PushButton, .rect = {258, 307, 91, 22}, .anchors = R | B,
     .fontSize = ui::kParentFont, .text = "Abbrechen"},
    {.name = "PrintButton", .kind = ControlKind::PushButton, .rect = {373, 307, 91, 22}, .anchors = R | B,
     .fontSize = ui::kParentFont, .text = "Drucken", .isDefault = true},
    // The information panel across the bottom: the lettering and a link to
    // the home page, both opening it.
    {.name = "InfoPanel", .kind = ControlKind::Panel, .rect = {0, 349, 486, 115}, .anchors = L | R | B,
     .fontSize = ui::kParentFont},
    {.name = "InfoPicture", .kind = ControlKind::PushButton, .rect = {56, 361, 373, 46}, .fontSize = ui::kParentFont,
     .inside = "InfoPanel"},
    {.name = "InfoText", .kind = ControlKind::Label, .rect = {20, 409, 446, 30}, .fontSize = 11,
     .text = "Formulierungshilfen für Zeugnisse – neue Satzbausteine und Hinweise finden Sie auf unserer Homepage.",
     .inside = "InfoPanel", .align = Qt::AlignHCenter | Qt::AlignTop, .wrap = true},
    {.name = "InfoLinkButton", .kind = ControlKind::LinkButton, .rect = {0, 439, 486, 20}, .fontSize = 11,
     .text = "Quillmark – www.quillmark.de", .inside = "InfoPanel"},
};
// clang-format on

// Teacher-cancellable progress of a long run: appears after half a second,
// keeps the program responsive and blocks every other window meanwhile.
class RunProgress {
public:
    // With a maximum of 0, as printPages passes, the dialog shows Qt's busy indicator instead of a
    // filling bar.
    RunProgress(QWidget* parent, const QString& label, int maximum)
        : m_dialog(label, QStringLiteral("Abbrechen"), 0, maximum, parent)
    {
        m_dialog.setObjectName("PrintProgressDialog");
        m_dialog.setWindowTitle(QStringLiteral("Satzlistendruck"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        // Automatic reset and close are off, so reaching the maximum neither hides nor resets the
        // dialog; it lasts exactly as long as this object.
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
        // Starts the 40 ms throttle that step() checks.
        m_clock.start();
    }
    // False once the teacher cancelled. Cheap enough to call for every step:
    // the dialog is brought up to date (and events run) every 40 ms. Until
    // the dialog shows, the teacher's input waits, so nothing can close the
    // window or start a second run meanwhile.
    bool step(int value, const QString& label = QString())
    {
        // Updates and event processing happen at most once per 40 ms. With steps every 10 ms, only
        // about every fourth call does any work, and the others just read the cancel flag.
        if (m_clock.elapsed() >= 40) {
            m_clock.restart();
            if (!label.isEmpty())
                m_dialog.setLabelText(label);
            // Clamped so that a step count above the range never passes the maximum.
            m_dialog.setValue(std::min(value, m_dialog.maximum()));
            // While the dialog is still hidden, user input stays queued rather than being
            // delivered, so clicks on other windows cannot act mid-run.
            QApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                              : QEventLoop::ExcludeUserInputEvents);
        }
        // A cancel click is seen only after a processEvents call has delivered it, so it can take
        // up to 40 ms to register.
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

}  // namespace

// Makes and shows a window only when none exists. Otherwise it returns the one that is open
// without showing it again.
PrintSentencesWindow& PrintSentencesWindow::instance()
{
    if (!g_window.exists())
        g_window.get([] { return new PrintSentencesWindow; }).show();
    return *g_window.current();
}

bool PrintSentencesWindow::exists()
{
    return g_window.exists();
}

PrintSentencesWindow::PrintSentencesWindow() : QDialog(nullptr)
{
    setObjectName("PrintSentencesWindow");
    // Closing deletes the dialog, so every pointer to it must be dropped on close; the finished
    // handler below does that for g_window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Satzlistendruck"));
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    resize(486, 464);
    setMinimumSize(300, 250);
    // Not a document window: "Schließen" leaves it alone.
    setProperty("qmNoDocument", true);
    // Closing ends the instance at once, not only when the closed window is
    // deleted: until then the next command must not get it back (a printout
    // run in it would delete it under its own feet).
    connect(this, &QDialog::finished, this, [this] {
        // Runs on every way the dialog finishes, before deletion, so that instance() makes a fresh
        // window afterwards.
        g_window.letGo(this);
    });
    m_anchors = new ui::Anchors(this);
    // Builds every control of kControls by name; each take assigns one by its name to its member
    // pointer.
    const QHash<QString, QWidget*> controls = ui::buildControls(kControls, this, m_anchors);
    ui::take(controls, StaticText1, "StaticText1");
    ui::take(controls, CatListBox, "CatListBox");
    ui::take(controls, PushButton2, "PushButton2");
    ui::take(controls, PushButton1, "PushButton1");
    ui::take(controls, PrintProgressBar, "PrintProgressBar");
    ui::take(controls, Separator1, "Separator1");
    ui::take(controls, PrintContainerField, "PrintContainerField");
    ui::take(controls, CancelButton, "CancelButton");
    ui::take(controls, PrintButton, "PrintButton");

    CatListBox->setColumnAlignment(0, Qt::AlignRight);
    CatListBox->setColumnAlignment(1, Qt::AlignHCenter);
    CatListBox->setUniformRowHeights(true);
    CatListBox->setMultipleSelection(true);
    // Every cell's background comes from CatListBox_CellBackgroundPaint, which colours by row
    // parity.
    CatListBox->setCellBackgroundPainter([this](QPainter& g, int row, int, const QRect& cell, bool) {
        return CatListBox_CellBackgroundPaint(g, row, cell);
    });
    // The scroll bar is always shown.
    PrintContainerField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette fieldPalette = PrintContainerField->palette();
    // The print text colour: printPages reads it from this palette, so changing it changes the
    // printed text colour.
    fieldPalette.setColor(QPalette::Text, QColor(25, 25, 25));
    fieldPalette.setColor(QPalette::Base, Qt::white);
    PrintContainerField->setPalette(fieldPalette);
    connect(PushButton2, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton2_Action);
    connect(PushButton1, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton1_Action);
    connect(CancelButton, &QPushButton::clicked, this, &PrintSentencesWindow::CancelButton_Action);
    connect(PrintButton, &QPushButton::clicked, this, &PrintSentencesWindow::PrintButton_Action);

    QPushButton* picture = nullptr;
    ui::take(controls, picture, "InfoPicture");
    picture->setFlat(true);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setIcon(Pictures::Qm11Schriftzug());
    picture->setIconSize(QSize(373, 46));
    // Both the lettering button and the link button open the home page.
    for (const char* opener : {"InfoPicture", "InfoLinkButton"})
        connect(static_cast<QPushButton*>(controls.value(QLatin1String(opener))), &QPushButton::clicked, this,
                [] { App::instance().ShowHLQhomepage(); });

    // The list names the categories of the database in use, whichever that
    // is now.
    connect(&App::instance(), &App::sentenceDatabaseReplaced, this, &PrintSentencesWindow::catalogueReplaced);
    // The list is built and filled during construction, so instance() returns a window with its
    // rows already in place.
    Event_Open();
}

PrintSentencesWindow::~PrintSentencesWindow() = default;

void PrintSentencesWindow::Event_Open()
{
    // On an empty result FillCatListBox changes nothing; at construction that leaves the list
    // empty.
    pPrintCategories = BuildCatList();
    FillCatListBox(pPrintCategories);
}

void PrintSentencesWindow::catalogueReplaced()
{
    // A printout reads the catalogue it began with to its end (a switch
    // waits for it); the list follows once it is over.
    if (m_printing) {
        // Deferred: RunEnd calls this method again after clearing m_printing, and the rebuild
        // happens then.
        m_catalogueReplaced = true;
        return;
    }
    m_catalogueReplaced = false;
    pPrintCategories = BuildCatList();
    // Cleared here because FillCatListBox leaves the list untouched for an empty result. Otherwise
    // old rows would stay, with tags indexing into the new, shorter pPrintCategories.
    CatListBox->removeAllRows();
    FillCatListBox(pPrintCategories);
}

// ---------------------------------------------------------------------------
// The list

std::vector<PrintSentencesWindow::CatRow> PrintSentencesWindow::BuildCatList()
{
    std::vector<CatRow> rows;
    // An empty list results when there is no database, when the best grade is not a bare number,
    // or when the query fails.
    if (!App::instance().sentenceDatabase())
        return rows;
    SentenceDatabase& db = *App::instance().sentenceDatabase();
    // Only records of the best grade or of grade 0 are read; the best grade's number is the only
    // bound parameter.
    const std::optional<QVariant> best = SentenceDatabase::bareNumber(db.pBestNoteString);
    if (!best)
        return rows;
    const std::optional<SqlResultSet> result =
        db.select(QStringLiteral("SELECT Startklasse, Endklasse, Oberkategorie, Kategorie, Subkategorie, Nr FROM "
                                 "Saetze WHERE (Note = ? OR Note = 0) ORDER BY Startklasse, Endklasse, "
                                 "Oberkategorie, Nr"),
                  {*best});
    if (!result)
        return rows;
    rows.reserve(size_t(result->rowCount()));
    for (int r = 0; r < result->rowCount(); ++r) {
        CatRow row{result->valueAt(r, QStringLiteral("Startklasse")), result->valueAt(r, QStringLiteral("Endklasse")),
                   result->valueAt(r, QStringLiteral("Oberkategorie")),
                   result->valueAt(r, QStringLiteral("Kategorie")),
                   result->valueAt(r, QStringLiteral("Subkategorie"))};
        // Only records within class levels 1 to 10 are kept. For example, 5 to 10 is kept, while
        // 11 to 13 and 0 to 4 are dropped.
        if (text::val(row.classFrom) >= 1 && text::val(row.classTo) <= 10)
            rows.push_back(std::move(row));
    }
    return rows;
}

void PrintSentencesWindow::FillCatListBox(const std::vector<CatRow>& rows)
{
    // Precondition for the tags: rows must be pPrintCategories itself, since rowData resolves each
    // tag against that vector. Both callers pass it.
    if (rows.empty())
        return;
    // Repainting is off while rows are added, so the list redraws once rather than once per row.
    CatListBox->setUpdatesEnabled(false);
    CatListBox->removeAllRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CatRow& row = rows[i];
        const int r = CatListBox->addRow(
            {row.classFrom, row.classTo, row.superCategory, row.category + QStringLiteral(" : ") + row.subCategory});
        // The tag is the record's index. rowData turns it back into the record, so the list's
        // display order never has to match the vector.
        CatListBox->setRowTag(r, qulonglong(i));
    }
    // Filling always ends with no row selected.
    CatListBox->clearSelection();
    CatListBox->setUpdatesEnabled(true);
}

bool PrintSentencesWindow::CatListBox_CellBackgroundPaint(QPainter& g, int row, const QRect& cell)
{
    // Colour by row parity: row 0 gets list colour 1, row 1 gets colour 2, row 2 gets colour 1
    // again.
    g.fillRect(cell, App::instance().GetListColor(row % 2 == 0 ? 1 : 2));
    return false;
}

const PrintSentencesWindow::CatRow& PrintSentencesWindow::rowData(int row) const
{
    // at() throws when a tag lies outside pPrintCategories.
    return pPrintCategories.at(size_t(CatListBox->rowTag(row).toULongLong()));
}

bool PrintSentencesWindow::isRowSelected(int row) const
{
    return CatListBox->rowItem(row)->isSelected();
}

void PrintSentencesWindow::PushButton2_Action()
{
    CatListBox->selectAll();
}

void PrintSentencesWindow::PushButton1_Action()
{
    CatListBox->clearSelection();
}

void PrintSentencesWindow::CancelButton_Action()
{
    close();
}

void PrintSentencesWindow::PrintButton_Action()
{
    PrintSelectedCats();
}

// ---------------------------------------------------------------------------
// The printout

void PrintSentencesWindow::InitPrintContainer()
{
    const QString today = App::instance().services().clock->todayLong();
    // Each run starts the text afresh with the opening for today's date and clears the hidden
    // field.
    pTempPrintContainer = sentencelist::listOpening(today);
    PrintContainerField->clear();
}

void PrintSentencesWindow::PrintSelectedCats()
{
    platform::Printing& printing = *App::instance().services().printing;
    // The printer's dialogs, the reading and the printing belong to this
    // window: nothing switches the database or closes the window meanwhile.
    SessionEnd::Question question(this);
    // Hiding Print during the run keeps a second run from being started inside the first.
    CancelButton->hide();
    PrintButton->hide();
    // While this is set, catalogueReplaced only notes a switch instead of rebuilding the list
    // under the run.
    m_printing = true;

    // Whatever way the run ends, the buttons come back and the bar goes.
    struct RunEnd {
        PrintSentencesWindow* w;
        ~RunEnd()
        {
            // Cleared first, so that the catalogueReplaced call just below rebuilds the list
            // instead of deferring again.
            w->m_printing = false;
            if (w->m_catalogueReplaced)
                w->catalogueReplaced();
            w->PrintProgressBar->hide();
            w->PrintProgressBar->repaint();
            w->CancelButton->show();
            w->PrintButton->show();
        }
    } runEnd{this};

    // Without a default page set-up, no printer is available: the teacher is told and nothing is
    // printed.
    std::optional<QPageLayout> setup = printing.defaultPageSetup();
    if (!setup) {
        printermessages::reportNoPrinter(this);
        return;
    }
    // Stops silently when the page dialog is cancelled or when the question held since the start
    // of the run is no longer answered.
    if (!printing.pageSetupDialog(*setup, this) || !question.answered())
        return;

    InitPrintContainer();
    // With an empty list, nothing is assembled and the progress bar is never shown.
    const bool listed = CatListBox->rowCount() >= 1;
    QStringList printedCategories;  // of the selected rows, for the file name
    // A failed or cancelled reading ends the run; the failure has already been reported.
    if (listed && !assembleSelectedRows(printedCategories))
        return;
    // A range of 0 to 0 turns the bar into Qt's busy indicator while the printer dialog is open.
    PrintProgressBar->setRange(0, 0);
    PrintProgressBar->repaint();

    // The proposed PDF name comes from the documents folder and the categories of the selected
    // rows.
    const QString proposed =
        printfiles::sentenceListPdf(App::instance().services().paths->documentsFolder(), printedCategories);
    std::unique_ptr<platform::PrintJob> job = printermessages::openPrinterFromDialog(this, printing, *setup, proposed);
    if (!job)
        return;
    // Checked again after the printer dialog; the job is already open, so it is aborted rather
    // than left behind.
    if (!question.answered()) {
        job->abort();
        return;
    }
    // An empty list assembles nothing, not even the opening, and prints no
    // page.
    const sentencelist::PrintOutcome outcome = printPages(*job, listed ? pTempPrintContainer : QString());
    // Every outcome, including cancelled and empty, passes through endPrintout, which finishes or
    // aborts the job.
    endPrintout(*job, outcome);
}

std::vector<sentencelist::ListedRow> PrintSentencesWindow::selectedRows(std::vector<int>& rowNumbers) const
{
    std::vector<sentencelist::ListedRow> rows;
    const int n = CatListBox->rowCount();
    // Counting from 1 gives the row numbers that the progress bar shows; the list itself is
    // indexed from 0.
    for (int i = 1; i <= n; ++i) {
        if (!isRowSelected(i - 1))
            continue;
        const CatRow& row = rowData(i - 1);
        // The class range is converted from the database's text to numbers for the printout.
        rows.push_back({row.superCategory, row.category, row.subCategory, text::intVal(row.classFrom),
                        int(text::intVal(row.classTo))});
        rowNumbers.push_back(i);
    }
    return rows;
}

bool PrintSentencesWindow::assembleSelectedRows(QStringList& printedCategories)
{
    App& app = App::instance();
    // The bar's range is the number of listed rows, because its values are row numbers, not counts
    // of answers.
    PrintProgressBar->setRange(0, CatListBox->rowCount());
    PrintProgressBar->setValue(0);
    PrintProgressBar->show();
    // The selected rows' sub-categories at their first class level, all read
    // at once.
    std::vector<int> rowNumbers;  // of each selected row, from 1
    const std::vector<sentencelist::ListedRow> rows = selectedRows(rowNumbers);
    for (const sentencelist::ListedRow& row : rows)
        printedCategories << row.category;
    // The callback pairs wanted[k] with rowNumbers[k], so wanted must hold at most one entry per
    // selected row, in the same order.
    const std::vector<SentenceDatabase::SubCategoryAt> wanted = sentencelist::wantedSentences(rows);
    bool cancelled = false;
    std::optional<std::vector<std::vector<SentenceDatabase::GradeSentences>>> found;
    {
        // Gone before any message, which would stand below it.
        RunProgress progress(this, QStringLiteral("Die Satzliste wird zusammengestellt..."), int(wanted.size()));
        // The callback reports each class level answered so far; returning false stops the
        // reading, and found then stays empty.
        found = app.sentenceDatabase()->getSentencesByGrade(
            wanted, pUseDuSentences, true, [&](qint64 level, int answered) {
                // The list is ordered by class level: the rows answered so
                // far lead it.
                int last = 0;
                // Example: for wanted levels 3, 5 and 7 on rows 2, 4 and 9, reaching level 5 gives
                // last = 4, so the bar stands at row 4.
                for (size_t k = 0; k < wanted.size(); ++k)
                    if (wanted[k].classLevel <= level)
                        last = std::max(last, rowNumbers[k]);
                PrintProgressBar->setValue(last);
                cancelled = !progress.step(answered);
                return !cancelled;
            });
    }
    // A cancel is not a failure: only a real reading error is reported, with the database's own
    // error code and message.
    if (!found) {
        if (!cancelled)
            printermessages::reportPrintFailed(
                this, QStringLiteral("Die Satzbausteine konnten nicht aus der Datenbank gelesen werden (Fehler %1: %2).")
                          .arg(app.sentenceDatabase()->errorCode())
                          .arg(app.sentenceDatabase()->errorMessage()));
        return false;
    }
    // The blocks found are appended after the opening that InitPrintContainer wrote.
    sentencelist::appendBlocks(pTempPrintContainer, rows, *found);
    return true;
}

sentencelist::PrintOutcome PrintSentencesWindow::printPages(platform::PrintJob& job, const QString& text)
{
    // The margin is stored in pPaperMargin as well as being handed to the page layout.
    pPaperMargin = 40;
    sentencelist::PageSettings settings;
    settings.margin = pPaperMargin;
    const VersionInfo version = App::instance().runningVersion();
    // The first header line carries the running major and minor version.
    settings.headerLine1 = QStringLiteral("Quillmark %1.%2").arg(version.pMajorVersion).arg(version.pMinorVersion);
    settings.headerLine2 = QStringLiteral("Satzbausteine aus der Formulierungshilfen-Datenbank");
    settings.textColor = PrintContainerField->palette().color(QPalette::Text);
    // The painter's own font is set to 10 pixels, while the body text is drawn in the field's
    // font, which is passed separately.
    job.painter().setFont([&] {
        QFont f = job.painter().font();
        f.setPixelSize(10);
        return f;
    }());

    // Printed straight from the assembled text in the text area's font and
    // colour: a document of some hundred thousand paragraphs for the hidden
    // text area would cost more than the printout itself.
    // Gone before any message, which would stand below it.
    RunProgress progress(this, QStringLiteral("Seite 1 wird gedruckt..."), 0);
    // Called once per page with that page's number; returning false cancels the run, and the
    // outcome then reports Cancelled.
    return sentencelist::printPages(job, text, PrintContainerField->font(), settings, [&](int page) {
        return progress.step(0, QStringLiteral("Seite %1 wird gedruckt...").arg(page));
    });
}

void PrintSentencesWindow::endPrintout(platform::PrintJob& job, const sentencelist::PrintOutcome& outcome)
{
    switch (outcome.status) {
    case sentencelist::PrintOutcome::Printed:
        // Any error from finishing is reported inside finishPrintJob.
        printermessages::finishPrintJob(this, job);
        break;
    case sentencelist::PrintOutcome::Empty:
        // Empty text produced no page, so the job is dropped before the teacher is told.
        job.abort();
        printermessages::reportNothingToPrint(
            this, QStringLiteral("Die Liste enthält keine Satzbereiche. Es wurde nichts gedruckt."));
        break;
    case sentencelist::PrintOutcome::Cancelled:
        // A cancelled run is aborted without any message.
        job.abort();
        break;
    case sentencelist::PrintOutcome::NoRoom:
        // The pages before it are printed.
        if (printermessages::finishPrintJob(this, job))
            App::instance().ShowOKDialog(
                QStringLiteral("Seite zu klein!"),
                QStringLiteral("Auf Seite %1 ist kein Platz für den Text; der Druck wurde dort beendet.")
                    .arg(outcome.pages),
                QStringLiteral("OK"), this);
        break;
    }
}
