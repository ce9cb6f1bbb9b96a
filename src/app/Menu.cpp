/*
 * Builds one shared set of QActions from a fixed table and routes their commands to handlers
 * registered by windows and other objects. Menu::instance() makes the single Menu, whose
 * constructor creates every action disabled and then follows focus changes. makeMenuBar groups
 * those same actions into a menu bar for each window. bind and addEnabler store handlers and
 * enablers per owner. dispatch and update consult only the owners reachable right now: the focused
 * control, the front window and every owner that is not a widget. The standard edit items skip the
 * bindings and act on the focused text control directly.
 */
#include "Menu.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include "MenuShortcutGuard.h"

namespace {

// Made by instance() and deleted by destroyInstance(), which resets it to null so a later
// instance() call builds a fresh Menu.
Menu* g_menu = nullptr;

// The controls of the widget library reach the menu bar through this.
[[maybe_unused]] const bool g_providerInstalled = [] {
    // Runs during static initialisation; the Menu itself is only made when a control first asks
    // the provider for it.
    ui::MenuCommands::setProvider([]() -> ui::MenuCommands* { return &Menu::instance(); });
    return true;
}();
// QPointer entries turn null when their window is destroyed, so nulls are purged before the list
// is read.
QList<QPointer<QWidget>> g_activationHistory;  // most recently active first

using K = Menu::Kind;

// These five commands go to doStandardEdit, whatever handlers are bound to their names.
const QStringList kStandardEditItems = {QStringLiteral("EditUndo"), QStringLiteral("EditCut"),
                                        QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
                                        QStringLiteral("EditClear")};

bool isDocumentWindow(QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    // A window can set the property "qmNoDocument" to true so it never counts as the front window.
    if (w->property("qmNoDocument").toBool())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

void noteActiveWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (!isDocumentWindow(active))
        return;
    // Removing before prepending keeps each window in the list once, with the most recent first.
    g_activationHistory.removeAll(active);
    g_activationHistory.removeAll(nullptr);
    g_activationHistory.prepend(active);
}

}  // namespace

// Each row gives the parent menu, the name, the caption, the shortcut, the auto-enable flag, the
// kind and an index kept as action data. An item's rows must follow its menu's row, because
// makeMenuBar adds each item to the last menu it saw.
const std::vector<Menu::ItemSpec>& Menu::table()
{
    static const std::vector<ItemSpec> rows = {
        {"", "FileMenu", "&Ablage", "", false, K::Menu, 0},
        {"FileMenu", "kFileMenuSNew", "&Neuer Schüler (Kopfnoten)", "Cmd+N", true, K::Item, 0},
        {"FileMenu", "kFileMenuSchueleroeffnen", "Schüler (Kopfnoten) ö&ffnen...", "Cmd+O", true, K::Item, 0},
        {"FileMenu", "kFileMenuFormulierungshilfenoeffnen", "Sat&zbausteine öffnen", "Cmd+Shift+O", true, K::Item, 1},
        {"FileMenu", "kFileMenuClose", "S&chließen", "Cmd+W", true, K::Item, 0},
        {"FileMenu", "UntitledItem01", "-", "", true, K::Separator, 0},
        {"FileMenu", "kFileMenuSchuelersichern", "Schüler (Kopfnoten) &sichern", "Cmd+S", true, K::Item, 0},
        {"FileMenu", "kFileMenuSchuelersichernunter", "Schüler (Kopfnoten) sichern &unter...", "Cmd+Option+S", true, K::Item, 0},
        {"FileMenu", "UntitledSeparator", "-", "", true, K::Separator, 0},
        {"FileMenu", "FileImportTabText", "Formulierungshilfen &importieren...", "", true, K::Item, 0},
        {"FileMenu", "kFileMenuDrucken", "&Drucken...", "Cmd+P", true, K::Item, 0},
        {"FileMenu", "kFileMenuLeerformulardrucken", "&Leerformular drucken...", "Cmd+Shift+P", true, K::Item, 0},
        {"FileMenu", "PrintSentenceListItem", "Sa&tzliste drucken...", "", true, K::Item, 0},
        {"FileMenu", "FileQuit", "&Beenden", "Cmd+Q", true, K::QuitItem, 0},
        {"", "EditMenu", "&Bearbeiten", "", false, K::Menu, 0},
        {"EditMenu", "EditUndo", "&Widerrufen", "Cmd+Z", false, K::Item, 0},
        {"EditMenu", "UntitledMenu1", "-", "", false, K::Separator, 0},
        {"EditMenu", "EditCut", "&Ausschneiden", "Cmd+X", false, K::Item, 0},
        {"EditMenu", "EditCopy", "&Kopieren", "Cmd+C", false, K::Item, 0},
        {"EditMenu", "EditPaste", "&Einsetzen", "Cmd+V", false, K::Item, 0},
        {"EditMenu", "EditClear", "&Löschen", "", false, K::Item, 0},
        {"EditMenu", "EditSelectAll", "Alles a&uswählen", "Cmd+A", false, K::Item, 0},
        {"EditMenu", "UntitledMenu0", "-", "", false, K::Separator, 0},
        {"EditMenu", "EditPrefsMenuItem", "&Voreinstellungen...", "", false, K::PreferencesItem, 0},
        {"", "SpezialMenu", "&Spezial", "", false, K::Menu, 0},
        {"SpezialMenu", "TransferMenuItem", "Ü&bernehmen", "Cmd+U", true, K::Item, 0},
        {"SpezialMenu", "UntitledMenu5", "-", "", true, K::Separator, 0},
        {"SpezialMenu", "AboutMenuItem", "Über den &Quillmark ...", "", false, K::AboutItem, 0},
        {"", "HilfeMenu", "&Hilfe", "", true, K::Menu, 0},
        {"HilfeMenu", "AppleWWWSupport", "&Internet-Support...", "", false, K::Item, 0},
        {"HilfeMenu", "Search4UpdatesItem", "Nach &Aktualisierungen suchen...", "", true, K::Item, 0},
    };
    return rows;
}

