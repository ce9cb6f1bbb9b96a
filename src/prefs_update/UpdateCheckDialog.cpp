#include "UpdateCheckDialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include "App.h"
#include "AppWindows.h"
#include "INetSupport.h"
#include "TextFunctions.h"
#include "UiKit.h"
#include "WaitMessagesWindow.h"

namespace {

QPointer<UpdateCheckDialog> g_sheet;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(ui::systemFont());
    // Neither button answers Return.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

UpdateCheckDialog& UpdateCheckDialog::instance()
{
    if (!g_sheet)
        g_sheet = new UpdateCheckDialog;
    return *g_sheet;
}

bool UpdateCheckDialog::exists()
{
    return !g_sheet.isNull();
}

void UpdateCheckDialog::registerClass()
{
    appwindows::registry().updateCheck = [] { runCheck(); };
}

void UpdateCheckDialog::runCheck()
{
    std::optional<VersionInfo> latest;
    std::optional<VersionInfo> updateFrom;
    QString downloadURL;
    int result = 0;
    {
        // The reply may take up to 15 s: the teacher sees that the check runs.
        WaitMessagesWindow& wait = WaitMessagesWindow::instance();
        wait.MessageText->setText(QStringLiteral("Suche nach Aktualisierungen..."));
        wait.show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto busy = qScopeGuard([&wait] {
            QApplication::restoreOverrideCursor();
            wait.hide();
        });
        result = INetSupport::getLatestVersion(INetSupport::versionInfoAddress(), latest, updateFrom, downloadURL);
    }
    if (result != 0 || !App::exists())
        return;
    App& app = App::instance();
    std::optional<VersionInfo> current;
    if (app.pVersionInfo)
        current = *app.pVersionInfo;
    UpdateCheckDialog& sheet = instance();
    sheet.SetContent(latest, updateFrom, current, downloadURL);
    app.services().dialogs->exec(sheet);
    // However the sheet was closed, the next check starts with a new one.
    delete g_sheet.data();
}

UpdateCheckDialog::UpdateCheckDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("UpdateCheckDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Aktualisierungen"));
    // A sheet without a parent window: modal for the whole application.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(486, 224);
    setFont(ui::systemFont());

    Canvas1 = new QWidget(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setGeometry(20, 15, 37, 35);

    const QFont font = ui::systemFont();
    StaticText3 = ui::makeLabel(this, "StaticText3", QStringLiteral("Quillmark Aktualisierungen:"),
                                QRect(79, 15, 387, 20), font, Qt::AlignLeft, false);
    auto* line = new QFrame(this);
    line->setObjectName("Separator1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(79, 38, 387, 3);
    Separator1 = line;
    StaticText1 = ui::makeLabel(this, "StaticText1", QStringLiteral("Ihre Version:"), QRect(79, 47, 100, 20), font,
                                Qt::AlignLeft, false);
    AppVersionText = ui::makeLabel(this, "AppVersionText", QStringLiteral("-"), QRect(210, 47, 100, 20), font,
                                   Qt::AlignLeft, false);
    StaticText2 = ui::makeLabel(this, "StaticText2", QStringLiteral("Neueste Version:"), QRect(79, 79, 119, 20),
                                font, Qt::AlignLeft, false);
    LatestVersionText = ui::makeLabel(this, "LatestVersionText", QStringLiteral("-"), QRect(210, 79, 100, 20),
                                      font, Qt::AlignLeft, false);
    DownloadButton = makeButton(this, "DownloadButton", QStringLiteral("Download"), QRect(356, 77, 110, 22));
    MessageText = ui::makeLabel(this, "MessageText", QStringLiteral("-"), QRect(79, 111, 387, 63),
                                ui::systemFont(11), Qt::AlignLeft | Qt::AlignTop, true);
    BevelButton1 = new ui::HoverBoldButton(ui::linkCaption(QStringLiteral(QM_HOMEPAGE_URL)), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(79, 182, 211, 22);
    BevelButton1->setFont(ui::systemFont(10));
    BevelButton1->setAutoDefault(false);
    CloseWindowButton = makeButton(this, "CloseWindowButton", QStringLiteral("Schließen"), QRect(356, 182, 110, 22));

    connect(DownloadButton, &QPushButton::clicked, this, &UpdateCheckDialog::DownloadButton_Action);
    connect(CloseWindowButton, &QPushButton::clicked, this, &UpdateCheckDialog::CloseWindowButton_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &UpdateCheckDialog::BevelButton1_Action);

    DownloadButton->setVisible(false);
    DownloadButton->setEnabled(false);
}

void UpdateCheckDialog::SetContent(const std::optional<VersionInfo>& latest,
                                   const std::optional<VersionInfo>& updateFrom,
                                   const std::optional<VersionInfo>& current, const QString& downloadURL)
{
    if (!latest || !updateFrom || !current) {
        MessageText->setText(QStringLiteral("Keine Update-Information verfügbar") + text::kLineEnd);
        pDownloadURL.clear();
    } else {
        AppVersionText->setText(App::exists() ? App::instance().RunningVersion().pShortVersion
                                              : current->pShortVersion);
        LatestVersionText->setText(latest->pShortVersion);
        if (INetSupport::isNewer(*latest, *current)) {
            QString message = QStringLiteral("Es steht eine aktualisierte Version zur Verfügung!") + text::kLineEnd;
            // Only a web address ever reaches the browser.
            if (INetSupport::isWebAddress(downloadURL)) {
                pDownloadURL = downloadURL;
                message += QStringLiteral("Klicken Sie auf „Download“, um die neueste Version auf Ihren Computer "
                                          "herunterzuladen.") +
                           text::kLineEnd;
            } else {
                pDownloadURL.clear();
            }
            MessageText->setText(message);
        } else {
            MessageText->setText(QStringLiteral("Keine Aktualisierungen verfügbar.") + text::kLineEnd);
            pDownloadURL.clear();
        }
    }
    const bool offered = !pDownloadURL.isEmpty();
    DownloadButton->setEnabled(offered);
    DownloadButton->setVisible(offered);
}

void UpdateCheckDialog::DownloadButton_Action()
{
    if (!pDownloadURL.isEmpty() && App::exists())
        App::instance().services().desktop->openUrl(pDownloadURL);
}

void UpdateCheckDialog::CloseWindowButton_Action()
{
    close();
}

void UpdateCheckDialog::BevelButton1_Action()
{
    if (App::exists())
        App::instance().ShowHLQhomepage();
}
