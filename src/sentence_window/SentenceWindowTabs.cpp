// The tabs "Nummerneingabe", "Nummernliste", "Orientierungsentwurf" and
// "Standardisierte Form" of the main window.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "App.h"
#include "SessionEnd.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"
#include "TextDrag.h"
#include "TextFunctions.h"
#include "WaitMessagesWindow.h"

namespace {

bool isReturn(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool useDuPreference()
{
    return App::instance().prefs() && App::instance().prefs()->GetUseDu();
}

// Row backgrounds by position: even rows in list colour 1, odd rows in 2; the
// list then draws the text and the selection as usual.
bool paintRowByPosition(QPainter& g, int row, const QRect& cell)
{
    g.fillRect(cell, App::instance().GetListColor(row % 2 == 0 ? 1 : 2));
    return false;
}

// Lets pending events run, as a long build on the main thread does now and then.
void letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Notes why a control lost the focus, for its lost-focus handler.
class FocusOutReason : public QObject {
public:
    FocusOutReason(QWidget* control, Qt::FocusReason* into) : QObject(control), m_into(into)
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::FocusOut)
            *m_into = static_cast<QFocusEvent*>(event)->reason();
        return false;
    }

private:
    Qt::FocusReason* m_into;
};

}  // namespace

void SentenceWindow::trackSubNoFocusOut()
{
    new FocusOutReason(SubNoEditField(), &m_subNoFocusOutReason);
}

// ---- Number entry and number list --------------------------------------------------

qint64 SentenceWindow::getCatNo() const
{
    return CatNoEditField()->text().isEmpty() ? 0 : text::intVal(CatNoEditField()->text());
}

qint64 SentenceWindow::getSubNo() const
{
    return SubNoEditField()->text().isEmpty() ? 0 : text::intVal(SubNoEditField()->text());
}

tabs::NumberEntry SentenceWindow::resolveTypedNumber() const
{
    App& app = App::instance();
    const qint64 catNo = getCatNo();
    const qint64 subNo = getSubNo();
    const QString classLevel = getClass();
    return tabs::resolveNumberEntry(catNo, subNo, useDuPreference(), [&](bool du) {
        return app.getSentence2Number(catNo, subNo, classLevel, du);
    });
}

void SentenceWindow::updateSentence2Number()
{
    // Until the tab is made its number fields are empty, and so is the
    // sentence.
    if (!tabMade(1))
        return;
    const tabs::NumberEntry entry = resolveTypedNumber();
    SentenceEditField()->setText(
        App::instance().QM_formSentence(entry.sentence, getSex() == QLatin1String("m"), getName()));
}

bool SentenceWindow::lineNumberOfEarlierRecord() const
{
    return m_lineNumberRecord > 0 && getCatNo() != m_lineNumberRecord;
}

void SentenceWindow::numberFieldEdited()
{
    // Each keystroke shows the sentence of the number typed so far. Whether
    // the number names a sentence is told once the teacher pauses or
    // confirms the pair (numberPairConfirmed): a message raised after the
    // first digit of "999" would take the next keys.
    updateSentence2Number();
    m_numberCheckPending = true;
    // A pause timed for an earlier number tells nothing about this one.
    const quint64 edit = ++m_numberEdits;
    // The next record number typed over the last one, the line number still
    // the last record's, is no pair the teacher has finished: the pause
    // tells nothing until its line number is typed or stepped (a message
    // there would take the keys of the line number she is about to type).
    if (lineNumberOfEarlierRecord())
        return;
    auto check = [this, edit] {
        if (edit == m_numberEdits)
            checkTypedNumber();
    };
    platform::Clock* clock = App::instance().services().clock.get();
    if (clock)
        clock->callAfter(kNumberPauseMs, this, check);
    else
        QTimer::singleShot(kNumberPauseMs, this, check);
}

