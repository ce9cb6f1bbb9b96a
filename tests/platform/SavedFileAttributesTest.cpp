// A file that is saved or printed over keeps what it was to the teacher's
// colleagues: its owner, its group and its ACL (set with setfacl, read back
// with getfacl), and the ACL's mask never becomes the group's bits. Where the
// user may not give a new file the old one's owner or group, the bytes go
// into the old file itself, and a write into it that fails partway leaves it
// as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileFunctions.h"
#include "PagedDeviceJob.h"
#include "TempDir.h"

namespace {

// A colleague, the teachers' group and the teacher of the tests run as root
// (made-up ids: the kernel needs no names for them).
constexpr uid_t kColleague = 4712;
constexpr gid_t kKollegium = 4800;
constexpr uid_t kTeacher = 4711;

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// Why ACLs cannot be tried here; empty when they can.
QString noAcls(const QString& folder)
{
    if (QStandardPaths::findExecutable("setfacl").isEmpty() || QStandardPaths::findExecutable("getfacl").isEmpty())
        return "setfacl and getfacl are missing (package acl)";
    const QString probe = folder + "/acl-probe";
    QFile(probe).open(QIODevice::WriteOnly);
    int code = 0;
    const QString said = run("setfacl", {"-m", QString("u:%1:rw-").arg(kColleague), probe}, &code);
    QFile::remove(probe);
    return code == 0 ? QString() : "the file system of " + folder + " has no ACLs: " + said.trimmed();
}

void setAcl(const QStringList& arguments)
{
    int code = 0;
    const QString said = run("setfacl", arguments, &code);
    ASSERT_EQ(code, 0) << said.toStdString();
}

// Everything of a file but its bytes that its readers depend on.
struct Attributes {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    QString acl;  // as getfacl shows it
    ino_t inode = 0;
};

Attributes attributesOf(const QString& path)
{
    Attributes a;
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    a.owner = st.st_uid;
    a.group = st.st_gid;
    a.mode = st.st_mode & 07777;
    a.inode = st.st_ino;
    a.acl = run("getfacl", {"--omit-header", "--numeric", path});
    return a;
}

void expectKept(const Attributes& before, const Attributes& after)
{
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " instead of " << before.mode;
    EXPECT_EQ(after.acl.toStdString(), before.acl.toStdString());
}

// The two ways a file is written over: a document saved, and a PDF printed
// into it. Empty on success, else the reason.
struct Writer {
    const char* what;
    std::function<QString(const QString& path)> write;
    const char* starts;  // how the new bytes begin
};

const Writer kWriters[] = {
    {"a saved document",
     [](const QString& path) {
         QSaveFile file(path);
         QString error;
         if (files::openToSave(file, &error) && files::writeToSave(file, "<neu/>", &error) &&
             files::commitSaved(file, &error))
             return QString();
         return error.isEmpty() ? QString("failed") : error;
     },
     "<neu/>"},
    {"a PDF printed over it",
     [](const QString& path) {
         const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
         const auto job = platform::PagedDeviceJob::toFile(path, a4);
         if (!job->isActive())
             return job->openError();
         job->painter().drawRect(40, 40, 100, 100);
         return job->finish();
     },
     "%PDF"},
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A group of the user's other than the one new files get, for the group to
// keep: root may give a file any group; another user needs one of her own
// (without one, only the ACL and the mode are seen kept).
gid_t otherGroupOfTheUser()
{
    if (::geteuid() == 0)
        return kKollegium;
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
    groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
    for (gid_t g : groups)
        if (g != ::getegid())
            return g;
    return ::getegid();
}

TEST(SavedFileAttributes, AFileWrittenOverKeepsItsGroupAndItsAcl)
{
    const TempDir dir;
    if (const QString why = noAcls(dir.path()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const gid_t group = otherGroupOfTheUser();

    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& file)> prepare;
    };
    const QString colleague = QString("u:%1:rw-").arg(kColleague);
    const Case cases[] = {
        // group::r-- with the mask rw-: the group bits read rw-.
        {"an ACL granting a colleague", [&](const QString&, const QString& file) { setAcl({"-m", colleague, file}); }},
        {"no ACL", [](const QString&, const QString&) {}},
        // The new file gets the folder's ACL; the old one had none.
        {"no ACL in a folder that gives new files one",
         [&](const QString& folder, const QString&) { setAcl({"-d", "-m", colleague, folder}); }},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + ", " + c.what);
            const TempDir folder;
            const QString file = folder.file("Anna Muster.qmkopfnoten");
            {
                QFile old(file);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("<alt/>");
            }
            const QByteArray path = QFile::encodeName(file);
            ASSERT_EQ(::chown(path.constData(), uid_t(-1), group), 0);
            ASSERT_EQ(::chmod(path.constData(), 0640), 0);
            c.prepare(folder.path(), file);
            const Attributes before = attributesOf(file);

            ASSERT_EQ(writer.write(file), QString());
            EXPECT_TRUE(contents(file).startsWith(writer.starts));
            expectKept(before, attributesOf(file));
        }
    }
}

