#pragma once
// Windows laid out in code declare their controls as a table of rows: a
// control's name, kind, place, anchors, font and text, and the few facts of
// its kind. `makeControl` makes one row's control; `buildControls` makes a
// whole table, names and places each control, sets its tooltip, hides it
// when asked and locks its anchors. What a window sets beyond that (hooks,
// palettes, column alignment) follows the table in the window's own code.

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>

namespace ui {

class Anchors;

enum class ControlKind {
    TabPanel,      // ui::TabPanel; `text`: the tab captions separated by '|'
    ListBox,       // ui::ListBox
    Label,         // QLabel through makeLabel
    PopupMenu,     // ui::PopupMenu; `text`: the rows separated by '|'
    ComboBox,      // QComboBox; `text`: the rows separated by '|'
    TextArea,      // ui::TextArea
    EditField,     // ExtendedEditField
    BevelButton,   // ui::BevelButton
    PushButton,    // QPushButton, never the default button unless `isDefault`
    LinkButton,    // ui::HoverBoldButton; `text`: its caption
    GroupBox,      // QGroupBox; `text`: its title
    RadioButton,   // QRadioButton in its parent's font
    CheckBox,      // QCheckBox in its parent's font
    Separator,     // a sunken horizontal line
    Panel,         // a framed panel that holds other controls
    ProgressBar,   // 0 to 100, without text
    RichTextField, // QTextEdit that takes styled text
    PictureCanvas, // ui::PictureCanvas
    Blank,         // a plain QWidget
    UpDownArrows,  // ui::UpDownArrows
    Custom,        // made by the window (see buildControls)
};
enum class Drag { None, Out, Reorder };

constexpr int kNoTab = -1;    // a control of the window itself, on no tab
constexpr int kNoFocus = -1;  // a control that never takes the focus
constexpr int kParentFont = 0;  // the control keeps its parent's font

// One control. `text` is a label's text, a text area's or field's initial
// text, a button's caption, a group box's title, or a pop-up's rows
// separated by '|'. `rect` is in the coordinates of the window's content,
// also for a control `inside` another one.
struct ControlSpec {
    const char* name;
    ControlKind kind;
    int tab = kNoTab;
    QRect rect;
    int anchors = 0;
    int focus = 0;
    int fontSize = 13;  // pixels, or kParentFont
    const char* text = "";
    const char* tooltip = "";
    bool visible = true;
    // the container control (made earlier in the same table), if any
    const char* inside = nullptr;
    // labels
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    bool wrap = false;
    // pop-up menus and combo boxes
    int chosen = -1;
    // text fields
    int maxTyped = 0;
    // list boxes
    int columns = 1;
    const char* widths = "";
    const char* headings = "";
    bool keepSelection = false;
    Drag drag = Drag::None;
    bool fixedColumns = false;
    // bevel buttons: `icon` is the window's own number of a picture
    int icon = 0;
    bool toggle = false;
    std::optional<QPoint> leftIcon = std::nullopt;  // the icon at the left edge, at this offset
    bool grey = false;
    bool menu = false;
    // push buttons
    bool isDefault = false;
};

// The picture of a bevel button's `icon` number; none for 0.
using IconLookup = std::function<QPixmap(int icon)>;
// The control of a Custom row.
using CustomMaker = std::function<QWidget*(const ControlSpec& row, QWidget* parent)>;

// One row's control, made for `parent`, with its kind's settings; neither
// named nor placed (a label has its place already).
QWidget* makeControl(const ControlSpec& row, QWidget* parent, const IconLookup& icons = {});

// Makes every row's control in table order, named, at its place, with its
// tooltip, hidden when not visible, and locked to `anchors` when the row has
// any (`anchors` may be null). A row `inside` another is its child. The
// controls by name.
QHash<QString, QWidget*> buildControls(std::span<const ControlSpec> table, QWidget* parent, Anchors* anchors,
                                       const IconLookup& icons = {}, const CustomMaker& custom = {});

// Sets `member` to the control `name` of `controls`, which is of its class.
template <class Widget>
void take(const QHash<QString, QWidget*>& controls, Widget*& member, const char* name)
{
    member = dynamic_cast<Widget*>(controls.value(QLatin1String(name)));
    Q_ASSERT(member);
}

}  // namespace ui
