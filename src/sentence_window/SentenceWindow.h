#pragma once
// The main window. One instance for the whole run, made on first use and
// visible from then on; closing it only hides it (unless the application is
// quitting), and "Satzbausteine öffnen" shows the same instance again.
//
// Its 40 controls are declared as data (SentenceWindowLayout.cpp) and reached
// through accessors named like them. The controls of the top and bottom rows
// and of "Satzliste" are made with the window; those of the other four tabs
// when their tab is first shown or one of them is first asked for (so the
// window shows sooner at start-up). The implementation is split by concern:
//   SentenceWindow.cpp          frame: accessor, Open, close, menus, mouse
//   SentenceWindowLayout.cpp    the control table, making the controls,
//                               wiring their events, focus order,
//                               the vertical layout of "Satzliste"
//   SentenceWindowBrowser.cpp   class level and category browser, tab change,
//                               hidden category chooser
//   SentenceWindowLists.cpp     sentence list and collect box
//   SentenceWindowEditMode.cpp  sentence editing mode and the actions menu
//   SentenceWindowTabs.cpp      number entry, number list, orientation draft,
//                               standard form
//   SentenceWindowTransfer.cpp  transfer text and button, target display,
//                               lock button, list font
//   SentenceWindowPupil.cpp     first name and sex

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QFont>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "BevelButton.h"
#include "PressTracker.h"
#include "ExtendedEditField.h"
#include "ListBox.h"
#include "PopupMenu.h"
#include "SentenceDatabase.h"
#include "TabPanel.h"
#include "TargetDisplay.h"
#include "TextField.h"
#include "UpDownArrows.h"
#include "TabsLogic.h"
#include "KeptSentenceRows.h"

class QAction;
class QKeyEvent;
class QMouseEvent;

class QMimeData;
class QPainter;
class QTimer;

class SentenceWindow : public QMainWindow, public TargetDisplay {
    Q_OBJECT
public:
    // The one main window: made, opened (Event_Open) and shown when none
    // exists.
    static SentenceWindow& instance();
    static bool exists();
    // Tells App how to reach the main window.
    static void registerClass();

    // A stored class level brought into 1..10.
    static int ClampClassLevel(qint64 level);

    // ---- Properties ----------------------------------------------------------------------
    qint64 pCurrClass = 0;
    bool pCurrUseDu = false;
    bool pHasDirtyCell = false;
    bool pOrientingListBoxNeedsUpdate = false;
    qint64 pDefaultHeightBrowserLists = 81;
    qint64 pDefaultSentenceFromListHeight = 50;

