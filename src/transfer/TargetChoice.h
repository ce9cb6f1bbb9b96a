#pragma once
// The name stored for a program that the teacher chose as a file
// ("Zielanwendung wählen..."). Many word processors are started through a
// wrapper or a launcher whose name no window carries: `lowriter` is a script
// that starts soffice.bin, whose windows have the class libreoffice-writer.
// The stored name must lead the hand-over to the program's real window, so a
// known wrapper or launcher is stored under the name the capture stores for
// that window.

#include <QString>

namespace transfer {

// What is known of the chosen file.
struct ChosenFile {
    QString fileName;          // the chosen file's own name ("lowriter")
    QString resolvedFileName;  // the name after following symbolic links; may be empty
    QString desktopEntry;      // the text of a chosen .desktop file; empty for a program file
};

// The target name for the chosen file:
// - a file of the office suite (its wrappers lowriter, localc, loffice,
//   swriter, libreoffice, soffice and the like, a symbolic link to one of
//   them, or a desktop entry whose Exec, TryExec or StartupWMClass names the
//   suite): the suite's display name, as the capture stores soffice.bin;
// - another desktop entry with a StartupWMClass: that window class;
// - any other file: its own name.
// Control characters are removed from every name.
QString targetNameForChosenFile(const ChosenFile& file);

// Whether a program or window name belongs to the office suite (case does
// not count; a trailing ".desktop" is ignored).
bool isOfficeSuiteName(const QString& name);

// The program of a desktop entry's Exec line (its first word, unquoted,
// after "env" and its assignments), as a file name without its folder.
QString desktopEntryProgram(const QString& exec);

}  // namespace transfer
