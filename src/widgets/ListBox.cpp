/*
 * Builds a list or tree on QTreeWidget whose callers address rows by a flat row number rather than
 * by item. Without folders a row is a top-level index. Once addFolder has been called, row numbers
 * count every item in tree order, children included, so each lookup walks the tree. Changes made
 * through the list's own methods run under a Quiet guard that raises m_quiet, and the selection
 * and item-change slots stay silent while it is nonzero, so mostly user actions emit changed or
 * cellAction. The delegate paints custom backgrounds and cell objects, shrinks text in chosen
 * columns, and reports editor creation, commit and destruction as cellGotFocus, cellAction and
 * cellLostFocus.
 */
#include "ListBox.h"

#include <algorithm>

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "MenuCommands.h"
#include "UiKit.h"

namespace ui {

namespace {

// These are item data roles from Qt::UserRole up. The row tag and the folder flag live in column
// 0, while cell objects and edit overrides are kept per column.
enum Role {
    RowTagRole = Qt::UserRole,
    CellObjectRole,
    EditableRole,
    FolderRole,
};

}  // namespace

// A shrinking column's text gets no smaller than this.
constexpr int kSmallestShrunkSize = 6;

// Paints backgrounds and cell objects, sizes rows from the font and reports
// the steps of a cell edit.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(ListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        const int row = rowOf(index);
        const bool selected = opt.state & QStyle::State_Selected;
        // When the background painter returns true, it has drawn the selection itself. The
        // selected state is then dropped, so the style paints no highlight over it.
        if (m_list->m_backgroundPainter) {
            painter->save();
            // save and restore keep the hook's pen, brush and clip changes from reaching the
            // normal item painting.
            const bool handled = m_list->m_backgroundPainter(*painter, row, index.column(), opt.rect, selected);
            painter->restore();
            if (handled)
                opt.state &= ~QStyle::State_Selected;
        }
        // A cell object draws its own content. The style draws only the item panel (selection and
        // hover), with text, icon and check box stripped out, and the object paints on top.
        if (auto cell = index.data(CellObjectRole).value<std::shared_ptr<ListCell>>()) {
            QStyleOptionViewItem background = opt;
            initStyleOption(&background, index);
            background.text.clear();
            background.icon = QIcon();
            background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            QStyle* style = m_list->style();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, m_list);
            painter->save();
            cell->paint(painter, opt);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only shrinking columns are touched, and only for a cell that has text and a rect that is
        // not empty.
        if (!m_list->m_shrinkingColumns.contains(index.column()) || option->text.isEmpty() ||
            option->rect.isEmpty())
            return;
        // The room the style leaves for the text (its margins as it elides),
        // then a smaller size until the text fits.
        const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        // Two pixels to spare: the style lays the text out in fractions of a pixel.
        const int available = option->rect.width() - 2 * margin - 2;
        QFont font = option->font;
        const bool pixels = font.pixelSize() > 0;
        // The font steps down one unit at a time while the text is too wide, keeping its unit
        // (pixels or points) and stopping at 6. For example, a 13-pixel font whose text fits at 11
        // is measured at 13, 12 and 11, and a text that never fits ends at 6.
        for (int size = pixels ? font.pixelSize() : font.pointSize(); size > kSmallestShrunkSize; --size) {
            if (QFontMetrics(font).horizontalAdvance(option->text) <= available)
                break;
            if (pixels)
                font.setPixelSize(size - 1);
            else
                font.setPointSize(size - 1);
        }
        option->font = font;
        // The metrics are replaced along with the font, because the style elides with
        // option->fontMetrics.
        option->fontMetrics = QFontMetrics(font);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every row gets the list's default height whatever its content, so rows are uniform and
        // paintRowsBelow can step by that same height.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_list->defaultRowHeight());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int row = rowOf(index);
        const int column = index.column();
        // A null editor means the view opens none, so per-cell and per-column editability is
        // decided here.
        if (!m_list->isCellEditable(row, column))
            return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setFont(m_list->font());
        ListBox* list = m_list;
        // textEdited fires only for typing, not for setText, so cellTextChanged reports the user's
        // keystrokes.
        QObject::connect(editor, &QLineEdit::textEdited, list,
                         [list, row, column] { emit list->cellTextChanged(row, column); });
        // The menu's "Alles auswählen" (Ctrl+A, which the menu takes before
        // the editor would) selects the cell's whole text.
        if (MenuCommands* menu = MenuCommands::get()) {
            menu->bind(editor, QStringLiteral("EditSelectAll"), [editor] {
                editor->selectAll();
                return true;
            });
            menu->addEnabler(editor, [] {
                if (MenuCommands* commands = MenuCommands::get())
                    if (QAction* item = commands->item(QStringLiteral("EditSelectAll")))
                        item->setEnabled(true);
            });
        }
        // cellGotFocus is emitted when the editor is made, before the view shows it.
        emit list->cellGotFocus(row, column);
        return editor;
    }

    // A cell whose text is cut off ("…") shows its whole text as its
    // tooltip; elsewhere the list's own tooltip shows.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // A tooltip set in the model takes precedence; only cells without one show their cut-off
        // text.
        if (event->type() == QEvent::ToolTip && index.isValid() && index.data(Qt::ToolTipRole).isNull()) {
            const QString whole = cutText(option, index);
            if (!whole.isEmpty()) {
                QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    // The text of a cell that shows it cut off; empty when it shows it whole.
    QString cutText(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // A cell object paints itself, so it never counts as cut off.
        if (index.data(CellObjectRole).value<std::shared_ptr<ListCell>>())
            return QString();
        QStyleOptionViewItem opt = option;
        // initStyleOption applies the shrinking, so the test measures with the font the cell is
        // actually drawn in.
        initStyleOption(&opt, index);
        if (opt.text.isEmpty() || opt.rect.isEmpty())
            return QString();
        // The room the style lays the text out in, as it decides to elide.
        QStyle* style = m_list->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_list);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        QString text = opt.text;
        // Newlines are turned into line separators so the text is measured on one line, as the
        // item shows it.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (QFontMetricsF(opt.font).horizontalAdvance(text) <= textRect.width() - 2 * margin)
            return QString();
        // The tooltip shows the whole display text.
        return index.data(Qt::DisplayRole).toString();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // m_inCommit silences onItemChanged while the editor's text is written back. The edit then
        // reports once, as cellAction after the write.
        m_list->m_inCommit = true;
        QStyledItemDelegate::setModelData(editor, model, index);
        m_list->m_inCommit = false;
        emit m_list->cellAction(rowOf(index), index.column());
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        const int row = rowOf(index);
        // The row is found before the editor goes, and the signal reports where the edit was.
        QStyledItemDelegate::destroyEditor(editor, index);
        emit m_list->cellLostFocus(row, index.column());
    }

private:
    int rowOf(const QModelIndex& index) const
    {
        // Going through column 0 finds the row's item whichever column the index is in.
        return m_list->rowOfItem(m_list->itemFromIndex(index.siblingAtColumn(0)));
    }

    ListBox* m_list;
};

