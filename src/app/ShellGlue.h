#pragma once
// The few places where the shell meets the preferences file, the version
// record, the file types and the sentence database.

#include <QString>

class App;

namespace shellglue {

// pVersionInfo from the running program, then pPrefs read from the file
// (sets pFirstLaunchNewVersion).
void makeVersionAndPrefs(App& app);
void savePrefs(App& app);
bool openDatabase(App& app, const QString& name);
bool databaseIsOpen(const App& app);
void commitAndCloseDatabase(App& app);
// The name of the registered file type of `path` ("QMMan/schueler2"...).
QString fileTypeName(const QString& path);
// The last component of a path.
QString fileNameOf(const QString& path);
// The open dialog's filter of pupil documents.
QString pupilDocumentFilter();

}  // namespace shellglue
