/*
 * Defines a segmented choice control and the modal first-launch dialog that uses it to pick a
 * country. SegmentedButton keeps an exclusive QButtonGroup whose ids are the segment indices, plus
 * a parallel list of requested widths that sizeToFit turns into geometry. The dialog places its
 * controls at fixed positions and maps the arrow keys to step(). On "Weiter" it writes the chosen
 * country's database name into the in-memory preferences, sets m_done and accepts. keyPressEvent
 * and closeEvent refuse every other way out.
 */
#include "FirstLaunchChooser.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "App.h"
#include "ShellPictures.h"
#include "UiKit.h"

SegmentedButton::SegmentedButton(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    // Exclusive, so checking one segment unchecks the one before; selectedIndex() therefore names
    // at most one segment.
    m_group->setExclusive(true);
    // idClicked fires only for user clicks and carries the segment index as its id. Selections
    // made by setSelected() emit nothing, which is why step() emits pressed itself.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedButton::pressed);
    // The chosen segment must stand out at a glance, in light and dark
    // appearance alike.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(dark); background: palette(button); color: palette(button-text); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " font-weight: bold; }"));
}

void SegmentedButton::addSegment(const QString& caption, const QIcon& icon, int width)
{
    auto* b = new QToolButton(this);
    // The current count is the new segment's index, so the object names run Segment0, Segment1 and
    // so on.
    b->setObjectName(QStringLiteral("Segment%1").arg(m_widths.size()));
    b->setText(caption);
    b->setIcon(icon);
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);  // the Tab key skips the control
    b->setFont(ui::systemFont());
    // Each segment after the first drops its left border, so two neighbouring borders do not draw
    // a double line.
    if (!m_widths.isEmpty())
        b->setStyleSheet(QStringLiteral("border-left: none;"));  // one line between two segments
    // The id equals the position, so segment(i), selectedIndex() and the order of addSegment calls
    // all agree.
    m_group->addButton(b, int(m_widths.size()));
    m_widths << width;
    // Each addition lays out every segment again against the control's current width.
    sizeToFit();
}

void SegmentedButton::sizeToFit()
{
    int total = 0;
    for (int w : m_widths)
        total += w;
    int x = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        // The last segment takes whatever width is left, so rounding never leaves a gap. Example:
        // widths 183 and 183 at a control width of 300 give the first 183*300/366 = 150, and the
        // last the remaining 150. With a total of 0, every segment but the last gets no width.
        const int w = (i == m_widths.size() - 1) ? width() - x
                                                  : (total > 0 ? m_widths[i] * width() / total : 0);
        segment(i)->setGeometry(x, 0, w, height());
        x += w;
    }
}

int SegmentedButton::segmentCount() const
{
    return int(m_widths.size());
}

QToolButton* SegmentedButton::segment(int index) const
{
    return qobject_cast<QToolButton*>(m_group->button(index));
}

int SegmentedButton::selectedIndex() const
{
    // checkedId() gives -1 while no segment is checked.
    return m_group->checkedId();
}