namespace {

// Changes made by the list's own code fire no events while one lives.
class Quiet {
public:
    // A count rather than a flag lets guards nest: the list stays quiet until the last guard ends.
    explicit Quiet(int& counter) : m_counter(counter) { ++m_counter; }
    ~Quiet() { --m_counter; }

private:
    int& m_counter;
};

}  // namespace

ListBox::ListBox(QWidget* parent, int columns) : QTreeWidget(parent)
{
    setColumnCount(columns);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new ListBoxDelegate(this));
    setFrameShape(QFrame::StyledPanel);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ListBox::onSelectionChanged);
    connect(this, &QTreeWidget::itemChanged, this, &ListBox::onItemChanged);
    connect(this, &QTreeWidget::itemExpanded, this, &ListBox::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &ListBox::onCollapsed);
}

ListBox::~ListBox()
{
    // Items die with the tree; their removal is no selection change.
    ++m_quiet;
}

QTreeWidgetItem* ListBox::makeItem(const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(cells);
    // Every row starts editable, draggable and user-checkable. Whether an editor opens is decided
    // in the delegate by isCellEditable, and a check box shows only after setCellCheckable.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                   | Qt::ItemIsUserCheckable);
    // Column alignments set earlier apply to new rows; columns beyond m_alignment keep Qt's
    // default.
    for (int c = 0; c < m_alignment.size(); ++c)
        item->setTextAlignment(c, m_alignment.at(c));
    return item;
}