void SentenceWindow::checkTypedNumber()
{
    // One message per pair: the pause and the confirmations after it do
    // not tell it twice.
    if (!m_numberCheckPending)
        return;
    m_numberCheckPending = false;
    const tabs::NumberEntry entry = resolveTypedNumber();
    if (!entry.sheetText.isEmpty())
        App::instance().ShowOKSheetDialog(QStringLiteral("Nummer ungültig!"), entry.sheetText, QStringLiteral("OK"));
}

void SentenceWindow::numberPairConfirmed()
{
    checkTypedNumber();
}

void SentenceWindow::numberFieldLeft(QWidget* field)
{
    // Another window or a menu in front: the field keeps its place in this
    // window, and nothing is left.
    QWidget* now = focusWidget();
    if (now == field)
        return;
    // From the record number on to a line number that is still the last
    // record's: the teacher is about to type it.
    if (field == CatNoEditField() && now == SubNoEditField() && lineNumberOfEarlierRecord())
        return;
    numberPairConfirmed();
}

void SentenceWindow::CatNoEditField_TextChange()
{
    numberFieldEdited();
}

void SentenceWindow::SubNoEditField_TextChange()
{
    m_lineNumberRecord = getCatNo();
    numberFieldEdited();
}

bool SentenceWindow::CatNoEditField_KeyDown(QKeyEvent* key)
{
    if (isReturn(key)) {
        numberPairConfirmed();
        clearFocusOfWindow();
    }
    return false;
}

bool SentenceWindow::SubNoEditField_KeyDown(QKeyEvent* key)
{
    // Return ends a line number: the record number is next.
    if (isReturn(key)) {
        numberPairConfirmed();
        CatNoEditField()->setFocus(Qt::OtherFocusReason);
    }
    // Up and Down step the line number as the arrows beside the field do.
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (key->key() == Qt::Key_Up) {
            LittleArrows1_Up();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            LittleArrows1_Down();
            return true;
        }
    }
    return false;
}

void SentenceWindow::SubNoEditField_LostFocus()
{
    // Tab moves on to the record number (Return does so in the key
    // handler). A click puts the cursor where the teacher clicked, say into
    // the first name for the next pupil; the focus also stays when the
    // teacher switches to another program or a dialog opens.
    const Qt::FocusReason reason = m_subNoFocusOutReason;
    QWidget* now = QApplication::focusWidget();
    const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (tab && now != CatNoEditField())
        CatNoEditField()->setFocus(Qt::OtherFocusReason);
}

bool SentenceWindow::NumListEditField_KeyDown(QKeyEvent* key)
{
    if (isReturn(key))
        clearFocusOfWindow();
    return false;
}

// A step of the line number confirms the pair it gives, also where the
// number stays (Down on 1).
void SentenceWindow::LittleArrows1_Up()
{
    SubNoEditField()->setText(tabs::steppedLineNumber(SubNoEditField()->text(), true));
    numberPairConfirmed();
}

void SentenceWindow::LittleArrows1_Down()
{
    SubNoEditField()->setText(tabs::steppedLineNumber(SubNoEditField()->text(), false));
    numberPairConfirmed();
}

QString SentenceWindow::formedNumListSentences()
{
    return App::instance().getFormedSentences2NumList(NumListEditField()->text(), getClass(),
                                                      getSex() == QLatin1String("m"), getName());
}

void SentenceWindow::clearFocusOfWindow()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// ---- Orientation draft ------------------------------------------------------------------

void SentenceWindow::InitOrientingListBox()
{
    // Building lets events run; a build asked for meanwhile (another class
    // level, a tab change) runs once this one has ended, never inside it.
    if (m_buildingOrientingList) {
        m_orientingListBuildAsked = true;
        return;
    }
    m_buildingOrientingList = true;
    do {
        m_orientingListBuildAsked = false;
        buildOrientingList();
    } while (m_orientingListBuildAsked);
    m_buildingOrientingList = false;
}

