// Files handed over by the system: from the command line at launch and from
// a second start of the program.
#include <QWidget>

#include "App.h"
#include "AppWindows.h"
#include "FileTypes.h"
#include "LaunchArguments.h"
#include "SessionEnd.h"
#include "SingleInstance.h"

void App::Event_OpenDocument(const QString& path)
{
    // An address of another computer, or a name without its folder, opens
    // nothing here (not even a file of a similar name).
    if (const QString refused = LaunchArguments::refusal(path); !refused.isEmpty()) {
        MsgBox(refused);
        return;
    }
    const QString type = FileTypes::TypeOfFile(path);
    const auto is = [&type](const char* name) {
        return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const appwindows::Registry& windows = appwindows::registry();

    if (is("QMMan/schueler1") || is("QMMan/schueler2")) {
        appwindows::openPupilDocument(path);
        return;
    }

    if (is("Orvane/database") || is("Orvane/newdatabase")) {
        if (!windows.prefsDialog || !pPrefs)
            return;
        appwindows::PreferencesWindow* dialog = windows.prefsDialog();
        if (!dialog)
            return;
        dialog->widget()->show();
        dialog->SetSentenceDB(path);
        switch (dialog->SaveSettings()) {
        case appwindows::PreferencesWindow::SaveOutcome::Saved:
            MsgBox(QStringLiteral("Aktuell verwendete Formulierungshilfen-Datenbank: ") + "\n" +
                   GetFilenameFromPath(path));
            break;
        case appwindows::PreferencesWindow::SaveOutcome::DatabaseKept:
            // The file is no sentence database (or did not open): the
            // database in use before stays, and the preferences name it.
            ShowOKDialog(QStringLiteral("Formulierungshilfen nicht gefunden!"),
                         QStringLiteral("Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!"),
                         QString());
            break;
        case appwindows::PreferencesWindow::SaveOutcome::Refused:
            // A pupil window stayed open: the database stays as it was, and
            // the dialog shows the file for the teacher to save or cancel.
            break;
        }
        return;
    }

    // The type's name, or for a file of no type of ours what it is; then
    // which file it was, so that two refused files give two messages that
    // tell them apart.
    MsgBox(QStringLiteral("Can't open file of type ") + (type.isEmpty() ? FileTypes::KindOfFile(path) : type) +
           QStringLiteral("\n\n") + FileTypes::FileLine(path) +
           QStringLiteral("\nQuillmark öffnet Schülerdokumente (.qmkopfnoten, .qmk) und Datenbanken mit "
                          "Formulierungshilfen (.rbd, .avo)."));
}

void App::openDocumentWhenStarted(const QString& path)
{
    m_pendingDocuments << path;
    openPendingDocuments();
}

void App::showMainWindowWhenStarted()
{
    // An empty entry stands for the main window.
    m_pendingDocuments << QString();
    openPendingDocuments();
}

void App::takeHandOvers(SingleInstance& channel)
{
    m_channel = &channel;
    connect(&channel, &SingleInstance::openRequested, this, &App::openDocumentWhenStarted);
    connect(&channel, &SingleInstance::showRequested, this, &App::showMainWindowWhenStarted);
    channel.setAnswer([this] {
        if (m_sessionEnd->isEnding())
            return SingleInstance::Answer::Refuse;
        // Asking the windows: whether the program ends is not known yet.
        if (isQuitting())
            return SingleInstance::Answer::Later;
        return SingleInstance::Answer::Take;
    });
    if (!channel.isOwner())
        m_channelProblems = channel.whyAlone();
}

void App::tellAboutMissingChannel()
{
    if (m_channelProblems.isEmpty())
        return;
    ShowOKDialog(QStringLiteral("Quillmark läuft diesmal ohne Verbindung zu weiteren Starts"),
                 QStringLiteral("Quillmark hat keinen geschützten Ordner für die Verbindung zu weiteren Starts "
                                "gefunden:\n\n") +
                     m_channelProblems.join(QLatin1Char('\n')) +
                     QStringLiteral("\n\nSchüler-Dateien, die Sie jetzt zum Beispiel im Dateimanager öffnen, "
                                    "starten deshalb ein zweites Quillmark. Öffnen Sie sie bitte hier mit "
                                    "„Ablage“ > „Schüler (Kopfnoten) öffnen...“."),
                 QStringLiteral("OK"));
}

void App::openPendingDocuments()
{
    // One at a time: a file that leads to a message box holds back the next
    // until it is closed, however many arrive meanwhile.
    if (!m_startUpEnded || m_openingDocuments || m_pendingDocuments.isEmpty())
        return;
    // While the teacher answers a question about her work, nothing that
    // could depend on her answer (a database switch) starts: the files wait
    // for the answer.
    if (m_sessionEnd->questionOpen() || m_sessionEnd->roundRunning()) {
        m_sessionEnd->afterQuestions(QStringLiteral("documents"), [this] { openPendingDocuments(); });
        return;
    }
    m_openingDocuments = true;
    while (!m_pendingDocuments.isEmpty() && !isQuitting()) {
        const QString path = m_pendingDocuments.takeFirst();
        if (path.isEmpty())
            _kFileMenuFormulierungshilfenoeffnen_Action(1);
        else
            Event_OpenDocument(path);
    }
    m_openingDocuments = false;
}
