/*
 * Builds the two OK boxes from a table of rectangles, fills in their texts and grows the box until
 * the whole text shows. The OKBox constructor places the widgets and registers them with the
 * anchors. fill() sets the texts and then calls fitWholeText, which enlarges the box through
 * setBoxSize and, as a last step, moves the body text into a scroll area. OKDialog and
 * OKSheetDialog differ only in their rectangles, window flags, size limits and modality. OKDialog
 * is filled later through InitOKDialog; the sheet is filled in its own constructor.
 */
#include "OKDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

#include "App.h"
#include "ShellPictures.h"
#include "UiKit.h"

OKBox::OKBox(const Places& p, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Quillmark"));
    resize(p.window);
    m_anchors = new ui::Anchors(this);
    HeaderText = ui::makeLabel(this, "HeaderText", QString(), p.header, ui::systemFont(13, true),
                               Qt::AlignLeft, true);
    SubText = ui::makeLabel(this, "SubText", QString(), p.sub, ui::systemFont(12), Qt::AlignLeft, true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(p.ok);
    OKButton->setFont(ui::systemFont());
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    Canvas1 = new ui::PictureCanvas(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setGeometry(p.canvas);
    Canvas1->setBackdrop(shellPicture("warning"));
    BevelButton1 = new ui::HoverBoldButton(ui::linkCaption(QStringLiteral(QM_HOMEPAGE_URL)), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(p.bevel);
    BevelButton1->setFont(ui::systemFont(10));
    BevelButton1->setStyleSheet(QStringLiteral("text-align: left;"));

    // The lock flags decide how each widget follows the box when m_anchors->apply() runs after a
    // resize. fitWholeText counts on SubText, locked on all sides, taking the height the box
    // gains.
    m_anchors->lock(HeaderText, ui::Anchors::Left | ui::Anchors::Top | ui::Anchors::Right);
    m_anchors->lock(SubText, ui::Anchors::All);
    m_anchors->lock(OKButton, ui::Anchors::Right | ui::Anchors::Bottom);
    m_anchors->lock(Canvas1, 0);
    m_anchors->lock(BevelButton1, ui::Anchors::Left | ui::Anchors::Right | ui::Anchors::Bottom);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(BevelButton1, &QPushButton::clicked, this, [] { App::instance().ShowHLQhomepage(); });
}

void OKBox::fill(const QString& header, const QString& text, const QString& caption)
{
    HeaderText->setText(header);
    SubText->setText(text);
    // An empty caption keeps the button's current text, "OK" from the constructor.
    if (!caption.isEmpty())
        OKButton->setText(caption);
    // Runs after the texts are set, because the fitting measures them with heightForWidth.
    fitWholeText();
}

namespace {
// Room kept free beside the box on the screen (its frame, the panel).
constexpr int kScreenMargin = 80;
}  // namespace

void OKBox::setBoxSize(const QSize& size)
{
    // Equal minimum and maximum sizes mean the size was fixed (the sheet), and resize() would be
    // held to the old fixed size, so the fixed size itself is moved. Either way the anchors then
    // move the children to the new size.
    if (minimumSize() == maximumSize())
        setFixedSize(size);
    else
        resize(size);
    m_anchors->apply();
}

void OKBox::fitWholeText()
{
    // After the first scroll fallback SubText sits in the scroll area's viewport, so any later
    // fill leaves the layout as it is.
    if (SubText->parentWidget() != this)
        return;  // fitted already
    // Qt breaks a word longer than the line (a path) anywhere: only the
    // height grows.
    const QScreen* shown = screen();
    // Without a screen there is no cap on the height.
    const int room = shown ? shown->availableGeometry().height() - kScreenMargin : QWIDGETSIZE_MAX;
    // A header of more lines moves the text down.
    const int headerMore = HeaderText->heightForWidth(HeaderText->width()) - HeaderText->height();
    if (headerMore > 0) {
        setBoxSize(QSize(width(), height() + headerMore));
        m_anchors->place(HeaderText, HeaderText->geometry().adjusted(0, 0, 0, headerMore));
        m_anchors->place(SubText, SubText->geometry().adjusted(0, headerMore, 0, 0));
    }
    const int textMore = SubText->heightForWidth(SubText->width()) - SubText->height();
    // The growth is capped by the screen room but never shrinks the box. At height 176 with
    // textMore 300: room 700 gives 476, room 400 gives 400, room 150 keeps 176.
    if (textMore > 0)
        setBoxSize(QSize(width(), std::max(height(), std::min(height() + textMore, room))));
    const QRect place = SubText->geometry();
    // Checks again at the width the text now has; it still overflows only when the screen cap
    // stopped the growth.
    if (SubText->heightForWidth(place.width()) <= place.height())
        return;
    // Longer than the screen allows: the text scrolls in its place.
    auto* area = new QScrollArea(this);
    area->setObjectName("SubTextArea");
    area->setFrameShape(QFrame::NoFrame);
    area->setGeometry(place);
    area->viewport()->setAutoFillBackground(false);
    // Letting the label follow the area's width while the horizontal bar stays off keeps the text
    // wrapping, so it scrolls only vertically.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label is unlocked before it is reparented, and the area takes over its place and its
    // all-sides lock.
    m_anchors->unlock(SubText);
    area->setWidget(SubText);
    SubText->setAutoFillBackground(false);
    m_anchors->lock(area, ui::Anchors::All);
    area->show();
}

void OKBox::keyPressEvent(QKeyEvent* event)
{
    // QDialog would treat Escape as reject.
    if (event->key() == Qt::Key_Escape) {  // no cancel button
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

OKDialog::OKDialog(QWidget* parent)
    : OKBox({QSize(431, 176), QRect(80, 13, 336, 18), QRect(80, 36, 336, 93), QRect(289, 141, 127, 22),
             QRect(20, 13, 48, 48), QRect(20, 141, 249, 22)},
            parent)
{
    setObjectName("OKDialog");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // A small minimum makes the minimum size differ from the maximum, so setBoxSize resizes this
    // box instead of fixing its size.
    setMinimumSize(64, 64);
    setModal(true);
}

void OKDialog::InitOKDialog(const QString& header, const QString& text, const QString& caption)
{
    fill(header, text, caption);
}

OKSheetDialog::OKSheetDialog(const QString& header, const QString& text, const QString& caption,
                             QWidget* parent)
    : OKBox({QSize(438, 189), QRect(82, 26, 329, 18), QRect(82, 56, 329, 79), QRect(291, 147, 127, 24),
             QRect(20, 26, 48, 48), QRect(20, 147, 241, 22)},
            parent)
{
    setObjectName("OKSheetDialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is fixed before fill() so that fitWholeText grows the sheet through setFixedSize.
    setFixedSize(438, 189);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    fill(header, text, caption);
}

void OKSheetDialog::closeEvent(QCloseEvent* event)
{
    // A sheet has no close button; only its OK button ends it.
    if (result() != QDialog::Accepted && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
