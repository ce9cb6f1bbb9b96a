/*
 * Turns ControlSpec rows into Qt widgets. makeBare picks a factory for each kind, makeControl adds
 * the font, and buildControls walks a table in order, finding each row's container by name among
 * the controls made so far. Rects in a table are in the window's content coordinates, so
 * buildControls converts each one to its container's coordinates before the control is made and
 * placed. The resulting hash maps each row's name to its widget, for later lookup with take().
 */
#include "ControlTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "BevelButton.h"
#include "ExtendedEditField.h"
#include "ListBox.h"
#include "PopupMenu.h"
#include "TabPanel.h"
#include "TextField.h"
#include "UiKit.h"
#include "UpDownArrows.h"

namespace ui {

namespace {

QStringList rowsOf(const QString& text)
{
    // An empty text gives no rows rather than one empty row; "a|b" gives two.
    return text.isEmpty() ? QStringList() : text.split('|');
}

QFrame* makeFrame(QWidget* parent, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    return frame;
}

TabPanel* makeTabPanel(const ControlSpec& row, const QString& text, QWidget* parent)
{
    auto* panel = new TabPanel(parent);
    panel->setGeometry(row.rect);
    panel->setTabFont(systemFont(row.fontSize));
    // Unlike rowsOf, this split turns an empty text into one tab with an empty caption.
    for (const QString& caption : text.split('|'))
        panel->addTab(caption);
    // The tab font is set here, so makeControl leaves a tab panel's font alone.
    panel->setCurrentIndex(0);
    return panel;
}

ListBox* makeListBox(const ControlSpec& row, QWidget* parent)
{
    auto* list = new ListBox(parent, row.columns);
    // widths and headings are C strings; an empty one (first character zero) leaves the list's own
    // default.
    if (*row.widths)
        list->setColumnWidths(QString::fromUtf8(row.widths));
    if (*row.headings)
        list->setHeadings(QString::fromUtf8(row.headings).split('|'));
    list->setKeepSelection(row.keepSelection);
    // Dragging out and reordering exclude each other; Drag::None leaves both off.
    if (row.drag == Drag::Out)
        list->setDragRowsOut(true);
    else if (row.drag == Drag::Reorder)
        list->setReorderRows(true);
    if (row.fixedColumns)
        list->header()->setSectionsMovable(false);
    return list;
}

PopupMenu* makePopupMenu(const ControlSpec& row, const QString& text, QWidget* parent)
{
    auto* popup = new PopupMenu(parent);
    popup->addRows(rowsOf(text));
    // The default chosen of -1 keeps the widget's own first choice.
    if (row.chosen >= 0)
        popup->setSelectedRow(row.chosen);
    return popup;
}

QComboBox* makeComboBox(const ControlSpec& row, const QString& text, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(rowsOf(text));
    if (row.chosen >= 0)
        box->setCurrentIndex(row.chosen);
    return box;
}

TextArea* makeTextArea(const QString& text, QWidget* parent)
{
    auto* area = new TextArea(parent);
    area->setText(text);
    return area;
}

ExtendedEditField* makeEditField(const ControlSpec& row, const QString& text, QWidget* parent)
{
    auto* field = new ExtendedEditField(parent);
    // The row's maxTyped limit, 0 by default, is passed on as it is.
    field->setMaxTypedLength(row.maxTyped);
    field->setText(text);
    return field;
}

BevelButton* makeBevelButton(const ControlSpec& row, const QString& text, QWidget* parent, const IconLookup& icons)
{
    auto* button = new BevelButton(parent);
    // Icon number 0 means no icon, and without a lookup function no icon is set at all.
    if (row.icon != 0 && icons)
        button->setIcon(QIcon(icons(row.icon)));
    button->setText(text);
    button->setToggle(row.toggle);
    if (row.leftIcon)
        button->setIconPlacement(BevelButton::IconPlacement::LeftEdge, *row.leftIcon);
    if (row.grey)
        button->setBackground(QColor(210, 210, 210));
    button->setHasMenu(row.menu);
    // Only the kNoFocus value (-1) keeps the button out of the focus chain; any other focus value
    // leaves Qt's default.
    if (row.focus == kNoFocus)
        button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* makePushButton(const ControlSpec& row, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // With auto-default off, taking the focus in a dialog does not make the button the default;
    // only isDefault does.
    button->setAutoDefault(false);
    button->setDefault(row.isDefault);
    return button;
}

QProgressBar* makeProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QTextEdit* makeRichTextField(QWidget* parent)
{
    auto* field = new QTextEdit(parent);
    field->setAcceptRichText(true);
    return field;
}

// The control without its font.
QWidget* makeBare(const ControlSpec& row, QWidget* parent, const IconLookup& icons)
{
    // The text is converted from UTF-8 once for whichever factory needs it.
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case ControlKind::TabPanel: return makeTabPanel(row, text, parent);
    case ControlKind::ListBox: return makeListBox(row, parent);
    case ControlKind::PopupMenu: return makePopupMenu(row, text, parent);
    case ControlKind::ComboBox: return makeComboBox(row, text, parent);
    case ControlKind::TextArea: return makeTextArea(text, parent);
    case ControlKind::EditField: return makeEditField(row, text, parent);
    case ControlKind::BevelButton: return makeBevelButton(row, text, parent, icons);
    case ControlKind::PushButton: return makePushButton(row, text, parent);
    case ControlKind::LinkButton: return new HoverBoldButton(text, parent);
    case ControlKind::GroupBox: return new QGroupBox(text, parent);
    case ControlKind::RadioButton: return new QRadioButton(text, parent);
    case ControlKind::CheckBox: return new QCheckBox(text, parent);
    case ControlKind::Separator: return makeFrame(parent, QFrame::HLine, QFrame::Sunken);
    case ControlKind::Panel: return makeFrame(parent, QFrame::StyledPanel, QFrame::Plain);
    case ControlKind::ProgressBar: return makeProgressBar(parent);
    case ControlKind::RichTextField: return makeRichTextField(parent);
    case ControlKind::PictureCanvas: return new PictureCanvas(parent);
    case ControlKind::Blank: return new QWidget(parent);
    case ControlKind::UpDownArrows: return new UpDownArrows(parent);
    case ControlKind::Label:
    // Labels are made by makeControl and Custom rows by the CustomMaker in buildControls, so both
    // give null here.
    case ControlKind::Custom: break;
    }
    return nullptr;
}

}  // namespace

QWidget* makeControl(const ControlSpec& row, QWidget* parent, const IconLookup& icons)
{
    // A label gets its name, bold flag, alignment, wrapping and rect from makeLabel itself, and
    // skips the font step below.
    if (row.kind == ControlKind::Label)
        return makeLabel(parent, QString::fromLatin1(row.name), QString::fromUtf8(row.text), row.rect,
                         systemFont(row.fontSize, row.bold), row.align, row.wrap);
    QWidget* control = makeBare(row, parent, icons);
    // kParentFont (0) leaves the inherited font. Tab panels skip this step because their tab font
    // is already set.
    if (control && row.fontSize != kParentFont && row.kind != ControlKind::TabPanel)
        control->setFont(systemFont(row.fontSize));
    return control;
}

QHash<QString, QWidget*> buildControls(std::span<const ControlSpec> table, QWidget* parent, Anchors* anchors,
                                       const IconLookup& icons, const CustomMaker& custom)
{
    QHash<QString, QWidget*> made;
    for (const ControlSpec& row : table) {
        // A row names its container in `inside`, and that container must come earlier in the
        // table, since it is looked up among the controls made so far.
        QWidget* container = row.inside ? made.value(QLatin1String(row.inside)) : parent;
        Q_ASSERT(container);
        // A label fits its text to its width: it is made at its own place.
        QRect place = row.rect;
        // Each ancestor's position up to the window is subtracted. For example, a row at (100, 80)
        // inside a panel at (20, 30) in the window lands at (80, 50) in the panel.
        for (QWidget* p = container; p != parent; p = p->parentWidget())
            place.translate(-p->pos());
        // The factory gets a copy with the local rect, so a label is made at its final place.
        ControlSpec local = row;
        local.rect = place;
        // A Custom row calls `custom`, which must then be set, since an empty std::function throws
        // std::bad_function_call. Every factory must return a control, because it is used at once.
        QWidget* control = row.kind == ControlKind::Custom ? custom(local, container)
                                                           : makeControl(local, container, icons);
        control->setObjectName(QLatin1String(row.name));
        // The geometry is applied to every control, including those whose factory already placed
        // them.
        control->setGeometry(place);
        if (*row.tooltip)
            control->setToolTip(QString::fromUtf8(row.tooltip));
        if (!row.visible)
            control->hide();
        // Anchors are locked only when an Anchors object was given and the row has nonzero anchor
        // flags.
        if (anchors && row.anchors)
            anchors->lock(control, row.anchors);
        // QHash::insert replaces an existing name, so with duplicate names the later control is
        // the one found.
        made.insert(control->objectName(), control);
    }
    return made;
}

}  // namespace ui
