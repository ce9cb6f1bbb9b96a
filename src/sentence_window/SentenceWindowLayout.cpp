// The main window's 40 controls as data, their making (each of the four tabs
// after "Satzliste" when it first becomes the current tab), the wiring of
// their events, the focus order, and the vertical layout of the tabs
// "Satzliste" and "Standardisierte Form".
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <utility>

#include "App.h"
#include "CatBrowserLayout.h"
#include "ControlTable.h"
#include "Pictures.h"
#include "SentenceWindow.h"
#include "StdFormLayout.h"
#include "UiKit.h"

namespace {

using ui::ControlKind;
using ui::ControlSpec;
using ui::Drag;
namespace Icon {
// Icon choices for a row's icon field. iconPicture turns each into a picture; None (0), and any
// value its switch does not list, gives an empty pixmap, which means no icon.
enum : int { None, AddCart, Trash, CloseLock, Transfer, Action };
}

// Shorthand flags that are or-ed into a row's anchors. makeTab hands them to Anchors::lock for
// content-area rows and to TabPanel::addControl for rows on a tab.
constexpr int L = ui::Anchors::Left, T = ui::Anchors::Top, R = ui::Anchors::Right, B = ui::Anchors::Bottom;
// Rows with this tab value are made in the same pass as tab 0. They sit directly on m_content,
// placed with setGeometry and kept in place by m_anchors rather than by the tab panel.
constexpr int kNone = ui::kNoTab;  // a control of the content area, on no tab
// A row with this focus value is left out of the chain that setFocusOrder builds. A row of any
// kind other than Label also gets Qt::NoFocus in makeTab.
constexpr int kNoFocus = ui::kNoFocus;

// Tooltip texts are UTF-8 char arrays. makeTab turns them into QString with fromUtf8, so the
// umlauts and typographic quotes in them stay intact.
const char* const kSentenceListTip =
    "Gewünschten Satz anklicken.\n"
    "Zusätzlich Strg-Taste gedrückt halten um diesen Satz dem Übernahme-Text anzufügen (\"Sammelbox\").";
const char* const kOrientingTip =
    "Kriterium (Zeile) anklicken und Beurteilungsstufe per Tastatur eintippen. \n"
    "Mit den Pfeiltasten die Zeile wechseln.";
const char* const kCollectBoxTip =
    "Übernahme-Text. \n"
    "Der Text kann hier vor der Übernahme noch modifiziert werden.";
const char* const kTransferTip =
    "Formulierungen zu ausgewählten Kriterien in Bericht übernehmen:\n"
    "A) Diesen Button an die gewünschte Stelle im Bericht schieben und Maustaste loslassen. \n"
    "B) Alternativ unter Mac: diesen Button anklicken um die Formulierungen in der gewählten Zielanwendung "
    "einzusetzen)\n"
    "C) Diesen Button anklicken, um Formulierungen in die Zwischenablage zu kopieren - dann in Zielanwendung das "
    "Kommando „Einsetzen” oder „Einfügen” wählen (empfohlen für Linux).";

// clang-format off
const ControlSpec kControls[] = {
    {.name = "TabPanel1", .kind = ControlKind::TabPanel, .tab = kNone, .rect = {4, 50, 702, 379}, .anchors = L | T | R | B, .focus = 7, .fontSize = 12,
     .text = "Satzliste|Nummerneingabe|Nummernliste|Orientierungsentwurf|Standardisierte Form"},
    {.name = "SuperCatListBox", .kind = ControlKind::ListBox, .tab = 0, .rect = {13, 86, 150, 81}, .anchors = L | T, .focus = 0, .fontSize = 11,
     .tooltip = "Kategorie hier auswählen", .keepSelection = true},
    {.name = "StaticText5", .kind = ControlKind::Label, .tab = 0, .rect = {13, 112, 54, 18}, .anchors = 0, .focus = kNoFocus, .fontSize = 11,
     .text = "Kriterium:", .visible = false},
    {.name = "MainCatListBox", .kind = ControlKind::ListBox, .tab = 0, .rect = {162, 86, 186, 81}, .anchors = T, .focus = 1, .fontSize = 11,
     .tooltip = "Kriterium hier auswählen", .keepSelection = true},
    {.name = "SubCatListBox", .kind = ControlKind::ListBox, .tab = 0, .rect = {347, 86, 317, 81}, .anchors = L | T | R, .focus = 2, .fontSize = 11,
     .tooltip = "Unterkriterium hier auswählen", .keepSelection = true},
    {.name = "CatSectionPopupMenu", .kind = ControlKind::PopupMenu, .tab = 0, .rect = {418, 112, 53, 22}, .anchors = 0, .focus = 0, .fontSize = 10,
     .text = "1|2|3|4|5", .visible = false, .chosen = 0},
    {.name = "SubCatSectionListBox", .kind = ControlKind::ListBox, .tab = 0, .rect = {663, 86, 35, 81}, .anchors = T | R, .focus = 3, .fontSize = 10,
     .tooltip = "Stufe hier auswählen", .keepSelection = true},
    {.name = "SentenceListBox", .kind = ControlKind::ListBox, .tab = 0, .rect = {13, 166, 685, 200}, .anchors = L | T | R | B, .focus = 4,
     .tooltip = kSentenceListTip, .drag = Drag::Out},
    {.name = "StaticText2", .kind = ControlKind::Label, .tab = 1, .rect = {15, 91, 87, 24}, .anchors = 0, .focus = kNoFocus, .fontSize = 12,
     .text = "Satznummer:"},
    {.name = "SentenceEditField", .kind = ControlKind::TextArea, .tab = 1, .rect = {12, 127, 686, 298}, .anchors = L | T | R | B, .focus = 8,
     .fontSize = 12},
    {.name = "CategoriesPopupMenu", .kind = ControlKind::PopupMenu, .tab = 0, .rect = {77, 111, 260, 22}, .anchors = 0, .focus = 5, .fontSize = 10,
     .visible = false},
    {.name = "NumListEditField", .kind = ControlKind::TextArea, .tab = 2, .rect = {13, 118, 680, 305}, .anchors = L | T | R | B, .focus = 10,
     .text = " "},
    {.name = "StaticText6", .kind = ControlKind::Label, .tab = 2, .rect = {15, 92, 678, 26}, .anchors = L | R, .focus = kNoFocus, .fontSize = 10,
     .text = "Bitte geben Sie die gewünschten Satznummern durch Komma getrennt ein (Beispiel: 1-2, 3-2, 10-9....):",
     .wrap = true},
    {.name = "OrientingListBox", .kind = ControlKind::ListBox, .tab = 3, .rect = {14, 92, 687, 291}, .anchors = L | T | R | B, .focus = 0, .fontSize = 11,
     .tooltip = kOrientingTip, .columns = 5, .widths = "20%,52%,15%,6%,6%", .headings = "Kategorie|Kriterium|Stufe|von|bis",
     .keepSelection = true, .drag = Drag::Reorder, .fixedColumns = true},
    {.name = "StaticText8", .kind = ControlKind::Label, .tab = 3, .rect = {15, 389, 684, 38}, .anchors = L | R | B, .focus = kNoFocus, .fontSize = 10,
     .text = "Handhabung:\nKriterium anklicken und Beurteilungsstufe eintippen. Pfeiltasten um nach oben/unten zu wechseln.",
     .wrap = true},
    {.name = "SentenceFromListField", .kind = ControlKind::TextArea, .tab = 0, .rect = {13, 371, 660, 50}, .anchors = L | R | B, .focus = 15,
     .fontSize = 9, .tooltip = kCollectBoxTip},
    {.name = "StaticText9", .kind = ControlKind::Label, .tab = 4, .rect = {18, 89, 73, 16}, .anchors = 0, .focus = kNoFocus, .text = "Kriterium:"},
    {.name = "StdCategoriesPopupMenu", .kind = ControlKind::PopupMenu, .tab = 4, .rect = {99, 86, 226, 22}, .anchors = 0, .focus = 1},
    {.name = "StandardSentencesListBox", .kind = ControlKind::ListBox, .tab = 4, .rect = {18, 134, 678, 65}, .anchors = L | T | R, .focus = 2,
     .drag = Drag::Out},
    {.name = "StandardAppendicesListBox", .kind = ControlKind::ListBox, .tab = 4, .rect = {18, 225, 678, 52}, .anchors = L | T | R, .focus = 3,
     .drag = Drag::Out},
    {.name = "LittleArrows1", .kind = ControlKind::UpDownArrows, .tab = 1, .rect = {188, 92, 13, 23}, .anchors = 0, .focus = kNoFocus},
    {.name = "StaticText10", .kind = ControlKind::Label, .tab = 4, .rect = {18, 116, 168, 16}, .anchors = 0, .focus = kNoFocus, .fontSize = 10,
     .text = "Standardisierte Form:"},
    {.name = "StaticText11", .kind = ControlKind::Label, .tab = 4, .rect = {18, 207, 300, 16}, .anchors = 0, .focus = kNoFocus, .fontSize = 10,
     .text = "Standardisierte Form mit Ergänzung (optional):"},
    {.name = "CompleteStdSentenceEditField", .kind = ControlKind::TextArea, .tab = 4, .rect = {19, 288, 677, 135}, .anchors = L | T | R | B,
     .focus = 23},
    {.name = "Label1", .kind = ControlKind::Label, .tab = 1, .rect = {140, 92, 8, 20}, .anchors = L | T, .focus = kNoFocus, .fontSize = 11,
     .text = "-", .align = Qt::AlignHCenter},
    {.name = "CatNoEditField", .kind = ControlKind::EditField, .tab = 1, .rect = {103, 91, 34, 24}, .anchors = 0, .focus = 6, .maxTyped = 3},
    {.name = "SubNoEditField", .kind = ControlKind::EditField, .tab = 1, .rect = {151, 91, 34, 24}, .anchors = 0, .focus = 7, .maxTyped = 2},
    {.name = "CollectButton", .kind = ControlKind::BevelButton, .tab = 0, .rect = {674, 372, 24, 24}, .anchors = R | B, .focus = 16,
     .tooltip = "Text sammeln (\"Sammelbox\")", .icon = Icon::AddCart, .toggle = true, .grey = true},
    {.name = "TrashcanButton", .kind = ControlKind::BevelButton, .tab = 0, .rect = {674, 397, 24, 24}, .anchors = R | B, .focus = 17,
     .tooltip = "Sammelbox löschen", .icon = Icon::Trash, .grey = true},
    {.name = "PrenameEditField", .kind = ControlKind::EditField, .tab = kNone, .rect = {84, 18, 124, 24}, .anchors = L, .focus = 2},
    {.name = "StaticText1", .kind = ControlKind::Label, .tab = kNone, .rect = {18, 20, 64, 18}, .anchors = 0, .focus = kNoFocus,
     .text = "Vorname:"},
    {.name = "SexPopupMenu", .kind = ControlKind::PopupMenu, .tab = kNone, .rect = {313, 17, 57, 22}, .anchors = 0, .focus = 4, .text = "m|w",
     .tooltip = "Menü zur Auswahl des Geschlechtes (männlich/weiblich)", .chosen = 0},
    {.name = "StaticText3", .kind = ControlKind::Label, .tab = kNone, .rect = {215, 20, 88, 18}, .anchors = 0, .focus = kNoFocus,
     .text = "Geschlecht:", .align = Qt::AlignRight},
    {.name = "StaticText4", .kind = ControlKind::Label, .tab = kNone, .rect = {381, 20, 55, 18}, .anchors = 0, .focus = kNoFocus,
     .text = "Klasse:", .align = Qt::AlignRight},
    {.name = "StaticText7", .kind = ControlKind::Label, .tab = kNone, .rect = {182, 438, 88, 16}, .anchors = L | B, .focus = kNoFocus, .fontSize = 9,
     .text = "in Anwendung:", .align = Qt::AlignRight},
    {.name = "TargetProcNameField", .kind = ControlKind::Label, .tab = kNone, .rect = {278, 438, 367, 16}, .anchors = L | R | B, .focus = kNoFocus,
     .fontSize = 10, .text = " -", .bold = true},
    {.name = "ClassesPopupMenu", .kind = ControlKind::PopupMenu, .tab = kNone, .rect = {441, 17, 47, 22}, .anchors = 0, .focus = 5,
     .text = "1|2|3|4|5|6|7|8|9|10", .tooltip = "Menü zur Auswahl der Klassenstufe", .chosen = 0},
    {.name = "LockBevelButton", .kind = ControlKind::BevelButton, .tab = kNone, .rect = {672, 433, 26, 26}, .anchors = R | B, .focus = kNoFocus,
     .fontSize = 12, .icon = Icon::CloseLock, .toggle = true},
    {.name = "TransferNumListButton", .kind = ControlKind::BevelButton, .tab = kNone, .rect = {14, 433, 173, 26}, .anchors = L | B,
     .focus = kNoFocus, .fontSize = 11, .text = "Übernehmen", .tooltip = kTransferTip, .icon = Icon::Transfer, .leftIcon = QPoint(12, 1)},
    {.name = "ActionsButton", .kind = ControlKind::BevelButton, .tab = kNone, .rect = {657, 16, 40, 28}, .anchors = T | R, .focus = kNoFocus,
     .fontSize = 11, .tooltip = "Menü mit Sonderfunktionen", .icon = Icon::Action, .grey = true, .menu = true},
};
// clang-format on

QPixmap iconPicture(int icon)
{
    // Maps an Icon value to its picture. There is no default case, so Icon::None and unknown
    // values fall through to the empty pixmap below.
    switch (icon) {
    case Icon::AddCart: return Pictures::AddCart_small();
    case Icon::Trash: return Pictures::Trash_small();
    case Icon::CloseLock: return Pictures::closeLock();
    case Icon::Transfer: return Pictures::uebernehmenicon();
    case Icon::Action: return Pictures::Action();
    }
    // An empty pixmap: the control is made without a picture.
    return {};
}

}  // namespace

