/*
 * Draws and drives a QAbstractButton with either a style-drawn bevel or a flat coloured face, an
 * icon, an elided caption and, when the menu flag is on, a down arrow with a pop-up QMenu that the
 * button owns. The setters only store state and call update(), so all layout happens in paintEvent
 * from the current icon, text, placement and menu flag. Menu rows are QActions whose data holds
 * the row text as given, while the shown text has its ampersands doubled. menuRowChosen sends that
 * data back, so callers always see their own text. With the menu on, a left press pops the menu up
 * in place of the normal button press.
 */
#include "BevelButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "UiKit.h"

namespace ui {

BevelButton::BevelButton(QWidget* parent) : QAbstractButton(parent), m_menu(new QMenu(this))
{
    m_menu->setObjectName("PopupMenu");
    // The signal carries the action's data, not its shown text, so a row text containing '&' comes
    // back exactly as it was added.
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) { emit menuRowChosen(action->data().toString()); });
}

void BevelButton::setIconPlacement(IconPlacement placement, const QPoint& offset)
{
    m_placement = placement;
    m_offset = offset;
    update();
}

void BevelButton::setBackground(const QColor& color)
{
    m_background = color;
    update();
}

void BevelButton::setHasMenu(bool hasMenu)
{
    m_hasMenu = hasMenu;
    update();
}

void BevelButton::addMenuRow(const QString& text)
{
    // A lone '&' in a menu text marks a shortcut letter and is not shown, so each one is doubled
    // to show literally: "A&B" is shown from "A&&B". The unchanged text is kept as the action's
    // data for menuRowText and menuRowChosen.
    QAction* action = m_menu->addAction(QString(text).replace('&', QLatin1String("&&")));
    action->setData(text);
}

void BevelButton::addMenuSeparator()
{
    m_menu->addSeparator();
}

void BevelButton::removeAllMenuRows()
{
    m_menu->clear();
}

int BevelButton::menuRowCount() const
{
    // Separators are QActions too, so they are counted here and take up row numbers like ordinary
    // rows.
    return int(m_menu->actions().size());
}

QAction* BevelButton::menuAction(int row) const
{
    // QList::value returns null for a row out of range, and every caller checks for that.
    return m_menu->actions().value(row);
}

QString BevelButton::menuRowText(int row) const
{
    QAction* action = menuAction(row);
    return action ? action->data().toString() : QString();
}

void BevelButton::setMenuRowChecked(int row, bool checked)
{
    if (QAction* action = menuAction(row)) {
        // A row becomes checkable the first time it is checked and stays checkable when unchecked
        // later; unchecking a row that was never checked leaves it not checkable.
        action->setCheckable(checked || action->isCheckable());
        action->setChecked(checked);
    }
}

bool BevelButton::isMenuRowChecked(int row) const
{
    QAction* action = menuAction(row);
    return action && action->isChecked();
}

QSize BevelButton::sizeHint() const
{
    // The icon is measured at no more than 64×64. The caption adds its width plus 8, and 12 more
    // is added for the face. For example, a 32×32 icon with a 40-pixel caption gives 32 + 48 + 12
    // = 92 pixels wide.
    const QSize iconSize = icon().isNull() ? QSize() : icon().actualSize(QSize(64, 64));
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return QSize(iconSize.width() + textWidth + 12, qMax(iconSize.height(), fontMetrics().height()) + 8);
}

void BevelButton::mousePressEvent(QMouseEvent* event)
{
    // With a menu, a left press on an enabled button opens the menu under the button's bottom-left
    // corner and skips the base press handling.
    if (m_hasMenu && event->button() == Qt::LeftButton && isEnabled()) {
        setDown(true);
        // repaint() paints the sunken face at once rather than on a later pass of the event loop.
        repaint();
        m_menu->popup(mapToGlobal(QPoint(0, height())));
        // The single-shot connection drops itself after the first aboutToHide. A new one is made
        // on each press, so these handlers never pile up, and the button comes back up however the
        // menu closes.
        connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void BevelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A checked toggle is drawn sunken, just like a button that is held down.
    const bool sunken = isDown() || isChecked();
    if (m_background.isValid()) {
        // With a colour set, the face is a flat fill; darker(125) divides its brightness by 1.25
        // while the button is sunken.
        painter.fillRect(rect(), sunken ? m_background.darker(125) : m_background);
        ui::fillFrame(painter, rect(), palette().color(QPalette::Mid));
    } else {
        QStyleOptionButton face;
        face.initFrom(this);
        face.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        if (isChecked())
            face.state |= QStyle::State_On;
        face.features = QStyleOptionButton::None;
        style()->drawControl(QStyle::CE_PushButtonBevel, &face, &painter, this);
    }

    // right is the right edge of the room for the icon and caption; the arrow takes the last 10
    // pixels.
    int right = width();
    if (m_hasMenu) {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(width() - 11, height() / 2 - 3, 7, 7);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        right -= 10;
    }

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // The icon is fitted into the room left of the arrow, less 4 pixels each way.
    QSize iconSize = icon().isNull() ? QSize() : icon().actualSize(QSize(right - 4, height() - 4), mode);
    QRect iconRect;
    if (!iconSize.isEmpty()) {
        // Centred means centred within the room left of the arrow. At the left edge, the offset's
        // x is the left margin and its y shifts the icon from vertical centre.
        if (m_placement == IconPlacement::Centered)
            iconRect = QRect(QPoint((right - iconSize.width()) / 2, (height() - iconSize.height()) / 2), iconSize);
        else
            iconRect = QRect(QPoint(m_offset.x(), (height() - iconSize.height()) / 2 + m_offset.y()), iconSize);
        icon().paint(&painter, iconRect, Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.setFont(font());
        QRect textRect = rect();
        textRect.setRight(right);
        Qt::Alignment align = Qt::AlignCenter;
        // Only a left-edge icon pushes the caption right, starting 5 pixels past the icon and
        // left-aligned. Otherwise the caption is centred over the whole face up to right.
        if (!iconRect.isNull() && m_placement == IconPlacement::LeftEdge) {
            textRect.setLeft(iconRect.right() + 5);
            align = Qt::AlignLeft | Qt::AlignVCenter;
        }
        // Text too wide for its rectangle is cut at the right with an ellipsis, on a single line.
        painter.drawText(textRect, int(align) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }
}

}  // namespace ui
