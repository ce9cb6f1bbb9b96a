#pragma once
// Helpers on files that several layers share.

#include <QString>

class QByteArray;
class QFile;
class QSaveFile;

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
// The same for the file whose path is `name`'s bytes, for a name that is no
// text in the system's encoding (which `file` could not hold). `error` gets
// the errno of a name that does not open (ENOENT: nothing there), else 0.
bool openRegularFileForReading(QFile& file, const QByteArray& name, QString* problem = nullptr,
                               int* error = nullptr);

// The most a pupil document may hold: one is a few hundred bytes, so a file
// far larger is none.
inline constexpr qint64 kLargestPupilDocument = 1024 * 1024;

// The steps of writing a file atomically through `file`. Each keeps why it
// failed in `error`, in German words from that very step's errno (the next
// call may change it), and then cancels the write: the old file stays whole.
//
// A file that is replaced keeps its owner, group and ACL (a colleague's
// access stays as it was, and the ACL's mask never becomes the group's
// bits): the new file is given them as it is opened. Where that is not
// allowed (the file belongs to another user, or to a group the user is not
// in), the bytes are first written and synced beside it as usual, and then
// written into the old file itself, as careful editors do, room for them
// reserved first: everything of the file but its contents stays. Its old
// bytes are read first and written back where a write fails partway (no room
// could be reserved, a network error, a quota): the old file stays whole then
// too.
bool openToSave(QSaveFile& file, QString* error);
bool writeToSave(QSaveFile& file, const QByteArray& bytes, QString* error);
// Flushed and on the disk before the file takes its name: commit() alone can
// answer true after a full disk swallowed the bytes.
bool commitSaved(QSaveFile& file, QString* error);
// The last step alone, for a file whose bytes are flushed and synced: the
// written file takes the name (or its bytes go into the old file, see
// above). False with errno set when it failed (the errno of the first
// failure).
bool putInPlace(QSaveFile& file);

// A name beside `path` that nothing has: `path` followed by `suffix`, else
// by `suffix`, "-" and the first free number from 2.
QString freeNameBeside(const QString& path, const QString& suffix);

// Puts the file `path` aside in its own folder under a free name ending in
// ".beiseite", never replacing anything: the new path, or empty with the
// reason in `error`.
QString setAside(const QString& path, QString* error);

// Puts the names in `folder` on the disk (a file renamed into it, say): 0,
// or the errno of the step that failed. A file system that cannot sync a
// folder counts as done.
int syncFolder(const QString& folder);

}  // namespace files