QString Menu::qtShortcut(const QString& shortcut)
{
    // Example: "Cmd+Option+S" becomes "Ctrl+Alt+S". An empty string stays empty and gives the
    // action no shortcut.
    QStringList parts = shortcut.split('+', Qt::SkipEmptyParts);
    for (QString& p : parts) {
        if (p == "Cmd")
            p = "Ctrl";
        else if (p == "Option")
            p = "Alt";
    }
    return parts.join('+');
}

Menu& Menu::instance()
{
    if (!g_menu)
        g_menu = new Menu;
    return *g_menu;
}

bool Menu::exists()
{
    return g_menu != nullptr;
}

void Menu::destroyInstance()
{
    delete g_menu;
    g_menu = nullptr;
}

Menu::Menu()
{
    build();
    // The cast fails in an application without widgets, and then no focus tracking is connected.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Both signals are followed: focusChanged covers moves between controls, and
        // focusWindowChanged covers window changes that no widget focus change reports.
        connect(app, &QApplication::focusChanged, this, [this] {
            noteActiveWindow();
            update();
        });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] {
            noteActiveWindow();
            update();
        });
    }
}

Menu::~Menu()
{
    // The actions were made without a parent, so the Menu deletes them itself.
    qDeleteAll(m_items);
}

void Menu::build()
{
    // Menu.Untitled0 .. Untitled3: one menu after the other, items in order.
    for (const ItemSpec& item : table()) {
        // Menu rows make no action here; makeMenuBar builds a QMenu for each of them.
        if (item.kind == K::Menu)
            continue;
        auto* action = new QAction;
        action->setObjectName(item.name);
        // A separator's caption "-" is not shown (styles draw a separator's
        // text as a section title).
        if (item.kind != K::Separator)
            action->setText(item.caption);
        action->setVisible(true);
        action->setData(item.index);
        // The roles let a platform with an application menu move About, Preferences and Quit
        // there.
        action->setMenuRole(item.kind == K::AboutItem         ? QAction::AboutRole
                            : item.kind == K::PreferencesItem ? QAction::PreferencesRole
                            : item.kind == K::QuitItem        ? QAction::QuitRole
                                                              : QAction::NoRole);
        if (item.kind == K::Separator) {
            action->setSeparator(true);
        } else {
            action->setShortcut(QKeySequence(qtShortcut(item.shortcut)));
            // The same action sits in every window's menu bar; WindowShortcut makes its shortcut
            // fire from the window that is active.
            action->setShortcutContext(Qt::WindowShortcut);
            const QString name = item.name;
            // The name is captured by value because the lambda outlives the loop variable.
            connect(action, &QAction::triggered, this, [this, name] { onTriggered(name); });
        }
        // Every item starts disabled; update() turns on those that have a reachable handler.
        action->setEnabled(false);
        m_items << action;
        m_byName.insert(item.name, action);
    }
}

QAction* Menu::item(const QString& name) const
{
    return m_byName.value(name, nullptr);
}

QMenuBar* Menu::makeMenuBar(QWidget* window)
{
    // The items' shortcuts come before the key bindings of every text control.
    ui::MenuShortcutGuard::install();
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->setNativeMenuBar(true);
    QMenu* current = nullptr;
    for (const ItemSpec& item : table()) {
        if (item.kind == K::Menu) {
            current = bar->addMenu(item.caption);
            current->setObjectName(item.name);
            // Enabled states are worked out again just before each menu opens.
            connect(current, &QMenu::aboutToShow, this, &Menu::update);
            continue;
        }
        // current is set before any item is added, because the table's first row is a menu row.
        current->addAction(m_byName.value(item.name));
    }
    return bar;
}

