#pragma once
// The one list box of every window: a QTreeWidget with rows and cells
// addressed by numbers, as the windows' code thinks of them.
//
// Rows are numbered from 0 in the order shown. A folder row (addFolder)
// shows an expand arrow; expanding it emits expandRow(row), during which
// addRow()/addFolder() add the folder's children below it; collapsing it
// drops the children again and emits collapseRow(row).
//
// Look: no heading unless setHeadings() is called, row height from the
// font (defaultRowHeight()), a vertical scroll bar only when needed, no
// horizontal one, no grid, no sorting unless setSortable(true). Column
// widths are given as percentages of the list's width ("20%,52%,15%") or
// pixels, and follow the list when it is resized.
//
// Events (Qt signals unless said otherwise):
//   changed()               the selection changed. It fires exactly once per
//                           selection made by the user (click, keys) or by
//                           code (setSelectedRow), also when code selects the
//                           row that is already selected; it fires when code
//                           or the user clears a selection that existed. It
//                           never fires when rows are added, removed, moved,
//                           folders collapse, or the list is emptied
//                           (removeAllRows), even if the selected row goes.
//   rowDoubleClicked(row)   a double-click anywhere in the list (row -1 when
//                           below the last row).
//   expandRow(row)          a folder row was expanded: add its children now.
//   collapseRow(row)        a folder row was collapsed (children dropped).
//   cellGotFocus(row, col)  a cell edit starts (editor open).
//   cellTextChanged(row, col) the user typed in the cell editor.
//   cellAction(row, col)    a cell edit ended with its text stored, or the
//                           user toggled a cell's check box.
//   cellLostFocus(row, col) the cell editor closed.
//   rowsReordered()         the user moved a row by dragging (setReorderRows).
// Hooks (one function each, run before the default handling):
//   setKeyHook(f)           f(key event) true: the key is taken.
//   setCollapseGuard(f)     f(row) before a folder row's children go,
//                           however it collapses (its arrow, keys, code):
//                           false keeps it open with its children as they
//                           are (no expandRow, no collapseRow).
//   setCellBackgroundPainter(f)  f(painter, row, column, cell rect, selected)
//                           paints a cell's background, also for the empty
//                           row positions below the last row (painting by
//                           position); true means "handled": the list then
//                           draws no selection highlight over it.
//   setDragRowHook(f)       with setDragRowsOut(true): f(row, mime data)
//                           fills the drag's data; false cancels the drag.
//                           Without a hook the drag carries the row's cells
//                           joined by tabs.
// Cell objects (setCellObject): a cell that paints itself and is offered
// every mouse press inside it before the list handles it.
//
// While it has the keyboard focus the list wears a ring in the highlight
// colour on its border, so that a keyboard user sees where Tab went also
// when the chosen row looks the same focused or not.
//
// The user clears a selection by clicking below the rows; with
// setKeepSelection(true) that does nothing, so once a row is chosen the user
// cannot clear it (code still can). Ctrl+click never deselects: it is the
// windows' "append" click, like Alt+click. Only the left button selects,
// drags and double-clicks; the right and middle buttons change nothing.

#include <QTreeWidget>
#include <QVariant>
#include <functional>

class QLineEdit;
#include <memory>

class QMimeData;
class QPainter;

namespace ui {

class ListCell {
public:
    virtual ~ListCell() = default;
    // Paints the cell; `option.rect` is the cell's rectangle.
    virtual void paint(QPainter* painter, const QStyleOptionViewItem& option) const = 0;
    // A mouse press inside `cell`; true when the cell used it (the list then
    // neither selects nor edits).
    virtual bool mousePress(QMouseEvent* event, const QRect& cell)
    {
        Q_UNUSED(event);
        Q_UNUSED(cell);
        return false;
    }
};

class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    using KeyHook = std::function<bool(QKeyEvent*)>;
    using BackgroundPainter = std::function<bool(QPainter& painter, int row, int column, const QRect& cell,
                                                 bool selected)>;
    using DragRowHook = std::function<bool(int row, QMimeData* data)>;

    explicit ListBox(QWidget* parent = nullptr, int columns = 1);
    ~ListBox() override;

    // Rows. Adding never fires changed().
    int addRow(const QString& text);
    int addRow(const QStringList& cells);
    void addRows(const QStringList& rows);
    int addFolder(const QStringList& cells);
    void insertRow(int row, const QStringList& cells);
    void removeRow(int row);
    void removeAllRows();
    int rowCount() const;

