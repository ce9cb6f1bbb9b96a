#include "MenuShortcutGuard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace ui {
namespace {

// True when `keys` is the shortcut of an item in the menu bar of `widget`'s window.
bool isMenuShortcut(QWidget* widget, const QKeySequence& keys)
{
    QWidget* window = widget->window();
    if (!window)
        return false;
    const auto bars = window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly);
    for (QMenuBar* bar : bars) {
        for (QAction* menuAction : bar->actions()) {
            QMenu* menu = menuAction->menu();
            if (!menu)
                continue;
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && item->shortcuts().contains(keys))
                    return true;
        }
    }
    return false;
}

}  // namespace

void MenuShortcutGuard::install()
{
    static QPointer<MenuShortcutGuard> guard;
    if (guard || !qApp)
        return;
    guard = new MenuShortcutGuard(qApp);
    qApp->installEventFilter(guard);
}

bool MenuShortcutGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)))
        return false;
    if (!isMenuShortcut(widget, QKeySequence(QKeyCombination(mods, Qt::Key(key->key())))))
        return false;
    // Left unaccepted, the override lets the shortcut run; a key press that
    // still arrives belongs to a disabled item and is dropped.
    return true;
}

}  // namespace ui