    // ---- Controls, in the order in which they are made -----------------------------------
    ui::TabPanel* TabPanel1() const { return control<ui::TabPanel>("TabPanel1"); }
    ui::ListBox* SuperCatListBox() const { return control<ui::ListBox>("SuperCatListBox"); }
    QLabel* StaticText5() const { return control<QLabel>("StaticText5"); }
    ui::ListBox* MainCatListBox() const { return control<ui::ListBox>("MainCatListBox"); }
    ui::ListBox* SubCatListBox() const { return control<ui::ListBox>("SubCatListBox"); }
    ui::PopupMenu* CatSectionPopupMenu() const { return control<ui::PopupMenu>("CatSectionPopupMenu"); }
    ui::ListBox* SubCatSectionListBox() const { return control<ui::ListBox>("SubCatSectionListBox"); }
    ui::ListBox* SentenceListBox() const { return control<ui::ListBox>("SentenceListBox"); }
    QLabel* StaticText2() const { return control<QLabel>("StaticText2"); }
    ui::TextArea* SentenceEditField() const { return control<ui::TextArea>("SentenceEditField"); }
    ui::PopupMenu* CategoriesPopupMenu() const { return control<ui::PopupMenu>("CategoriesPopupMenu"); }
    ui::TextArea* NumListEditField() const { return control<ui::TextArea>("NumListEditField"); }
    QLabel* StaticText6() const { return control<QLabel>("StaticText6"); }
    ui::ListBox* OrientingListBox() const { return control<ui::ListBox>("OrientingListBox"); }
    QLabel* StaticText8() const { return control<QLabel>("StaticText8"); }
    ui::TextArea* SentenceFromListField() const { return control<ui::TextArea>("SentenceFromListField"); }
    QLabel* StaticText9() const { return control<QLabel>("StaticText9"); }
    ui::PopupMenu* StdCategoriesPopupMenu() const { return control<ui::PopupMenu>("StdCategoriesPopupMenu"); }
    ui::ListBox* StandardSentencesListBox() const { return control<ui::ListBox>("StandardSentencesListBox"); }
    ui::ListBox* StandardAppendicesListBox() const { return control<ui::ListBox>("StandardAppendicesListBox"); }
    ui::UpDownArrows* LittleArrows1() const { return control<ui::UpDownArrows>("LittleArrows1"); }
    QLabel* StaticText10() const { return control<QLabel>("StaticText10"); }
    QLabel* StaticText11() const { return control<QLabel>("StaticText11"); }
    ui::TextArea* CompleteStdSentenceEditField() const
    {
        return control<ui::TextArea>("CompleteStdSentenceEditField");
    }
    QLabel* Label1() const { return control<QLabel>("Label1"); }
    ExtendedEditField* CatNoEditField() const { return control<ExtendedEditField>("CatNoEditField"); }
    ExtendedEditField* SubNoEditField() const { return control<ExtendedEditField>("SubNoEditField"); }
    ui::BevelButton* CollectButton() const { return control<ui::BevelButton>("CollectButton"); }
    ui::BevelButton* TrashcanButton() const { return control<ui::BevelButton>("TrashcanButton"); }
    ExtendedEditField* PrenameEditField() const { return control<ExtendedEditField>("PrenameEditField"); }
    QLabel* StaticText1() const { return control<QLabel>("StaticText1"); }
    ui::PopupMenu* SexPopupMenu() const { return control<ui::PopupMenu>("SexPopupMenu"); }
    QLabel* StaticText3() const { return control<QLabel>("StaticText3"); }
    QLabel* StaticText4() const { return control<QLabel>("StaticText4"); }
    QLabel* StaticText7() const { return control<QLabel>("StaticText7"); }
    QLabel* TargetProcNameField() const { return control<QLabel>("TargetProcNameField"); }
    ui::PopupMenu* ClassesPopupMenu() const { return control<ui::PopupMenu>("ClassesPopupMenu"); }
    ui::BevelButton* LockBevelButton() override { return control<ui::BevelButton>("LockBevelButton"); }
    ui::BevelButton* TransferNumListButton() const { return control<ui::BevelButton>("TransferNumListButton"); }
    ui::BevelButton* ActionsButton() const { return control<ui::BevelButton>("ActionsButton"); }

    // The names of the 40 controls in the order in which they are declared.
    static QStringList ControlNames();
    // A control by its name (nullptr for none); a control of a tab not made
    // yet is made with the rest of its tab.
    QWidget* controlNamed(const QString& name) const;
    // The content area, in whose coordinates every control is declared.
    QWidget* content() const { return m_content; }
    // A control's place in content-area coordinates.
    QRect controlRect(const QWidget* control) const;

    // The menu item "Übernehmen".
    QAction* TransferMenuItem() const;

    // ---- Frame (SentenceWindow.cpp) -----------------------------------------------------
    void Event_Open();
    // True refuses the close (the window hides instead), unless the
    // application is quitting; then true when the teacher keeps the program
    // for rows of the list not stored yet (mayQuit).
    bool Event_CancelClose(bool appQuitting);
    // Rows of edit mode not stored yet (with the text of a row's editor
    // still open) are kept in `folder`: a moment after a refused write
    // (kKeepRowsDelayMs, into App's recovery folder), and when the program
    // must end without asking.
    void keepUnstoredRows(const QString& folder);
    static constexpr int kKeepRowsDelayMs = 700;
    // At start: rows kept so are offered to be stored, or discarded.
    void offerKeptRows(const QString& folder);
    // Before the database in use is closed for another one (or opened
    // again): rows it refused are asked about while it is still open, stored
    // into it or kept for it, and the edit mode ends.
    void settleRowsBeforeDatabaseChange();
    void Event_Close() {}
    void Event_EnableMenuItems();
    void Event_MouseEnter();
    bool _TransferMenuItem_Action();
    bool _PrintSentenceListItem_Action();
    bool _kFileMenuClose_Action();

