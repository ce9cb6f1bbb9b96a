// A home on a share without file locks (NFSv3 without its lock service):
// flock on any file below a folder named "ohne-sperren" fails as it does
// there, with ENOLCK; every other file locks as usual. Linked into a test
// program, this flock takes the place of the C library's for the whole
// program (Qt's included).
#include <QByteArray>
#include <cerrno>
#include <climits>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation) __THROW
{
    char path[PATH_MAX] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
    if (length > 0 && QByteArray(path, length).contains("/ohne-sperren/")) {
        errno = ENOLCK;
        return -1;
    }
    return int(::syscall(SYS_flock, fd, operation));
}
