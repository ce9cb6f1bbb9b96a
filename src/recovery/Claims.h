#pragma once
// How a program claims a file of the kept work (recovery copies, kept
// sentence rows, kept criterion texts) against the other programs that
// share the home: the same for each kind of file.
//
// A file has a lock file beside it. A program claims a new name by making
// that lock file exclusively (O_EXCL); the lock file holds a record naming
// the program (computer, machine id, boot, network cards, process and its
// start), synced to the disk, and the program takes its flock for as long
// as it holds the file. Another program takes a file only when its holder
// has ended:
//   - its flock can be had (where flock works at all), and
//   - its record names a program that has ended: one of this computer and
//     this boot that no longer runs, or one of an earlier boot of this
//     computer. A record of another computer is never taken, whatever its
//     lock says: where locks hold only on each computer (an NFS home with
//     local locks, CIFS), the flock of a program there is not seen here.
//     Two computers with the same host name and machine id (a lab cloned
//     from one image) differ in their boot; an earlier boot counts as this
//     computer's only on a folder no other computer can see (a local disk),
//     or where both records name the same network card. Otherwise the file
//     waits for the computer that kept it.
// Where the folder keeps no locks at all (flock answers ENOLCK, as on an
// NFS home without its lock service), the record alone decides, and a file
// of an ended program is taken by renaming it to a name the taking program
// claimed: of two programs starting at once, one rename succeeds.
// Letting go of a file deletes its lock file: it is free for any program.
// The lock file of a program that ended without letting go stays, with its
// record.

#include <QByteArray>
#include <QString>
#include <utility>

namespace claims {

enum class Lock { Taken, Held, Unsupported };

// flock on `fd`. Where the file system keeps no locks: Unsupported, and
// `trouble` (when given and empty) says so in German words, naming `folder`.
Lock lock(int fd, const QString& folder, QString* trouble);

// Makes the lock file `lockPath` of a new name: exclusively, with this
// program's record on the disk, locked where locks work. The open lock file,
// or -1 with errno (EEXIST: the name is another program's).
int make(const QString& lockPath, QString* trouble);

// The lock file `lockPath` of an existing file, taken for this program when
// its holder has ended (its record then names this program): the open lock
// file, or -1. Where it is missing it is made (when `makeWhenMissing`).
// Where the folder keeps no locks, -1 and `unsupported`: the caller then
// decides by holderOf() and takes the file by a rename.
int take(const QString& lockPath, bool makeWhenMissing, QString* trouble, bool* unsupported);

// Lets go of the lock file `lockPath` held open as `fd`: deleted while it
// is still the one held, then closed.
void letGo(int fd, const QString& lockPath);

// Whether the open lock file `fd` still has its name.
bool stillNamed(int fd, const QString& lockPath);

// A lock file held open, let go of when it goes.
class Hold {
public:
    Hold() = default;
    Hold(int fd, QString lockPath) : m_fd(fd), m_lockPath(std::move(lockPath)) {}
    Hold(Hold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_lockPath(std::move(other.m_lockPath)) {}
    Hold& operator=(Hold&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
            m_lockPath = std::move(other.m_lockPath);
        }
        return *this;
    }
    ~Hold() { reset(); }
    bool held() const { return m_fd >= 0; }
    void reset()
    {
        letGo(std::exchange(m_fd, -1), m_lockPath);
    }

private:
    int m_fd = -1;
    QString m_lockPath;
};

enum class Holder { Running, Ended, Elsewhere };
// The program a lock file's record names, for a file in `folder`: running,
// ended, or one that may run on another computer.
Holder holderOf(const QByteArray& record, const QString& folder);
// The record of the lock file `lockPath`; empty when it has none.
QByteArray recordOf(const QString& lockPath);
// This program's record.
QByteArray ownRecord();

// Whether computers other than this one may see `folder` (a network file
// system, or one not known to be a local disk).
bool sharedWithOtherComputers(const QString& folder);

}  // namespace claims