void SentenceWindow::buildOrientingList()
{
    App& app = App::instance();
    ui::ListBox* list = OrientingListBox();
    WaitMessagesWindow& wait = WaitMessagesWindow::instance();
    letEventsRun();
    letEventsRun();
    wait.MessageText->setText(QStringLiteral("Die Liste wird aufgebaut..."));
    wait.show();
    letEventsRun();
    letEventsRun();

    const QString classLevel = getClass();
    const quint64 levelChanges = m_classLevelChanges;
    // The same class level again, none other loaded since the last build
    // (the Du form switched, a database reopened): what the teacher typed
    // and ordered stays where it can, so the rows stand until the new ones
    // are known. Those of another level go at once: nothing typed into them
    // meanwhile could stay.
    const bool sameLevel = orientingListOfLoadedLevel();
    if (!sameLevel)
        list->removeAllRows();
    const QStringList criteria = text::splitLines(app.qmCategories());
    const QStringList superCategories = text::splitLines(app.qmCategoriesSuperCat());
    std::vector<tabs::OrientingRow> rows;
    for (int i = 1; i <= criteria.size(); ++i) {
        const QString super = i <= superCategories.size() ? superCategories.at(i - 1) : QString();
        const QString criterion = criteria.at(i - 1);
        if (i % 5 == 0)
            letEventsRun();
        if (criterion.isEmpty())
            continue;
        const QString category = text::nthField(criterion, QStringLiteral(" : "), 1);
        const QString subCategory = text::nthField(criterion, QStringLiteral(" : "), 2);
        const QStringList grades =
            text::splitLines(app.GetSubCatSections(classLevel, super, category, subCategory));
        rows.push_back({super, criterion, QStringLiteral("-"), grades.value(0), grades.value(grades.size() - 1)});
    }
    int selected = 0;
    if (sameLevel) {
        // Read only now: the teacher may have typed while the build let events run.
        std::vector<tabs::OrientingRow> shown;
        for (int row = 0; row < list->rowCount(); ++row)
            shown.push_back({list->cellText(row, 0), list->cellText(row, 1), list->cellText(row, 2),
                             list->cellText(row, 3), list->cellText(row, 4)});
        rows = tabs::keptOrientingRows(shown, std::move(rows));
        if (rows == shown)
            selected = std::max(0, list->selectedRow());
        list->removeAllRows();
    }
    for (const tabs::OrientingRow& row : rows)
        list->addRow(QStringList{row.superCategory, row.criterion, row.grade, row.von, row.bis});
    if (list->rowCount() > 0)
        list->setSelectedRow(selected);
    list->setColumnAlignment(2, Qt::AlignHCenter);
    list->setColumnEditable(2, true);
    m_orientingListClass = classLevel;
    // A class level loaded while this build let events run makes the next
    // build start afresh.
    m_orientingListLevelChanges = levelChanges;
    pOrientingListBoxNeedsUpdate = false;
    wait.hide();
}

bool SentenceWindow::orientingListOfLoadedLevel() const
{
    return m_orientingListClass == getClass() && m_orientingListLevelChanges == m_classLevelChanges;
}

bool SentenceWindow::mayChangeDatabase(QWidget* parent)
{
    // Rows built for another class level go at their next build anyway.
    ui::ListBox* list = OrientingListBox();
    bool graded = false;
    for (int row = 0; row < list->rowCount() && !graded; ++row)
        graded = list->cellText(row, 2) != QLatin1String("-");
    if (!graded || !orientingListOfLoadedLevel())
        return true;
    // A question about her grades: nothing that depends on it goes on meanwhile.
    SessionEnd::Question question(this);
    const bool change =
        App::instance().ShowMessageDialog(
            QStringLiteral("Datenbank wechseln?"),
            QStringLiteral("Im Orientierungsentwurf sind Stufen eingetragen. Stufen zu Kriterien, die die neue "
                           "Datenbank nicht ebenso enthält, gehen beim Wechsel verloren."),
            QStringLiteral("Wechseln"), QString(), QStringLiteral("Abbrechen"), parent) == 1;
    if (!change)
        question.cancelled();
    return change && question.answered();
}

