/*
 * Builds and shows the single non-modal about window: a fixed 484×238 dialog with a backdrop
 * picture behind its controls, the lettering picture, a subtitle, an OK button that closes it, a
 * homepage button that calls App, and the version text. instance() creates it on first use through
 * g_about, and exists() asks the same holder. The constructor fills the version text once through
 * Event_Open; it stays "-" when App has no version info.
 */
#include "AboutDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "App.h"
#include "OneInstance.h"
#include "ShellPictures.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {
ui::OneInstance<AboutDialog> g_about;
}

AboutDialog& AboutDialog::instance()
{
    return g_about.get([] { return new AboutDialog; });
}

bool AboutDialog::exists()
{
    return g_about.exists();
}

AboutDialog::AboutDialog()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint)
{
    // paintEvent draws this picture behind the children only when it is not null.
    m_backdrop = shellPicture("about_bg_hlq");
    setObjectName("AboutDialog");
    setWindowTitle(QStringLiteral("Über dieses Programm..."));
    setFixedSize(484, 238);
    setModal(false);
    // Closing deletes the dialog, so the next instance() call goes through g_about again.
    setAttribute(Qt::WA_DeleteOnClose);

    Canvas1 = new ui::PictureCanvas(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setBackdrop(shellPicture("Qm11Schriftzug"));
    Canvas1->setGeometry(65, 109, 371, 46);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(186, 175, 113, 22);
    OKButton->setFont(ui::systemFont());
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QWidget::close);

    StaticText2 = ui::makeLabel(this, "StaticText2",
                                QStringLiteral("Formulierungshilfen für Zeugnisse – für Lehrerinnen und Lehrer"),
                                QRect(21, 146, 446, 33), ui::namedFont("Geneva", 9), Qt::AlignHCenter, true);
    StaticText2->setStyleSheet(QStringLiteral("color: black;"));
    // In the middle of its box: below the lettering, above the OK button.
    StaticText2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    BevelButton1 = new ui::HoverBoldButton(QStringLiteral("Quillmark – www.quillmark.de"), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(-3, 217, 490, 22);
    BevelButton1->setFont(ui::systemFont(9));
    connect(BevelButton1, &QPushButton::clicked, this, [] { App::instance().ShowHLQhomepage(); });

    VersionInfoText = ui::makeLabel(this, "VersionInfoText", QStringLiteral("-"), QRect(329, 191, 142, 18),
                                    ui::systemFont(10), Qt::AlignRight, false);
    VersionInfoText->setStyleSheet(QStringLiteral("color: black;"));

    // Called only here, so the version text reflects App's version info at construction time.
    Event_Open();
}

void AboutDialog::Event_Open()
{
    // Without version info the label keeps its initial text "-".
    if (!App::instance().versionInfo())
        return;
    const VersionInfo& v = *App::instance().versionInfo();
    VersionInfoText->setText(v.pShortVersion + " Build " + text::format(v.pNonReleaseVersion, "###"));
}

void AboutDialog::paintEvent(QPaintEvent* event)
{
    if (!m_backdrop.isNull()) {
        QPainter p(this);
        // The backdrop is stretched to the dialog's full rectangle.
        p.drawImage(rect(), m_backdrop);
    }
    QDialog::paintEvent(event);
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    // Return presses OK (the default button); Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Escape and returning keeps it from QDialog::keyPressEvent, which would
        // otherwise reject and close the dialog. Other keys, including Return, still reach
        // QDialog, which presses the default OK button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
