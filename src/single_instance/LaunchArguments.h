#pragma once
// The program's arguments are the files to open. Qt's application object takes
// the options it knows out of the argument list ("-reverse", "-style"...), so a
// file of such a name would never be opened: an argument that names an
// existing file is kept from Qt, and so is every argument after "--", which
// ends the options and is no file itself. A "file:" address (as file managers
// and desktop menus hand over files) stands for its local file; an address of
// another computer, one without a whole path, or one whose escapes would
// name another file (a NUL, a slash inside a name) names no file here and is
// refused, with its reason, when the program comes to open it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class LaunchArguments {
public:
    // Reads `argv` before the application object sees it; relative names are
    // looked for in `workingDirectory`.
    LaunchArguments(int argc, char** argv, const QString& workingDirectory);
    LaunchArguments(const LaunchArguments&) = delete;
    LaunchArguments& operator=(const LaunchArguments&) = delete;

    // The argument list for the application object: the program's name and
    // every argument but the files kept from it. Lives as long as this object
    // (Qt keeps pointers into it).
    int& qtArgc() { return m_qtArgc; }
    char** qtArgv() { return m_qtArgv.data(); }

    // The files to open, in the order they were given, each as an absolute
    // path: the files kept from Qt and those of `leftByQt` (the arguments Qt
    // left after taking its options, without the program's name).
    QStringList files(const QStringList& leftByQt) const;

    // One argument as the path of a local file: a "file:" address as its local
    // path, anything else relative to `workingDirectory`. An address names a
    // local file when it holds a whole path and no host, or "localhost" (or
    // its address) or this computer's name as its host, and no escape that
    // makes another file of it ("%00", "%2F"); any other address stays as it
    // was given, which is no path (see `refusal`).
    static QString pathOf(const QString& argument, const QString& workingDirectory);

    // Why `entry` of `files` is no file that can be opened here, in German;
    // empty for an absolute path and for the address of an undecodable name.
    static QString refusal(const QString& entry);

    // A name whose bytes are no text in this system's encoding (a file named
    // on a computer with another one, "M\xfcller" in Latin-1) cannot be held
    // as a path: it is handed on as a "file:" address of its bytes.
    // `undecodableName` gives those bytes back, the whole path, for such an
    // address (handed over or given by a file manager); empty for any other
    // entry.
    static QString addressOfUndecodableName(const QByteArray& name, const QString& workingDirectory);
    static QByteArray undecodableName(const QString& entry);

private:
    struct Argument {
        QString text;
        QString asQtReadsIt;  // the argument as Qt leaves it
        bool keptFromQt = false;
    };
    QString m_workingDirectory;
    std::vector<Argument> m_arguments;  // without the program's name
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_qtArgv;
    int m_qtArgc = 0;
};