void ListBox::placeItem(QTreeWidgetItem* item)
{
    // While an expandRow handler runs, m_expanding is the folder being opened, so rows added then
    // become its children.
    if (m_expanding)
        m_expanding->addChild(item);
    else
        addTopLevelItem(item);
}

int ListBox::addRow(const QString& text)
{
    return addRow(QStringList{text});
}

int ListBox::addRow(const QStringList& cells)
{
    Quiet quiet(m_quiet);
    QTreeWidgetItem* item = makeItem(cells);
    placeItem(item);
    // With folders, a new item's row number depends on where it sits in the tree and is searched
    // for; without them, it is the last top-level index.
    return m_hasFolders ? rowOfItem(item) : topLevelItemCount() - 1;
}

void ListBox::addRows(const QStringList& rows)
{
    Quiet quiet(m_quiet);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QString& text : rows)
        items.append(makeItem({text}));
    // All rows are added in one call into the same place addRow would use, and no row numbers are
    // returned.
    if (m_expanding)
        m_expanding->addChildren(items);
    else
        addTopLevelItems(items);
}

int ListBox::addFolder(const QStringList& cells)
{
    Quiet quiet(m_quiet);
    // The first folder switches the list into folder mode for good, and from then on every row
    // lookup walks the tree.
    if (!m_hasFolders) {
        m_hasFolders = true;
        setRootIsDecorated(true);
    }
    QTreeWidgetItem* item = makeItem(cells);
    item->setData(0, FolderRole, true);
    // The expand arrow shows before any children exist; children come only when expandRow fills
    // the folder.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    placeItem(item);
    return rowOfItem(item);
}

void ListBox::insertRow(int row, const QStringList& cells)
{
    QTreeWidgetItem* before = rowItem(row);
    // A row out of range, negative or past the end, appends instead.
    if (!before) {
        addRow(cells);
        return;
    }
    Quiet quiet(m_quiet);
    QTreeWidgetItem* item = makeItem(cells);
    // The new item goes before the one now at that row, in the same parent, so it takes over that
    // row number.
    if (QTreeWidgetItem* parent = before->parent())
        parent->insertChild(parent->indexOfChild(before), item);
    else
        insertTopLevelItem(indexOfTopLevelItem(before), item);
}

void ListBox::forgetItems(const QList<QTreeWidgetItem*>& going)
{
    // Without this the view would choose the next row in place of a chosen
    // row that goes.
    QTreeWidgetItem* current = currentItem();
    bool hit = false;
    // hit is set when the current item is one of the going items or lies inside one, since
    // removing a folder takes its children too.
    for (QTreeWidgetItem* item : going)
        for (QTreeWidgetItem* c = current; c && !hit; c = c->parent())
            hit = c == item;
    // Selection and the current item are cleared before the removal, so the view cannot move them
    // to a neighbouring row.
    if (hit || std::any_of(going.begin(), going.end(), [](QTreeWidgetItem* i) { return i->isSelected(); })) {
        clearSelection();
        // NoUpdate clears the current index without selecting anything.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void ListBox::removeRow(int row)
{
    Quiet quiet(m_quiet);
    QTreeWidgetItem* item = rowItem(row);
    if (!item)
        return;
    forgetItems({item});
    // Deleting the item takes it out of the tree, together with its children.
    delete item;
}

void ListBox::removeAllRows()
{
    Quiet quiet(m_quiet);
    // clear() runs under the guard, so emptying the list emits no changed.
    clear();
}

int ListBox::rowCount() const
{
    if (!m_hasFolders)
        return topLevelItemCount();
    int n = 0;
    // With folders, the count is every item in the tree, found by walking it.
    for (QTreeWidgetItemIterator it(const_cast<ListBox*>(this)); *it; ++it)
        ++n;
    return n;
}

QTreeWidgetItem* ListBox::rowItem(int row) const
{
    if (row < 0)
        return nullptr;
    if (!m_hasFolders)
        return topLevelItem(row);
    // With folders, the walk goes through items in tree order and counts down: row 0 is the first
    // top-level item, and row 1 may be its first child.
    for (QTreeWidgetItemIterator it(const_cast<ListBox*>(this)); *it; ++it)
        if (row-- == 0)
            return *it;
    return nullptr;
}

int ListBox::rowOfItem(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    if (!m_hasFolders)
        return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    int row = 0;
    for (QTreeWidgetItemIterator it(const_cast<ListBox*>(this)); *it; ++it, ++row)
        if (*it == item)
            return row;
    return -1;
}

int ListBox::rowAt(const QPoint& viewportPos) const
{
    return rowOfItem(itemAt(viewportPos));
}

QString ListBox::cellText(int row, int column) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item ? item->text(column) : QString();
}

void ListBox::setCellText(int row, int column, const QString& text)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row))
        item->setText(column, text);
}