// As root, the teacher is a user of her own in a child process, whose
// groups the test chooses; the folder is hers.
TEST(SavedFileAttributes, WhereTheOwnerOrGroupCannotBeGivenTheOldFileIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root makes files of other users and groups";
    const TempDir dir;
    if (const QString why = noAcls(dir.path()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);  // the teacher passes through

    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        std::vector<gid_t> teachersGroups;
        bool inPlace;
    };
    const Case cases[] = {
        {"her file of a group she is in", kTeacher, 0640, {kKollegium}, false},
        {"her file of a group she is not in", kTeacher, 0640, {}, true},
        {"a colleague's file she may write", kColleague, 0660, {kKollegium}, true},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + ", " + c.what);
            const QString folder = dir.file("Klasse 4b");
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kTeacher, kTeacher), 0);
            const QString file = folder + "/Anna Muster.qmkopfnoten";
            {
                QFile old(file);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write(QByteArray(20000, 'a'));  // longer than the new bytes
            }
            const QByteArray path = QFile::encodeName(file);
            ASSERT_EQ(::chown(path.constData(), c.owner, kKollegium), 0);
            ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
            setAcl({"-m", QString("u:%1:rw-").arg(c.owner == kTeacher ? kColleague : kTeacher), file});
            const Attributes before = attributesOf(file);

            EXPECT_EXIT(
                {
                    if (::setgroups(c.teachersGroups.size(), c.teachersGroups.data()) != 0 ||
                        ::setgid(kTeacher) != 0 || ::setuid(kTeacher) != 0)
                        ::_exit(2);
                    const QString error = writer.write(file);
                    std::fputs(error.toUtf8().constData(), stderr);
                    ::_exit(error.isEmpty() ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "");
            const Attributes after = attributesOf(file);
            expectKept(before, after);
            EXPECT_EQ(after.inode == before.inode, c.inPlace);
            const QByteArray written = contents(file);
            EXPECT_TRUE(written.startsWith(writer.starts));
            EXPECT_FALSE(written.contains("aaaa")) << "the old bytes are gone";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{"Anna Muster.qmkopfnoten"});
        }
    }
}

// A write into the old file that is cut short partway (here by a size limit
// the kernel keeps, as a quota or a network error does where no room could be
// reserved first) leaves the old file as it was, and the save says why.
TEST(SavedFileAttributes, AWriteIntoTheOldFileThatFailsPartwayLeavesItAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root makes files of other groups";
    const TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);  // the teacher passes through
    const QString folder = dir.file("Klasse 4b");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kTeacher, kTeacher), 0);
    // Her file, of a group she is not in: the bytes go into it.
    const QString file = folder + "/Anna Muster.qmkopfnoten";
    const QByteArray old(100000, 'a');
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QByteArray path = QFile::encodeName(file);
    ASSERT_EQ(::chown(path.constData(), kTeacher, kKollegium), 0);
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);

    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kTeacher) != 0 || ::setuid(kTeacher) != 0)
                ::_exit(2);
            QSaveFile save(file);
            QString error;
            if (!files::openToSave(save, &error) || !files::writeToSave(save, QByteArray(300000, 'n'), &error) ||
                !save.flush())
                ::_exit(3);
            // Between the old size and the new: the written file is whole,
            // the room reserved in the old one is not bound by the limit,
            // and writing into it fails with EFBIG past 200000 bytes.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 200000;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(4);
            const bool saved = files::commitSaved(save, &error);
            std::fputs(error.toUtf8().constData(), stderr);
            ::_exit(!saved && error == files::writeFailure(EFBIG, QString()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const QByteArray after = contents(file);
    EXPECT_EQ(after.size(), old.size());
    EXPECT_TRUE(after == old) << "the old bytes were written over";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"Anna Muster.qmkopfnoten"});
}

}  // namespace
