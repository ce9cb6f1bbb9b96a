#include "ShellGlue.h"

#include <QFileInfo>

#include "App.h"

namespace shellglue {

void makeVersionAndPrefs(App& app)
{
    auto v = std::make_unique<VersionInfo>();
    v->pShortVersion = QStringLiteral("11.5.5");
    v->pLongVersion = QStringLiteral("11.5.5");
    v->pMajorVersion = 11;
    v->pMinorVersion = 5;
    v->pBugFixVersion = 5;
    v->pNonReleaseVersion = 70;
    app.pVersionInfo = std::move(v);
    app.pPrefs = std::make_unique<PreferencesClass>();
    app.pFirstLaunchNewVersion = true;
}

void savePrefs(App&) {}

bool openDatabase(App&, const QString&)
{
    return false;
}

bool databaseIsOpen(const App&)
{
    return false;
}

void commitAndCloseDatabase(App&) {}

QString fileTypeName(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "qmkopfnoten")
        return QStringLiteral("QMMan/schueler2");
    if (ext == "qmk")
        return QStringLiteral("QMMan/schueler1");
    if (ext == "rbd" || ext == "avo")
        return QStringLiteral("Orvane/newdatabase");
    if (ext == "txt")
        return QStringLiteral("application/text");
    return QString();
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString pupilDocumentFilter()
{
    return QStringLiteral("QMMan/schueler2 (*.qmkopfnoten)");
}

}  // namespace shellglue