QVariant ListBox::rowTag(int row) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item ? item->data(0, RowTagRole) : QVariant();
}

void ListBox::setRowTag(int row, const QVariant& tag)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row))
        item->setData(0, RowTagRole, tag);
}

int ListBox::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // With several rows selected, this is the first item selectedItems returns.
    return selected.isEmpty() ? -1 : rowOfItem(selected.first());
}

void ListBox::setSelectedRow(int row)
{
    // The earlier state is noted so that clearing an already empty selection emits nothing.
    const bool hadSelection = selectedRow() >= 0;
    QTreeWidgetItem* item = rowItem(row);
    {
        Quiet quiet(m_quiet);
        if (item) {
            setCurrentItem(item);
            item->setSelected(true);
            scrollToItem(item);
        } else {
            clearSelection();
        }
    }
    // Changes inside the guard emit nothing, and changed is emitted once afterwards, whenever a
    // row was selected (even the same one again) or a selection was cleared.
    if (item || hadSelection)
        emit changed();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
    // In multiple selection a Ctrl-toggle is allowed, except that with keepSelection the last
    // selected row cannot be toggled off.
    if (m_multipleSelection && event && index.isValid() && (flags & QItemSelectionModel::Toggle)) {
        const bool last = selectionModel()->isSelected(index) && selectionModel()->selectedRows().size() == 1;
        return last && m_keepSelection ? QItemSelectionModel::NoUpdate : flags;
    }
    // Ctrl+click is the click that appends (as Alt+click): on the chosen row
    // it leaves the selection as it is, like a plain click. The user clears a
    // selection only by clicking below the rows (mousePressEvent).
    if (event && (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    // A user event on no row changes nothing. Calls made in code pass no event and keep the base
    // flags.
    if (event && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void ListBox::setMultipleSelection(bool on)
{
    m_multipleSelection = on;
    // Extended selection allows Shift and Ctrl ranges; turning it off goes back to a single row.
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListBox::onSelectionChanged()
{
    // Selection changes made under a Quiet guard stay silent; all others emit changed.
    if (!m_quiet)
        emit changed();
}

void ListBox::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Edits report through the delegate; what is left is a check box click.
    if (m_quiet || m_inCommit)
        return;
    emit cellAction(rowOfItem(item), column);
}

void ListBox::onExpanded(QTreeWidgetItem* item)
{
    // expandRow is asked only for folders, and not while onCollapsed is reopening a folder its
    // guard kept open.
    if (!item->data(0, FolderRole).toBool() || m_keptOpen)
        return;
    // The previous m_expanding is put back afterwards. A handler that expands a nested folder then
    // adds that folder's rows to it, and later rows still go to the outer folder.
    QTreeWidgetItem* outer = m_expanding;
    m_expanding = item;
    emit expandRow(rowOfItem(item));
    m_expanding = outer;
}

void ListBox::onCollapsed(QTreeWidgetItem* item)
{
    if (!item->data(0, FolderRole).toBool())
        return;
    // A guard that returns false vetoes the collapse. The folder is expanded again with m_keptOpen
    // set, so its rows are not asked for anew.
    if (m_collapseGuard && !m_collapseGuard(rowOfItem(item))) {
        m_keptOpen = true;
        item->setExpanded(true);
        m_keptOpen = false;
        return;
    }
    {
        Quiet quiet(m_quiet);
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < item->childCount(); ++i)
            children.append(item->child(i));
        // Children are deleted on every collapse, so each later expansion calls expandRow to
        // refill the folder. Any selection among them is dropped first.
        forgetItems(children);
        qDeleteAll(item->takeChildren());
    }
    // The folder's row number is taken after its children are gone; rows above it are unchanged by
    // the collapse.
    emit collapseRow(rowOfItem(item));
}

bool ListBox::isFolder(int row) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item && item->data(0, FolderRole).toBool();
}

bool ListBox::isExpanded(int row) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item && item->isExpanded();
}

void ListBox::setExpanded(int row, bool expanded)
{
    if (QTreeWidgetItem* item = rowItem(row))
        item->setExpanded(expanded);
}

int ListBox::rowDepth(int row) const
{
    int depth = 0;
    // Each parent step adds one, so top-level rows have depth 0 and a folder's child has depth 1.
    for (const QTreeWidgetItem* item = rowItem(row); item && item->parent(); item = item->parent())
        ++depth;
    return depth;
}

void ListBox::setColumnWidths(const QString& widths)
{
    m_widthPercent.clear();
    // Each comma-separated part is a percentage of the viewport width when it ends in '%', and
    // otherwise a pixel count stored negated to tell the two apart: "30%, 120" gives {30, -120}.
    for (QString part : widths.split(',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.endsWith('%'))
            m_widthPercent.append(part.chopped(1).toDouble());
        else
            m_widthPercent.append(-part.toDouble());
    }
    applyColumnWidths();
}

void ListBox::applyColumnWidths()
{
    const int total = viewport()->width();
    // The viewport has no width before it is first laid out; viewportEvent applies the widths
    // again on every resize.
    if (total <= 0)
        return;
    const int columns = columnCount();
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        int width;
        // The last column takes whatever width is left, whatever its own entry says, and a column
        // with no entry gets 0. With "30%,120", three columns and a 400-pixel viewport, the widths
        // are 120, 120 and 160.
        if (c == columns - 1) {
            width = qMax(0, total - used);
        } else {
            const double percent = m_widthPercent.value(c, 0.0);
            width = percent >= 0 ? int(percent * total / 100.0) : int(-percent);
        }
        setColumnWidth(c, width);
        used += width;
    }
}

void ListBox::setHeadings(const QStringList& headings)
{
    setHeaderLabels(headings);
    // Setting headings also shows the header, which the constructor hides.
    setHeaderHidden(false);
}

void ListBox::setColumnShrinksText(int column, bool on)
{
    // The column is removed first, so turning it on twice stores it once.
    m_shrinkingColumns.removeAll(column);
    if (on)
        m_shrinkingColumns.append(column);
    viewport()->update();
}

void ListBox::setColumnAlignment(int column, Qt::Alignment alignment)
{
    while (m_alignment.size() <= column)
        m_alignment.append(Qt::AlignLeft | Qt::AlignVCenter);
    // Vertical centring is always added, whatever alignment is given.
    m_alignment[column] = alignment | Qt::AlignVCenter;
    Quiet quiet(m_quiet);
    // setTextAlignment fires itemChanged, so the existing rows are updated under the guard.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setTextAlignment(column, m_alignment[column]);
}

void ListBox::setSortable(bool sortable)
{
    setSortingEnabled(sortable);
}

void ListBox::setColumnEditable(int column, bool editable)
{
    // Columns never set count as not editable, so the list is padded with false.
    while (m_columnEditable.size() <= column)
        m_columnEditable.append(false);
    m_columnEditable[column] = editable;
}

bool ListBox::isColumnEditable(int column) const
{
    return m_columnEditable.value(column, false);
}

void ListBox::setCellEditable(int row, int column, bool editable)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row))
        item->setData(column, EditableRole, editable);
}