    // ---- Layout of "Satzliste" (SentenceWindowLayout.cpp) --------------------------------
    void resizeCatBrowser();
    // "Standardisierte Form" in a low window: the hand-over field keeps two
    // lines, the lists above it give way.
    void resizeStdForm();
    void Event_Resized();

    // ---- Browser (SentenceWindowBrowser.cpp) ---------------------------------------------
    // Loads a class level (clamped to 1..10) into the lists.
    bool getContent(qint64 classLevel);
    // The chosen class level as text, "1" to "10".
    QString getClass() const;
    void InitSuperCatList();
    void InitMainCatList();
    void InitSubCatList();
    void InitSubCatSectionList();
    void FillSentenceListBox(const QString& superCategory, const QString& category, const QString& subCategory,
                             const QString& grade, bool useDu);
    // The sentence list's rows: one per line of `sentences` (empty lines
    // too) and five empty ones; an empty text leaves the list as it is.
    void InitSentenceList(const QString& sentences);
    QString getCurrSuperCategory() const;
    QString getCurrMainCategory() const;
    QString getCurrSubCategory() const;
    QString getCurrSection() const;
    // The hidden category chooser.
    void InitCategoriesPopUp();
    void FillSentenceListBox();
    QString getCategory() const;
    QString getSection() const;
    void ClassesPopupMenu_Open();
    void ClassesPopupMenu_Change();
    void TabPanel1_Change();
    void SuperCatListBox_Change();
    void MainCatListBox_Change();
    void SubCatListBox_Change();
    void SubCatSectionListBox_Change();
    void CatSectionPopupMenu_Open();
    void CatSectionPopupMenu_Change();
    void CategoriesPopupMenu_Change();

