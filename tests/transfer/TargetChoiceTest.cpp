// The name stored for a program chosen as a file: wrappers and launchers of
// the office suite lead to the suite's windows, as the capture names them.
#include <gtest/gtest.h>

#include "TargetCapture.h"
#include "TargetChoice.h"

namespace {

// The office suite's Writer desktop entry: Exec starts the suite and StartupWMClass names its
// window class. A second Exec sits in an action group.
const QString kWriterEntry = QStringLiteral(
    "[Desktop Entry]\nVersion=1.0\nTerminal=false\nIcon=libreoffice-writer\nType=Application\n"
    "Name=LibreOffice Writer\nName[de]=LibreOffice Writer\nExec=libreoffice --writer %U\n"
    "StartupWMClass=libreoffice-writer\n\n[Desktop Action NewDocument]\nName=Neues Dokument\n"
    "Exec=libreoffice --writer\n");

// Per the row labels, the three strings of a ChosenFile are the chosen file's name, the name it
// links to, and a desktop entry's text.
struct ChoiceCase {
    const char* what;
    transfer::ChosenFile file;
    QString expected;
};

TEST(TargetChoice, WrappersAndLaunchersLeadToTheProgramsWindow)
{
    const QString office = transfer::kOfficeSuiteName;
    // Every alias of the suite, in any letter case, maps to kOfficeSuiteName. The alias may come
    // as the file's name, as a link target, as an Exec program (after quotes, paths and env
    // settings are removed), or as a window class in the main group. Other programs keep the main
    // group's window class when it has one, and otherwise the file's name. A link to another
    // program keeps its own name. Control characters are removed, and a name that only begins like
    // the suite's does not match.
    const ChoiceCase cases[] = {
        {"the Writer wrapper script", {"lowriter", "lowriter", ""}, office},
        {"the Calc wrapper script", {"localc", "", ""}, office},
        {"the suite's launcher", {"loffice", "", ""}, office},
        {"the old Writer name", {"swriter", "", ""}, office},
        {"the suite by its name", {"libreoffice", "soffice", ""}, office},
        {"a versioned suite in /opt", {"libreoffice7.6", "", ""}, office},
        {"the program's own starter", {"soffice", "", ""}, office},
        {"the executable itself", {"soffice.bin", "", ""}, office},
        {"the stored name, any case", {"LibreOffice", "", ""}, office},
        {"the wrapper's letters in capitals", {"LOWRITER", "", ""}, office},
        {"a link of another name to soffice", {"textverarbeitung", "soffice", ""}, office},
        {"the Writer entry", {"libreoffice-writer.desktop", "", kWriterEntry}, office},
        {"the start centre entry", {"libreoffice-startcenter.desktop", "",
                                    "[Desktop Entry]\nExec=libreoffice %U\nStartupWMClass=libreoffice-startcenter\n"},
         office},
        {"an entry of another name starting the suite",
         {"zeugnisse.desktop", "", "[Desktop Entry]\nName=Zeugnisse\nExec=\"/usr/bin/lowriter\" --nologo %U\n"},
         office},
        {"an entry whose window is the suite's",
         {"texte.desktop", "", "[Desktop Entry]\nExec=/opt/bin/start-texte\nStartupWMClass=libreoffice-writer\n"},
         office},
        {"an entry starting the suite through env",
         {"büro.desktop", "", "[Desktop Entry]\nExec=env LANG=de_DE.UTF-8 soffice --writer\n"}, office},
        {"the Flatpak's Writer entry", {"org.libreoffice.LibreOffice.writer.desktop", "", ""}, office},
        {"another program", {"abiword", "abiword", ""}, "abiword"},
        {"a link to another program keeps its own name", {"x-office", "abiword", ""}, "x-office"},
        {"another entry with its window class",
         {"org.gnome.gedit.desktop", "", "[Desktop Entry]\nExec=gedit %U\nStartupWMClass=Gedit\n"}, "Gedit"},
        {"another entry without a window class",
         {"abiword.desktop", "", "[Desktop Entry]\nExec=abiword %U\n"}, "abiword.desktop"},
        {"a window class outside the main group",
         {"abiword.desktop", "", "[Desktop Action New]\nStartupWMClass=libreoffice-writer\nExec=soffice\n"},
         "abiword.desktop"},
        {"a name like the suite's that is not it", {"libreofficekit-demo", "", ""}, "libreofficekit-demo"},
        {"a word processor of Microsoft", {"winword.exe", "", ""}, "winword.exe"},
        {"control characters in the name", {"abi\nword", "", ""}, "abiword"},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(transfer::targetNameForChosenFile(c.file), c.expected) << c.what;
}

TEST(TargetChoice, TheProgramOfAnExecLine)
{
    // The program is the first word that is neither env nor a NAME=value setting. Quotes are
    // honoured, and the folder path and %-codes are left out. An empty line, or env alone, gives
    // an empty name.
    const struct {
        QString exec;
        QString program;
    } cases[] = {
        {"libreoffice --writer %U", "libreoffice"},
        {"/usr/bin/lowriter %U", "lowriter"},
        {"\"/opt/Meine Programme/lowriter\" %F", "lowriter"},
        {"env LANG=C GDK_BACKEND=x11 soffice", "soffice"},
        {"  abiword  ", "abiword"},
        {"", ""},
        {"env", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transfer::desktopEntryProgram(c.exec), c.program) << c.exec.toStdString();
}

}  // namespace