bool ListBox::isCellEditable(int row, int column) const
{
    const QTreeWidgetItem* item = rowItem(row);
    if (!item)
        return false;
    // A per-cell setting takes precedence over the column's; without one the column decides.
    const QVariant own = item->data(column, EditableRole);
    return own.isValid() ? own.toBool() : isColumnEditable(column);
}

void ListBox::editCell(int row, int column)
{
    if (QTreeWidgetItem* item = rowItem(row)) {
        scrollToItem(item);
        editItem(item, column);
    }
}

bool ListBox::commitEdit()
{
    // Writing back through commitData runs the delegate's setModelData, so cellAction is emitted.
    // Returns false when no editor is open.
    QLineEdit* editor = openEditor();
    if (!editor)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QLineEdit* ListBox::openEditor(int* row) const
{
    // The open editor is the one shown on the viewport; a closed one is
    // hidden until it is deleted.
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden())
            continue;
        if (row)
            *row = rowOfItem(itemAt(editor->geometry().center()));
        return editor;
    }
    return nullptr;
}

void ListBox::setCellCheckable(int row, int column, bool checkable)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row)) {
        // Setting a check state makes the check box appear; clearing the role removes it.
        if (checkable)
            item->setCheckState(column, Qt::Unchecked);
        else
            item->setData(column, Qt::CheckStateRole, QVariant());
    }
}

