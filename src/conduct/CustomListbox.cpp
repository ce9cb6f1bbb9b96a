#include "CustomListbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include "App.h"
#include "RatingCells.h"

// ---------------------------------------------------------------------------
// CustomListboxCell

void CustomListboxCell::paint(QPainter* painter, const QStyleOptionViewItem& option) const
{
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()), Qt::IntersectClip);
    // Painting keeps what it learns about the cell (the segment width).
    const_cast<CustomListboxCell*>(this)->cellPaint(*painter, option.rect.width(), option.rect.height(), -1);
    painter->restore();
}

// ---------------------------------------------------------------------------
// AlternatingList

namespace {

bool darkAppearance()
{
    // Tests build these lists without an App; the palette answers then.
    return App::exists() ? App::instance().services().appearance->isDark()
                         : QApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace

AlternatingList::AlternatingList(QWidget* parent, int columns) : ui::ListBox(parent, columns)
{
    // Every background is this list's own: the platform paints no highlight.
    setCellBackgroundPainter([this](QPainter& g, int row, int column, const QRect& cell, bool) {
        if (cellBackgroundPaint)
            cellBackgroundPaint(g, row, column, cell);
        return true;
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, &AlternatingList::boldSelectedRows);
    applyTextColour();
}

void AlternatingList::boldSelectedRows()
{
    QFont plain = font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    // A font is no change of the row: no cell actions for it.
    const QSignalBlocker quiet(this);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        for (int c = 0; c < columnCount(); ++c)
            (*it)->setFont(c, (*it)->isSelected() ? bold : plain);
}

void AlternatingList::applyTextColour()
{
    // The text of every row, selected or not, in black (white when dark).
    QPalette p = palette();
    const QColor text = darkAppearance() ? Qt::white : Qt::black;
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::HighlightedText, text);
    setPalette(p);
}

void AlternatingList::changeEvent(QEvent* event)
{
    ui::ListBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        boldSelectedRows();
}

// ---------------------------------------------------------------------------
// CustomCellListbox

namespace {

// The platform's style without its keyboard-focus frame, which would lay a
// tinted film over the row's gradient and its cells' colours.
class NoFocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override
    {
        if (element != PE_FrameFocusRect)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

CustomCellListbox::CustomCellListbox(QWidget* parent, int columns) : AlternatingList(parent, columns)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* style = new NoFocusFrameStyle;
    style->setParent(this);
    setStyle(style);
    cellBackgroundPaint = [this](QPainter& g, int row, int /*column*/, const QRect& cell) {
        if (row > rowCount() - 1)
            return;  // the empty space below the last row
        const bool selected = isRowSelected(row);
        if (selected) {
            g.save();
            g.translate(cell.topLeft());
            gradient(g, QRect(QPoint(0, 0), cell.size()));
            g.restore();
        }
        if (!selected && std::dynamic_pointer_cast<RatingCell>(cellAt(row, 3)))
            g.fillRect(cell, App::instance().GetListColor(1));
    };
}

void CustomCellListbox::customCell(int row, int column, std::shared_ptr<CustomListboxCell> cell)
{
    setCellObject(row, column, cell);
    if (cell)
        cell->owner(this);
}

std::shared_ptr<CustomListboxCell> CustomCellListbox::cellAt(int row, int column) const
{
    return std::dynamic_pointer_cast<CustomListboxCell>(cellObject(row, column));
}

bool CustomCellListbox::isRowSelected(int row) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item && item->isSelected();
}

QList<int> CustomCellListbox::selectedRows() const
{
    QList<int> rows;
    int row = 0;
    for (QTreeWidgetItemIterator it(const_cast<CustomCellListbox*>(this)); *it; ++it, ++row)
        if ((*it)->isSelected())
            rows.append(row);
    return rows;
}

void CustomCellListbox::gradient(QPainter& g, const QRect& area) const
{
    const bool active = isEnabled() && window()->isActiveWindow();
    // Tests paint the selection without an App; the palette answers then.
    const bool dark = App::exists() ? App::instance().services().appearance->isDark()
                                    : palette().color(QPalette::Window).lightness() < 128;
    struct Colours {
        QColor top, bottom, line;
    };
    const Colours colours = active ? (dark ? Colours{{90, 90, 90}, {20, 20, 20}, {50, 51, 60}}
                                           : Colours{{190, 191, 203}, {120, 150, 170}, {150, 151, 160}})
                                   : (dark ? Colours{{68, 68, 68}, {21, 21, 21}, {45, 45, 45}}
                                           : Colours{{168, 168, 168}, {121, 121, 121}, {145, 145, 145}});
    const int h = area.height();
    const int w = area.width();
    // One filled band per pixel row, all inside the area: anything past its
    // edges (a line on whole positions, widened on a desktop scaled by a
    // fraction) would stay on the neighbouring row, which is not repainted
    // when this one is.
    if (h > 0) {
        const auto mix = [h](int bottom, int top, int y) { return int(double(bottom) * y / h + double(top) * (h - y) / h); };
        for (int y = 0; y < h; ++y)
            g.fillRect(QRect(area.left(), area.top() + y, w, 1),
                       QColor(mix(colours.bottom.red(), colours.top.red(), y),
                              mix(colours.bottom.green(), colours.top.green(), y),
                              mix(colours.bottom.blue(), colours.top.blue(), y)));
        g.fillRect(QRect(area.left(), area.top(), w, 1), colours.line);
    }
}

bool CustomCellListbox::compareRows(int row1, int row2, int column, int& result) const
{
    const auto a = cellAt(row1, column);
    const auto b = cellAt(row2, column);
    if (!a || !b)
        return false;
    result = a->compareValue() - b->compareValue();
    return true;
}

void CustomCellListbox::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Painted over the platform's row panel, then the disclosure triangles on top.
    if (cellBackgroundPaint) {
        painter->save();
        painter->fillRect(rect, palette().brush(QPalette::Base));
        cellBackgroundPaint(*painter, rowOfItem(itemFromIndex(index)), 0, rect);
        painter->restore();
    }
    AlternatingList::drawBranches(painter, rect, index);
}

QItemSelectionModel::SelectionFlags CustomCellListbox::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const
{
    // Several rows: Ctrl+click adds and removes rows, Shift+click extends.
    return QTreeWidget::selectionCommand(index, event);
}

bool CustomCellListbox::offerToCell(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    const auto cell = cellAt(rowOfItem(itemFromIndex(index)), index.column());
    if (!cell)
        return false;
    const QRect rect = visualRect(index);
    if (cell->cellClick(pos.x() - rect.x(), pos.y() - rect.y())) {
        if (CustomCellClick)
            CustomCellClick(*cell);
        viewport()->update(rect);
        return true;
    }
    return CellClick ? CellClick(*cell) : false;
}

void CustomCellListbox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && offerToCell(event->position().toPoint())) {
        event->accept();
        return;
    }
    AlternatingList::mousePressEvent(event);
}

void CustomCellListbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a quick pair on a cell object is a click of its own.
    if (event->button() == Qt::LeftButton && offerToCell(event->position().toPoint())) {
        event->accept();
        return;
    }
    AlternatingList::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------
// KopfnotenListBox

KopfnotenListBox::KopfnotenListBox(QWidget* parent, int columns) : CustomCellListbox(parent, columns)
{
    CellClick = [](CustomListboxCell&) {
        App::instance().Beep();
        return false;
    };
}

int KopfnotenListBox::findrow(const QString& mainCat, const QString& subCat, const QString& group) const
{
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const std::shared_ptr<CustomListboxCell> cell = cellAt(row, 3);
        if (!group.isEmpty()) {
            const auto* rating = dynamic_cast<const RatingCell*>(cell.get());
            if (rating && same(rating->pMainCat, mainCat) && same(rating->pSubCat, subCat) &&
                same(rating->pSGN, group))
                return row;
        } else if (const auto* result = dynamic_cast<const RatingResultCell*>(cell.get())) {
            if (same(result->pMainCat, mainCat) && same(result->pSubCat, subCat))
                return row;
        }
    }
    return -1;
}
