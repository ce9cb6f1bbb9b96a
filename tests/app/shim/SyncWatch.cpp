// Linked into a test program, these take the place of the C library's fsync
// and fdatasync for the whole program; they sync as those do and count.
#include "SyncWatch.h"

#include <atomic>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Static initialisation runs on the main thread.
const pthread_t g_main = pthread_self();
std::atomic<int> g_onMain{0};
std::atomic<int> g_elsewhere{0};
std::atomic<int> g_slowMs{0};

void count()
{
    if (pthread_equal(pthread_self(), g_main)) {
        ++g_onMain;
        return;
    }
    ++g_elsewhere;
    if (const int ms = g_slowMs)
        ::usleep(useconds_t(ms) * 1000);
}
}  // namespace

extern "C" int fsync(int fd)
{
    count();
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    count();
    return int(::syscall(SYS_fdatasync, fd));
}

namespace syncwatch {
void reset()
{
    g_onMain = 0;
    g_elsewhere = 0;
    g_slowMs = 0;
}
void slowDown(int ms)
{
    g_slowMs = ms;
}
int onMainThread()
{
    return g_onMain;
}
int elsewhere()
{
    return g_elsewhere;
}
}  // namespace syncwatch