bool ListBox::isCellChecked(int row, int column) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item && item->checkState(column) == Qt::Checked;
}

void ListBox::setCellChecked(int row, int column, bool checked)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row))
        item->setCheckState(column, checked ? Qt::Checked : Qt::Unchecked);
}

void ListBox::setCellObject(int row, int column, std::shared_ptr<ListCell> cell)
{
    Quiet quiet(m_quiet);
    if (QTreeWidgetItem* item = rowItem(row))
        item->setData(column, CellObjectRole, cell ? QVariant::fromValue(cell) : QVariant());
}

std::shared_ptr<ListCell> ListBox::cellObject(int row, int column) const
{
    const QTreeWidgetItem* item = rowItem(row);
    return item ? item->data(column, CellObjectRole).value<std::shared_ptr<ListCell>>() : nullptr;
}

void ListBox::setCellBackgroundPainter(BackgroundPainter painter)
{
    m_backgroundPainter = std::move(painter);
    viewport()->update();
}

void ListBox::setDragRowsOut(bool on)
{
    // Dragging rows out turns reordering off, and turning either one off leaves the list with no
    // drag and drop.
    m_reorder = false;
    setDragEnabled(on);
    setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void ListBox::setReorderRows(bool on)
{
    m_reorder = on;
    setDragEnabled(on);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

int ListBox::defaultRowHeight() const
{
    // Rows are the font's height plus 4 pixels.
    return fontMetrics().height() + 4;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // A key hook that returns true takes the key before the tree sees it.
    if (m_keyHook && m_keyHook(event))
        return;
    QTreeWidget::keyPressEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        const auto cell = index.data(CellObjectRole).value<std::shared_ptr<ListCell>>();
        // A cell object may take the press itself, before any selection or editing happens.
        if (cell && cell->mousePress(event, visualRect(index))) {
            event->accept();
            return;
        }
    }
    // Only the left button chooses: a right-click (looking for a menu) or a
    // middle click leaves the selection, and so what it fills, as it is.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A left click below the rows clears the selection, which emits changed, unless keepSelection
    // is set. The base handler is skipped so the click does nothing more.
    if (!index.isValid() && !m_keepSelection && selectedRow() >= 0) {
        clearSelection();
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Moving with another button held selects nothing and drags nothing.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The row is read before the base handler, which may open an editor or expand a folder; it is
    // -1 for a double click below the rows.
    const int row = rowAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    emit rowDoubleClicked(row);
}

void ListBox::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // Empty row positions get their backgrounds after the real rows are drawn.
    paintRowsBelow();
    // The inner line of the focus ring (the outer one is on the border).
    if (hasFocus()) {
        QPainter painter(viewport());
        fillFrame(painter, viewport()->rect(), palette().color(QPalette::Highlight));
    }
}

bool ListBox::event(QEvent* event)
{
    // The base draws the frame first, and the painting below goes over it on the widget itself.
    const bool result = QTreeWidget::event(event);
    // The border, drawn by the frame: in the highlight colour while focused,
    // else the style's border with all four sides at every scale.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        if (hasFocus()) {
            fillFrame(painter, rect(), palette().color(QPalette::Highlight));
        } else {
            refillFrameRing(painter, frameRect(), [this](QPainter& unscaled) {
                QStyleOptionFrame option;
                initStyleOption(&option);
                style()->drawControl(QStyle::CE_ShapedFrame, &option, &unscaled, this);
            });
        }
    }
    return result;
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // The border and the ring depend on the focus, so a repaint follows each change.
    update();
}

