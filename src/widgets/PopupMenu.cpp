/*
 * Each QComboBox call that could move the current index runs with m_quiet raised, so the lambda
 * emits changed() only for user choices, and setSelectedRow emits it once by hand after its quiet
 * change.
 */
#include "PopupMenu.h"

namespace ui {

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            emit changed();
    });
}

void PopupMenu::addRow(const QString& text)
{
    ++m_quiet;
    const int chosen = currentIndex();
    addItem(text);
    // addItem on an empty combo box makes row 0 current; putting -1 back keeps the menu unchosen
    // until something picks a row.
    if (chosen < 0)
        setCurrentIndex(-1);
    --m_quiet;
}

void PopupMenu::addRows(const QStringList& rows)
{
    for (const QString& row : rows)
        addRow(row);
}

void PopupMenu::removeRow(int row)
{
    ++m_quiet;
    removeItem(row);
    --m_quiet;
}

void PopupMenu::removeAllRows()
{
    ++m_quiet;
    clear();
    --m_quiet;
}

void PopupMenu::setSelectedRow(int row)
{
    ++m_quiet;
    setCurrentIndex(row >= 0 && row < count() ? row : -1);
    --m_quiet;
    emit changed();
}

}  // namespace ui
