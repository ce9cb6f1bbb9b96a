/*
 * Hooks the field into the shared MenuCommands by binding EditSelectAll and a menu enabler; when
 * no MenuCommands instance exists, the field has neither.
 */
#include "ExtendedEditField.h"

#include <QAction>

#include "MenuCommands.h"

ExtendedEditField::ExtendedEditField(QWidget* parent) : ui::TextField(parent)
{
    if (ui::MenuCommands* menu = ui::MenuCommands::get()) {
        menu->bind(this, QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
        menu->addEnabler(this, [this] { Event_EnableMenuItems(); });
    }
}

void ExtendedEditField::Event_EnableMenuItems()
{
    if (ui::MenuCommands* menu = ui::MenuCommands::get())
        if (QAction* item = menu->item(QStringLiteral("EditSelectAll")))
            item->setEnabled(true);
}

bool ExtendedEditField::_EditSelectAll_Action()
{
    // The selection runs from 0 to the full length, so an empty field selects nothing.
    setSelection(0, text().length());
    return false;
}
