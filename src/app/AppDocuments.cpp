// Files handed over by the system: from the command line at launch and from
// a second start of the program.
#include <QWidget>

#include "App.h"
#include "AppWindows.h"
#include "ShellGlue.h"

void App::Event_OpenDocument(const QString& path)
{
    const QString type = shellglue::fileTypeName(path);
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
        const QString previous = pPrefs->GetSentencesDBName();
        dialog->widget()->show();
        dialog->SetSentenceDB(path);
        dialog->SaveSettings();
        if (shellglue::databaseIsOpen(*this)) {
            MsgBox(QStringLiteral("Aktuell verwendete Formulierungshilfen-Datenbank: ") + "\n" +
                   shellglue::fileNameOf(path));
            return;
        }
        // The new file did not open: back to the database in use before.
        pPrefs->SetSentencesDBName(previous);
        shellglue::savePrefs(*this);
        shellglue::openDatabase(*this, previous);
        ShowOKDialog(QStringLiteral("Formulierungshilfen nicht gefunden!"),
                     QStringLiteral("Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!"), QString());
        return;
    }

    MsgBox(QStringLiteral("Can't open file of type ") + type);
}

void App::openDocumentWhenStarted(const QString& path)
{
    if (m_startUpEnded)
        Event_OpenDocument(path);
    else
        m_pendingDocuments << path;
}

void App::showMainWindowWhenStarted()
{
    if (m_startUpEnded)
        _kFileMenuFormulierungshilfenoeffnen_Action(1);
    else
        m_pendingShowMainWindow = true;
}
