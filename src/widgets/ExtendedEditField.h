#pragma once
// The single-line text field of the name and number fields: a ui::TextField
// that answers the menu command "Alles auswählen" while it has the focus.

#include "TextField.h"

class ExtendedEditField : public ui::TextField {
    Q_OBJECT
public:
    // Binds its handler and its menu update to the item EditSelectAll.
    explicit ExtendedEditField(QWidget* parent = nullptr);

    // Enables EditSelectAll, whatever the field holds.
    void Event_EnableMenuItems();
    // Selects the whole text; returns false so the command passes on.
    bool _EditSelectAll_Action();
};
