/*
 * Thin forwarders through which the shell reaches App's preferences, version record and sentence
 * database, and the file-type helpers; each makes one App or FileTypes call.
 */
#include "ShellGlue.h"

#include <QFileInfo>

#include "App.h"
#include "FileTypes.h"

namespace shellglue {

void makeVersionAndPrefs(App& app)
{
    app.pVersionInfo = std::make_unique<VersionInfo>();
    app.pPrefs = app.ReadPrefs();
}

void savePrefs(App& app)
{
    // Nothing is saved when makeVersionAndPrefs has not run or ReadPrefs produced no preferences.
    if (app.pPrefs)
        app.SavePrefs(*app.pPrefs);
}

bool openDatabase(App& app, const QString& name)
{
    return app.OpenSentenceDBwithName(name);
}

bool databaseIsOpen(const App& app)
{
    return app.sentenceDBOpen();
}

void commitAndCloseDatabase(App& app)
{
    if (!app.pSentenceDB)
        return;
    // Only an open database is committed; close runs either way.
    if (app.pSentenceDB->isOpen())
        app.pSentenceDB->commit();
    app.pSentenceDB->close();
}

QString fileTypeName(const QString& path)
{
    return FileTypes::TypeOfFile(path);
}

QString fileNameOf(const QString& path)
{
    return App::GetFilenameFromPath(path);
}

QString pupilDocumentFilter()
{
    return FileTypes::QMManSchueler2XML().dialogFilter();
}

}  // namespace shellglue
