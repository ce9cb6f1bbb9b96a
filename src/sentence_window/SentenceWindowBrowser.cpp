// The class level and category browser, the tab change and the hidden
// category chooser of the main window.
#include "App.h"
#include "SentenceWindow.h"

bool SentenceWindow::getContent(qint64)
{
    return false;
}

namespace {

QString selectedText(const ui::ListBox* list)
{
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->cellText(row, 0);
}

}  // namespace

QString SentenceWindow::getClass() const
{
    return ClassesPopupMenu()->text();
}

QString SentenceWindow::getCurrSuperCategory() const
{
    return selectedText(SuperCatListBox());
}

QString SentenceWindow::getCurrMainCategory() const
{
    return selectedText(MainCatListBox());
}

QString SentenceWindow::getCurrSubCategory() const
{
    return selectedText(SubCatListBox());
}

QString SentenceWindow::getCurrSection() const
{
    return selectedText(SubCatSectionListBox());
}

void SentenceWindow::ClassesPopupMenu_Open()
{
    // A stored level outside 1..10 (an old or edited preferences file)
    // selects the nearest level instead of no row.
    const qint64 stored = App::exists() && App::instance().pPrefs ? App::instance().pPrefs->GetLastClass() : 1;
    ClassesPopupMenu()->setSelectedRow(ClampClassLevel(stored) - 1);
}

void SentenceWindow::ClassesPopupMenu_Change() {}

void SentenceWindow::TabPanel1_Change()
{
    const int tab = TabPanel1()->currentIndex();
    if (tab > 0 && IsSentenceListEditable())
        SetSentenceListEditable(false);
    if (tab == 3 && pOrientingListBoxNeedsUpdate)
        InitOrientingListBox();
}

void SentenceWindow::SuperCatListBox_Change() {}

void SentenceWindow::MainCatListBox_Change() {}

void SentenceWindow::SubCatListBox_Change() {}

void SentenceWindow::SubCatSectionListBox_Change() {}

void SentenceWindow::CatSectionPopupMenu_Open() {}

void SentenceWindow::CatSectionPopupMenu_Change() {}

void SentenceWindow::CategoriesPopupMenu_Change() {}