    // ---- Sentence list and collect box (SentenceWindowLists.cpp) ------------------------
    bool SentenceListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell, bool selected);
    void SentenceListBox_Change();
    bool SentenceListBox_DragRow(int row, QMimeData* drag);
    void SentenceListBox_DoubleClick();
    void CollectButton_Action();
    void TrashcanButton_Action();
    // Puts the selected sentence, formed, into the collect box: appended
    // after a blank when `append` or the collect button is down, else in
    // place of its text.
    void updateSentenceFromList(bool append = false);
    // A sentence template formed for the pupil of the top row.
    QString formed(const QString& sentenceTemplate) const;

    // ---- Edit mode (SentenceWindowEditMode.cpp) ------------------------------------------
    void SentenceListBox_CellGotFocus(int row, int column);
    void SentenceListBox_CellTextChange(int row, int column);
    void SentenceListBox_CellAction(int row, int column);
    void ActionsButton_Open();
    void ActionsButton_Action(const QString& chosenRow);
    // Rebuilds the actions menu; its mark shows the mode.
    void InitActionsMenuItems();
    // Edit mode is on while column 0 of the sentence list is editable.
    bool IsSentenceListEditable() const;
    // Refused, with the reason told, when the database cannot be written or
    // the list was filled by no grade. When the browser's grade has no
    // sentence (the rows of an earlier fill still standing), the list shows
    // that grade's empty rows to be filled.
    void SetSentenceListEditable(bool editable);
    // Writes the rows under the grade that filled them, and only while the
    // database still holds what was read there; false when nothing was
    // written (the teacher is told why).
    bool SaveSentences();

    // ---- Tabs (SentenceWindowTabs.cpp) ---------------------------------------------------
    bool NumListEditField_KeyDown(QKeyEvent* key);
    bool OrientingListBox_KeyDown(QKeyEvent* key);
    bool OrientingListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell, bool selected);
    void OrientingListBox_CellTextChange(int row, int column);
    void OrientingListBox_CellLostFocus(int row, int column);
    void StdCategoriesPopupMenu_Change();
    bool StandardSentencesListBox_DragRow(int row, QMimeData* drag);
    void StandardSentencesListBox_DoubleClick();
    void StandardSentencesListBox_Change();
    bool StandardSentencesListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell,
                                                      bool selected);
    bool StandardAppendicesListBox_DragRow(int row, QMimeData* drag);
    void StandardAppendicesListBox_DoubleClick();
    void StandardAppendicesListBox_Change();
    bool StandardAppendicesListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell,
                                                       bool selected);
    void LittleArrows1_Up();
    void LittleArrows1_Down();
    bool CatNoEditField_KeyDown(QKeyEvent* key);
    void CatNoEditField_TextChange();
    bool SubNoEditField_KeyDown(QKeyEvent* key);
    void SubNoEditField_LostFocus();
    void SubNoEditField_TextChange();
    // The record and line number typed (0 for none).
    qint64 getCatNo() const;
    qint64 getSubNo() const;
    // Fills SentenceEditField with the sentence of the typed number, formed
    // for the pupil; silent (the number fields tell a wrong number through
    // checkTypedNumber).
    void updateSentence2Number();
    // After an edit of the number fields: "Nummer ungültig!" when the
    // pair typed names no sentence (or only one of the other form), once
    // per pair. It runs when the teacher pauses (kNumberPauseMs without an
    // edit; not while the line number is still that of an earlier record
    // number) and when she confirms the pair (numberPairConfirmed).
    void checkTypedNumber();
    // The teacher confirms the pair in the number fields: Return in either
    // field, leaving them, a step of the arrows (also one that leaves the
    // number as it is), a transfer from the tab. A pair not told yet is
    // told now, whatever line number it holds.
    void numberPairConfirmed();
    static constexpr int kNumberPauseMs = 700;
    // The number list resolved and formed sentence by sentence.
    QString formedNumListSentences();
    // Builds the orientation list for the class level (once more afterwards
    // when asked again while it builds).
    void InitOrientingListBox();
    // The orientation draft, each sentence formed for the pupil; "Die Liste
    // ist leer!" when the list has no rows.
    QString doOrientingListSentences();
    // Another sentence database is about to come: true when no grade is
    // typed into the orientation list of the class level shown, or when the
    // teacher lets those go whose criteria the new database lacks (a
    // question as a sheet of `parent`).
    bool mayChangeDatabase(QWidget* parent);
    void InitStdCategoriesPopUp();
    QString getCategoryStd() const;
    void FillSentenceListBoxStd();
    void FillSentenceListBoxStdAppendix();
    QString formCompleteStdSentence();
    void FillCompleteStdSentence(const QString& text);
    QString GetCompleteStdSentence() const;

    // ---- Transfer, target display, lock, list font (SentenceWindowTransfer.cpp) ---------
    // The text the active tab offers for transfer or drag-out.
    QString GetTransferSentence();
    // Hands the active tab's text to the transfer.
    void DoTransfer();
    // The mouse went down on the transfer button; true takes the press (a
    // drag), so no click follows.
    bool TransferNumListButton_MouseDown(QMouseEvent* event);
    void TransferNumListButton_MouseUp(QMouseEvent* event);
    void TransferNumListButton_Action();
    // Transfers the selected sentence of the sentence list, formed.
    void sentenceDoubleClick();
    Kind targetDisplayKind() const override { return Kind::Main; }
    void ShowTargetProcessName() override;
    void ShowBusyGettingTargetName() override;
    void LockBevelButton_Open();
    void LockBevelButton_Action();
    // The seven list controls take the font (name "System": the default
    // family; a size of 0 or less: 13 pixels; above 48: 48); then
    // resizeCatBrowser.
    static constexpr qint64 kLargestListFontSize = 48;
    static constexpr int kStandardListFontSize = 13;
    // The content area's least size; a large list font needs more height
    // (resizeCatBrowser).
    static constexpr int kMinimumContentWidth = 550;
    static constexpr int kMinimumContentHeight = 340;
    void SetListFont(const QString& name, qint64 size);
    void UpdateListFont();
    // The controls that take the list font, in order.
    QList<QWidget*> listFontControls() const;

    // ---- First name and sex (SentenceWindowPupil.cpp) ------------------------------------
    void PrenameEditField_TextChange();
    bool PrenameEditField_KeyDown(QKeyEvent* key);
    void SexPopupMenu_Open();
    void SexPopupMenu_Change();
    // The first name, "_" when the field is empty; the sex, "m" or "w".
    QString getName() const;
    QString getSex() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    ~SentenceWindow() override;