void SegmentedButton::setSelected(int index)
{
    // An index with no segment is ignored, and the selection stays as it was.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

void SegmentedButton::step(int step)
{
    // Example with two segments: from 1, step +1 clamps to 1 and returns without a signal. With
    // nothing selected (-1), step +1 selects 0.
    const int index = std::clamp(selectedIndex() + step, 0, segmentCount() - 1);
    if (index == selectedIndex() || !m_group->button(index))
        return;
    setSelected(index);
    emit pressed(index);
}

FirstLaunchChooser::FirstLaunchChooser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FirstLaunchChooser");
    setWindowTitle(QStringLiteral("Willkommen bei Quillmark"));
    setFixedSize(488, 391);
    setModal(true);

    Canvas1 = new ui::PictureCanvas(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setBackdrop(shellPicture("Qm11Schriftzug"));
    Canvas1->setGeometry(63, 29, 373, 46);

    StaticText2 = ui::makeLabel(this, "StaticText2",
                                QStringLiteral("Geschrieben vom Quillmark-Team"),
                                QRect(121, 69, 259, 21), ui::namedFont("Geneva", 9), Qt::AlignHCenter, false);

    DoneButton = new QPushButton(QStringLiteral("Weiter"), this);
    DoneButton->setObjectName("DoneButton");
    DoneButton->setGeometry(121, 335, 259, 28);
    DoneButton->setFont(ui::systemFont());
    DoneButton->setDefault(true);
    connect(DoneButton, &QPushButton::clicked, this, &FirstLaunchChooser::DoneButton_Action);

    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Voreinstellungen für welches Land?"),
                           QRect(110, 125, 269, 37), ui::systemFont(14, true), Qt::AlignHCenter, true);

    Label2 = ui::makeLabel(
        this, "Label2",
        QStringLiteral("Betrifft die in den Formulierungen verwendete Sprache und die Notenstufen.") + "\n" +
            QStringLiteral("Sie können diese Einstellungen jederzeit über den Menüpunkt \"Voreinstellungen\" ändern."),
        QRect(63, 214, 373, 55), ui::systemFont(10), Qt::AlignHCenter, true);

    CountrySegmentedButton = new SegmentedButton(this);
    CountrySegmentedButton->setObjectName("CountrySegmentedButton");
    CountrySegmentedButton->setGeometry(63, 166, 366, 24);
    // Alt+D and Alt+S choose a country.
    CountrySegmentedButton->addSegment(QStringLiteral(" &Deutschland"),
                                       QIcon(QPixmap::fromImage(shellPicture("Flag_D"))), 183);
    CountrySegmentedButton->addSegment(QStringLiteral(" &Schweiz"),
                                       QIcon(QPixmap::fromImage(shellPicture("Flag_CH"))), 183);
    // Lays the segments out against the geometry set above, now that both are added.
    CountrySegmentedButton->sizeToFit();
    // Segment 0 starts selected, so "Weiter" always has a country to store.
    CountrySegmentedButton->setSelected(0);
    connect(CountrySegmentedButton, &SegmentedButton::pressed, this,
            &FirstLaunchChooser::CountrySegmentedButton_Pressed);
    // The Tab key skips the segments, and "Weiter" keeps the focus: the
    // arrows move the choice from wherever the focus is.
    for (const auto& [key, step] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto* arrow = new QShortcut(QKeySequence(key), this);
        connect(arrow, &QShortcut::activated, this, [this, step] { CountrySegmentedButton->step(step); });
    }

    // The focus stays on "Weiter" because the segments refuse focus; Return, as the default
    // button, also triggers it.
    DoneButton->setFocus();
}

void FirstLaunchChooser::CountrySegmentedButton_Pressed(int)
{
    // The control moves the selection itself.
}

void FirstLaunchChooser::DoneButton_Action()
{
    const int index = CountrySegmentedButton->selectedIndex();
    // Without preferences nothing is stored, but the dialog still closes.
    if (App::instance().prefs()) {
        PreferencesClass& prefs = *App::instance().prefs();
        // Indices follow the addSegment order above. Any other index stores nothing.
        if (index == 0)
            prefs.SetSentencesDBName(QStringLiteral("Rodazizizaroveverid2010.avo"));
        else if (index == 1)
            prefs.SetSentencesDBName(QStringLiteral("Rurizazaririvuzezoz2010-Schweiz.rbd"));
    }
    // Set before accept(), so that closeEvent no longer refuses the close that follows.
    m_done = true;
    accept();
}

void FirstLaunchChooser::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject a QDialog; accepting the event here stops it from reaching the base
    // handler.
    if (event->key() == Qt::Key_Escape) {  // no cancel button
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FirstLaunchChooser::closeEvent(QCloseEvent* event)
{
    // No close button: "Weiter" is the only way out.
    if (!m_done) {
        // Ignoring the event keeps the window open against a close from the window system, such as
        // a keyboard close request.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
