/*
 * Runs the update check and shows its result in a sheet. runCheck shows a wait window with a busy
 * cursor while INetSupport fetches the version information. Unless the fetch returns nonzero or
 * the application has quit, it then takes the single sheet, fills it with SetContent and then
 * explainNoReply, and runs it through the dialogs service. explainNoReply must come second because
 * it appends to the message SetContent wrote. The constructor builds the layout from the control
 * table and takes each widget over by name.
 */
#include "UpdateCheckDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include "App.h"
#include "ControlTable.h"
#include "AppWindows.h"
#include "INetSupport.h"
#include "OneInstance.h"
#include "TextFunctions.h"
#include "UiKit.h"
#include "WaitMessagesWindow.h"

namespace {

// Holds at most one sheet: instance() makes it on demand, and runCheck deletes it after each
// check.
ui::OneInstance<UpdateCheckDialog> g_sheet;

using ui::ControlKind;

// clang-format off
const ui::ControlSpec kControls[] = {
    {.name = "Canvas1", .kind = ControlKind::Blank, .rect = {20, 15, 37, 35}, .fontSize = ui::kParentFont},
    {.name = "StaticText3", .kind = ControlKind::Label, .rect = {79, 15, 387, 20}, .text = "Quillmark Aktualisierungen:"},
    {.name = "Separator1", .kind = ControlKind::Separator, .rect = {79, 38, 387, 3}, .fontSize = ui::kParentFont},
    {.name = "StaticText1", .kind = ControlKind::Label, .rect = {79, 47, 100, 20}, .text = "Ihre Version:"},
    {.name = "AppVersionText", .kind = ControlKind::Label, .rect = {210, 47, 100, 20}, .text = "-"},
    {.name = "StaticText2", .kind = ControlKind::Label, .rect = {79, 79, 119, 20}, .text = "Neueste Version:"},
    {.name = "LatestVersionText", .kind = ControlKind::Label, .rect = {210, 79, 100, 20}, .text = "-"},
    // Neither button answers Return.
    {.name = "DownloadButton", .kind = ControlKind::PushButton, .rect = {356, 77, 110, 22}, .text = "Download"},
    {.name = "MessageText", .kind = ControlKind::Label, .rect = {79, 111, 387, 63}, .fontSize = 11, .text = "-",
     .align = Qt::AlignLeft | Qt::AlignTop, .wrap = true},
    {.name = "BevelButton1", .kind = ControlKind::LinkButton, .rect = {79, 182, 211, 22}, .fontSize = 10},
    {.name = "CloseWindowButton", .kind = ControlKind::PushButton, .rect = {356, 182, 110, 22}, .text = "Schließen"},
};
// clang-format on

}  // namespace

UpdateCheckDialog& UpdateCheckDialog::instance()
{
    return g_sheet.get([] { return new UpdateCheckDialog; });
}

bool UpdateCheckDialog::exists()
{
    return g_sheet.exists();
}

void UpdateCheckDialog::registerClass()
{
    // App's update check then calls runCheck, so the sheet is never shown by any other path.
    appwindows::registry().updateCheck = [] { runCheck(); };
}

void UpdateCheckDialog::runCheck()
{
    std::optional<VersionInfo> latest;
    std::optional<VersionInfo> updateFrom;
    QString downloadURL;
    QString failure;
    int result = 0;
    {
        // The reply may take up to 15 s: the teacher sees that the check runs.
        WaitMessagesWindow& wait = WaitMessagesWindow::instance();
        wait.MessageText->setText(QStringLiteral("Suche nach Aktualisierungen..."));
        wait.show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The guard restores the cursor and hides the wait window on every way out of this block,
        // including an exception from getLatestVersion, and before the result is looked at.
        const auto busy = qScopeGuard([&wait] {
            QApplication::restoreOverrideCursor();
            wait.hide();
        });
        // Only a result of 0 leads on to the sheet; failure is handed to explainNoReply, which
        // adds it only when it is not empty.
        result = INetSupport::getLatestVersion(INetSupport::versionInfoAddress(), latest, updateFrom, downloadURL,
                                               &failure);
    }
    App& app = App::instance();
    // The program ended meanwhile (the wait does not hold up "Beenden").
    if (result != 0 || app.hasQuit())
        return;
    std::optional<VersionInfo> current;
    // When the application reports no version information, current stays empty and SetContent
    // shows that no update information is available.
    if (app.versionInfo())
        current = *app.versionInfo();
    UpdateCheckDialog& sheet = instance();
    sheet.SetContent(latest, updateFrom, current, downloadURL);
    sheet.explainNoReply(failure);
    app.services().dialogs->exec(sheet);
    // However the sheet was closed, the next check starts with a new one.
    delete g_sheet.current();
}

