// The menu bar: its table, the item accessors, dispatch order and the update.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include "ExtendedEditField.h"
#include "AppFixture.h"

namespace {

// One expected menu item: the shortcut text is parsed by QKeySequence, autoEnable is checked
// against Menu::table(), and role is checked against the action's menuRole.
struct Row {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;  // Qt's portable form
    bool autoEnable;
    QAction::MenuRole role;
};

// Written out from the program's menu description, menu by menu.
const Row kRows[] = {
    {"Ablage", "kFileMenuSNew", "Neuer Schüler (Kopfnoten)", "Ctrl+N", true, QAction::NoRole},
    {"Ablage", "kFileMenuSchueleroeffnen", "Schüler (Kopfnoten) öffnen...", "Ctrl+O", true, QAction::NoRole},
    {"Ablage", "kFileMenuFormulierungshilfenoeffnen", "Satzbausteine öffnen", "Ctrl+Shift+O", true, QAction::NoRole},
    {"Ablage", "kFileMenuClose", "Schließen", "Ctrl+W", true, QAction::NoRole},
    {"Ablage", "UntitledItem01", "-", "", true, QAction::NoRole},
    {"Ablage", "kFileMenuSchuelersichern", "Schüler (Kopfnoten) sichern", "Ctrl+S", true, QAction::NoRole},
    {"Ablage", "kFileMenuSchuelersichernunter", "Schüler (Kopfnoten) sichern unter...", "Ctrl+Alt+S", true, QAction::NoRole},
    {"Ablage", "UntitledSeparator", "-", "", true, QAction::NoRole},
    {"Ablage", "FileImportTabText", "Formulierungshilfen importieren...", "", true, QAction::NoRole},
    {"Ablage", "kFileMenuDrucken", "Drucken...", "Ctrl+P", true, QAction::NoRole},
    {"Ablage", "kFileMenuLeerformulardrucken", "Leerformular drucken...", "Ctrl+Shift+P", true, QAction::NoRole},
    {"Ablage", "PrintSentenceListItem", "Satzliste drucken...", "", true, QAction::NoRole},
    {"Ablage", "FileQuit", "Beenden", "Ctrl+Q", true, QAction::QuitRole},
    {"Bearbeiten", "EditUndo", "Widerrufen", "Ctrl+Z", false, QAction::NoRole},
    {"Bearbeiten", "UntitledMenu1", "-", "", false, QAction::NoRole},
    {"Bearbeiten", "EditCut", "Ausschneiden", "Ctrl+X", false, QAction::NoRole},
    {"Bearbeiten", "EditCopy", "Kopieren", "Ctrl+C", false, QAction::NoRole},
    {"Bearbeiten", "EditPaste", "Einsetzen", "Ctrl+V", false, QAction::NoRole},
    {"Bearbeiten", "EditClear", "Löschen", "", false, QAction::NoRole},
    {"Bearbeiten", "EditSelectAll", "Alles auswählen", "Ctrl+A", false, QAction::NoRole},
    {"Bearbeiten", "UntitledMenu0", "-", "", false, QAction::NoRole},
    {"Bearbeiten", "EditPrefsMenuItem", "Voreinstellungen...", "", false, QAction::PreferencesRole},
    {"Spezial", "TransferMenuItem", "Übernehmen", "Ctrl+U", true, QAction::NoRole},
    {"Spezial", "UntitledMenu5", "-", "", true, QAction::NoRole},
    {"Spezial", "AboutMenuItem", "Über den Quillmark ...", "", false, QAction::AboutRole},
    {"Hilfe", "AppleWWWSupport", "Internet-Support...", "", false, QAction::NoRole},
    {"Hilfe", "Search4UpdatesItem", "Nach Aktualisierungen suchen...", "", true, QAction::NoRole},
};

// Fixture created with the menu option on, so Menu::instance() and its shared actions exist for
// every test here.
class MenuTest : public AppFixture {
protected:
    MenuTest() : AppFixture({.menu = true}) {}
};

// Checks the whole bar against kRows: menu order, object names and captions, then each item's
// name, caption, shortcut, role, table flag and data value, position by position.
TEST_F(MenuTest, EveryItemInOrderWithNameCaptionShortcutAndRole)
{
    QMainWindow window;
    QMenuBar* bar = Menu::instance().makeMenuBar(&window);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 4);
    QStringList menuNames, menuCaptions;
    for (QAction* m : menus) {
        menuNames << m->menu()->objectName();
        menuCaptions << m->text();
    }
    EXPECT_EQ(menuNames, QStringList({"FileMenu", "EditMenu", "SpezialMenu", "HilfeMenu"}));
    // Each with its first letter as its access key.
    EXPECT_EQ(menuCaptions, QStringList({"&Ablage", "&Bearbeiten", "&Spezial", "&Hilfe"}));