void ListBox::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    update();
}

void ListBox::paintRowsBelow()
{
    if (!m_backgroundPainter)
        return;
    // The empty row positions below the last row.
    const int rows = rowCount();
    const int height = defaultRowHeight();
    // Drawing starts right under the last row, or at the top when the list is empty. The empty
    // positions carry on the numbering from rowCount and are always drawn unselected.
    int y = rows > 0 ? visualItemRect(rowItem(rows - 1)).bottom() + 1 : 0;
    QPainter painter(viewport());
    for (int row = rows; y < viewport()->height(); ++row, y += height) {
        // Positions wholly above the viewport are skipped, which happens when the last row is
        // scrolled out of view at the top.
        if (y + height <= 0)
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            const QRect cell(columnViewportPosition(c), y, columnWidth(c), height);
            painter.save();
            m_backgroundPainter(painter, row, c, cell, false);
            painter.restore();
        }
    }
}

bool ListBox::viewportEvent(QEvent* event)
{
    const bool result = QTreeWidget::viewportEvent(event);
    // Percentage widths follow the viewport, so they are worked out again on each resize.
    if (event->type() == QEvent::Resize)
        applyColumnWidths();
    return result;
}

void ListBox::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // Row height follows the font through defaultRowHeight, so rows are laid out again after a
    // font change.
    if (event->type() == QEvent::FontChange)
        doItemsLayout();
}

void ListBox::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const int row = rowOfItem(item);
    QMimeData* data = nullptr;
    Qt::DropAction action = Qt::CopyAction;
    // Reordering drags the item's own model data as a move. Dragging out builds new data as a
    // copy: the hook fills it and returns false to cancel, or, without a hook, the row's cells are
    // joined by tabs.
    if (m_reorder) {
        data = mimeData({item});
        action = Qt::MoveAction;
    } else {
        data = new QMimeData;
        bool go = true;
        if (m_dragRowHook) {
            go = m_dragRowHook(row, data);
        } else {
            QStringList cells;
            for (int c = 0; c < columnCount(); ++c)
                cells.append(item->text(c));
            data->setText(cells.join('\t'));
        }
        if (!go) {
            delete data;
            return;
        }
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec runs until the drag ends, and the QDrag, a child of the list, takes over the mime data.
    drag->exec(action, action);
}

void ListBox::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);
    // Inside the list, reordering always offers a move, whatever action the base chose.
    if (m_reorder && event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void ListBox::dropEvent(QDropEvent* event)
{
    // Only moves inside a flat list are taken; drops from elsewhere, or onto a list with folders,
    // are refused.
    if (!m_reorder || event->source() != this || m_hasFolders) {
        event->ignore();
        return;
    }
    const int from = rowOfItem(currentItem());
    const QPoint pos = event->position().toPoint();
    // Dropping below a row's middle counts as after it, and dropping below all rows means the end.
    int to = rowAt(pos);
    if (to < 0)
        to = rowCount();
    else if (pos.y() > visualItemRect(rowItem(to)).center().y())
        ++to;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Dropping at the row's own place, just before or just after itself, moves nothing: from row
    // 2, a target of 2 or 3.
    if (from < 0 || to == from || to == from + 1)
        return;
    {
        Quiet quiet(m_quiet);
        QTreeWidgetItem* item = takeTopLevelItem(from);
        // Taking the item out first moves later rows up one, so a target after it is lowered.
        // Moving row 1 to before row 4 inserts at index 3, just before what was row 4.
        insertTopLevelItem(to > from ? to - 1 : to, item);
        setCurrentItem(item);
    }
    // The move runs under the guard, and rowsReordered is emitted once after it.
    emit rowsReordered();
}

}  // namespace ui
