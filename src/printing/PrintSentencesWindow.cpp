#include "PrintSentencesWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

#include "App.h"
#include "ListBox.h"
#include "Pictures.h"
#include "PrinterMessages.h"
#include "SentenceListPages.h"
#include "SentenceListText.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {

QPointer<PrintSentencesWindow> g_window;

// Teacher-cancellable progress of a long run: appears after half a second,
// keeps the program responsive and blocks every other window meanwhile.
class RunProgress {
public:
    RunProgress(QWidget* parent, const QString& label, int maximum)
        : m_dialog(label, QStringLiteral("Abbrechen"), 0, maximum, parent)
    {
        m_dialog.setObjectName("PrintProgressDialog");
        m_dialog.setWindowTitle(QStringLiteral("Satzlistendruck"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
        m_clock.start();
    }
    // False once the teacher cancelled. Cheap enough to call for every step:
    // the dialog is brought up to date (and events run) every 40 ms. Until
    // the dialog shows, the teacher's input waits, so nothing can close the
    // window or start a second run meanwhile.
    bool step(int value, const QString& label = QString())
    {
        if (m_clock.elapsed() >= 40) {
            m_clock.restart();
            if (!label.isEmpty())
                m_dialog.setLabelText(label);
            m_dialog.setValue(std::min(value, m_dialog.maximum()));
            QApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                              : QEventLoop::ExcludeUserInputEvents);
        }
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

}  // namespace

PrintSentencesWindow& PrintSentencesWindow::instance()
{
    if (!g_window) {
        g_window = new PrintSentencesWindow;
        g_window->show();
    }
    return *g_window;
}

bool PrintSentencesWindow::exists()
{
    return !g_window.isNull();
}

PrintSentencesWindow::PrintSentencesWindow() : QDialog(nullptr)
{
    setObjectName("PrintSentencesWindow");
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
        if (g_window == this)
            g_window = nullptr;
    });
    m_anchors = new ui::Anchors(this);
    using A = ui::Anchors;

    StaticText1 = ui::makeLabel(
        this, "StaticText1",
        QStringLiteral("Wählen Sie in der Liste die gewünschten Satzbereiche  aus und klicken Sie dann auf die "
                       "Schaltfläche \"Drucken\"."),
        QRect(20, 14, 446, 45), ui::systemFont(), Qt::AlignLeft | Qt::AlignTop, true);
    StaticText1->setTextInteractionFlags(Qt::NoTextInteraction);
    m_anchors->lock(StaticText1, A::Left | A::Right);

    CatListBox = new ui::ListBox(this, 4);
    CatListBox->setObjectName("CatListBox");
    CatListBox->setGeometry(18, 56, 448, 196);
    CatListBox->setFont(ui::systemFont(11));
    CatListBox->setHeadings({QStringLiteral("Klasse von"), QStringLiteral("bis"), QStringLiteral("Kategorie"),
                             QStringLiteral("Bereich")});
    CatListBox->setColumnWidths(QStringLiteral("15%,10%,20%,55%"));
    CatListBox->setColumnAlignment(0, Qt::AlignRight);
    CatListBox->setColumnAlignment(1, Qt::AlignHCenter);
    CatListBox->setUniformRowHeights(true);
    CatListBox->setMultipleSelection(true);
    CatListBox->setKeepSelection(true);
    CatListBox->setCellBackgroundPainter([this](QPainter& g, int row, int, const QRect& cell, bool) {
        return CatListBox_CellBackgroundPaint(g, row, cell);
    });
    m_anchors->lock(CatListBox, A::All);

    PushButton2 = new QPushButton(QStringLiteral("Alles"), this);
    PushButton2->setObjectName("PushButton2");
    PushButton2->setGeometry(316, 261, 69, 22);
    PushButton2->setAutoDefault(false);
    m_anchors->lock(PushButton2, A::Right | A::Bottom);
    connect(PushButton2, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton2_Action);

    PushButton1 = new QPushButton(QStringLiteral("Nichts"), this);
    PushButton1->setObjectName("PushButton1");
    PushButton1->setGeometry(397, 261, 69, 22);
    PushButton1->setAutoDefault(false);
    m_anchors->lock(PushButton1, A::Right | A::Bottom);
    connect(PushButton1, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton1_Action);

    PrintProgressBar = new QProgressBar(this);
    PrintProgressBar->setObjectName("PrintProgressBar");
    PrintProgressBar->setGeometry(19, 270, 285, 15);
    PrintProgressBar->setRange(0, 100);
    PrintProgressBar->setValue(0);
    PrintProgressBar->setTextVisible(false);
    PrintProgressBar->hide();
    m_anchors->lock(PrintProgressBar, A::Left | A::Right | A::Bottom);

    Separator1 = new QFrame(this);
    Separator1->setObjectName("Separator1");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(18, 290, 448, 11);
    m_anchors->lock(Separator1, A::Left | A::Right | A::Bottom);