    // Flattens the items of all four menus in display order, separators included, each paired with
    // its menu caption with the '&' removed, so index i lines up with kRows[i].
    std::vector<std::pair<QString, QAction*>> shown;
    for (QAction* m : menus)
        for (QAction* a : m->menu()->actions())
            shown.emplace_back(QString(m->text()).remove(QLatin1Char('&')), a);
    ASSERT_EQ(shown.size(), std::size(kRows));

    const auto& table = Menu::table();
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        QAction* a = shown[i].second;
        EXPECT_EQ(shown[i].first, QString::fromUtf8(row.menu));
        EXPECT_EQ(a->objectName(), QString::fromUtf8(row.name));
        // The bar must show the very QAction that item(name) returns, not a copy made per bar.
        EXPECT_EQ(a, Menu::instance().item(row.name)) << "one shared action per item";
        // A caption of "-" marks a separator row; separators have no caption to compare, so only
        // non-separators check text.
        const bool separator = QString::fromUtf8(row.caption) == "-";
        EXPECT_EQ(a->isSeparator(), separator);
        if (!separator) {
            EXPECT_EQ(QString(a->text()).remove(QLatin1Char('&')), QString::fromUtf8(row.caption));
        }
        // An empty shortcut string parses to an empty QKeySequence, so separators and
        // shortcut-less items must carry no shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
        EXPECT_EQ(a->menuRole(), row.role);
        // Looks up the item's spec by name; the ASSERT ends this row's checks if the table lacks
        // it.
        auto item = std::find_if(table.begin(), table.end(),
                                 [&](const Menu::ItemSpec& s) { return s.name == row.name; });
        ASSERT_NE(item, table.end());
        EXPECT_EQ(item->autoEnable, row.autoEnable);
        // Only the sentence-modules open item carries 1 in its data; every other action must read
        // 0, which is also what toInt gives for an empty QVariant.
        EXPECT_EQ(a->data().toInt(), QString(row.name) == "kFileMenuFormulierungshilfenoeffnen" ? 1 : 0);
    }
    // Hilfe is the only menu with the auto-enable flag on.
    for (const Menu::ItemSpec& s : table) {
        // The table also holds entries for the menus themselves (Kind::Menu); among these only the
        // help menu has autoEnable set.
        if (s.kind == Menu::Kind::Menu) {
            EXPECT_EQ(s.autoEnable, s.name == "HilfeMenu") << s.name.toStdString();
        }
    }
}

// Every menu opens by Alt and its first letter, and every item in it by a
// letter of its own, underlined, as in a Linux desktop program.
TEST_F(MenuTest, EveryMenuAndItemOpensByItsAccessKey)
{
    // The window is really shown and activated, because Alt-key mnemonics only reach the menu bar
    // of an active window; the ASSERT stops the test if activation never happens.
    QMainWindow window;
    window.setMenuBar(Menu::instance().makeMenuBar(&window));
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Alt plus each letter must open the menu with this object name.
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_A, "FileMenu"}, {Qt::Key_B, "EditMenu"}, {Qt::Key_S, "SpezialMenu"}, {Qt::Key_H, "HilfeMenu"}};
    for (const auto& [key, menu] : keys) {
        SCOPED_TRACE(menu);
        // The key goes to the focused field; if the menu bar did not take it, the letter would be
        // typed into the field, which the check after the loop catches.
        QTest::keyClick(field, key, Qt::AltModifier);
        QMenu* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->objectName(), QString::fromUtf8(menu));
        // Collects the first key of each item's mnemonic in this menu, so a letter used by two
        // items fails the check.
        QSet<QKeyCombination> taken;
        for (QAction* a : opened->actions()) {
            if (a->isSeparator())
                continue;
            SCOPED_TRACE(a->objectName().toStdString());
            // QKeySequence::mnemonic yields the letter marked by '&' in the text; an empty
            // sequence means the item has no access key.
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            ASSERT_FALSE(key.isEmpty()) << "no access key";
            EXPECT_FALSE(taken.contains(key[0])) << "access key used twice in the menu";
            taken.insert(key[0]);
        }
        // Closed before the next Alt press, so each iteration starts with no popup open.
        opened->close();
    }
    EXPECT_EQ(field->text(), QString()) << "the keys reached the field";

    // Alt+B, then V: "Voreinstellungen..." is chosen by its letter alone.
    int prefsChosen = 0;
    // The handler always returns true, so the command stops at the window and is counted once per
    // choice.
    Menu::instance().bind(&window, QStringLiteral("EditPrefsMenuItem"), [&] { return ++prefsChosen > 0; });
    // The item is enabled explicitly first, because a disabled item cannot be chosen by its
    // letter.
    Menu::instance().item(QStringLiteral("EditPrefsMenuItem"))->setEnabled(true);
    QTest::keyClick(field, Qt::Key_B, Qt::AltModifier);
    QMenu* edit = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(edit, nullptr);
    // Inside the open menu the letter alone, without Alt, chooses the item.
    QTest::keyClick(edit, Qt::Key_V);
    EXPECT_EQ(prefsChosen, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closes once its item is chosen";
}

