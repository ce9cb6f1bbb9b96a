// App: preferences file, running version, list colours and file names.
#include "App.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

#include "FileFunctions.h"
#include "TextFunctions.h"

namespace {

// Files we wrote are UTF-8; a previous version's file copied from an old Mac
// may be Mac Roman, which is never valid UTF-8 once it holds an umlaut.
QString decodePrefsFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8(bytes);
    if (!utf8.hasError())
        return decoded;
    return text::fromMacRoman(bytes);
}

}  // namespace

QString App::PreferencesFolder() const
{
    return m_services.paths->preferencesFolder();
}

VersionInfo App::runningVersion() const
{
    return pVersionInfo ? *pVersionInfo : VersionInfo();
}

std::unique_ptr<PreferencesClass> App::ReadPrefs()
{
    auto prefs = std::make_unique<PreferencesClass>();
    const QString folder = PreferencesFolder();
    if (folder.isEmpty())
        return prefs;

    const QDir dir(folder);
    QString path = dir.filePath(PreferencesClass::kFileName);
    pFirstLaunchNewVersion = !QFileInfo::exists(path);
    if (pFirstLaunchNewVersion)
        path = dir.filePath(PreferencesClass::kPreviousFileName);

    if (!QFileInfo::exists(path)) {
        // A first start: leave an empty file under the previous version's
        // name; this version's file is first written when the preferences
        // are saved. Failing that, the defaults stand all the same.
        QDir().mkpath(folder);
        QFile empty(path);
        if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            empty.close();
    }

    QFile file(path);
    if (files::openRegularFileForReading(file)) {
        QString content = decodePrefsFile(file.read(PreferencesClass::kMaxFileSize));
        file.close();
        QTextStream in(&content, QIODevice::ReadOnly);
        prefs->Read(in);
    }

    if (!prefs->AppVersionEqualToVersionLastSaved(runningVersion()))
        pFirstLaunchNewVersion = true;
    return prefs;
}

QString App::storedSentenceDBName() const
{
    return storedSentenceDBNameIn(PreferencesFolder());
}

QString App::storedSentenceDBNameIn(const QString& folder)
{
    // Only this version's own file: after any other, the country chooser
    // comes first and may name another database.
    if (folder.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(PreferencesClass::kFileName));
    if (!files::openRegularFileForReading(file))
        return {};
    QString content = decodePrefsFile(file.read(PreferencesClass::kMaxFileSize));
    QTextStream in(&content, QIODevice::ReadOnly);
    PreferencesClass prefs;
    prefs.Read(in);
    if (!prefs.AppVersionEqualToVersionLastSaved(VersionInfo()))
        return {};
    return prefs.GetSentencesDBName();
}

bool App::SavePrefs(const PreferencesClass& prefs, PrefsFailure failure)
{
    // The first start's country is not chosen yet: nothing is chosen for
    // the teacher, and the next start asks again.
    if (m_countryChoicePending)
        return false;
    // What the change timer would write a moment later is written now.
    if (m_prefsTimer && &prefs == pPrefs.get())
        m_prefsTimer->stop();
    const QString folder = PreferencesFolder();
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);

    const QString path = QDir(folder).filePath(PreferencesClass::kFileName);
    QString wanted;
    {
        QTextStream out(&wanted);
        if (!prefs.Write(out, runningVersion()))
            wanted.clear();
    }
    QSaveFile file(path);
    bool saved = !wanted.isEmpty() && file.open(QIODevice::WriteOnly);
    if (saved) {
        const QByteArray bytes = wanted.toUtf8();
        saved = file.write(bytes) == bytes.size();
        if (saved)
            saved = file.commit();
        else
            file.cancelWriting();
    }
    if (saved) {
        m_prefsFailureReported = false;
        return true;
    }
    const QString why = QStringLiteral("Die Datei „%1“ lässt sich nicht schreiben (ist der Ordner schreibgeschützt "
                                       "oder der Datenträger voll?).")
                            .arg(QDir::toNativeSeparators(path));
    if (failure == PrefsFailure::Warn) {
        qWarning("Quillmark: die Voreinstellungen konnten nicht gesichert werden: %s", qPrintable(why));
        return false;
    }
    if (failure == PrefsFailure::NoteForTheNextStart) {
        // Nothing may be shown now. What the file holds already is not lost.
        qWarning("Quillmark: die Voreinstellungen konnten nicht gesichert werden: %s", qPrintable(why));
        QFile stored(path);
        const bool lost = !files::openRegularFileForReading(stored) ||
                          decodePrefsFile(stored.read(PreferencesClass::kMaxFileSize)) != wanted;
        if (lost) {
            QDir().mkpath(QFileInfo(unsavedPrefsNoteFile()).absolutePath());
            QSaveFile note(unsavedPrefsNoteFile());
            const QByteArray text = why.toUtf8();
            if (!note.open(QIODevice::WriteOnly) || note.write(text) != text.size() || !note.commit())
                qWarning("Quillmark: auch der Hinweis darauf für den nächsten Start ließ sich nicht schreiben.");
        }
        return false;
    }
    // Told once when saving starts to fail, not at every later try (saving
    // the dialog writes twice, quitting once more); after a save that
    // worked, a new failure is told again.
    if (!m_prefsFailureReported) {
        m_prefsFailureReported = true;
        ShowMessageDialog(QStringLiteral("Die Voreinstellungen konnten nicht gesichert werden."),
                          why + QStringLiteral(" Ihre Einstellungen gelten, bis das Programm beendet wird."),
                          QStringLiteral("OK"), QString(), QString(), nullptr);
    }
    return false;
}

QString App::unsavedPrefsNoteFile() const
{
    return QDir(recoveryFolder()).filePath(QStringLiteral("voreinstellungen-nicht-gesichert.txt"));
}

void App::tellAboutUnsavedPrefs()
{
    QFile note(unsavedPrefsNoteFile());
    if (!files::openRegularFileForReading(note))
        return;
    const QString why = QString::fromUtf8(note.read(4096));
    note.close();
    // Told once: the note goes before the teacher reads it.
    QFile::remove(unsavedPrefsNoteFile());
    ShowOKDialog(QStringLiteral("Die Voreinstellungen wurden zuletzt nicht gesichert."),
                 QStringLiteral("Als Quillmark zuletzt ohne Rückfrage beendet wurde (am Ende der Sitzung), konnten die "
                                "Voreinstellungen nicht gesichert werden. ") +
                     why +
                     QStringLiteral(" Was Sie zuletzt eingestellt hatten (etwa Klassenstufe, Zielprogramm, Schrift "
                                    "oder Datenbank), gilt deshalb nicht mehr. Bitte prüfen Sie „Voreinstellungen...“ "
                                    "im Menü „Bearbeiten“."),
                 QStringLiteral("OK"));
}

QColor App::GetListColor(int kind) const
{
    if (m_services.appearance->isDark())
        return kind == 1 ? QColor(50, 50, 50) : QColor(35, 35, 35);
    return kind == 1 ? QColor(250, 250, 230) : QColor(230, 250, 230);
}

QString App::GetFilenameFromPath(const QString& path)
{
    return QFileInfo(path).fileName();
}
