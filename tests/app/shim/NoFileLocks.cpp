// Homes on a network share, as the tests need them:
//   - below a folder named "ohne-sperren" (NFSv3 without its lock service),
//     flock fails with ENOLCK;
//   - below a folder named "nur-hier-gesperrt" (an NFS home mounted with
//     local locks, CIFS), flock works, but only among the programs of this
//     computer, which a test cannot show: there it locks as usual.
// Both say they are NFS (statfs), as such a share does; every other file
// locks and says what it is as usual. Linked into a test program, these take
// the place of the C library's flock and statfs for the whole program (Qt's
// included).
#include <QByteArray>
#include <cerrno>
#include <climits>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr long kNfsMagic = 0x6969;

bool onAShare(const QByteArray& path)
{
    const QByteArray slashed = path + '/';
    return slashed.contains("/ohne-sperren/") || slashed.contains("/nur-hier-gesperrt/");
}
}  // namespace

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

extern "C" int statfs(const char* file, struct statfs* buf) __THROW
{
    const int result = int(::syscall(SYS_statfs, file, buf));
    if (result == 0 && onAShare(QByteArray(file)))
        buf->f_type = kNfsMagic;
    return result;
}