QString SentenceWindow::doOrientingListSentences()
{
    App& app = App::instance();
    ui::ListBox* list = OrientingListBox();
    if (list->rowCount() == 0) {
        app.MsgBox(QStringLiteral("Die Liste ist leer!"));
        return QString();
    }
    std::vector<tabs::DraftRow> rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.push_back({list->cellText(row, 0), list->cellText(row, 1), list->cellText(row, 2)});
    const bool useDu = useDuPreference();
    const int classLevel = int(text::intVal(getClass()));
    return tabs::orientationDraft(
        rows,
        [&](const QString& super, const QString& category, const QString& subCategory, const QString& grade) {
            return app.GetRandSentence2Category(super, category, subCategory, grade, classLevel, useDu);
        },
        useDu, getSex() == QLatin1String("m"), getName());
}

bool SentenceWindow::OrientingListBox_KeyDown(QKeyEvent* key)
{
    ui::ListBox* list = OrientingListBox();
    const int row = list->selectedRow();
    const QString k = key->text();
    // Arrows, Tab and the other keys without a character move as usual.
    if (k.isEmpty() || !k.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // A typed character is a grade or nothing: the list's own search by
    // typing would move the selection to another criterion.
    if (row >= 0 && tabs::gradeInRange(k, list->cellText(row, 3), list->cellText(row, 4)))
        list->setCellText(row, 2, k);
    return true;
}

void SentenceWindow::OrientingListBox_CellTextChange(int row, int column)
{
    // While typing, the cell's text is the editor's.
    ui::ListBox* list = OrientingListBox();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || !list->isAncestorOf(editor))
        return;
    const QString typed = editor->text();
    if (typed == QLatin1String("-")
        || tabs::gradeCellStands(typed, list->cellText(row, 3), list->cellText(row, 4)))
        return;
    App::instance().Beep();
    editor->setText(QStringLiteral("-"));
    Q_UNUSED(column);
}

void SentenceWindow::OrientingListBox_CellLostFocus(int row, int column)
{
    ui::ListBox* list = OrientingListBox();
    if (row < 0 || row >= list->rowCount())
        return;
    const QString cell = list->cellText(row, column);
    // "-" is the empty grade: it stands, and writing it again would only
    // start its own check once more.
    if (cell == QLatin1String("-")
        || tabs::gradeCellStands(cell, list->cellText(row, 3), list->cellText(row, 4)))
        return;
    App::instance().Beep();
    list->setCellText(row, column, QStringLiteral("-"));
}

bool SentenceWindow::OrientingListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell,
                                                          bool selected)
{
    Q_UNUSED(column);
    Q_UNUSED(selected);
    return paintRowByPosition(g, row, cell);
}

// ---- Standard form ----------------------------------------------------------------------

void SentenceWindow::InitStdCategoriesPopUp()
{
    ui::PopupMenu* popup = StdCategoriesPopupMenu();
    popup->removeAllRows();
    for (const QString& line : text::splitLines(App::instance().stdQMCategories())) {
        if (!line.isEmpty())
            popup->addRow(line);
    }
    if (popup->rowCount() > 0)
        popup->setSelectedRow(0);
}

QString SentenceWindow::getCategoryStd() const
{
    return StdCategoriesPopupMenu()->selectedRow() < 0 ? QString() : StdCategoriesPopupMenu()->text();
}

void SentenceWindow::FillSentenceListBoxStd()
{
    if (StdCategoriesPopupMenu()->selectedRow() < 0) {
        App::instance().MsgBox(QStringLiteral("Runtime ERROR: FillStdSentenceListBox"));
        return;
    }
    const std::vector<SentenceDatabase::StdSentence> sentences = App::instance().getStdSentences(getCategoryStd());
    if (sentences.empty())
        return;
    ui::ListBox* list = StandardSentencesListBox();
    list->removeAllRows();
    // Each row keeps its own Satznr: its appendices are found by it, not by
    // the row's position.
    for (const SentenceDatabase::StdSentence& sentence : sentences) {
        const int row = list->addRow(sentence.sentence);
        list->setRowTag(row, sentence.satznr);
    }
    list->setSelectedRow(0);
}

