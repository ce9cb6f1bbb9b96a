#pragma once
// The sentence-list printing window: every sub-category of the sentence
// database with its class range; the teacher selects rows and prints their
// sentences, grade by grade, page by page. One instance at a time; closing
// it ends the instance, the next command makes a new one.

#include <QString>
#include <QDialog>
#include <QStringList>
#include <vector>

#include "SentenceListPages.h"
#include "SentenceListText.h"

class QFrame;
class QPainter;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
namespace ui {
class Anchors;
class ListBox;
}

class PrintSentencesWindow : public QDialog {
    Q_OBJECT
public:
    // The open window; when none is open, a new one (its list built and
    // filled, no row selected), visible.
    static PrintSentencesWindow& instance();
    static bool exists();

    // One listed record: its class range and category path, as the database
    // gives them. The list shows them; the printout reads them from here.
    struct CatRow {
        QString classFrom, classTo, superCategory, category, subCategory;
        bool operator==(const CatRow&) const = default;
    };

    std::vector<CatRow> pPrintCategories;
    QString pTempPrintContainer;
    bool pUseDuSentences = false;
    int pPaperMargin = 0;

    QLabel* StaticText1 = nullptr;
    ui::ListBox* CatListBox = nullptr;
    QPushButton* PushButton2 = nullptr;  // "Alles"
    QPushButton* PushButton1 = nullptr;  // "Nichts"
    QProgressBar* PrintProgressBar = nullptr;
    QFrame* Separator1 = nullptr;
    QTextEdit* PrintContainerField = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PrintButton = nullptr;

    // The records of the best grade and of grade 0 serving class levels 1 to
    // 10, ordered by class range, super category and record number.
    std::vector<CatRow> BuildCatList();
    // Fills the list with one row per record; an empty list changes nothing.
    void FillCatListBox(const std::vector<CatRow>& rows);
    // The printout of the selected rows.
    void PrintSelectedCats();
    void InitPrintContainer();

    void Event_Open();
    // Row colours by position: list colour 1 on even rows, 2 on odd rows.
    bool CatListBox_CellBackgroundPaint(QPainter& g, int row, const QRect& cell);
    void PushButton2_Action();
    void PushButton1_Action();
    void PrintButton_Action();
    void CancelButton_Action();

    // The record behind list row `row`.
    const CatRow& rowData(int row) const;
    bool isRowSelected(int row) const;


private:
    PrintSentencesWindow();
    ~PrintSentencesWindow() override;
    // The steps of the printout.
    // The selected rows in the list's order, with their row numbers (from 1).
    std::vector<sentencelist::ListedRow> selectedRows(std::vector<int>& rowNumbers) const;
    // Reads the selected rows' sentences into the printout text, the
    // progress bar following the rows; adds the rows' categories to
    // `printedCategories`. False when reading failed (told) or was cancelled.
    bool assembleSelectedRows(QStringList& printedCategories);
    // Draws `text` page by page into `job`, cancellable in a progress box.
    sentencelist::PrintOutcome printPages(platform::PrintJob& job, const QString& text);
    // Finishes or drops the job as the outcome asks and tells the teacher.
    void endPrintout(platform::PrintJob& job, const sentencelist::PrintOutcome& outcome);
    // Another database came: the list is built again from it (after the
    // printout under way, if one is).
    void catalogueReplaced();
    ui::Anchors* m_anchors = nullptr;
    bool m_printing = false;
    bool m_catalogueReplaced = false;
};