void Menu::bind(QObject* owner, const QString& name, Handler handler)
{
    // watchOwner runs before the entry is stored, so binds() still finds no entry for a new owner
    // and the destroyed connection is made only once.
    watchOwner(owner);
    m_bindings.push_back({owner, name, std::move(handler)});
}

void Menu::addEnabler(QObject* owner, Enabler enabler)
{
    watchOwner(owner);
    m_enablers.push_back({owner, std::move(enabler)});
}

void Menu::watchOwner(QObject* owner)
{
    // Once per owner: its handlers and enablers go when it goes.
    if (!binds(owner))
        connect(owner, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
}

void Menu::release(QObject* owner)
{
    // Disconnecting first stops a later destruction from calling forget a second time. The owner
    // also leaves the activation history at once.
    disconnect(owner, &QObject::destroyed, this, nullptr);
    forget(owner);
    g_activationHistory.removeIf([owner](const QPointer<QWidget>& w) { return w.isNull() || w.data() == owner; });
}

bool Menu::binds(const QObject* owner) const
{
    return std::any_of(m_bindings.begin(), m_bindings.end(), [owner](const Binding& b) { return b.owner == owner; }) ||
           std::any_of(m_enablers.begin(), m_enablers.end(),
                       [owner](const EnablerEntry& e) { return e.owner == owner; });
}

void Menu::forget(QObject* owner)
{
    // The same pass drops entries whose owner has already died.
    std::erase_if(m_bindings, [owner](const Binding& b) { return b.owner.isNull() || b.owner == owner; });
    std::erase_if(m_enablers, [owner](const EnablerEntry& e) { return e.owner.isNull() || e.owner == owner; });
}

QWidget* Menu::frontWindow()
{
    QWidget* active = QApplication::activeWindow();
    // The active document window comes first. Otherwise it is the most recent document window
    // still visible, for example while a dialog marked "qmNoDocument" has the focus.
    if (isDocumentWindow(active))
        return active;
    g_activationHistory.removeAll(nullptr);
    for (const QPointer<QWidget>& w : g_activationHistory) {
        if (isDocumentWindow(w))
            return w;
    }
    return nullptr;
}

// Focused control, front window, then the objects that are not widgets.
QList<QObject*> Menu::reachableOwners() const
{
    QList<QObject*> owners;
    QWidget* front = frontWindow();
    QWidget* focus = QApplication::focusWidget();
    // The focused control counts only inside the front window and only when it is not that window
    // itself. The order built here (focus, front window, non-widget owners) is the order dispatch
    // tries handlers in.
    if (focus && front && focus->window() == front && focus != front)
        owners << focus;
    if (front)
        owners << front;
    for (const Binding& b : m_bindings) {
        if (b.owner && !b.owner->isWidgetType() && !owners.contains(b.owner.data()))
            owners << b.owner.data();
    }
    for (const EnablerEntry& e : m_enablers) {
        if (e.owner && !e.owner->isWidgetType() && !owners.contains(e.owner.data()))
            owners << e.owner.data();
    }
    return owners;
}

bool Menu::handlerReachable(const QString& name, const QList<QObject*>& owners) const
{
    for (const Binding& b : m_bindings) {
        // A bound name counts only if its owner is reachable now, so handlers of a window in the
        // background do not turn an item on.
        if (b.name == name && b.owner && owners.contains(b.owner.data()))
            return true;
    }
    return false;
}

bool Menu::dispatch(const QString& name)
{
    if (kStandardEditItems.contains(name))
        return doStandardEdit(name);
    const QList<QObject*> owners = reachableOwners();
    bool handled = false;
    for (QObject* owner : owners) {
        // A handler may close its window; copy the handlers first.
        std::vector<Handler> handlers;
        for (const Binding& b : m_bindings) {
            if (b.owner == owner && b.name == name)
                handlers.push_back(b.handler);
        }
        for (const Handler& h : handlers) {
            // true stops the search. false lets the owner's next handler, and then the next owner,
            // try. ExtendedEditField's select-all returns false, so the front window's own handler
            // for that item still runs.
            if (h()) {
                handled = true;
                break;
            }
        }
        if (handled)
            break;
    }
    return handled;
}

void Menu::onTriggered(const QString& name)
{
    dispatch(name);
    // A handler may have replaced or destroyed the Menu, so update runs only while this object is
    // still the current instance.
    if (g_menu == this)
        update();
}

void Menu::update()
{
    const QList<QObject*> owners = reachableOwners();
    // 1. Auto-enable flags.
    for (const ItemSpec& item : table()) {
        QAction* action = m_byName.value(item.name);
        if (!action || item.kind == K::Separator)
            continue;
        // An item is on only if its table flag allows it and a reachable owner bound its name. The
        // enablers below may still change that.
        action->setEnabled(item.autoEnable && handlerReachable(item.name, owners));
    }
    // 2. The EnableMenuItems events: application, front window, focused control.
    std::vector<Enabler> enablers;
    // Walks the owners in reverse, so non-widget owners run first, then the front window, and the
    // focused control has the last word.
    for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
        for (const EnablerEntry& e : m_enablers) {
            if (e.owner == *it)
                enablers.push_back(e.enabler);
        }
    }
    for (const Enabler& e : enablers)
        e();
    // 3. The standard edit items follow the focused text control.
    updateStandardEditItems();
}