// Names follow kControls' order. The list also holds controls of tabs that are not made yet, so it
// does not depend on which tabs the teacher has opened.
QStringList SentenceWindow::ControlNames()
{
    QStringList names;
    for (const ControlSpec& row : kControls)
        names << QString::fromLatin1(row.name);
    return names;
}

namespace {

// Linear search by name over the declared table. It gives nullptr for a name not in kControls and
// never looks at made widgets.
const ControlSpec* declaredRow(const QString& name)
{
    for (const ControlSpec& row : kControls)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

}  // namespace

// Gives the made widget if there is one. Otherwise a control declared on a tab not made yet causes
// the whole tab to be made, with its events wired, and the lookup repeated. For example, asking
// for "OrientingListBox" before tab 3 was opened makes every tab-3 row and applies m_listFont to
// it.
QWidget* SentenceWindow::controlNamed(const QString& name) const
{
    if (QWidget* made = m_controls.value(name))
        return made;
    const ControlSpec* row = declaredRow(name);
    // Null for three cases: unknown names, content-area controls before CreateControls has run,
    // and names on a tab already made but absent from m_controls.
    if (!row || row->tab == kNone || tabMade(row->tab))
        return nullptr;
    // Asking for a control is no change of the window as the teacher sees it.
    const_cast<SentenceWindow*>(this)->makeTab(row->tab);
    // makeTab inserted every row of that tab into m_controls, so the second lookup finds the
    // control.
    return m_controls.value(name);
}

// Makes only tab 0 and the content-area controls. Tabs 1 to 4 wait until they become current or
// one of their controls is asked for through controlNamed.
void SentenceWindow::CreateControls()
{
    // Must exist before makeTab(0), which calls m_anchors->lock for each content-area row.
    m_anchors = new ui::Anchors(m_content);
    makeTab(0);
}

// Makes all controls of one tab in table order, registers them by object name, places them,
// rebuilds the focus chain and wires events. On tab 0 it wires the window's events; on other tabs
// it wires the tab's own and hands over state held so far.
void SentenceWindow::makeTab(int tab)
{
    // Each tab is made at most once, whichever path asks for it first.
    if (tabMade(tab))
        return;
    // m_tabMade is indexed by tab number. The flag is set before any control of the tab is made.
    m_tabMade[size_t(tab)] = true;
    // For tab 0 the panel is itself one of the rows being made. It is set at the TabPanel row,
    // which comes first in kControls, so it is known before the first tab-0 row reaches
    // addControl. A tab-0 row placed above TabPanel1 would meet a null panel.
    ui::TabPanel* panel = tab == 0 ? nullptr : TabPanel1();
    for (const ControlSpec& row : kControls) {
        // The tab-0 pass also takes every content-area row; later passes take only their own tab's
        // rows.
        if (row.tab != tab && !(tab == 0 && row.tab == kNone))
            continue;
        // iconPicture is passed along so makeControl can turn a row's Icon value into its picture.
        QWidget* control = ui::makeControl(row, m_content, iconPicture);
        control->setObjectName(QString::fromLatin1(row.name));
        // An empty tooltip string leaves the control's tooltip unset.
        if (*row.tooltip)
            control->setToolTip(QString::fromUtf8(row.tooltip));
        // Labels are exempt from this. Other kNoFocus rows, such as LockBevelButton and
        // TransferNumListButton, never take keyboard focus.
        if (row.focus == kNoFocus && row.kind != ControlKind::Label)
            control->setFocusPolicy(Qt::NoFocus);
        // The key is the row's name, which is what controlNamed, setFocusOrder and eventFilter
        // look up.
        m_controls.insert(control->objectName(), control);
        if (row.kind == ControlKind::TabPanel)
            panel = static_cast<ui::TabPanel*>(control);
        // Content-area rows get their declared rect in m_content's coordinates and their declared
        // visibility directly.
        if (row.tab == kNone) {
            control->setGeometry(row.rect);
            m_anchors->lock(control, row.anchors);
            control->setVisible(row.visible);
        } else {
            // Tab rows go to the panel with their tab index and declared rect. The panel owns
            // their placement on that page from then on.
            panel->addControl(control, row.tab, row.rect, row.anchors, row.visible);
        }
    }
    // Rebuilt after every tab: the chain only includes made tab controls, so each new tab's
    // controls slot in by their focus numbers.
    setFocusOrder();
    // The tab-0 pass wires the window-wide events once; it needs no state handed over.
    if (tab == 0) {
        connectEvents();
        return;
    }
    connectTabEvents(tab);
    // What the window holds already reaches the new tab's controls.
    switch (tab) {
    // A list font chosen before tab 3 existed is applied now, so the new list matches the others.
    case 3:
        if (m_listFont) {
            OrientingListBox()->setFont(*m_listFont);
            OrientingListBox()->update();
        }
        break;
    // Event_Resized skips the standardised-form layout until this tab exists, so it is laid out
    // here once. A pending fill of the category pop-up runs once, and std::exchange clears the
    // flag in the same step.
    case 4:
        resizeStdForm();
        if (std::exchange(m_stdCategoriesDue, false))
            InitStdCategoriesPopUp();
        break;
    }
}

// Builds one keyboard chain for the window. Content-area controls are sorted by focus number; at
// TabPanel1's place come its tab bar and then every made tab control, sorted by focus across all
// tabs together. With the table as it stands the chain starts PrenameEditField (2), SexPopupMenu
// (4), ClassesPopupMenu (5), then the tab bar, since TabPanel1 has 7.
void SentenceWindow::setFocusOrder()
{
    // Within one parent ascending focus order; the tab panel's place in the
    // window's order holds its tab bar and then its controls.
    auto ordered = [](bool onTab) {
        std::vector<const ControlSpec*> specs;
        for (const ControlSpec& row : kControls)
            if (row.focus != kNoFocus && (row.tab != kNone) == onTab && row.kind != ControlKind::Label)
                specs.push_back(&row);
        // stable_sort keeps table order among equal numbers. For focus 0 the order is
        // SuperCatListBox, then CatSectionPopupMenu, then OrientingListBox.
        std::stable_sort(specs.begin(), specs.end(),
                         [](const ControlSpec* a, const ControlSpec* b) { return a->focus < b->focus; });
        return specs;
    };
    QList<QWidget*> chain;
    for (const ControlSpec* row : ordered(false)) {
        if (row->kind == ControlKind::TabPanel) {
            chain << TabPanel1()->tabBar();
            // Controls of tabs not made yet are skipped; they join the chain when their tab is
            // made.
            for (const ControlSpec* inner : ordered(true))
                if (QWidget* made = m_controls.value(QLatin1String(inner->name)))
                    chain << made;
        } else {
            chain << m_controls.value(QLatin1String(row->name));
        }
    }
    // Links neighbours pairwise, so each control's Tab key leads to the next one in the chain.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Called once, from the tab-0 pass of makeTab. It connects the tab panel, the category browser,
// the sentence list and the content-area controls to their handlers.
void SentenceWindow::connectEvents()
{
    using ui::ListBox;
    // A tab is made the moment it becomes the current one, however it was
    // chosen, so it never shows empty and nothing reads a tab the teacher
    // has not seen filled.
    connect(TabPanel1(), &ui::TabPanel::becomingCurrent, this, [this](int tab) {
        // Tab 0 is always made already; an index outside m_tabMade is ignored rather than indexing
        // past it.
        if (tab > 0 && tab < int(m_tabMade.size()))
            makeTab(tab);
    });
    connect(TabPanel1(), &ui::TabPanel::currentChanged, this, &SentenceWindow::TabPanel1_Change);
    connect(TabPanel1(), &ui::TabPanel::resized, this, &SentenceWindow::Event_Resized);
    // Ctrl+Tab, Ctrl+PageDown and their reverses choose the tabs from any
    // field; the class level's pop-up never takes Ctrl+PageDown for "5".
    TabPanel1()->takeTabKeysOfWindow();
    connect(SuperCatListBox(), &ListBox::changed, this, &SentenceWindow::SuperCatListBox_Change);
    connect(MainCatListBox(), &ListBox::changed, this, &SentenceWindow::MainCatListBox_Change);
    connect(SubCatListBox(), &ListBox::changed, this, &SentenceWindow::SubCatListBox_Change);
    connect(SubCatSectionListBox(), &ListBox::changed, this, &SentenceWindow::SubCatSectionListBox_Change);
    connect(CatSectionPopupMenu(), &ui::PopupMenu::changed, this, &SentenceWindow::CatSectionPopupMenu_Change);
    connect(CategoriesPopupMenu(), &ui::PopupMenu::changed, this, &SentenceWindow::CategoriesPopupMenu_Change);

    // The sentence list's cell, drag and background hooks all go to handlers of this window. A
    // painter's or hook's return value is passed back to the list unchanged.
    ListBox* sentences = SentenceListBox();
    connect(sentences, &ListBox::cellGotFocus, this, &SentenceWindow::SentenceListBox_CellGotFocus);
    connect(sentences, &ListBox::cellTextChanged, this, &SentenceWindow::SentenceListBox_CellTextChange);
    connect(sentences, &ListBox::cellAction, this, &SentenceWindow::SentenceListBox_CellAction);
    connect(sentences, &ListBox::rowDoubleClicked, this, &SentenceWindow::SentenceListBox_DoubleClick);
    connect(sentences, &ListBox::changed, this, &SentenceWindow::SentenceListBox_Change);
    sentences->setCellBackgroundPainter([this](QPainter& g, int row, int column, const QRect& cell, bool selected) {
        return SentenceListBox_CellBackgroundPaint(g, row, column, cell, selected);
    });
    sentences->setDragRowHook([this](int row, QMimeData* drag) { return SentenceListBox_DragRow(row, drag); });

    connect(CollectButton(), &QAbstractButton::clicked, this, &SentenceWindow::CollectButton_Action);
    connect(TrashcanButton(), &QAbstractButton::clicked, this, &SentenceWindow::TrashcanButton_Action);
    connect(PrenameEditField(), &QLineEdit::textChanged, this, &SentenceWindow::PrenameEditField_TextChange);
    PrenameEditField()->setKeyHook([this](QKeyEvent* key) { return PrenameEditField_KeyDown(key); });
    connect(SexPopupMenu(), &ui::PopupMenu::changed, this, &SentenceWindow::SexPopupMenu_Change);
    connect(ClassesPopupMenu(), &ui::PopupMenu::changed, this, &SentenceWindow::ClassesPopupMenu_Change);
    connect(LockBevelButton(), &QAbstractButton::clicked, this, &SentenceWindow::LockBevelButton_Action);
    connect(TransferNumListButton(), &QAbstractButton::clicked, this, &SentenceWindow::TransferNumListButton_Action);
    // Lets eventFilter see the raw mouse presses and releases on the transfer button, besides its
    // clicked signal.
    TransferNumListButton()->installEventFilter(this);
    connect(ActionsButton(), &ui::BevelButton::menuRowChosen, this, &SentenceWindow::ActionsButton_Action);
    connectMainRoad();
}

// Wires the controls of one later tab. Tabs 1, 2 and 3 each return after their own branch, so any
// other tab reaches the tab-4 wiring at the end. makeTab only calls this for tabs above 0.
void SentenceWindow::connectTabEvents(int tab)
{
    using ui::ListBox;
    if (tab == 1) {
        connect(LittleArrows1(), &ui::UpDownArrows::up, this, &SentenceWindow::LittleArrows1_Up);
        connect(LittleArrows1(), &ui::UpDownArrows::down, this, &SentenceWindow::LittleArrows1_Down);
        CatNoEditField()->setKeyHook([this](QKeyEvent* key) { return CatNoEditField_KeyDown(key); });
        connect(CatNoEditField(), &QLineEdit::textChanged, this, &SentenceWindow::CatNoEditField_TextChange);
        SubNoEditField()->setKeyHook([this](QKeyEvent* key) { return SubNoEditField_KeyDown(key); });
        // SubNoEditField's focusLost has two slots. Qt calls them in connection order, so
        // SubNoEditField_LostFocus runs before numberFieldLeft for that field.
        connect(SubNoEditField(), &ui::TextField::focusLost, this, &SentenceWindow::SubNoEditField_LostFocus);
        connect(CatNoEditField(), &ui::TextField::focusLost, this, [this] { numberFieldLeft(CatNoEditField()); });
        connect(SubNoEditField(), &ui::TextField::focusLost, this, [this] { numberFieldLeft(SubNoEditField()); });
        connect(SubNoEditField(), &QLineEdit::textChanged, this, &SentenceWindow::SubNoEditField_TextChange);
        trackSubNoFocusOut();
        return;
    }
    if (tab == 2) {
        NumListEditField()->setKeyHook([this](QKeyEvent* key) { return NumListEditField_KeyDown(key); });
        return;
    }
    if (tab == 3) {
        ListBox* orienting = OrientingListBox();
        orienting->setKeyHook([this](QKeyEvent* key) { return OrientingListBox_KeyDown(key); });
        orienting->setCellBackgroundPainter([this](QPainter& g, int row, int column, const QRect& cell, bool selected) {
            return OrientingListBox_CellBackgroundPaint(g, row, column, cell, selected);
        });
        connect(orienting, &ListBox::cellTextChanged, this, &SentenceWindow::OrientingListBox_CellTextChange);
        connect(orienting, &ListBox::cellLostFocus, this, &SentenceWindow::OrientingListBox_CellLostFocus);
        return;
    }
    // From here on only tab 4, the standardised form: its category pop-up and its two lists of
    // standard sentences and appendices.
    connect(StdCategoriesPopupMenu(), &ui::PopupMenu::changed, this, &SentenceWindow::StdCategoriesPopupMenu_Change);
    ListBox* standard = StandardSentencesListBox();
    standard->setDragRowHook([this](int row, QMimeData* drag) { return StandardSentencesListBox_DragRow(row, drag); });
    connect(standard, &ListBox::rowDoubleClicked, this, &SentenceWindow::StandardSentencesListBox_DoubleClick);
    connect(standard, &ListBox::changed, this, &SentenceWindow::StandardSentencesListBox_Change);
    standard->setCellBackgroundPainter([this](QPainter& g, int row, int column, const QRect& cell, bool selected) {
        return StandardSentencesListBox_CellBackgroundPaint(g, row, column, cell, selected);
    });
    ListBox* appendices = StandardAppendicesListBox();
    appendices->setDragRowHook(
        [this](int row, QMimeData* drag) { return StandardAppendicesListBox_DragRow(row, drag); });
    connect(appendices, &ListBox::rowDoubleClicked, this, &SentenceWindow::StandardAppendicesListBox_DoubleClick);
    connect(appendices, &ListBox::changed, this, &SentenceWindow::StandardAppendicesListBox_Change);
    appendices->setCellBackgroundPainter([this](QPainter& g, int row, int column, const QRect& cell, bool selected) {
        return StandardAppendicesListBox_CellBackgroundPaint(g, row, column, cell, selected);
    });
}

// For the transfer button, a press returns the handler's result: true swallows the press, so the
// button never sees it. A release is handed to TransferNumListButton_MouseUp and is then always
// passed on to the base filter.
bool SentenceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_content && watched == m_controls.value(QStringLiteral("TransferNumListButton"))) {
        if (event->type() == QEvent::MouseButtonPress)
            return TransferNumListButton_MouseDown(static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseButtonRelease)
            TransferNumListButton_MouseUp(static_cast<QMouseEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

// Every control called here is made in the tab-0 pass, so this can only run after CreateControls.
void SentenceWindow::runOpenHandlers()
{
    // In the order in which the controls are made.
    CatSectionPopupMenu_Open();
    SexPopupMenu_Open();
    ClassesPopupMenu_Open();
    LockBevelButton_Open();
    ActionsButton_Open();
}

// The control's rect in m_content's coordinates. It is the same whether the control sits on a tab
// page or directly on the content area.
QRect SentenceWindow::controlRect(const QWidget* control) const
{
    return QRect(control->mapTo(m_content, QPoint(0, 0)), control->size());
}

namespace {

// The rect as declared in kControls, not as currently placed; an unknown name gives an empty
// QRect. Layouts start from these values, so repeated resizes do not build on earlier results.
QRect declaredRect(const char* name)
{
    for (const ControlSpec& row : kControls)
        if (qstrcmp(row.name, name) == 0)
            return row.rect;
    return QRect();
}

}  // namespace

// Lays out tab 0: the browser lists' height and columns, the collect box and the sentence list
// between them. It then raises the content's minimum height when a large list font needs it.
void SentenceWindow::resizeCatBrowser()
{
    ui::TabPanel* panel = TabPanel1();
    const QRect box = panel->contentRect(SentenceFromListField());
    // The current geometry and the collect button's state are the inputs; layoutCatBrowser derives
    // the new heights and tops from them.
    const CatBrowserGeometry now{
        .rowHeight = SubCatSectionListBox()->defaultRowHeight(),
        .browserTop = panel->contentRect(SuperCatListBox()).top(),
        .collectTop = box.top(),
        .collectHeight = box.height(),
        .collectButtonDown = CollectButton()->isChecked(),
        .defaultCollectHeight = int(pDefaultSentenceFromListHeight),
    };
    const CatBrowserLayout layout = layoutCatBrowser(now);
    // The computed browser height is also kept in pDefaultHeightBrowserLists.
    pDefaultHeightBrowserLists = layout.browserHeight;
    // Across, the lists share a wider window among the first three, so that
    // long category names show whole; the anchors alone would give it all
    // to the third.
    static const char* const kBrowserLists[] = {"SuperCatListBox", "MainCatListBox", "SubCatListBox",
                                                "SubCatSectionListBox"};
    // Declared columns, left and width: 13/150, 162/186, 347/317 and 663/35.
    BrowserColumns declared;
    for (int c = 0; c < 4; ++c) {
        const QRect rect = declaredRect(kBrowserLists[c]);
        declared.column[c] = {rect.left(), rect.width()};
    }
    // The width the panel has gained over its declared 702. A panel 902 wide passes 200 to be
    // shared among the columns.
    const BrowserColumns columns =
        layoutBrowserColumns(declared, panel->width() - declaredRect("TabPanel1").width());
    for (int c = 0; c < 4; ++c) {
        QWidget* list = controlNamed(QLatin1String(kBrowserLists[c]));
        const QRect rect = panel->contentRect(list);
        // Each list keeps its current top and takes the computed column and browser height.
        panel->place(list, QRect(columns.column[c].left, rect.top(), columns.column[c].width, layout.browserHeight));
    }
    panel->place(SentenceFromListField(),
                 QRect(box.left(), layout.collectTop, box.width(), layout.collectHeight));
    const QRect sentences = panel->contentRect(SentenceListBox());
    panel->place(SentenceListBox(), QRect(sentences.left(), layout.listTop, sentences.width(), layout.listHeight));

    // The window is never so small that the sentence list shows no rows:
    // the declared least height holds for the standard list font (whose rows
    // show two whole and nearly a third there); a larger font makes the
    // smallest window as high as three whole rows need.
    ui::ListBox* list = SentenceListBox();
    // kMinimumContentHeight is used unless the list's pixel size exceeds kStandardListFontSize.
    // Only then can catBrowserMinimumHeight raise it.
    int least = kMinimumContentHeight;
    if (list->fontInfo().pixelSize() > kStandardListFontSize)
        least = std::max(least, catBrowserMinimumHeight(now, m_content->height(), list->defaultRowHeight(),
                                                        list->frameWidth()));
    m_content->setMinimumHeight(least);
}

// Lays out tab 4 vertically. The sentence list keeps its declared top; the label, the appendices
// list and the text field below it get tops and heights from layoutStdForm, and the field keeps
// its current bottom.
void SentenceWindow::resizeStdForm()
{
    ui::TabPanel* panel = TabPanel1();
    ui::TextArea* field = CompleteStdSentenceEditField();
    ui::ListBox* sentences = StandardSentencesListBox();
    ui::ListBox* appendices = StandardAppendicesListBox();
    const QRect declaredSentences = declaredRect("StandardSentencesListBox");
    const QRect fieldNow = panel->contentRect(field);
    // Two lines of text, the frame and the document's margins around them.
    const int fieldMin = 2 * QFontMetrics(field->font()).lineSpacing() + 2 * field->frameWidth()
                         + 2 * int(std::ceil(field->document()->documentMargin())) + 2;
    const StdFormLayout layout = layoutStdForm({
        .sentencesTop = declaredSentences.top(),
        .sentencesHeight = declaredSentences.height(),
        .appendicesHeight = declaredRect("StandardAppendicesListBox").height(),
        .fieldBottom = fieldNow.top() + fieldNow.height(),
        .fieldMinHeight = fieldMin,
        .listMinHeight = std::max(sentences->defaultRowHeight(), appendices->defaultRowHeight())
                         + 2 * sentences->frameWidth(),
    });
    // Changes only top and height; left and width stay as the panel and its anchors left them.
    const auto moveTo = [&](QWidget* control, int top, int height) {
        const QRect now = panel->contentRect(control);
        panel->place(control, QRect(now.left(), top, now.width(), height));
    };
    moveTo(sentences, declaredSentences.top(), layout.sentencesHeight);
    // The label between the two lists moves with the appendices list and keeps its declared
    // height.
    moveTo(StaticText11(), layout.labelTop, declaredRect("StaticText11").height());
    moveTo(appendices, layout.appendicesTop, layout.appendicesHeight);
    moveTo(field, layout.fieldTop, layout.fieldHeight);
}

// Tab 0 is always laid out. makeTab(4) runs resizeStdForm itself, so skipping it here until then
// loses nothing.
void SentenceWindow::Event_Resized()
{
    resizeCatBrowser();
    if (tabMade(4))
        resizeStdForm();
}