UpdateCheckDialog::UpdateCheckDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("UpdateCheckDialog");
    // A closed sheet is deleted rather than kept hidden, so a later instance() call makes a fresh
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Aktualisierungen"));
    // A sheet without a parent window: modal for the whole application.
    setWindowModality(Qt::ApplicationModal);
    // Matches the control table: the right-hand controls end at x 466 (356 + 110, 79 + 387) and
    // the lowest at y 204 (182 + 22), which leaves a 20-pixel margin to 486 by 224.
    setFixedSize(486, 224);
    setFont(ui::systemFont());

    // Makes one widget per spec, keyed by its name; each take assigns a member from that map, so a
    // spec name and its take name must match.
    const QHash<QString, QWidget*> controls = ui::buildControls(kControls, this, nullptr);
    ui::take(controls, Canvas1, "Canvas1");
    ui::take(controls, StaticText3, "StaticText3");
    ui::take(controls, Separator1, "Separator1");
    ui::take(controls, StaticText1, "StaticText1");
    ui::take(controls, AppVersionText, "AppVersionText");
    ui::take(controls, StaticText2, "StaticText2");
    ui::take(controls, LatestVersionText, "LatestVersionText");
    ui::take(controls, DownloadButton, "DownloadButton");
    ui::take(controls, MessageText, "MessageText");
    ui::take(controls, BevelButton1, "BevelButton1");
    ui::take(controls, CloseWindowButton, "CloseWindowButton");
    // The link button's caption shows the home page address, and clicking it goes through
    // App::ShowHLQhomepage.
    BevelButton1->setText(ui::linkCaption(QStringLiteral(QM_HOMEPAGE_URL)));

    connect(DownloadButton, &QPushButton::clicked, this, &UpdateCheckDialog::DownloadButton_Action);
    connect(CloseWindowButton, &QPushButton::clicked, this, &UpdateCheckDialog::CloseWindowButton_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &UpdateCheckDialog::BevelButton1_Action);

    // Stays hidden and disabled until SetContent finds a web address it may offer.
    DownloadButton->setVisible(false);
    DownloadButton->setEnabled(false);
}

void UpdateCheckDialog::SetContent(const std::optional<VersionInfo>& latest,
                                   const std::optional<VersionInfo>& updateFrom,
                                   const std::optional<VersionInfo>& current, const QString& downloadURL)
{
    // The running program's version is always known, with or without a reply.
    AppVersionText->setText(App::instance().runningVersion().pShortVersion);
    // updateFrom only has to be present; its value is not used beyond that. Example: latest 2.1,
    // current 2.0 and a web address as downloadURL give the two-line message and a visible
    // Download button.
    if (!latest || !updateFrom || !current) {
        MessageText->setText(QStringLiteral("Keine Update-Information verfügbar") + text::kLineEnd);
        pDownloadURL.clear();
    } else {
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
    // Both the button's visibility and its enabled state follow pDownloadURL alone, so the button
    // is shown exactly when DownloadButton_Action has an address to open.
    const bool offered = !pDownloadURL.isEmpty();
    DownloadButton->setEnabled(offered);
    DownloadButton->setVisible(offered);
}

void UpdateCheckDialog::explainNoReply(const QString& failure)
{
    if (failure.isEmpty())
        return;
    // SetContent ends each message with text::kLineEnd, so the reason starts on a line of its own
    // below that message.
    MessageText->setText(MessageText->text() + QStringLiteral("Der Server für Aktualisierungen war nicht erreichbar: ") +
                         failure);
}

void UpdateCheckDialog::DownloadButton_Action()
{
    // The button is hidden while pDownloadURL is empty, but the check still keeps an empty address
    // away from the browser.
    if (!pDownloadURL.isEmpty())
        App::instance().services().desktop->openUrl(pDownloadURL);
}

void UpdateCheckDialog::CloseWindowButton_Action()
{
    close();
}

void UpdateCheckDialog::BevelButton1_Action()
{
    App::instance().ShowHLQhomepage();
}
