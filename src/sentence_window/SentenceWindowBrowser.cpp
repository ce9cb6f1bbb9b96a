// The class level and category browser, the tab change and the hidden
// category chooser of the main window.
#include <QTabBar>

#include "App.h"
#include "SentenceWindow.h"
#include "TextFunctions.h"

namespace {

// The non-empty lines of a line list become the list's rows; selecting the
// first runs the list's change handler, and so the cascade below it.
void refill(ui::ListBox* list, const QString& lines)
{
    list->setUpdatesEnabled(false);
    list->removeAllRows();
    QStringList rows = text::splitLines(lines);
    rows.removeAll(QString());
    list->addRows(rows);
    list->setUpdatesEnabled(true);
    if (list->rowCount() > 0)
        list->setSelectedRow(0);
}

QString selectedText(const ui::ListBox* list)
{
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->cellText(row, 0);
}

const QString kNoDuSentences = QStringLiteral(
    "*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den Voreinstellungen die Du-Form "
    "eingestellt! ***");

// With the Du form on, a grade without a sentence shows a notice row.
QString orDuNotice(const QString& sentences, bool useDu)
{
    if (useDu && text::splitLines(sentences).join(QString()).isEmpty())
        return kNoDuSentences;
    return sentences;
}

}  // namespace

bool SentenceWindow::getContent(qint64 classLevel)
{
    App& app = App::instance();
    classLevel = ClampClassLevel(classLevel);
    if (app.prefs())
        app.prefs()->SetLastClass(classLevel);
    const QString level = QString::number(classLevel);
    app.GetCategories(level);
    app.GetStdCategories();
    // Another class level: the orientation list's grades belong to the one
    // before, and its next build, for whichever level, starts afresh.
    if (level != m_loadedClass) {
        ++m_classLevelChanges;
        // The pair on "Nummerneingabe" names a sentence of this level now:
        // it shows that one, and is told anew when the teacher next
        // confirms it, before anything of it goes out.
        m_loadedClass = level;
        updateSentence2Number();
        m_numberCheckPending = true;
    }
    if (TabPanel1()->currentIndex() == 3)
        InitOrientingListBox();
    else
        pOrientingListBoxNeedsUpdate = true;
    InitCategoriesPopUp();
    if (tabMade(4))
        InitStdCategoriesPopUp();
    else
        m_stdCategoriesDue = true;
    app.GetSuperCategories(level);
    InitSuperCatList();
    return true;
}

QString SentenceWindow::getClass() const
{
    return ClassesPopupMenu()->text();
}

void SentenceWindow::ClassesPopupMenu_Open()
{
    // A stored level outside 1..10 (an old or edited preferences file)
    // selects the nearest level instead of no row.
    const qint64 stored = App::instance().prefs() ? App::instance().prefs()->GetLastClass() : 1;
    ClassesPopupMenu()->setSelectedRow(ClampClassLevel(stored) - 1);
}

void SentenceWindow::ClassesPopupMenu_Change()
{
    if (App::instance().isStartingUp())
        return;
    getContent(ClassesPopupMenu()->selectedRow() + 1);
}

void SentenceWindow::TabPanel1_Change()
{
    const int tab = TabPanel1()->currentIndex();
    if (tab > 0 && IsSentenceListEditable())
        SetSentenceListEditable(false);
    if (tab == 3 && pOrientingListBoxNeedsUpdate)
        InitOrientingListBox();
    focusFirstInputOfTab(tab);
}

void SentenceWindow::focusFirstInputOfTab(int tab)
{
    // The teacher goes on typing in the tab just chosen: never in a name
    // field, and without a selection the teacher did not make. Stepping
    // through the tabs with the arrow keys keeps the focus on the tabs.
    if (focusWidget() == TabPanel1()->tabBar())
        return;
    QWidget* first = nullptr;
    switch (tab) {
    case 0: first = SentenceListBox(); break;
    case 1: first = CatNoEditField(); break;
    case 2: first = NumListEditField(); break;
    case 3: first = OrientingListBox(); break;
    case 4: first = StandardSentencesListBox(); break;
    default: return;
    }
    if (TabPanel1()->currentIndex() == tab && first->isVisibleTo(this))
        first->setFocus(Qt::OtherFocusReason);
}

void SentenceWindow::InitSuperCatList() { refill(SuperCatListBox(), App::instance().qmSuperCategories()); }
void SentenceWindow::InitMainCatList() { refill(MainCatListBox(), App::instance().qmMainCategories()); }
void SentenceWindow::InitSubCatList() { refill(SubCatListBox(), App::instance().qmSubCategories()); }
void SentenceWindow::InitSubCatSectionList() { refill(SubCatSectionListBox(), App::instance().qmSubCatSections()); }

QString SentenceWindow::getCurrSuperCategory() const { return selectedText(SuperCatListBox()); }
QString SentenceWindow::getCurrMainCategory() const { return selectedText(MainCatListBox()); }
QString SentenceWindow::getCurrSubCategory() const { return selectedText(SubCatListBox()); }
QString SentenceWindow::getCurrSection() const { return selectedText(SubCatSectionListBox()); }

void SentenceWindow::SuperCatListBox_Change()
{
    App& app = App::instance();
    app.setQMMainCategories(app.GetMainCats(getClass(), getCurrSuperCategory()));
    InitMainCatList();
}

