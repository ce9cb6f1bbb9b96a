/*
 * Provides the single please-wait window, made on the first `instance` call through `g_wait`. It
 * holds a label and a `ProgressWheel` whose timer turns a twelve-spoke wheel only while the wheel
 * is shown. Showing the window places it over the front window, and closing it is refused.
 */
#include "WaitMessagesWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "Menu.h"
#include "OneInstance.h"
#include "UiKit.h"

namespace {
ui::OneInstance<WaitMessagesWindow> g_wait;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    // 80 ms per step over 12 steps makes one full turn every 960 ms.
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::WindowText);
        // The opacity runs from 0.15 up to 1.0 around the wheel. With m_step 3, spoke 3 gets 0.15
        // and spoke 2 gets 1.0, so the brightest spoke sits just behind the step.
        c.setAlphaF(0.15 + 0.85 * (((i - m_step + 12) % 12) / 11.0));
        // The pen is never thinner than 1.5; at 16 px, r is 8 and the width is about 1.78.
        p.setPen(QPen(c, qMax(1.5, r / 4.5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        // Twelve turns of 30 degrees bring the painter back to where it started.
        p.rotate(30);
    }
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    // The timer runs only between show and hide, so a hidden wheel costs no repaints.
    m_timer->start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

WaitMessagesWindow& WaitMessagesWindow::instance()
{
    return g_wait.get([] { return new WaitMessagesWindow; });
}

bool WaitMessagesWindow::exists()
{
    return g_wait.exists();
}

WaitMessagesWindow::WaitMessagesWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("WaitMessagesWindow");
    setWindowTitle(QStringLiteral("Bitte warten..."));
    setFixedSize(299, 64);
    // Not a document window: "Schließen" never closes it.
    setProperty("qmNoDocument", true);
    MessageText = ui::makeLabel(this, "MessageText", QStringLiteral("Bitte warten..."), QRect(63, 19, 216, 35),
                                ui::systemFont(), Qt::AlignLeft, true);
    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName("ProgressWheel1");
    ProgressWheel1->setGeometry(20, 19, 16, 16);
}

void WaitMessagesWindow::showEvent(QShowEvent* event)
{
    // Placed over the window in front, or in the middle of the screen.
    if (QWidget* front = Menu::frontWindow(); front && front != this) {
        const QRect g = front->frameGeometry();
        // Centred across the front window, 40 px below the top of its frame.
        move(g.center().x() - width() / 2, g.top() + 40);
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        // With neither a front window nor a screen, the window is not moved.
        move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void WaitMessagesWindow::closeEvent(QCloseEvent* event)
{
    // Only its caller hides it.
    event->ignore();
}
