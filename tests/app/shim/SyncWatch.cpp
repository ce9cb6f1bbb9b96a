// Linked into a test program, these take the place of the C library's fsync,
// fdatasync and rename for the whole program; they sync and rename as those
// do, count and write down.
#include "SyncWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Static initialisation runs on the main thread.
const pthread_t g_main = pthread_self();
std::atomic<int> g_onMain{0};
std::atomic<int> g_elsewhere{0};
std::atomic<int> g_slowMs{0};
std::atomic<int> g_failWith{0};
std::atomic<bool> g_throw{false};
std::mutex g_mutex;
std::vector<syncwatch::Event> g_events;

void note(syncwatch::Event::Kind kind, const struct stat& st, const char* name)
{
    const std::lock_guard lock(g_mutex);
    g_events.push_back({kind, st.st_dev, st.st_ino, name ? name : ""});
}

// 0 when the sync may go on, else the errno it fails with.
int count(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        note(syncwatch::Event::Sync, st, nullptr);
    if (pthread_equal(pthread_self(), g_main)) {
        ++g_onMain;
        return 0;
    }
    ++g_elsewhere;
    if (const int ms = g_slowMs)
        ::usleep(useconds_t(ms) * 1000);
    if (g_throw.exchange(false))
        throw std::bad_alloc();
    return g_failWith;
}

int synced(int fd, long call)
{
    if (const int code = count(fd)) {
        errno = code;
        return -1;
    }
    return int(::syscall(call, fd));
}

void noteRename(int dirFd, const char* from, const char* to)
{
    struct stat st {};
    if (::fstatat(dirFd, from, &st, AT_SYMLINK_NOFOLLOW) == 0)
        note(syncwatch::Event::Rename, st, to);
}
}  // namespace

extern "C" int fsync(int fd)
{
    return synced(fd, SYS_fsync);
}

extern "C" int fdatasync(int fd)
{
    return synced(fd, SYS_fdatasync);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    noteRename(AT_FDCWD, from, to);
    return int(::syscall(SYS_rename, from, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    noteRename(fromDir, from, to);
    return int(::syscall(SYS_renameat, fromDir, from, toDir, to));
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    noteRename(fromDir, from, to);
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

namespace syncwatch {
void reset()
{
    g_onMain = 0;
    g_elsewhere = 0;
    g_slowMs = 0;
    g_failWith = 0;
    g_throw = false;
    const std::lock_guard lock(g_mutex);
    g_events.clear();
}
void slowDown(int ms)
{
    g_slowMs = ms;
}
void failWith(int code)
{
    g_failWith = code;
}
void throwOnce()
{
    g_throw = true;
}
int onMainThread()
{
    return g_onMain;
}
int elsewhere()
{
    return g_elsewhere;
}
std::vector<Event> events()
{
    const std::lock_guard lock(g_mutex);
    return g_events;
}
}  // namespace syncwatch
