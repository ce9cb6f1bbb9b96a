#pragma once
// Helpers on files that several layers share.

#include <QString>

class QFile;

namespace files {

// Whether two paths name one file: symbolic links, hard links and ".." all
// resolved (device and inode). A path that does not exist yet is compared by
// its clean absolute form.
bool sameFile(const QString& a, const QString& b);

// Why writing a file failed, in German words, from the errno of the step
// that failed (0 when none was kept); `otherwise` names any other cause (the
// device's own error text).
QString writeFailure(int error, const QString& otherwise);

// Opens `file` (its fileName()) for reading only when it is a regular file,
// and never waits on the way: a FIFO, a device or a socket at its name is no
// file to read, as is a name that does not open. False then, with the reason
// in `problem` when given.
bool openRegularFileForReading(QFile& file, QString* problem = nullptr);

// Puts the names in `folder` on the disk (a file renamed into it, say): 0,
// or the errno of the step that failed. A file system that cannot sync a
// folder counts as done.
int syncFolder(const QString& folder);

}  // namespace files