private:
    // Records in m_subNoFocusOutReason why the second number field lost
    // the focus.
    void trackSubNoFocusOut();
    void buildOrientingList();
    void clearFocusOfWindow();
    // Gives the focus to the first input control of a tab.
    void focusFirstInputOfTab(int tab);
    tabs::NumberEntry resolveTypedNumber() const;
    void numberFieldEdited();
    // `field`, one of the number fields, lost the focus.
    void numberFieldLeft(QWidget* field);
    // The pair in the number fields has not been checked since it changed
    // (or since the database was reopened).
    bool m_numberCheckPending = false;
    // The record number the line number was last typed or stepped for (0:
    // none, or before any record number).
    qint64 m_lineNumberRecord = 0;
    // The record number was changed after the line number was given for
    // another one.
    bool lineNumberOfEarlierRecord() const;
    quint64 m_numberEdits = 0;
    // A fill of the sentence list has read `sentences` for `place`: the
    // rows show them (an empty text leaves the rows as they are), and from
    // now on the rows are written under that place only.
    void sentencesRead(const SentenceDatabase::SentencesPlace& place, const QString& sentences);
    // The rows: one per line of `sentences` and five empty ones, also when
    // `sentences` is empty (the Du notice first where the Du form shows it).
    void showSentenceRows(const QString& sentences, bool useDu);
    // The sentence list's rows: `rows` and five empty ones below them.
    void setSentenceRows(QStringList rows);
    // Another program changed the grade since the rows were read: the list
    // shows what is stored, the teacher's typed rows go to the collect box.
    void sentencesChangedElsewhere(const QStringList& rows, const QString& storedNow);
    bool m_buildingOrientingList = false;
    bool m_orientingListBuildAsked = false;
    // The class level the orientation list was last built for, and how
    // many times another class level had been loaded by then.
    QString m_orientingListClass;
    quint64 m_orientingListLevelChanges = 0;
    // The class level loaded last, and how many times another one was.
    QString m_loadedClass;
    quint64 m_classLevelChanges = 0;
    // The orientation list shows the class level loaded, built after the
    // last change of class level: what the teacher typed into it still
    // belongs to it.
    bool orientingListOfLoadedLevel() const;
    // Where the rows come from and the sentences read there (or written last).
    std::optional<SentenceDatabase::SentencesPlace> m_rowsPlace;
    QString m_rowsRead;
    // The database file the rows were read from: they are written into it
    // and kept for it only.
    QString m_rowsDatabase;
    // The grade the browser's last fill found without a sentence, the rows
    // of an earlier fill left standing: edit mode opens it with empty rows.
    std::optional<SentenceDatabase::SentencesPlace> m_emptyGradePlace;
    // The rows' text as written (tabs::storedSentencesText) when they last
    // showed what the database holds: after a fill or a write.
    QString m_rowsStoredText;
    // The rows as they would be written now.
    QString rowsText() const;
    // The rows differ from what the database holds (a write was refused, for
    // instance while another program locked the file).
    bool rowsNotStored() const;
    // After a refused write: the keyboard back on the list, on `row`.
    void keyboardBackToRow(int row);
    // The rows the teacher typed: those that differ from the rows read.
    QStringList typedRows(const QStringList& rows) const;
    // Edit mode ends with rows not stored: asks whether to store them now;
    // what cannot be stored goes to the collect box, what is discarded
    // leaves the list, which shows what is stored.
    void askToStoreRows(bool beforeDatabaseChange = false);
    // Edit mode off, asking nothing.
    void leaveEditMode();
    // The program quits: rows not stored are stored first, or discarded, as
    // the teacher answers; false when the quit stops (cancelled, or the rows
    // could not be stored).
    bool mayQuit();
    // The text of askToStoreRows' question, for leaving the grade, quitting
    // or another database.
    enum class RowsLeave { Grade, Quit, Database };
    static QString rowsNotStoredExplanation(RowsLeave leaving);
    // A write found the grade changed elsewhere; its message is on the way.
    bool m_changedElsewherePending = false;
    // The file in which the rows not stored are kept for the next start; it
    // goes once the rows are stored or discarded.
    kept::File m_keptRows = keptrows::newFile();
    // Files of rows kept for a database used before this one, held until
    // the program ends.
    std::vector<kept::File> m_keptForEarlierDatabases;
    // Keeps them a moment after a refused write.
    QTimer* m_keepRowsTimer = nullptr;
    void forgetKeptRows();
    void offerKept(const keptrows::Rows& kept);
    Qt::FocusReason m_subNoFocusOutReason = Qt::OtherFocusReason;

    SentenceWindow();
    // Makes the controls of the top and bottom rows and of "Satzliste".
    void CreateControls();
    // Makes the controls of `tab` (1 to 4) when they are not made yet, wires
    // them, puts them into the focus order and fills them as the window is.
    void makeTab(int tab);
    bool tabMade(int tab) const { return m_tabMade[size_t(tab)]; }
    // The window's and "Satzliste"'s events; those of another tab.
    void connectEvents();
    void connectTabEvents(int tab);
    // The focus order of the controls made so far.
    void setFocusOrder();
    void runOpenHandlers();
    void AddMenuHandlers();

    template <typename T>
    T* control(const char* name) const
    {
        T* found = qobject_cast<T*>(controlNamed(QLatin1String(name)));
        if (!found)
            throw std::logic_error(std::string("SentenceWindow has no control ") + name + " of that kind");
        return found;
    }

    QWidget* m_content = nullptr;
    ui::Anchors* m_anchors = nullptr;
    QHash<QString, QWidget*> m_controls;
    std::array<bool, 5> m_tabMade{};
    // The list font last set (none before the first), for the orientation
    // list when it is made.
    std::optional<QFont> m_listFont;
    // A class level was loaded before "Standardisierte Form" was made: its
    // criteria fill the tab when it is made.
    bool m_stdCategoriesDue = false;

    // The main road's own state (browser, lists, transfer, pupil files).
    static bool useDuSentences();
    // Writes the collect box and remembers what was written into it.
    void setCollectBoxText(const QString& text);
    // The collect box becomes one sentence, formed for the pupil.
    void formIntoCollectBox(const QString& sentenceTemplate);
    // Refreshes the formed texts after a change of name or sex.
    void refreshForPupil();
    bool SentenceListBox_KeyDown(QKeyEvent* key);
    // The sentence list's clicks and keys, and the transfer button's press.
    void connectMainRoad();
    QString m_lastFormedCollectText;
    // The collect box holds one sentence formed from this template, as it
    // was formed (a name or sex change forms it anew).
    QString m_collectBoxTemplate;
    bool m_collectBoxHoldsOneFormed = false;
    // The collect box holds the teacher's text of a write refused because
    // the sentences were changed elsewhere: choosing a row (as the teacher
    // must to enter it again) never replaces it, until it is handed over or
    // the box is emptied.
    bool m_collectBoxHoldsRescue = false;
    // The collect box's text went to the word processor.
    void collectBoxHandedOver();
    // A click would replace rescued text: tells the teacher, once for each
    // rescue, why it does not and what to do (a selection made by the
    // program itself tells nothing).
    void tellAboutRescuedText();
    bool m_rescueTold = false;
    // A formed text added at the end of the collect box after a blank.
    void appendToCollectBox(const QString& formedText);
    // A mouse press on the sentence list is under way, with or without the
    // append modifier (Alt, or Ctrl for window managers that take Alt+click).
    bool m_sentenceClick = false;
    bool m_sentenceClickAppends = false;
    // The press under way selected its row: the sentence is formed when the
    // button comes up, unless a drag began.
    bool m_formOnRelease = false;
    // Watches the sentence list's clicks and focus for the flags above; the
    // destructor removes it, as the list loses the focus only after the
    // window's members are gone.
    QObject* m_sentenceClickWatcher = nullptr;
    // The row a drag's press selected without forming it.
    int m_rowSelectedUnformed = -1;
    // The left button came up on the sentence list.
    void sentenceListReleased();
    // The teacher's click or Return chose the selected row: it goes into the
    // collect box (appended with `append`); rescued text there is kept and
    // the teacher told why.
    void chooseSentence(bool append);
    ui::PressTracker* m_transferPress = nullptr;
};