void SentenceWindow::FillSentenceListBoxStdAppendix()
{
    if (StdCategoriesPopupMenu()->selectedRow() < 0) {
        App::instance().MsgBox(QStringLiteral("Runtime ERROR: FillSentenceListBoxStdAppendix"));
        return;
    }
    ui::ListBox* sentences = StandardSentencesListBox();
    const int selected = sentences->selectedRow();
    const qint64 satznr = selected < 0 ? 0 : sentences->rowTag(selected).toLongLong();
    ui::ListBox* appendices = StandardAppendicesListBox();
    appendices->removeAllRows();
    appendices->addRows(App::instance().getStdAppendices(getCategoryStd(), satznr));
}

QString SentenceWindow::formCompleteStdSentence()
{
    const int sentenceRow = StandardSentencesListBox()->selectedRow();
    if (sentenceRow < 0)
        return QString();
    const int appendixRow = StandardAppendicesListBox()->selectedRow();
    const QString complete = tabs::completeStdSentence(
        StandardSentencesListBox()->cellText(sentenceRow, 0),
        appendixRow < 0 ? QString() : StandardAppendicesListBox()->cellText(appendixRow, 0));
    return App::instance().QM_formSentence(complete, getSex() == QLatin1String("m"), getName());
}

void SentenceWindow::FillCompleteStdSentence(const QString& text)
{
    CompleteStdSentenceEditField()->setText(text);
}

QString SentenceWindow::GetCompleteStdSentence() const
{
    return CompleteStdSentenceEditField()->text();
}

void SentenceWindow::StdCategoriesPopupMenu_Change()
{
    FillSentenceListBoxStd();
    FillCompleteStdSentence(formCompleteStdSentence());
}

void SentenceWindow::StandardSentencesListBox_Change()
{
    FillSentenceListBoxStdAppendix();
    FillCompleteStdSentence(formCompleteStdSentence());
}

void SentenceWindow::StandardAppendicesListBox_Change()
{
    FillCompleteStdSentence(formCompleteStdSentence());
}

bool SentenceWindow::StandardSentencesListBox_DragRow(int row, QMimeData* drag)
{
    ui::setDragText(*drag, App::instance().QM_formSentence(StandardSentencesListBox()->cellText(row, 0),
                                                           getSex() == QLatin1String("m"), getName()));
    return true;
}

bool SentenceWindow::StandardAppendicesListBox_DragRow(int row, QMimeData* drag)
{
    ui::setDragText(*drag, App::instance().QM_formSentence(StandardAppendicesListBox()->cellText(row, 0),
                                                           getSex() == QLatin1String("m"), getName()));
    return true;
}

// A double-click in either standard list transfers what the tab offers:
// the complete standard sentence of the row just clicked.
void SentenceWindow::StandardSentencesListBox_DoubleClick()
{
    App::instance().TransferSentence(GetCompleteStdSentence());
}

void SentenceWindow::StandardAppendicesListBox_DoubleClick()
{
    App::instance().TransferSentence(GetCompleteStdSentence());
}

bool SentenceWindow::StandardSentencesListBox_CellBackgroundPaint(QPainter& g, int row, int column,
                                                                  const QRect& cell, bool selected)
{
    Q_UNUSED(column);
    Q_UNUSED(selected);
    return paintRowByPosition(g, row, cell);
}

bool SentenceWindow::StandardAppendicesListBox_CellBackgroundPaint(QPainter& g, int row, int column,
                                                                   const QRect& cell, bool selected)
{
    Q_UNUSED(column);
    Q_UNUSED(selected);
    return paintRowByPosition(g, row, cell);
}