    QString cellText(int row, int column = 0) const;
    void setCellText(int row, int column, const QString& text);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);

    // Selection (single row).
    int selectedRow() const;
    void setSelectedRow(int row);
    void setKeepSelection(bool keep) { m_keepSelection = keep; }
    bool keepSelection() const { return m_keepSelection; }
    // Several rows selectable: Shift+click selects a range, Ctrl+click adds a
    // row or takes it away (never the last one under setKeepSelection).
    void setMultipleSelection(bool on);

    // Folders.
    bool isFolder(int row) const;
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    int rowDepth(int row) const;

    // Columns.
    void setColumnWidths(const QString& widths);
    void setHeadings(const QStringList& headings);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // The texts of a column are drawn in a smaller size where they would not
    // fit their cell whole (short numbers in a narrow column).
    void setColumnShrinksText(int column, bool on);
    void setSortable(bool sortable);

    // Editing: a column type (all its cells) and per-cell overrides.
    void setColumnEditable(int column, bool editable);
    bool isColumnEditable(int column) const;
    void setCellEditable(int row, int column, bool editable);
    bool isCellEditable(int row, int column) const;
    // Opens the editor of a cell (which must be editable).
    void editCell(int row, int column);
    // Ends the open cell edit as Return does (its text taken, cellAction);
    // false when no editor is open.
    bool commitEdit();
    // The editor of the cell being edited (its row in `row`), or none.
    QLineEdit* openEditor(int* row = nullptr) const;

    // Check boxes.
    void setCellCheckable(int row, int column, bool checkable);
    bool isCellChecked(int row, int column) const;
    void setCellChecked(int row, int column, bool checked);

    // Cell objects.
    void setCellObject(int row, int column, std::shared_ptr<ListCell> cell);
    std::shared_ptr<ListCell> cellObject(int row, int column) const;

    // Hooks and dragging.
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    void setCollapseGuard(std::function<bool(int row)> guard) { m_collapseGuard = std::move(guard); }
    void setCellBackgroundPainter(BackgroundPainter painter);
    void setDragRowsOut(bool on);
    void setDragRowHook(DragRowHook hook) { m_dragRowHook = std::move(hook); }
    void setReorderRows(bool on);

    // The height of one row for the list's font.
    int defaultRowHeight() const;

    QTreeWidgetItem* rowItem(int row) const;
    int rowOfItem(const QTreeWidgetItem* item) const;
    // The row at a point of the viewport, -1 below the rows.
    int rowAt(const QPoint& viewportPos) const;

signals:
    void changed();
    void rowDoubleClicked(int row);
    void expandRow(int row);
    void collapseRow(int row);
    void cellGotFocus(int row, int column);
    void cellTextChanged(int row, int column);
    void cellAction(int row, int column);
    void cellLostFocus(int row, int column);
    void rowsReordered();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class ListBoxDelegate;
    QTreeWidgetItem* makeItem(const QStringList& cells);
    void placeItem(QTreeWidgetItem* item);
    void forgetItems(const QList<QTreeWidgetItem*>& going);
    void applyColumnWidths();
    // Backgrounds of the empty row positions below the last row.
    void paintRowsBelow();
    void onSelectionChanged();
    void onItemChanged(QTreeWidgetItem* item, int column);
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);

    // While > 0, changes made by the list's own code fire no events.
    int m_quiet = 0;
    bool m_inCommit = false;
    bool m_keepSelection = false;
    bool m_multipleSelection = false;
    bool m_hasFolders = false;
    QList<int> m_shrinkingColumns;
    bool m_reorder = false;
    QTreeWidgetItem* m_expanding = nullptr;
    QList<double> m_widthPercent;  // < 0: pixels (negated)
    QList<Qt::Alignment> m_alignment;
    QList<bool> m_columnEditable;
    KeyHook m_keyHook;
    std::function<bool(int row)> m_collapseGuard;
    // A folder the guard kept is opened again: its children stay.
    bool m_keptOpen = false;
    BackgroundPainter m_backgroundPainter;
    DragRowHook m_dragRowHook;
};

}  // namespace ui

Q_DECLARE_METATYPE(std::shared_ptr<ui::ListCell>)
