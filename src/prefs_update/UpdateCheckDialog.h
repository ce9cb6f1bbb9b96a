#pragma once
// The result of the update check: the running and the latest version, a
// message whether a newer one exists, a Download button when one can be
// downloaded, and a link to the maker's home page. One instance at a time;
// the update check fills it and shows it modally; closing it ends it.

#include <QDialog>
#include <optional>

#include "VersionInfo.h"

class QLabel;
class QPushButton;

class UpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    // The open instance, or a new one with the layout's texts.
    static UpdateCheckDialog& instance();
    static bool exists();
    // Makes App's update check run this program's check (App::Search4Updates).
    static void registerClass();
    // The check itself: fetches the version information, fills the sheet and
    // shows it until the teacher closes it.
    static void runCheck();

    // Fills the labels, the message and the Download button. Without all
    // three versions the message says that there is no update information.
    void SetContent(const std::optional<VersionInfo>& latest, const std::optional<VersionInfo>& updateFrom,
                    const std::optional<VersionInfo>& current, const QString& downloadURL);
    // After SetContent, when no reply came: the message adds that the server
    // could not be reached, and why.
    void explainNoReply(const QString& failure);

    // The address the Download button opens; empty while none is offered.
    QString pDownloadURL;

    QWidget* Canvas1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QWidget* Separator1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* AppVersionText = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* LatestVersionText = nullptr;
    QPushButton* DownloadButton = nullptr;
    QLabel* MessageText = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* CloseWindowButton = nullptr;

    void DownloadButton_Action();
    void CloseWindowButton_Action();
    void BevelButton1_Action();

private:
    UpdateCheckDialog();
};
