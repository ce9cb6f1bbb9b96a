#pragma once
// The conduct-grade window: one document window per pupil, any number of them
// beside the main window. The pupil's names and sex at the top, the criteria
// list (KatListBox) with the rating cells in the middle, the transfer button,
// the target label and the link lock at the bottom. Answers the save, print
// and transfer commands while it is in front, and asks before it closes with
// unsaved changes.

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>
#include <optional>

#include "App.h"
#include "AppWindows.h"
#include "KeptCriterionTexts.h"
#include "Schueler.h"
#include "TargetDisplay.h"

class ExtendedEditField;
class KopfnotenListBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMimeData;
class QResizeEvent;
class QTimer;
namespace ui {
class Anchors;
class BevelButton;
class PressTracker;
}  // namespace ui

class HeadRatingWindow : public QMainWindow,
                         public appwindows::PupilWindow,
                         public TargetDisplay,
                         public SchuelerOwner,
                         public KopfnotenCatalogue {
    Q_OBJECT
public:
    // Made visible, with an empty pupil; it deletes itself when closed.
    HeadRatingWindow();
    ~HeadRatingWindow() override;
    // Tells App how to make conduct-grade windows.
    static void registerClass();

    // The pupil has changes that are not saved.
    bool dirty = false;
    // The pupil document of this window; empty for a new pupil.
    QString f;
    // The pupil shown; made by init(), owned by the window.
    std::unique_ptr<Schueler> s;

    QLabel* StaticText1 = nullptr;
    ExtendedEditField* PrenameEditField = nullptr;
    QLabel* StaticText3 = nullptr;
    ExtendedEditField* NameEditField = nullptr;
    QLabel* StaticText2 = nullptr;
    QComboBox* SexPopupMenu = nullptr;
    KopfnotenListBox* KatListBox = nullptr;
    ui::BevelButton* TransferNumListButton = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* TargetProcNameField = nullptr;
    // Which digit key gives which rating; after a digit without a rating it
    // says so, in bold, until the next key or change.
    QLabel* RatingKeysLabel = nullptr;

    // appwindows::PupilWindow
    QWidget* widget() override { return this; }
    void setDocumentFile(const QString& path) override { f = path; }
    QString documentFile() const override { return f; }
    void openDocument(const QString& path) override;
    void initListBox() override;
    bool hasUnsavedChanges() const override { return dirty && s; }
    QString pupilFullName() const override;
    QByteArray seenOnDisk() const override { return m_seenOnDisk; }
    QByteArray recoveryDocument(QString* error) const override;
    bool restoreRecoveryCopy(const QByteArray& document, const QString& documentFile,
                             const QByteArray& seenOnDisk) override;
    bool hasRefusedTexts() const override { return !m_refusedTexts.isEmpty(); }
    void keepRefusedTexts(const QString& folder) override;

    // ---- Criterion texts the database refused (HeadRatingWindowRefusedTexts.cpp)
    // A criterion text the database refused (another program held it locked)
    // stays in its cell and waits: the line at the foot of the window says
    // that it is not stored, it is kept for the next start at once (before
    // the refusal is told) and a moment later (kKeepTextsDelayMs, into App's
    // recovery folder), and closing the window or the rows that show it asks
    // first. The next Return in its row stores it, unless the text stored
    // was changed elsewhere since the teacher began: she is told so first.
    static constexpr int kKeepTextsDelayMs = 700;
    QLabel* refusedTextsNotice() const { return m_refusedTextsNotice; }

    // ---- Criteria list (HeadRatingWindowList.cpp) ------------------------------
    void KatListBox_Open();
    // Adds the sub-category rows of a category row, or the criterion rows of
    // a sub-category row.
    void KatListBox_ExpandRow(int row);
    // Opens or closes the first selected row.
    void KatListBox_DoubleClick();
    // The end of an edit (criterion text, weight) or a click into a check box.
    void KatListBox_CellAction(int row, int column);
    // Digits rate the selected criteria (as school grades); the arrows open
    // and close the selected rows. True when the key was taken.
    bool KatListBox_KeyDown(QKeyEvent* event);
    // The rating keys below the list; with `refusedDigit`, the answer that
    // this digit gives no rating.
    void showRatingKeys(const QString& refusedDigit = QString());
    // A row dragged out carries its report text.
    bool KatListBox_DragRow(int row, QMimeData* data);

    // The list font of the preferences.
    void updateListFont() override;
    void setListFont(const QString& name, int size);
    // The key of a list row: from the cell object in column 3.
    QString getMainCat2Row(int row) const;
    QString getSubCat2Row(int row) const;
    QString getSGNs2Row(int row) const;
    // A weight as the list shows it: with the decimals it has, at most two,
    // in the user's number format ("2", "1,5", "0,04").
    static QString weightText(double weight);
    // A weight typed by the teacher: "," or "." as the decimal separator;
    // none for an empty, non-numeric, negative, infinite or too large
    // (above 99.9) text.
    static std::optional<double> parseWeight(const QString& text);

    // ---- Report text and transfer ------------------------------------------------
    // The report text of one row: each rated, flagged criterion's sentence
    // formed for the pupil, each followed by a blank.
    QString getTransferSentences(int row);
    // The report texts of the selected rows in list order, each followed by
    // a blank; a criterion that several selected rows hold (a category and
    // one of its criteria) goes once, with the first of them.
    QString getTransferSentences();
    void DoTransfer();

    // ---- Pupil record (HeadRatingWindowDocument.cpp; the criteria texts and
    // weights it stores, HeadRatingWindowList.cpp) -----------------------------
    // A new pupil record with its criteria table from the database; not dirty.
    void init();
    bool initKopfnotensaetzeTable();

    // SchuelerOwner
    void setDirty(bool value) override;
    // A change the pupil's document will hold: unsaved now, and its
    // recovery copy written a moment later (at most kRecoveryCopyDelayMs
    // after the first change not yet in it, kRecoveryCopyQuietMs after the
    // last one). A copy that could not be written is told in the window and
    // tried again.
    void pupilChanged();
    static constexpr int kRecoveryCopyQuietMs = 700;
    static constexpr int kRecoveryCopyDelayMs = 2000;
    static constexpr int kRecoveryCopyRetryMs = 30000;
    // The line at the foot of the window that tells a copy could not be
    // written; hidden while the copies are written.
    QLabel* recoveryWarning() const { return m_recoveryWarning; }
    void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) override;
    // KopfnotenCatalogue: the sentence database through App.
    bool putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                        double weight) override;
    bool putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                     const QString& text) override;
    // After a refused write of a cell: the keyboard back on the list, on its row.
    void keyboardBackToEditedRow();
    std::optional<double> storedGewicht(const QString& mainCat, const QString& subCat,
                                        const QString& group) override;
    std::optional<QString> storedSatz(const QString& mainCat, const QString& subCat, const QString& group) override;
    void reportError(const QString& message) override;

    // ---- Menu commands and document ---------------------------------------------
    bool _kFileMenuSchuelersichern_Action();
    bool _kFileMenuDrucken_Action();
    bool _kFileMenuLeerformulardrucken_Action();
    bool _TransferMenuItem_Action();
    bool _kFileMenuSchuelersichernunter_Action();
    void Event_EnableMenuItems();
    // True keeps the window open.
    bool Event_CancelClose();

    // (HeadRatingWindowDocument.cpp)
    // Writes the pupil into f; false when there is no file or the write
    // failed (then told in German, and the window stays dirty).
    bool saveDocument();
    bool doSaveDocument();
    bool doSaveAsDocument();
    // Another open conduct-grade window whose document is the file `path`
    // (however the path reaches it), or none.
    HeadRatingWindow* windowHolding(const QString& path) const;

    // TargetDisplay: the target label and the lock button.
    Kind targetDisplayKind() const override { return Kind::Pupil; }
    void ShowTargetProcessName() override;
    QAbstractButton* LockBevelButton() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeCriteriaList();
    void makeTransferButton();
    void AddMenuHandlers();
    void showPupilInFields();
    // "Anna Muster - Quillmark - Kopfnoten"; without names "Quillmark - Kopfnoten".
    void updateTitle();
    // The report text of some of a row's groups; groups rated and marked
    // whose Du sentence is missing (with the Du form on) land in `withoutDu`.
    QString groupsText(int row, const QStringList& groups, QStringList* withoutDu);
    QString selectionText(QStringList* withoutDu);
    void redrawRow(int row);
    // Writes the pupil into `path`, which then becomes f. Refused when
    // another window holds that file; asks first when another program
    // changed f since this window read or wrote it.
    bool writeTo(const QString& path);
    // The save dialog in the folder of pupil documents, proposing `proposed`;
    // the chosen file with the document extension, or empty when cancelled.
    QString askForFile(const QString& proposed);


    // Hands the recovery copy over now (pupilChanged's timer); the warning
    // shows or goes when it is written (recoveryCopyKept).
    void keepRecoveryCopy();
    void recoveryCopyKept(const App::RecoveryCopyOutcome& outcome);
    // Nothing unsaved, or the copy is the pupil as shown: no write due.
    void recoveryCopyNotDue();
    void showRecoveryWarning(const QString& reason);
    // The line at the window's foot, in red.
    void showRecoveryLine(const QString& text);
    void hideRecoveryWarning();
    // A red line at the foot of the window, in its status bar.
    QLabel* footLine(const char* name);
    // The status bar shown while one of its lines is, each as high as its
    // lines at the window's width; the room is taken from the list.
    void showFootLines();
    static constexpr int kLeastContentHeight = 370;
    // The least room for the controls while lines show (a list of some rows).
    static constexpr int kLeastContentHeightWithLines = 200;
    // The height before the lines showed, and what they made the window
    // grow (when the list had no more room to give).
    int m_heightBeforeLines = -1;
    int m_grownForLines = 0;
    bool m_resizing = false;

    // After an edit of the criterion text of (main, sub, group) to `text`:
    // stored, or waiting.
    void criterionTextEdited(const QString& mainCat, const QString& subCat, const QString& group,
                             const QString& text);
    // The texts waiting in the rows of (main, sub), of a whole category when
    // `subCat` is empty, of the window when both are.
    QList<keptcriteria::Text> refusedTextsIn(const QString& mainCat, const QString& subCat) const;
    // Before those rows go: asks whether their texts are to be stored
    // ("Sichern"), discarded ("Verwerfen") or kept waiting ("Abbrechen");
    // true when none of them waits any more. `staying` tells, in German
    // words, what stays when they cannot be stored.
    bool mayDropRefusedTexts(const QString& mainCat, const QString& subCat, const QString& staying);
    // Return on rows whose criterion texts wait: each is written as its
    // cell shows it (a refusal is told, and it waits on). False when none
    // of the selected rows holds a waiting text.
    bool storeRefusedTextsOfSelectedRows();
    // The rows of `texts` show what is stored, and they wait no more.
    void discardRefusedTexts(const QList<keptcriteria::Text>& texts);
    // The line at the foot and the kept file follow the waiting texts.
    void refusedTextsChanged();
    // A text refused (or found changed elsewhere): it waits, and is kept now.
    void textRefused(const keptcriteria::Text& text);
    QList<keptcriteria::Text> m_refusedTexts;
    // The database file the waiting texts were typed for.
    QString m_refusedTextsDatabase;
    kept::File m_keptTexts = keptcriteria::newFile();
    QTimer* m_keepTextsTimer = nullptr;
    QLabel* m_refusedTextsNotice = nullptr;

    // What f held when this window last read or wrote it.
    QByteArray m_seenOnDisk;
    QTimer* m_recoveryTimer = nullptr;
    // Since the first change not yet in the recovery copy.
    QElapsedTimer m_recoveryDue;
    QLabel* m_recoveryWarning = nullptr;
    // The line tells why the folder keeps no locks (not a failed copy).
    bool m_recoveryNoteShown = false;
    ui::BevelButton* m_lockButton = nullptr;
    QWidget* m_content = nullptr;
    ui::Anchors* m_anchors = nullptr;
    ui::PressTracker* m_transferPress = nullptr;
};
