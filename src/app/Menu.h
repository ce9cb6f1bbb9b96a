#pragma once
// The application's one menu bar: four menus, "Ablage", "Bearbeiten",
// "Spezial" and "Hilfe". Menu owns one QAction per item (objectName = the
// item's name); every document window's QMenuBar holds those same actions.
//
// A command goes to the handlers bound to the item's name: first those of the
// focused control, then those of the front window, then the application's,
// until one returns true. The menu update runs before a menu shows, whenever
// the focus or the active window changes and after each command: items with
// the auto-enable flag are enabled when a handler for them is reachable, the
// others disabled, then the EnableMenuItems handlers of the application, the
// front window and the focused control enable their own items. The standard
// edit items act on the focused text control.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "MenuCommands.h"

class QAction;
class QMenuBar;
class QWidget;

class Menu : public QObject, public ui::MenuCommands {
    Q_OBJECT
public:
    // One row of the menu table.
    enum class Kind { Menu, Item, Separator, AboutItem, PreferencesItem, QuitItem };
    struct ItemSpec {
        QString menuName;  // the menu that holds it ("FileMenu"...); empty for a menu
        QString name;
        QString caption;
        QString shortcut;  // as written: "Cmd+Shift+O"; Cmd is Ctrl, Option is Alt
        bool autoEnable;
        Kind kind;
        int index;         // 1 for kFileMenuFormulierungshilfenoeffnen, else 0
    };
    using Handler = std::function<bool()>;
    using Enabler = std::function<void()>;

    // The one menu bar, made on first use.
    static Menu& instance();
    static bool exists();
    // Ends the instance (tests; the end of the program).
    static void destroyInstance();

    // The fixed table, menus and items in order.
    static const std::vector<ItemSpec>& table();
    // The shortcut text of the table turned into Qt's form ("Ctrl+Alt+S").
    static QString qtShortcut(const QString& shortcut);

    // The item of that name (never a menu); nullptr when there is none.
    QAction* item(const QString& name) const override;
    // Every item in table order (menus not included).
    QList<QAction*> items() const { return m_items; }

    // A new menu bar for `window` holding the shared actions.
    QMenuBar* makeMenuBar(QWidget* window);

    // Binds `handler` of `owner` to the item `name`. An owner that is a
    // window's top-level widget answers while it is in front, another widget
    // while it has the focus, any other object (the application) always.
    // A binding lives as long as its owner.
    void bind(QObject* owner, const QString& name, Handler handler) override;
    // The EnableMenuItems event of `owner`, with the same reach as bind().
    void addEnabler(QObject* owner, Enabler enabler) override;
    // Drops the handlers and the EnableMenuItems event of `owner`. A window
    // calls it first thing in its destructor: the focus moves while Qt takes
    // the rest of it down, and each move runs the menu update, which must no
    // longer reach what is half gone.
    void release(QObject* owner);
    // True while `owner` has handlers or an EnableMenuItems event here.
    bool binds(const QObject* owner) const;

    // Offers the command to the handlers in order; true when one handled it.
    bool dispatch(const QString& name);
    // The menu update.
    void update();

    // The window commands reach: the active window, else the window that was
    // active last and is still visible.
    static QWidget* frontWindow();

private:
    Menu();
    ~Menu() override;
    void build();
    void onTriggered(const QString& name);
    QList<QObject*> reachableOwners() const;
    bool handlerReachable(const QString& name, const QList<QObject*>& owners) const;
    void updateStandardEditItems();
    bool doStandardEdit(const QString& name);
    // Forgets `owner`'s handlers and enablers when it is destroyed.
    void watchOwner(QObject* owner);
    void forget(QObject* owner);

    struct Binding {
        QPointer<QObject> owner;
        QString name;
        Handler handler;
    };
    struct EnablerEntry {
        QPointer<QObject> owner;
        Enabler enabler;
    };
    QList<QAction*> m_items;
    QHash<QString, QAction*> m_byName;
    std::vector<Binding> m_bindings;
    std::vector<EnablerEntry> m_enablers;
};

// Item accessors: each returns the item of its name from the menu bar.
QAction* Search4UpdatesItem();
QAction* AppleWWWSupport();
QAction* AboutMenuItem();
QAction* EditPrefsMenuItem();
QAction* EditSelectAll();
QAction* FileImportTabText();
