#pragma once
// Helpers for tests of what a control shows when the keyboard focus
// reaches it.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdlib>

namespace focusmark {

// The control Shift+Tab would reach from `w`: the one whose Tab leads to `w`.
inline QWidget* reachedBefore(QWidget* w)
{
    for (QWidget* p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain())
        if (p->isVisible() && p->isEnabled() && (p->focusPolicy() & Qt::TabFocus))
            return p;
    return nullptr;
}

// Pixels in which two pictures of one widget differ by `least` or more (the
// sum of the red, green and blue differences).
inline int differingPixels(const QImage& a, const QImage& b, int least = 1)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                 >= least;
        }
    return n;
}

// A change the eye sees when the focus arrives: a line as long as the widget
// is wide at least, not the faint change of a chosen row's shade.
inline bool visiblyDifferent(const QImage& a, const QImage& b, int width)
{
    return differingPixels(a, b, 60) >= width;
}

}  // namespace focusmark
