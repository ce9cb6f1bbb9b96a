#pragma once
// A pop-up menu: a button that drops down a list of text rows, one of them
// chosen (a QComboBox addressed by row numbers).
//
// Event:
//   changed()   the chosen row changed: once per choice by the user that
//               picks another row, and once per setSelectedRow by code, also
//               when code chooses the row already chosen. Adding rows never
//               fires it: the first row added is not chosen (selectedRow()
//               stays -1 until something chooses a row). Removing rows
//               (removeRow, removeAllRows) never fires it.

#include <QComboBox>

namespace ui {

class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    void addRow(const QString& text);
    void addRows(const QStringList& rows);
    void removeRow(int row);
    void removeAllRows();
    int rowCount() const { return count(); }
    QString rowText(int row) const { return itemText(row); }
    // The chosen row, -1 when none.
    int selectedRow() const { return currentIndex(); }
    void setSelectedRow(int row);
    // The chosen row's text (empty when none).
    QString text() const { return currentText(); }

signals:
    void changed();

private:
    int m_quiet = 0;
};

}  // namespace ui
