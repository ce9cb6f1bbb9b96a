#include "UiKit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace ui {

QFont systemFont(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize > 0 ? pixelSize : 13);
    font.setBold(bold);
    return font;
}

void fillFrame(QPainter& painter, const QRect& rect, const QColor& colour)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

void refillFrameRing(QPainter& painter, const QRect& rect, const std::function<void(QPainter&)>& drawFrame)
{
    if (rect.width() <= 0 || rect.height() <= 0 || !painter.device()
        || qFuzzyCompare(painter.device()->devicePixelRatioF(), 1.0))
        return;
    QImage unscaled(rect.size(), QImage::Format_ARGB32_Premultiplied);
    unscaled.setDevicePixelRatio(1);
    unscaled.fill(Qt::transparent);
    {
        QPainter framePainter(&unscaled);
        framePainter.translate(-rect.topLeft());
        drawFrame(framePainter);
    }
    // Each side as runs of equal opaque pixels, one logical pixel deep.
    const auto refill = [&](QPoint from, QPoint step, int length) {
        int start = 0;
        for (int i = 1; i <= length; ++i) {
            const QRgb first = unscaled.pixel(from + start * step);
            if (i < length && unscaled.pixel(from + i * step) == first)
                continue;
            if (qAlpha(first) == 255) {
                const QPoint a = rect.topLeft() + from + start * step;
                const QPoint b = rect.topLeft() + from + (i - 1) * step;
                painter.fillRect(QRect(a, b), QColor::fromRgb(first));
            }
            start = i;
        }
    };
    const int w = rect.width();
    const int h = rect.height();
    refill({0, 0}, {1, 0}, w);
    refill({0, h - 1}, {1, 0}, w);
    refill({0, 0}, {0, 1}, h);
    refill({w - 1, 0}, {0, 1}, h);
}

QFont namedFont(const QString& family, int pixelSize, bool bold)
{
    QFont font = systemFont(pixelSize, bold);
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        font.setFamily(family);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  const QFont& font, Qt::Alignment alignment, bool multiLine)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    label->setWordWrap(multiLine);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The places were laid out for narrower system fonts: a one-line caption
    // that would be cut gets a smaller size instead (never below 9 pixels).
    if (!multiLine) {
        QFont fitted = font;
        while (fitted.pixelSize() > 9 && QFontMetrics(fitted).horizontalAdvance(text) > geometry.width()) {
            fitted.setPixelSize(fitted.pixelSize() - 1);
            label->setFont(fitted);
        }
    }
    return label;
}

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureCanvas::setBackdrop(const QImage& image)
{
    m_image = image;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pictures drawn for high-density screens are shown at their point size.
    QSizeF size = m_image.deviceIndependentSize();
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), size), m_image);
}

Anchors::Anchors(QWidget* parent) : QObject(parent), m_parent(parent)
{
    parent->installEventFilter(this);
}

void Anchors::lock(QWidget* control, int edges)
{
    m_entries.push_back({control, edges, control->geometry(), m_parent->size()});
}

void Anchors::lock(QWidget* control, int edges, const QSize& declaredParentSize)
{
    m_entries.push_back({control, edges, control->geometry(), declaredParentSize});
    apply(m_entries.back(), m_parent->size());
}

void Anchors::place(QWidget* control, const QRect& rect)
{
    control->setGeometry(rect);
    for (Entry& e : m_entries) {
        if (e.control == control) {
            e.rect = rect;
            e.parentSize = m_parent->size();
        }
    }
}

void Anchors::unlock(QWidget* control)
{
    std::erase_if(m_entries, [control](const Entry& e) { return e.control == control; });
}

void Anchors::apply()
{
    const QSize now = m_parent->size();
    for (const Entry& e : m_entries)
        apply(e, now);
}

void Anchors::apply(const Entry& e, const QSize& now)
{
    const int dw = now.width() - e.parentSize.width();
    const int dh = now.height() - e.parentSize.height();
    QRect r = e.rect;
    const bool l = e.edges & Left, t = e.edges & Top, rr = e.edges & Right, b = e.edges & Bottom;
    if (l && rr)
        r.setWidth(qMax(0, e.rect.width() + dw));
    else if (rr)
        r.moveLeft(e.rect.left() + dw);
    if (t && b)
        r.setHeight(qMax(0, e.rect.height() + dh));
    else if (b)
        r.moveTop(e.rect.top() + dh);
    e.control->setGeometry(r);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

HoverBoldButton::HoverBoldButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setFlat(true);
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void HoverBoldButton::enterEvent(QEnterEvent* event)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPushButton::enterEvent(event);
}

