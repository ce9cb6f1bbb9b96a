/*
 * Maps a file the user chose as target to the name under which its windows are looked for.
 * targetNameForChosenFile first tests the file's own and resolved names with isOfficeSuiteName.
 * For a desktop entry, it then reads StartupWMClass, Exec and TryExec from the [Desktop Entry]
 * group through desktopEntryValue and desktopEntryProgram. Any office-suite hit yields
 * kOfficeSuiteName. The helpers depend only on their text arguments and the fixed name list.
 */
#include "TargetChoice.h"

#include <QRegularExpression>
#include <QStringList>

#include "TargetCapture.h"
#include "TextFunctions.h"

namespace transfer {
namespace {

// The office suite's wrappers and launchers: the suite itself (libreoffice,
// soffice, loffice, ooffice), a module of it ("lo" or "s" or "oo" and the
// module) and the executable soffice.bin.
const QStringList kOfficeNames = {
    QStringLiteral("soffice"),   QStringLiteral("soffice.bin"), QStringLiteral("loffice"),
    QStringLiteral("ooffice"),   QStringLiteral("lowriter"),    QStringLiteral("localc"),
    QStringLiteral("loimpress"), QStringLiteral("lodraw"),      QStringLiteral("lomath"),
    QStringLiteral("lobase"),    QStringLiteral("loweb"),       QStringLiteral("swriter"),
    QStringLiteral("scalc"),     QStringLiteral("simpress"),    QStringLiteral("sdraw"),
    QStringLiteral("smath"),     QStringLiteral("sbase"),       QStringLiteral("sweb"),
    QStringLiteral("oowriter"),  QStringLiteral("oocalc"),      QStringLiteral("ooimpress"),
};

// The values of the group [Desktop Entry] by key (localised keys are not
// needed here).
QString desktopEntryValue(const QString& entry, const QString& key)
{
    // Group headers switch the flag, so keys before any header or in other groups are ignored; the
    // first matching key wins, e.g. "Exec = prog %U" gives "prog %U".
    bool inMainGroup = false;
    for (const QString& rawLine : text::splitLines(entry)) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QString baseName(const QString& path)
{
    // Without a '/', lastIndexOf gives -1, so the whole text is kept.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

bool isOfficeSuiteName(const QString& name)
{
    QString n = baseName(name.trimmed()).toLower();
    if (n.endsWith(QLatin1String(".desktop")))
        n.chop(8);
    if (n.isEmpty())
        return false;
    if (kOfficeNames.contains(n))
        return true;
    // libreoffice, libreoffice7.6, libreoffice-writer, libreoffice-startcenter,
    // org.libreoffice.LibreOffice.writer (the Flatpak's entries).
    static const QRegularExpression suite(QStringLiteral("(^|\\.)libreoffice([0-9.]*$|[-.])"));
    return suite.match(n).hasMatch();
}

QString desktopEntryProgram(const QString& exec)
{
    // Words split at blanks; a word in double quotes keeps its blanks.
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // A backslash escapes the next character only inside quotes, and quotes toggle without
        // ending the word. So "\"a b\"c" becomes "a bc", and an empty pair still counts as a word.
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;

    qsizetype first = 0;
    // A first word whose base name is env is skipped together with the following words holding '='
    // or starting with '-'. For example, "env LANG=C /usr/bin/prog %U" gives "prog"; nothing left
    // gives the empty text.
    if (first < words.size() && baseName(words.at(first)) == QLatin1String("env")) {
        ++first;
        while (first < words.size() && (words.at(first).contains(QLatin1Char('='))
                                        || words.at(first).startsWith(QLatin1Char('-'))))
            ++first;
    }
    return first < words.size() ? baseName(words.at(first)) : QString();
}

QString targetNameForChosenFile(const ChosenFile& file)
{
    const QString own = text::withoutControlCharacters(file.fileName);
    // The file's own names are tested before any entry is read, so a link to a suite wrapper is
    // stored under the suite name even without an entry.
    if (isOfficeSuiteName(own) || isOfficeSuiteName(file.resolvedFileName))
        return kOfficeSuiteName;
    if (file.desktopEntry.isEmpty())
        return own;

    const QString windowClass = text::withoutControlCharacters(desktopEntryValue(file.desktopEntry,
                                                                                 QStringLiteral("StartupWMClass")));
    if (isOfficeSuiteName(windowClass)
        || isOfficeSuiteName(desktopEntryProgram(desktopEntryValue(file.desktopEntry, QStringLiteral("Exec"))))
        || isOfficeSuiteName(desktopEntryProgram(desktopEntryValue(file.desktopEntry, QStringLiteral("TryExec")))))
        return kOfficeSuiteName;
    // An entry without StartupWMClass falls back to the file's own cleaned name.
    return windowClass.isEmpty() ? own : windowClass;
}

}  // namespace transfer