namespace {

// Edit states of a multi-line text control (QTextEdit or QPlainTextEdit).
template <typename Edit>
void textEditStates(const Edit& edit, bool& undo, bool& cut, bool& copy, bool& paste, bool& clear)
{
    const bool editable = !edit.isReadOnly();
    const bool selected = edit.textCursor().hasSelection();
    undo = editable && edit.document()->isUndoAvailable();
    cut = editable && selected;
    copy = selected;
    // Paste is offered whenever the control is editable; the clipboard is not looked at.
    paste = editable;
    clear = editable && selected;
}

// A control without text of its own may name, as its property
// "qmUndoTarget", the text area its choices fill (the sentence list names the
// collect box): "Widerrufen" then takes back the last change there.
QTextEdit* undoTargetOf(const QWidget* focus)
{
    return focus ? qobject_cast<QTextEdit*>(focus->property("qmUndoTarget").value<QObject*>()) : nullptr;
}

}  // namespace

void Menu::updateStandardEditItems()
{
    QWidget* focus = QApplication::focusWidget();
    bool undo = false, cut = false, copy = false, paste = false, clear = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        const bool editable = !line->isReadOnly();
        // A field that hides its text allows no copy or cut, but clearing the selection stays
        // allowed.
        const bool selected = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        undo = editable && line->isUndoAvailable();
        cut = editable && selected;
        copy = selected;
        paste = editable;
        clear = editable && line->hasSelectedText();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        textEditStates(*text, undo, cut, copy, paste, clear);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        textEditStates(*plain, undo, cut, copy, paste, clear);
    } else if (const QTextEdit* target = undoTargetOf(focus)) {
        // Only undo is offered for such a control; the other four edit items stay off.
        undo = !target->isReadOnly() && target->document()->isUndoAvailable();
    }
    // These lookups rely on the five names being rows of the table, which they are.
    m_byName.value("EditUndo")->setEnabled(undo);
    m_byName.value("EditCut")->setEnabled(cut);
    m_byName.value("EditCopy")->setEnabled(copy);
    m_byName.value("EditPaste")->setEnabled(paste);
    m_byName.value("EditClear")->setEnabled(clear);
}

bool Menu::doStandardEdit(const QString& name)
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (name == "EditUndo") line->undo();
        else if (name == "EditCut") line->cut();
        else if (name == "EditCopy") line->copy();
        else if (name == "EditPaste") line->paste();
        else if (name == "EditClear") line->del();
        // With a line edit focused, any of the five commands counts as handled.
        return true;
    }
    auto act = [&name](auto* edit) {
        if (name == "EditUndo") edit->undo();
        else if (name == "EditCut") edit->cut();
        else if (name == "EditCopy") edit->copy();
        else if (name == "EditPaste") edit->paste();
        else if (name == "EditClear") {
            // The selection is removed on a copy of the cursor, which is then set back so the
            // control shows the change.
            QTextCursor c = edit->textCursor();
            c.removeSelectedText();
            edit->setTextCursor(c);
        }
        return true;
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return act(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return act(plain);
    if (QTextEdit* target = undoTargetOf(focus); target && name == QLatin1String("EditUndo")) {
        target->undo();
        return true;
    }
    // No text control has the focus, so nothing was done and dispatch reports the command
    // unhandled.
    return false;
}

// Each accessor goes through instance(), so calling it may create the Menu. Every name here is a
// row of the table.
QAction* Search4UpdatesItem() { return Menu::instance().item(QStringLiteral("Search4UpdatesItem")); }
QAction* AppleWWWSupport() { return Menu::instance().item(QStringLiteral("AppleWWWSupport")); }
QAction* AboutMenuItem() { return Menu::instance().item(QStringLiteral("AboutMenuItem")); }
QAction* EditPrefsMenuItem() { return Menu::instance().item(QStringLiteral("EditPrefsMenuItem")); }
QAction* EditSelectAll() { return Menu::instance().item(QStringLiteral("EditSelectAll")); }
QAction* FileImportTabText() { return Menu::instance().item(QStringLiteral("FileImportTabText")); }
