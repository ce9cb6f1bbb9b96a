#pragma once
// Counts the syncs to the disk (fsync, fdatasync) of the test program, Qt's
// included, by the thread that asked: the main thread or another one; can
// make them slow or fail; and writes down, in order, which file each sync
// and each rename (into place) was about.
#include <string>
#include <sys/types.h>
#include <vector>

namespace syncwatch {
void reset();
int onMainThread();
int elsewhere();
// Each sync off the main thread takes `ms` longer, as on a busy disk.
void slowDown(int ms);
// The syncs off the main thread fail with `code` (0: they work again).
void failWith(int code);
// The next sync off the main thread throws std::bad_alloc, as when memory
// runs out on the way.
void throwOnce();

// What happened to a file, in order: a sync of the file, or a rename of it
// to `name`. Files are told apart by device and inode (a temporary file of
// Qt's may have no name of its own).
struct Event {
    enum Kind { Sync, Rename } kind;
    dev_t device;
    ino_t inode;
    std::string name;  // the new name of a rename
};
std::vector<Event> events();
}  // namespace syncwatch
