#include "TabPanel.h"

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "UiKit.h"

namespace ui {

TabPanel::TabPanel(QWidget* parent) : QWidget(parent), m_tabBar(new QTabBar(this)), m_anchors(new Anchors(this))
{
    m_tabBar->setObjectName("TabBar");
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int tab) {
        emit becomingCurrent(tab);
        showTab(tab);
        emit currentChanged(tab);
    });
}

int TabPanel::addTab(const QString& caption)
{
    const int tab = m_tabBar->addTab(caption);
    fitTabs();
    return tab;
}

void TabPanel::setTabFont(const QFont& font)
{
    m_tabFont = font;
    fitTabs();
}

void TabPanel::fitTabs()
{
    QFont font = m_tabFont.pixelSize() > 0 ? m_tabFont : m_tabBar->font();
    if (m_tabFont.pixelSize() > 0) {
        m_tabBar->setFont(font);
        while (font.pixelSize() > 9 && m_tabBar->sizeHint().width() > width()) {
            font.setPixelSize(font.pixelSize() - 1);
            m_tabBar->setFont(font);
        }
    }
    m_tabBar->resize(width(), m_tabBar->sizeHint().height());
}

namespace {

// +1 for a key that chooses the next tab, -1 for the previous one, 0 for
// any other key.
int tabStep(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_PageDown: return 1;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp: return -1;
        default: return 0;
        }
    }
    const bool backwards = key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab;
    return mods == (Qt::ControlModifier | Qt::ShiftModifier) && backwards ? -1 : 0;
}

// Watches the application's key presses for the tab keys of one panel's
// window: they reach the focused control (or the window, when no control
// has the focus) only after the application's filters.
class WindowTabKeys : public QObject {
public:
    explicit WindowTabKeys(TabPanel* panel) : QObject(panel), m_panel(panel) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_panel->window() || !m_panel->isVisible() || m_panel->count() < 2)
            return false;
        const int step = tabStep(*static_cast<QKeyEvent*>(event));
        if (step == 0)
            return false;
        m_panel->setCurrentIndex((m_panel->currentIndex() + step + m_panel->count()) % m_panel->count());
        return true;
    }

private:
    TabPanel* m_panel;
};

}  // namespace

void TabPanel::takeTabKeysOfWindow()
{
    if (!m_tabKeys)
        m_tabKeys = new WindowTabKeys(this);
}

int TabPanel::count() const
{
    return m_tabBar->count();
}

int TabPanel::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void TabPanel::setCurrentIndex(int tab)
{
    m_tabBar->setCurrentIndex(tab);
}

void TabPanel::addControl(QWidget* control, int tab, const QRect& rect, int edges, bool visible)
{
    control->setParent(this);
    control->setGeometry(rect.translated(-pos()));
    if (m_entries.empty())
        m_declaredSize = size();
    m_anchors->lock(control, edges, m_declaredSize);
    m_entries.push_back({control, tab, visible});
    control->setVisible(visible && tab == currentIndex());
}

int TabPanel::tabOf(const QWidget* control) const
{
    for (const Entry& e : m_entries)
        if (e.control == control)
            return e.tab;
    return -1;
}

void TabPanel::place(QWidget* control, const QRect& rect)
{
    m_anchors->place(control, rect.translated(-pos()));
}

QRect TabPanel::contentRect(const QWidget* control) const
{
    return control->geometry().translated(pos());
}

void TabPanel::showTab(int tab)
{
    // A control that hides while it holds the focus hands it on to the next
    // field of the focus chain (a line edit reached that way selects its
    // whole text): take the focus away first. The window gives the new tab's
    // controls the focus it wants them to have (currentChanged).
    if (QWidget* focused = window()->focusWidget()) {
        for (const Entry& e : m_entries)
            if (e.tab != tab && (e.control == focused || e.control->isAncestorOf(focused))) {
                focused->clearFocus();
                break;
            }
    }
    for (const Entry& e : m_entries)
        if (e.tab != tab)
            e.control->setVisible(false);
    for (const Entry& e : m_entries)
        if (e.tab == tab)
            e.control->setVisible(e.visible);
}

void TabPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int barHeight = m_tabBar->height();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    frame.rect = rect().adjusted(0, qMax(0, barHeight - overlap), 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_tabBar->size();
    frame.tabBarRect = m_tabBar->geometry();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    drawFrame(painter, frame, this);
}

namespace {

// Where column `at` of a frame `length` wide is in the small frame: the
// ends as they are, the middle band repeated.
int inSmall(int at, int length, int end, int band)
{
    if (at < end)
        return at;
    if (at >= length - end)
        return at - length + 2 * end + band;
    return end + (at - end) % band;
}

}  // namespace

void TabPanel::drawFrame(QPainter& painter, const QStyleOptionTabWidgetFrame& frame, const QWidget* widget)
{
    QStyle* const style = widget->style();
    // The style's frame is drawn at a small size whose lines, even all four
    // sides together, are shorter than the runs the painting hands out: the
    // corners and edges (kEnd pixels) as they are and a band of kBand middle
    // rows and columns, which is repeated to the frame's size. The widened
    // frame is drawn a band of rows at a time: a window's repaint is clipped
    // to a region of many rectangles (its controls cut out), under which a
    // picture is drawn a run per rectangle in each row, and those runs too
    // are handed out from some hundred on.
    constexpr int kEnd = 6;
    constexpr int kBand = 8;
    constexpr int kSmall = 2 * kEnd + kBand;
    const QRect rect = frame.rect;
    if (rect.height() <= kSmall || rect.width() <= kSmall || painter.device()->devicePixelRatioF() != 1.0 ||
        !painter.transform().isIdentity()) {
        style->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, widget);
        return;
    }
    QImage small(kSmall, kSmall, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter smallPainter(&small);
        QStyleOptionTabWidgetFrame smallFrame = frame;
        smallFrame.rect = small.rect();
        smallFrame.tabBarRect.translate(-rect.topLeft());
        style->drawPrimitive(QStyle::PE_FrameTabWidget, &smallFrame, &smallPainter, widget);
    }
    // The small frame widened to the frame's width.
    QImage strip(rect.width(), kSmall, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSmall; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < rect.width(); ++x)
            to[x] = from[inSmall(x, rect.width(), kEnd, kBand)];
    }
    painter.drawImage(rect.topLeft(), strip, QRect(0, 0, rect.width(), kEnd));
    const int bottomStart = rect.top() + rect.height() - kEnd;
    for (int y = rect.top() + kEnd; y < bottomStart; y += kBand)
        painter.drawImage(QPoint(rect.left(), y), strip, QRect(0, kEnd, rect.width(), std::min(kBand, bottomStart - y)));
    painter.drawImage(QPoint(rect.left(), bottomStart), strip, QRect(0, kEnd + kBand, rect.width(), kEnd));
}

void TabPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTabs();
    emit resized();
}

}  // namespace ui