// The free accessor functions return the items with matching object names, and instance() returns
// one object on every call.
TEST_F(MenuTest, AccessorsFindTheirItemsAndEveryWindowSharesTheActions)
{
    EXPECT_EQ(Search4UpdatesItem()->objectName(), "Search4UpdatesItem");
    EXPECT_EQ(AppleWWWSupport()->objectName(), "AppleWWWSupport");
    EXPECT_EQ(AboutMenuItem()->objectName(), "AboutMenuItem");
    EXPECT_EQ(EditPrefsMenuItem()->objectName(), "EditPrefsMenuItem");
    EXPECT_EQ(EditSelectAll()->objectName(), "EditSelectAll");
    EXPECT_EQ(FileImportTabText()->objectName(), "FileImportTabText");
    EXPECT_EQ(&Menu::instance(), &Menu::instance());

    QMainWindow one, two;
    QMenuBar* a = Menu::instance().makeMenuBar(&one);
    QMenuBar* b = Menu::instance().makeMenuBar(&two);
    // Two bars built for two windows list identical QAction pointers in their first menu, so
    // enabling or triggering an item affects both windows.
    EXPECT_EQ(a->actions()[0]->menu()->actions(), b->actions()[0]->menu()->actions());
}

// A command is offered first to the handler bound to the focused control; if that returns false,
// to the front window's; if that also returns false, to the application-level object.
TEST_F(MenuTest, CommandGoesToFocusedControlThenFrontWindowThenApplication)
{
    struct Case {
        bool control, window;  // answers
        QStringList expected;
    };
    // Trace of the middle case: the control answers false, the window answers true, so the calls
    // are control then window and the app handler is not reached.
    const Case cases[] = {
        {true, true, {"control"}},
        {false, true, {"control", "window"}},
        {false, false, {"control", "window", "app"}},
    };
    for (const Case& c : cases) {
        // Each case builds its own window, field and app-level object, all destroyed at the end of
        // the iteration, together with the calls list the handlers write to.
        QMainWindow window;
        auto* field = new QLineEdit(&window);
        window.setCentralWidget(field);
        window.setMenuBar(Menu::instance().makeMenuBar(&window));
        QObject appLevel;
        QStringList calls;
        Menu& m = Menu::instance();
        m.bind(field, "TransferMenuItem", [&] { calls << "control"; return c.control; });
        m.bind(&window, "TransferMenuItem", [&] { calls << "window"; return c.window; });
        m.bind(&appLevel, "TransferMenuItem", [&] { calls << "app"; return true; });
        // bringToFront makes this the front window, and processEvents lets the focus change settle
        // before the trigger, since dispatch depends on both.
        bringToFront(&window);
        field->setFocus();
        QCoreApplication::processEvents();
        Menu::instance().item("TransferMenuItem")->trigger();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(MenuTest, ApplicationMenuUpdateAndTheImportItemNeverEnabled)
{
    QMainWindow window;
    window.setMenuBar(Menu::instance().makeMenuBar(&window));
    bringToFront(&window);
    // update() with only an empty front window: the first group of items is enabled regardless of
    // a document, the second stays disabled.
    Menu::instance().update();
    for (const char* name : {"AboutMenuItem", "EditPrefsMenuItem", "AppleWWWSupport", "Search4UpdatesItem",
                             "kFileMenuSNew", "kFileMenuSchueleroeffnen", "kFileMenuFormulierungshilfenoeffnen",
                             "kFileMenuClose", "FileQuit"})
        EXPECT_TRUE(Menu::instance().item(name)->isEnabled()) << name;
    for (const char* name : {"FileImportTabText", "kFileMenuSchuelersichern", "kFileMenuDrucken",
                             "PrintSentenceListItem", "TransferMenuItem", "EditSelectAll", "EditUndo"})
        EXPECT_FALSE(Menu::instance().item(name)->isEnabled()) << name;

    // Bound or not, the import item stays disabled and its shortcut-less
    // action does nothing when triggered anyway.
    FileImportTabText()->setEnabled(true);
    // Calling the import action directly does nothing and returns false, even with the item
    // enabled by hand.
    EXPECT_FALSE(app->_FileImportTabText_Action());
    // A later update() turns the import item off again, undoing the manual enable.
    Menu::instance().update();
    EXPECT_FALSE(FileImportTabText()->isEnabled());
}

// Select-all is enabled only while an ExtendedEditField has focus; its handler selects the field's
// text and returns false, so the command also reaches the window's handler.
TEST_F(MenuTest, SelectAllOnlyForTheFocusedExtendedFieldAndPassesOn)
{
    QMainWindow window;
    auto* content = new QWidget(&window);
    window.setCentralWidget(content);
    window.setMenuBar(Menu::instance().makeMenuBar(&window));
    auto* extended = new ExtendedEditField(content);
    auto* plain = new QLineEdit(content);
    // Moved down so the plain field does not sit on top of the extended field inside the content
    // widget.
    plain->move(0, 40);
    bool windowAsked = false;
    Menu::instance().bind(&window, "EditSelectAll", [&] { windowAsked = true; return false; });
    bringToFront(&window);

    struct Case {
        QString text;
        int length;
    };
    // With an empty text nothing can be selected, so selectionStart stays -1 and the length is 0;
    // the second text is six characters long, one of them non-ASCII, and all six end up selected.
    for (const Case& c : {Case{"", 0}, Case{"Jürgen", 6}}) {
        extended->setText(c.text);
        extended->setFocus();
        QCoreApplication::processEvents();
        Menu::instance().update();
        EXPECT_TRUE(EditSelectAll()->isEnabled());
        // Reset before each trigger, so each case shows on its own that the window handler ran.
        windowAsked = false;
        EditSelectAll()->trigger();
        EXPECT_EQ(extended->selectionStart(), c.text.isEmpty() ? -1 : 0);
        EXPECT_EQ(extended->selectedText().length(), c.length);
        EXPECT_TRUE(windowAsked) << "the field's handler returns false";
    }

    plain->setFocus();
    QCoreApplication::processEvents();
    Menu::instance().update();
    // With focus in a plain QLineEdit, update() disables select-all.
    EXPECT_FALSE(EditSelectAll()->isEnabled());
}

TEST_F(MenuTest, StandardEditItemsActOnTheFocusedTextControl)
{
    QMainWindow window;
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    window.setMenuBar(Menu::instance().makeMenuBar(&window));
    bringToFront(&window);
    field->setFocus();
    field->setText("Anna Maria");
    // Selects six characters from index 4, the last six of the ten-character text, so Clear leaves
    // only the first four.
    field->setSelection(4, 6);
    QCoreApplication::processEvents();
    Menu::instance().update();
    EXPECT_TRUE(Menu::instance().item("EditClear")->isEnabled());
    EXPECT_TRUE(Menu::instance().item("EditCopy")->isEnabled());
    Menu::instance().item("EditClear")->trigger();
    EXPECT_EQ(field->text(), "Anna");
    Menu::instance().update();
    // After the clear, undo is available and copy is off because nothing is selected any more.
    EXPECT_TRUE(Menu::instance().item("EditUndo")->isEnabled());
    EXPECT_FALSE(Menu::instance().item("EditCopy")->isEnabled());
    Menu::instance().item("EditUndo")->trigger();
    EXPECT_EQ(field->text(), "Anna Maria");

    // A read-only field with a selection still allows copy, but not cut or paste, since both would
    // change its text.
    field->setReadOnly(true);
    field->selectAll();
    Menu::instance().update();
    EXPECT_TRUE(Menu::instance().item("EditCopy")->isEnabled());
    EXPECT_FALSE(Menu::instance().item("EditCut")->isEnabled());
    EXPECT_FALSE(Menu::instance().item("EditPaste")->isEnabled());
}

}  // namespace
