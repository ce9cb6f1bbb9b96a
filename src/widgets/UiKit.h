#pragma once
// Small building blocks of the windows that are laid out in code: fonts in
// pixel sizes, a canvas that shows a backdrop picture, anchors that keep a
// control's distances to the edges of its parent, and a push button that
// looks like a flat link.

#include <QFont>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPainter;

namespace ui {

// The application's default family at `pixelSize` ("System"; 0 means 13).
QFont systemFont(int pixelSize = 13, bool bold = false);
// A named family at `pixelSize`; falls back to the default family when the
// system has no such font.
QFont namedFont(const QString& family, int pixelSize, bool bold = false);

// A frame one pixel wide along the inside of `rect`, as four filled strips:
// on a desktop scaled by a fraction a line drawn on whole positions loses
// sides, a fill always keeps them.
void fillFrame(QPainter& painter, const QRect& rect, const QColor& colour);

// Fills the outermost ring of `rect` again with what `drawFrame` paints there
// unscaled, when the painter's device is scaled. A style draws its frames as
// one-pixel lines on whole positions, which on a desktop scaled by a fraction
// (1.25, 1.5) leaves a side faint or a device pixel inside the edge; the
// colours come from the style itself, so every style keeps its own frame.
// `drawFrame` paints the frame in the coordinates of `rect`'s widget; only
// the opaque pixels of the ring are filled (rounded corners stay the style's).
void refillFrameRing(QPainter& painter, const QRect& rect, const std::function<void(QPainter&)>& drawFrame);

// A label that shows plain text at a fixed place.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  const QFont& font, Qt::Alignment alignment, bool multiLine);

// A canvas that draws its backdrop picture at its top left corner and nothing
// else; it takes no focus.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);
    void setBackdrop(const QImage& image);
    const QImage& backdrop() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// Keeps each registered control's distances to the edges of its parent it is
// locked to. A control locked to left and right stretches; locked to neither
// it keeps its left position (the same for top and bottom).
class Anchors : public QObject {
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    // `parent` is the widget whose size the controls follow.
    explicit Anchors(QWidget* parent);
    // Registers `control` at its present geometry against the parent's size
    // given when the layout was declared.
    void lock(QWidget* control, int edges);
    // Registers `control` at its present geometry, declared against a parent
    // of `declaredParentSize`, and moves it to where its anchors put it at the
    // parent's present size (a control made after the parent was resized).
    void lock(QWidget* control, int edges, const QSize& declaredParentSize);
    // Moves a registered control; its anchors keep the new distances.
    void place(QWidget* control, const QRect& rect);
    // `control` no longer follows the parent.
    void unlock(QWidget* control);
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        int edges;
        QRect rect;
        QSize parentSize;
    };
    void apply(const Entry& e, const QSize& now);
    QWidget* m_parent;
    std::vector<Entry> m_entries;
};

// A flat push button whose caption becomes bold while the mouse is over it.
class HoverBoldButton : public QPushButton {
    Q_OBJECT
public:
    explicit HoverBoldButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The web address shown on link buttons: the home page without scheme and
// trailing slash, with a leading blank.
QString linkCaption(const QString& url);

// Deletes every window that has no parent widget; dialogs and pop-ups go
// with their parent. A pop-up such as a combo box's list is a top-level
// widget too, but its owner keeps a plain pointer to it: deleting it on its
// own would leave that pointer dangling.
void deleteParentlessWindows();

// For a window's destructor: its controls tell it nothing any more. Qt takes
// the rest of the window down after the destructor has run; that moves the
// focus, and an open cell editor would then hand its text to handlers whose
// members are gone.
void stopControlsTelling(QWidget* window);

// Where a window goes so that its whole frame (margins `frame` around its
// content) lies within `area`: the content rectangle `wanted`, made no larger
// than the area allows (but not below `minimum`) and moved in. A window that
// cannot fit even at its minimum keeps its title bar on the area.
QRect fitWithin(const QRect& area, const QMargins& frame, const QRect& wanted, const QSize& minimum);

// Places a window before it is first shown, wholly within the free area of
// its screen: a little below and right of `cascadeFrom` when that is a shown
// window (on its screen), else in the middle of the primary screen; never at
// the corner of another shown window, but a step further on, so that windows
// made one after another all show. The frame is taken to be as wide as that
// of a window already shown. Does nothing once the window has been placed or
// shown.
void placeNewWindow(QWidget* window, const QWidget* cascadeFrom);

}  // namespace ui
