/*
 * A line edit that binds the menu's select-all command to itself. It selects all of its text, and
 * its enabler turns the item on whenever the menu asks.
 */
#include "ExtendedEditField.h"

#include <QAction>

#include "Menu.h"

ExtendedEditField::ExtendedEditField(QWidget* parent) : QLineEdit(parent)
{
    Menu& menu = Menu::instance();
    menu.bind(this, QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    menu.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

void ExtendedEditField::Event_EnableMenuItems()
{
    EditSelectAll()->setEnabled(true);
}

bool ExtendedEditField::_EditSelectAll_Action()
{
    setSelection(0, text().length());
    return false;
}
