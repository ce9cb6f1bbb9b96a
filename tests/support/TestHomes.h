#pragma once
// Where the test programs make their HOME and temporary folder: in the build
// tree (QM_TEST_HOMES), so that what a test killed at its time limit leaves
// stays there, when that folder can serve. The walks make sockets a little
// over 60 characters below it (the program's channel, the CUPS scheduler),
// and a socket's path holds at most 107; the tests that drop root pass
// through it as "nobody". A build tree too deep for that, or below a folder
// closed to others (a home folder of 0700), falls back to the system's
// temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace testhomes {

inline bool fitsForSockets(const QString& folder)
{
    constexpr qsizetype kSocketPathMax = 107;
    constexpr qsizetype kBelowHomes = 64;
    return QFile::encodeName(folder).size() + kBelowHomes <= kSocketPathMax;
}

inline bool openToOthers(const QString& folder)
{
    // Every folder above the build tree's must let others pass.
    QDir dir(QDir::cleanPath(folder));
    while (dir.cdUp()) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (dir.isRoot())
            break;
    }
    return true;
}

// The folder to make test homes in; empty for the system's temporary folder.
inline QString folder()
{
    const QString homes = QStringLiteral(QM_TEST_HOMES);
    return fitsForSockets(homes) && openToOthers(homes) ? homes : QString();
}

}  // namespace testhomes