void HoverBoldButton::leaveEvent(QEvent* event)
{
    QFont f = font();
    f.setBold(false);
    setFont(f);
    QPushButton::leaveEvent(event);
}

QString linkCaption(const QString& url)
{
    const QUrl u(url);
    QString shown = u.host() + (u.path() == "/" ? QString() : u.path());
    if (shown.isEmpty())
        shown = url;
    return " " + shown;
}

void stopControlsTelling(QWidget* window)
{
    for (QObject* control : window->findChildren<QObject*>())
        control->disconnect(window);
}

void deleteParentlessWindows()
{
    // Deleting a window can delete other windows it owns: guarded pointers
    // skip those.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

QRect fitWithin(const QRect& area, const QMargins& frame, const QRect& wanted, const QSize& minimum)
{
    const QRect inner = area.marginsRemoved(frame);
    const int width = std::max(std::min(wanted.width(), inner.width()), minimum.width());
    const int height = std::max(std::min(wanted.height(), inner.height()), minimum.height());
    // Right and bottom edges first, so that the left and top edges (the
    // title bar) win when the window is larger than the area.
    const int x = std::max(std::min(wanted.x(), inner.left() + inner.width() - width), inner.left());
    const int y = std::max(std::min(wanted.y(), inner.top() + inner.height() - height), inner.top());
    return QRect(x, y, width, height);
}

// How far each new window stands below and right of the one before.
constexpr int kCascadeStep = 24;

void placeNewWindow(QWidget* window, const QWidget* cascadeFrom)
{
    static const char* const placedOnce = "qmPlacedOnScreen";
    if (!window || window->isVisible() || window->property(placedOnce).toBool())
        return;
    window->setProperty(placedOnce, true);
    const bool cascade = cascadeFrom && cascadeFrom != window && cascadeFrom->isVisible();
    QScreen* screen = cascade ? cascadeFrom->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // At least a title bar and thin borders: a window manager may tell its
    // frame late or thinner than it draws it (openbox at first tells only
    // the borders).
    QMargins frame(4, 30, 4, 4);
    const QWidget* shown = cascade ? cascadeFrom : nullptr;
    if (!shown) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && w->windowType() == Qt::Window) {
                shown = w;
                break;
            }
    }
    if (shown) {
        const QRect outer = shown->frameGeometry();
        const QRect inner = shown->geometry();
        frame = QMargins(std::max(frame.left(), inner.left() - outer.left()),
                         std::max(frame.top(), inner.top() - outer.top()),
                         std::max(frame.right(), outer.right() - inner.right()),
                         std::max(frame.bottom(), outer.bottom() - inner.bottom()));
    }
    const QRect area = screen->availableGeometry();
    QRect wanted(QPoint(), window->size());
    if (cascade)
        wanted.moveTopLeft(cascadeFrom->geometry().topLeft() + QPoint(kCascadeStep, kCascadeStep));
    else
        wanted.moveCenter(area.marginsRemoved(frame).center());
    // Some window managers (openbox) put the frame's corner where the
    // content was asked to go: room for the frame is kept on both sides, so
    // that the window lies on the area either way.
    const QMargins room(frame.left(), frame.top(), frame.right() + frame.left(), frame.bottom() + frame.top());
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    QRect placed = fitWithin(area, room, wanted, minimum);
    // Never exactly over another window (several made at once, while the
    // front window has not changed yet): each a step further down and right,
    // and where the area ends, again from its top left, a step further right.
    QList<QPoint> taken;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->windowType() == Qt::Window)
            taken << w->geometry().topLeft();
    const auto isTaken = [&taken](const QPoint& corner) {
        return std::any_of(taken.cbegin(), taken.cend(), [&corner](const QPoint& t) {
            return std::abs(t.x() - corner.x()) < kCascadeStep / 2 && std::abs(t.y() - corner.y()) < kCascadeStep / 2;
        });
    };
    const QRect first = area.marginsRemoved(room);
    int rounds = 0;
    for (int tries = 0; tries < 200 && isTaken(placed.topLeft()); ++tries) {
        wanted = placed.translated(kCascadeStep, kCascadeStep);
        QRect next = fitWithin(area, room, wanted, minimum);
        if (next.topLeft() != wanted.topLeft()) {
            // The area ends here: the next round starts at its top left.
            ++rounds;
            wanted.moveTopLeft(first.topLeft() + QPoint(rounds * kCascadeStep, 0));
            next = fitWithin(area, room, wanted, minimum);
            if (next.topLeft() != wanted.topLeft())
                break;  // no free place left: it goes where it was going
        }
        placed = next;
    }
    window->setGeometry(placed);
}

}  // namespace ui
