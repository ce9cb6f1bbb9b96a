#pragma once
// The criteria list's framework: list boxes whose cells may hold objects
// that draw themselves and take clicks.
//
//   AlternatingList     selected rows' text bold; every cell background is
//                       painted by cellBackgroundPaint (no platform highlight)
//   CustomCellListbox   cells hold CustomListboxCell objects: they get the
//                       clicks first, paint themselves, give sort keys;
//                       selected rows get a vertical grey-blue gradient
//   KopfnotenListBox    finds a row by criterion key; a declined click beeps

#include <QColor>
#include <functional>
#include <memory>

#include "ListBox.h"

class CustomCellListbox;

class CustomListboxCell : public ui::ListCell {
public:
    // A click at (x, y) relative to the cell; true: the cell took it.
    virtual bool cellClick(int x, int y) = 0;
    // Draws the cell; the painter's origin is the cell's top-left corner.
    virtual void cellPaint(QPainter& g, int width, int height, int row) = 0;
    virtual int compareValue() const = 0;
    // Tells the cell the list that holds it.
    virtual void owner(CustomCellListbox* list) = 0;

    // ui::ListCell: painting goes to cellPaint; clicks reach the cell through
    // CustomCellListbox, which decides what follows.
    void paint(QPainter* painter, const QStyleOptionViewItem& option) const override;
};

class AlternatingList : public ui::ListBox {
    Q_OBJECT
public:
    explicit AlternatingList(QWidget* parent = nullptr, int columns = 1);
    // Raised for every cell whose background the list paints.
    std::function<void(QPainter& g, int row, int column, const QRect& cell)> cellBackgroundPaint;

protected:
    void changeEvent(QEvent* event) override;

private:
    void boldSelectedRows();
    void applyTextColour();
};

class CustomCellListbox : public AlternatingList {
    Q_OBJECT
public:
    explicit CustomCellListbox(QWidget* parent = nullptr, int columns = 1);
    // Puts a cell object into (row, column) and tells it its list.
    void customCell(int row, int column, std::shared_ptr<CustomListboxCell> cell);
    std::shared_ptr<CustomListboxCell> cellAt(int row, int column) const;
    // The selection gradient over the whole rectangle.
    void gradient(QPainter& g, const QRect& area) const;
    // Compares two rows by the cell objects of a column; false when either has none.
    bool compareRows(int row1, int row2, int column, int& result) const;

    // A cell took a click.
    std::function<void(CustomListboxCell&)> CustomCellClick;
    // A cell declined a click: the answer decides whether the list goes on.
    std::function<bool(CustomListboxCell&)> CellClick;

    // Several rows may be selected; the selected ones in row order.
    bool isRowSelected(int row) const;
    QList<int> selectedRows() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // The indent left of a row's first cell belongs to that cell: it gets the
    // row's own background, never the platform's selection colour.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // True when a cell object took the press at `pos` (viewport coordinates).
    bool offerToCell(const QPoint& pos);
};

class RatingCell;
class RatingResultCell;

class KopfnotenListBox : public CustomCellListbox {
    Q_OBJECT
public:
    explicit KopfnotenListBox(QWidget* parent = nullptr, int columns = 5);
    // The first row whose column-3 cell carries the key: a RatingCell when a
    // group is given, else a RatingResultCell. -1 when no shown row does.
    int findrow(const QString& mainCat, const QString& subCat, const QString& group) const;
};