    PrintContainerField = new QTextEdit(this);
    PrintContainerField->setObjectName("PrintContainerField");
    PrintContainerField->setGeometry(19, 297, 227, 34);
    PrintContainerField->setFont(ui::systemFont(11));
    PrintContainerField->setAcceptRichText(true);
    PrintContainerField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette fieldPalette = PrintContainerField->palette();
    fieldPalette.setColor(QPalette::Text, QColor(25, 25, 25));
    fieldPalette.setColor(QPalette::Base, Qt::white);
    PrintContainerField->setPalette(fieldPalette);
    PrintContainerField->hide();
    m_anchors->lock(PrintContainerField, A::Left | A::Right | A::Bottom);

    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(258, 307, 91, 22);
    CancelButton->setAutoDefault(false);
    m_anchors->lock(CancelButton, A::Right | A::Bottom);
    connect(CancelButton, &QPushButton::clicked, this, &PrintSentencesWindow::CancelButton_Action);

    PrintButton = new QPushButton(QStringLiteral("Drucken"), this);
    PrintButton->setObjectName("PrintButton");
    PrintButton->setGeometry(373, 307, 91, 22);
    PrintButton->setDefault(true);
    m_anchors->lock(PrintButton, A::Right | A::Bottom);
    connect(PrintButton, &QPushButton::clicked, this, &PrintSentencesWindow::PrintButton_Action);

    // The information panel across the bottom: the lettering and a link to
    // the home page, both opening it.
    auto* panel = new QFrame(this);
    panel->setObjectName("InfoPanel");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, 349, 486, 115);
    m_anchors->lock(panel, A::Left | A::Right | A::Bottom);
    auto* picture = new QPushButton(panel);
    picture->setObjectName("InfoPicture");
    picture->setFlat(true);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setGeometry(56, 12, 373, 46);
    if (App::exists()) {
        const QPixmap& lettering = Pictures::Qm11Schriftzug();
        picture->setIcon(lettering);
        picture->setIconSize(QSize(373, 46));
    }
    ui::makeLabel(panel, "InfoText",
                  QStringLiteral("Formulierungshilfen für Zeugnisse – neue Satzbausteine und Hinweise finden Sie "
                                 "auf unserer Homepage."),
                  QRect(20, 60, 446, 30), ui::systemFont(11), Qt::AlignHCenter | Qt::AlignTop, true);
    auto* link = new ui::HoverBoldButton(QStringLiteral("Quillmark – www.quillmark.de"), panel);
    link->setObjectName("InfoLinkButton");
    link->setGeometry(0, 90, 486, 20);
    link->setFont(ui::systemFont(11));
    link->setAutoDefault(false);
    for (QPushButton* opener : {picture, static_cast<QPushButton*>(link)})
        connect(opener, &QPushButton::clicked, this, [] {
            if (App::exists())
                App::instance().ShowHLQhomepage();
        });

    Event_Open();
}

PrintSentencesWindow::~PrintSentencesWindow() = default;

void PrintSentencesWindow::Event_Open()
{
    pPrintCategories = BuildCatList();
    FillCatListBox(pPrintCategories);
}

// ---------------------------------------------------------------------------
// The list

std::vector<PrintSentencesWindow::CatRow> PrintSentencesWindow::BuildCatList()
{
    std::vector<CatRow> rows;
    if (!App::exists() || !App::instance().pSentenceDB)
        return rows;
    SentenceDatabase& db = *App::instance().pSentenceDB;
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
        if (text::val(row.classFrom) >= 1 && text::val(row.classTo) <= 10)
            rows.push_back(std::move(row));
    }
    return rows;
}

void PrintSentencesWindow::FillCatListBox(const std::vector<CatRow>& rows)
{
    if (rows.empty())
        return;
    CatListBox->setUpdatesEnabled(false);
    CatListBox->removeAllRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CatRow& row = rows[i];
        const int r = CatListBox->addRow(
            {row.classFrom, row.classTo, row.superCategory, row.category + QStringLiteral(" : ") + row.subCategory});
        CatListBox->setRowTag(r, qulonglong(i));
    }
    CatListBox->clearSelection();
    CatListBox->setUpdatesEnabled(true);
}

bool PrintSentencesWindow::CatListBox_CellBackgroundPaint(QPainter& g, int row, const QRect& cell)
{
    if (App::exists())
        g.fillRect(cell, App::instance().GetListColor(row % 2 == 0 ? 1 : 2));
    return false;
}

const PrintSentencesWindow::CatRow& PrintSentencesWindow::rowData(int row) const
{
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
    const QString today = App::exists() ? App::instance().services().clock->todayLong() : QString();
    pTempPrintContainer = sentencelist::listOpening(today);
    PrintContainerField->clear();
}