void SentenceWindow::MainCatListBox_Change()
{
    App& app = App::instance();
    app.setQMSubCategories(app.GetSubCats(getClass(), getCurrSuperCategory(), getCurrMainCategory()));
    InitSubCatList();
}

void SentenceWindow::SubCatListBox_Change()
{
    App& app = App::instance();
    app.setQMSubCatSections(
        app.GetSubCatSections(getClass(), getCurrSuperCategory(), getCurrMainCategory(), getCurrSubCategory()));
    InitSubCatSectionList();
}

void SentenceWindow::SubCatSectionListBox_Change()
{
    FillSentenceListBox(getCurrSuperCategory(), getCurrMainCategory(), getCurrSubCategory(), getCurrSection(),
                        useDuSentences());
}

bool SentenceWindow::useDuSentences()
{
    return App::instance().prefs() && App::instance().prefs()->pUseDuSentences;
}

void SentenceWindow::FillSentenceListBox(const QString& superCategory, const QString& category,
                                         const QString& subCategory, const QString& grade, bool useDu)
{
    SetSentenceListEditable(false);
    m_emptyGradePlace.reset();
    if (superCategory.isEmpty() || category.isEmpty() || subCategory.isEmpty())
        return;
    const int level = int(text::intVal(getClass()));
    const QString sentences =
        App::instance().GetSentences2Category(superCategory, category, subCategory, grade, level, useDu, false);
    pCurrClass = level;
    pCurrUseDu = useDu;
    const SentenceDatabase::SentencesPlace place{superCategory, category, subCategory, grade, {}, level, useDu};
    sentencesRead(place, sentences);
    // A grade without a sentence shows no rows of its own; edit mode gives it
    // empty ones.
    if (orDuNotice(sentences, useDu).isEmpty() && !grade.isEmpty())
        m_emptyGradePlace = place;
}

void SentenceWindow::InitSentenceList(const QString& sentences)
{
    if (!sentences.isEmpty())
        setSentenceRows(text::splitLines(sentences));
}

void SentenceWindow::setSentenceRows(QStringList rows)
{
    ui::ListBox* list = SentenceListBox();
    for (int i = 0; i < 5; ++i)
        rows << QString();
    list->setUpdatesEnabled(false);
    list->removeAllRows();
    list->addRows(rows);
    list->setUpdatesEnabled(true);
    m_rowsStoredText = rowsText();
}

// ---- Hidden category chooser -------------------------------------------------------

void SentenceWindow::InitCategoriesPopUp()
{
    ui::PopupMenu* menu = CategoriesPopupMenu();
    menu->removeAllRows();
    QStringList rows = text::splitLines(App::instance().qmCategories());
    rows.removeAll(QString());
    menu->addRows(rows);
    if (menu->rowCount() > 0)
        menu->setSelectedRow(0);
}

void SentenceWindow::CategoriesPopupMenu_Change()
{
    FillSentenceListBox();
}

void SentenceWindow::CatSectionPopupMenu_Open()
{
    CatSectionPopupMenu()->setSelectedRow(0);
}

void SentenceWindow::CatSectionPopupMenu_Change()
{
    // Before the first class level is loaded there is no category to fill
    // from (the window is made during start-up, or made by itself).
    if (!App::instance().isStartingUp() && CategoriesPopupMenu()->rowCount() > 0)
        FillSentenceListBox();
}

QString SentenceWindow::getCategory() const { return CategoriesPopupMenu()->text(); }
QString SentenceWindow::getSection() const { return CatSectionPopupMenu()->text(); }

void SentenceWindow::FillSentenceListBox()
{
    SetSentenceListEditable(false);
    const int sectionRow = CatSectionPopupMenu()->selectedRow();
    const int categoryRow = CategoriesPopupMenu()->selectedRow();
    if (sectionRow < 0 || categoryRow < 0) {
        App::instance().MsgBox(QStringLiteral("Runtime ERROR: FillSentenceListBox\ntheCatSectionIndex: %1\n"
                                              "theCategoriesIndex: %2")
                                   .arg(sectionRow)
                                   .arg(categoryRow));
        return;
    }
    m_emptyGradePlace.reset();
    const bool useDu = useDuSentences();
    const int level = int(text::intVal(getClass()));
    const QString categoryLine = getCategory() + QLatin1Char(' ') + getSection();
    const QString sentences = App::instance().GetSentences2Category(categoryLine, level, useDu, false);
    pCurrClass = level;
    pCurrUseDu = useDu;
    sentencesRead({{}, {}, {}, {}, categoryLine, level, useDu}, sentences);
}

void SentenceWindow::sentencesRead(const SentenceDatabase::SentencesPlace& place, const QString& sentences)
{
    const QString rows = orDuNotice(sentences, place.useDu);
    if (rows.isEmpty())
        return;  // the rows of the earlier fill stay, and so does their place
    InitSentenceList(rows);
    m_rowsPlace = place;
    m_rowsRead = sentences;
    m_rowsDatabase = App::instance().databaseFileInUse();
}

void SentenceWindow::showSentenceRows(const QString& sentences, bool useDu)
{
    const QString shown = orDuNotice(sentences, useDu);
    setSentenceRows(shown.isEmpty() ? QStringList() : text::splitLines(shown));
}
