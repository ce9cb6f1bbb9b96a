#pragma once
// A row of tabs over one page area, as the windows laid out in code use it:
// the tabs are numbered from 0, and each control belongs to one tab and is
// shown only while that tab is selected. Controls are children of the panel
// but are placed in the coordinates of the panel's parent (the window's
// content area), in which the windows declare them; they keep their
// distances to the panel's edges as their anchors say (ui::Anchors).
//
// Events:
//   becomingCurrent(int tab) a tab is about to show as the selected one,
//                            however it was chosen (a click, the arrow keys
//                            on the focused tab bar, setCurrentIndex); runs
//                            before its controls show and before
//                            currentChanged, so a window can make a tab's
//                            controls on first use.
//   currentChanged(int tab)  the selected tab changed (by the user or by
//                            setCurrentIndex with another tab).
//   resized()                the panel changed size and its controls have
//                            followed their anchors.

#include <QFont>
#include <QWidget>
#include <vector>

class QPainter;
class QStyleOptionTabWidgetFrame;
class QTabBar;

namespace ui {

class Anchors;

class TabPanel : public QWidget {
    Q_OBJECT
public:
    explicit TabPanel(QWidget* parent = nullptr);

    int addTab(const QString& caption);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int tab);
    QTabBar* tabBar() const { return m_tabBar; }
    // The captions' font; while the panel is too narrow for all tabs it is
    // made smaller (down to 9 pixels) rather than hiding tabs.
    void setTabFont(const QFont& font);
    // From now on the usual keys for the next tab (Ctrl+Tab, Ctrl+PageDown)
    // and the previous one (Ctrl+Shift+Tab, Ctrl+PageUp) choose it, round
    // the row, whichever control of the panel's window has the focus, and
    // no control gets them: a pop-up menu would take Ctrl+PageDown for its
    // next row, a list for its next page, a text area Ctrl+Tab for a tab
    // character.
    void takeTabKeysOfWindow();

    // Puts `control` on `tab` at `rect` (content-area coordinates) with the
    // anchors `edges` (ui::Anchors::Edge). An invisible control stays hidden
    // on every tab. The first call takes the panel's size as the declared
    // one; a control added after the panel was resized goes where its
    // anchors put it at the present size.
    void addControl(QWidget* control, int tab, const QRect& rect, int edges, bool visible = true);
    // The tab of a control, -1 when it is none of the panel's.
    int tabOf(const QWidget* control) const;
    // Moves a control (content-area coordinates); its anchors keep the new
    // distances from now on.
    void place(QWidget* control, const QRect& rect);
    // A control's place in content-area coordinates.
    QRect contentRect(const QWidget* control) const;
    Anchors* anchors() const { return m_anchors; }

    // Draws the style's frame of a tab page area as the style draws it. The
    // style draws the frame's edges with a translucent pen; Qt's raster
    // painting hands a line of some hundred pixels or more to its thread
    // pool, whose threads the first such painting of a process starts (some
    // milliseconds of a window's first paint). Between the corners every row
    // and every column of the frame is alike, so a large frame is drawn at a
    // small size once and its middle repeated: the same pixels, short lines.
    static void drawFrame(QPainter& painter, const QStyleOptionTabWidgetFrame& frame, const QWidget* widget);

signals:
    void becomingCurrent(int tab);
    void currentChanged(int tab);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(int tab);
    void fitTabs();
    struct Entry {
        QWidget* control;
        int tab;
        bool visible;
    };
    QTabBar* m_tabBar;
    QFont m_tabFont;
    Anchors* m_anchors;
    std::vector<Entry> m_entries;
    QSize m_declaredSize;
    QObject* m_tabKeys = nullptr;
};

}  // namespace ui