void PrintSentencesWindow::PrintSelectedCats()
{
    App& app = App::instance();
    platform::Printing& printing = *app.services().printing;
    CancelButton->hide();
    PrintButton->hide();

    // Whatever way the run ends, the buttons come back and the bar goes.
    struct RunEnd {
        PrintSentencesWindow* w;
        ~RunEnd()
        {
            w->PrintProgressBar->hide();
            w->PrintProgressBar->repaint();
            w->CancelButton->show();
            w->PrintButton->show();
        }
    } runEnd{this};

    std::optional<QPageLayout> setup = printing.defaultPageSetup();
    if (!setup) {
        printermessages::reportNoPrinter();
        return;
    }
    if (!printing.pageSetupDialog(*setup, this))
        return;

    const sentencelist::RunTuning tuning;
    InitPrintContainer();
    const int n = CatListBox->rowCount();
    if (n >= 1) {
        PrintProgressBar->setRange(0, n);
        PrintProgressBar->setValue(0);
        PrintProgressBar->show();
        // The selected rows' sub-categories at their first class level, all
        // read at once.
        std::vector<sentencelist::ListedRow> rows;
        std::vector<int> rowNumbers;  // of each selected row, from 1
        for (int i = 1; i <= n; ++i) {
            if (!isRowSelected(i - 1))
                continue;
            const CatRow& row = rowData(i - 1);
            rows.push_back({row.superCategory, row.category, row.subCategory, text::intVal(row.classFrom),
                            int(text::intVal(row.classTo))});
            rowNumbers.push_back(i);
        }
        const std::vector<SentenceDatabase::SubCategoryAt> wanted = sentencelist::wantedSentences(rows);
        RunProgress progress(this, QStringLiteral("Die Satzliste wird zusammengestellt..."), int(wanted.size()));
        bool cancelled = false;
        const auto found = app.pSentenceDB->getSentencesByGrade(
            wanted, pUseDuSentences, true, [&](qint64 level, int answered) {
                // The list is ordered by class level: the rows answered so
                // far lead it.
                int last = 0;
                for (size_t k = 0; k < wanted.size(); ++k)
                    if (wanted[k].classLevel <= level)
                        last = std::max(last, rowNumbers[k]);
                PrintProgressBar->setValue(last);
                cancelled = !progress.step(answered);
                return !cancelled;
            });
        if (!found) {
            if (!cancelled)
                printermessages::reportPrintFailed(
                    QStringLiteral("Die Satzbausteine konnten nicht aus der Datenbank gelesen werden (Fehler %1: %2).")
                        .arg(app.pSentenceDB->errorCode())
                        .arg(app.pSentenceDB->errorMessage()));
            return;
        }
        sentencelist::appendBlocks(pTempPrintContainer, rows, *found);
    }
    PrintProgressBar->setRange(0, 0);
    PrintProgressBar->repaint();

    std::unique_ptr<platform::PrintJob> job = printermessages::startPrintJob(printing, *setup);
    if (!job)
        return;
    pPaperMargin = 40;
    sentencelist::PageSettings settings;
    settings.margin = pPaperMargin;
    const VersionInfo version = app.RunningVersion();
    settings.headerLine1 = QStringLiteral("Quillmark %1.%2").arg(version.pMajorVersion).arg(version.pMinorVersion);
    settings.headerLine2 = QStringLiteral("Satzbausteine aus der Formulierungshilfen-Datenbank");
    settings.textColor = PrintContainerField->palette().color(QPalette::Text);
    job->painter().setFont([&] {
        QFont f = job->painter().font();
        f.setPixelSize(10);
        return f;
    }());

    // Printed straight from the assembled text in the text area's font and
    // colour: a document of some hundred thousand paragraphs for the hidden
    // text area would cost more than the printout itself. An empty list
    // assembles nothing, not even the opening, and prints no page.
    const QString text = n >= 1 ? pTempPrintContainer : QString();
    RunProgress progress(this, QStringLiteral("Seite 1 wird gedruckt..."), 0);
    const sentencelist::PrintOutcome outcome =
        sentencelist::printPages(*job, text, PrintContainerField->font(), settings, [&](int page) {
            return progress.step(0, QStringLiteral("Seite %1 wird gedruckt...").arg(page));
        });
    switch (outcome.status) {
    case sentencelist::PrintOutcome::Printed:
        printermessages::finishPrintJob(*job);
        break;
    case sentencelist::PrintOutcome::Empty:
        job->abort();
        printermessages::reportNothingToPrint(
            QStringLiteral("Die Liste enthält keine Satzbereiche. Es wurde nichts gedruckt."));
        break;
    case sentencelist::PrintOutcome::Cancelled:
        job->abort();
        break;
    case sentencelist::PrintOutcome::NoRoom:
        // The pages before it are printed.
        if (printermessages::finishPrintJob(*job))
            app.ShowOKDialog(QStringLiteral("Seite zu klein!"),
                             QStringLiteral("Auf Seite %1 ist kein Platz für den Text; der Druck wurde dort beendet.")
                                 .arg(outcome.pages),
                             QStringLiteral("OK"));
        break;
    }
}
