#include "TabPanel.h"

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
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TabPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTabs();
    emit resized();
}

}  // namespace ui
