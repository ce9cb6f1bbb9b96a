// TEMPORARY (sentence database branch): a minimal App::SavePrefs so that the
// database code links and can be tested before the preferences work lands on
// main. Delete this file and its declaration in App.h's sentence-database
// section after merging main with the real App::SavePrefs.

#include <QDir>
#include <QSaveFile>
#include <QTextStream>

#include "App.h"

void App::SavePrefs(const PreferencesClass& prefs)
{
    const QString folder = services().paths->preferencesFolder();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(QStringLiteral("de.quillmark.qm11.prf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "SentencesDBName=" << prefs.GetSentencesDBName() << "\n";
    out << "UseDuForm=" << PreferencesClass::BoolAsString(prefs.GetUseDu()) << "\n";
    out.flush();
    file.commit();
}
