#pragma once
// Asked on the first launch of a new version: for which country the program
// is set up. "Weiter" puts the chosen country's sentence database into the
// preferences in memory (nothing is saved here) and closes the window; there
// is no other way to close it.

#include <QDialog>
#include <QIcon>

class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;
namespace ui {
class PictureCanvas;
}

// A row of segments of which one is selected at a time, drawn in the
// selection colour and bold. An "&" in a caption gives the segment an access
// key (Alt and the letter).
class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget* parent = nullptr);
    void addSegment(const QString& caption, const QIcon& icon, int width);
    // Gives the segments the control's width, shared in proportion.
    void sizeToFit();
    int segmentCount() const;
    QToolButton* segment(int index) const;
    // The selected segment; -1 when none.
    int selectedIndex() const;
    void setSelected(int index);
    // Moves the selection `step` segments on (the arrow keys), never beyond
    // the first or the last, as a press on that segment.
    void step(int step);

signals:
    void pressed(int index);

private:
    QButtonGroup* m_group;
    QList<int> m_widths;
};

class FirstLaunchChooser : public QDialog {
    Q_OBJECT
public:
    explicit FirstLaunchChooser(QWidget* parent = nullptr);

    ui::PictureCanvas* Canvas1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* DoneButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    SegmentedButton* CountrySegmentedButton = nullptr;

    void DoneButton_Action();
    void CountrySegmentedButton_Pressed(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_done = false;
};
