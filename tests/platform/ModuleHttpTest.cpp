// The program's web service loads Qt Network with its module on the first
// request, never at start; a missing or broken module gives empty replies and
// says why in the log. The files that come with the program are found beside
// it, in the installation or in the build.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <dlfcn.h>
#include <link.h>

#include "ModuleHttp.h"
#include "ProgramParts.h"
#include "QtServices.h"
#include "TempDir.h"

namespace {

// Walks every shared object now loaded in the process with dl_iterate_phdr and reports whether any
// of them has "libQt6Network" in its name, so it also sees a library that was loaded earlier in
// the same process.
bool qtNetworkLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The name is checked for null before use, and the callback always returns 0 so the
            // walk goes on through every object instead of stopping at the first match.
            if (info->dlpi_name && QByteArray(info->dlpi_name).contains("libQt6Network"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// The warnings logged while it lives.
class WarningLog {
public:
    // Collects warning-level messages into m_lines through the static s_lines, because the handler
    // is a lambda without captures that becomes a plain function pointer and cannot reach this.
    // Messages of other types are dropped while it lives. Only one WarningLog may live at a time,
    // since a second one would point s_lines elsewhere and then clear it.
    WarningLog()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                *s_lines << text;
        });
    }
    ~WarningLog()
    {
        // The earlier handler is put back before s_lines is cleared, so no message reaches this
        // handler after the pointer is set to null.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// Writes a one-byte file and gives only its owner the rights to it, with the execute bit when
// asked. Returns false if the open, the write or the permission change fails.
bool writeFile(const QString& path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        return false;
    file.close();
    return file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner);
}

TEST(ModuleHttp, QtNetworkComesWithTheFirstRequestNotWithTheProgram)
{
    // If Qt Network is already in the process, the checks that follow prove nothing, so the test
    // stops here.
    ASSERT_FALSE(qtNetworkLoaded()) << "the platform layer links Qt Network";
    platform::Services services = platform::makeQtServices();
    // Making the services must not bring the library in.
    EXPECT_FALSE(qtNetworkLoaded());
    // Nothing listens on port 1 of 127.0.0.1: the request fails at once.
    EXPECT_EQ(services.http->get(QStringLiteral("http://127.0.0.1:1/"), 3000), QByteArray());
    // A request that fails still loads the library, so loading depends on the first request and
    // not on its answer.
    EXPECT_TRUE(qtNetworkLoaded()) << "the request did not go through the module";
}

// Four bad module paths: an empty path, a path that does not exist, a file that is no library, and
// a real library without the entry point. Each gets two empty replies and exactly one warning, and
// the warning holds the case's reason.
TEST(ModuleHttp, AMissingOrBrokenModuleGivesNothingAndTellsTheLog)
{
    TempDir dir;
    const QString notALibrary = dir.file(QStringLiteral("quillmark-http.so"));
    ASSERT_TRUE(writeFile(notALibrary, true));
    // A real library that lacks the entry point: Qt Core.
    Dl_info qtCore{};
    // dladdr finds the file that Qt Core was loaded from, which gives a real library's path
    // without writing one into the test.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qtCore), 0);
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {QString(), "neither beside the program"},
        {dir.file(QStringLiteral("nowhere/quillmark-http.so")), "nowhere/quillmark-http.so"},
        {notALibrary, "quillmark-http.so"},
        {QString::fromLocal8Bit(qtCore.dli_fname), "quillmark_http_get"},
    };
    for (const auto& c : cases) {
        // A new log for each case, so the count covers only this case's module.
        WarningLog log;
        platform::ModuleHttp http(c.path);
        EXPECT_EQ(http.get(QStringLiteral("http://127.0.0.1:1/"), 1000), QByteArray()) << c.path.toStdString();
        EXPECT_EQ(http.get(QStringLiteral("http://127.0.0.1:1/"), 1000), QByteArray()) << c.path.toStdString();
        // One line after two requests shows that each ModuleHttp tries and reports the failed load
        // only once. ASSERT keeps first() below from reading an empty list.
        ASSERT_EQ(log.lines().size(), 1) << c.path.toStdString() << ": " << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().first().contains(QLatin1String(c.reason))) << log.lines().first().toStdString();
    }
    EXPECT_FALSE(qtNetworkLoaded());
}

// The results show the order of the search: an executable in bin wins over one in
// usr/libexec/quillmark, and that one wins over the build path. Folders with the part's name are
// skipped, and a part that is not executable counts only when executable is false.
TEST(ProgramParts, BesideTheProgramInstalledOrWhereTheBuildPutIt)
{
    TempDir dir;
    const QString bin = dir.file(QStringLiteral("usr/bin"));
    const QString libexec = dir.file(QStringLiteral("usr/libexec/quillmark"));
    const QString build = dir.file(QStringLiteral("build"));
    for (const QString& folder : {bin, libexec, build})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString built = build + QStringLiteral("/part");
    // The result is made canonical so it compares equal whatever form of path comes back; a file
    // that does not exist gives an empty string.
    const auto find = [&](bool executable) {
        return QFileInfo(platform::findProgramPart(bin, QStringLiteral("part"), built, executable)).canonicalFilePath();
    };

    EXPECT_EQ(find(false), QString());
    ASSERT_TRUE(writeFile(built, false));
    EXPECT_EQ(find(false), built);
    EXPECT_EQ(find(true), QString()) << "a helper that cannot run is no helper";
    ASSERT_TRUE(QDir().mkpath(libexec + QStringLiteral("/part/")));  // a folder of that name is passed over
    EXPECT_EQ(find(false), built);
    ASSERT_TRUE(QDir().rmdir(libexec + QStringLiteral("/part")));
    ASSERT_TRUE(writeFile(libexec + QStringLiteral("/part"), true));
    EXPECT_EQ(find(true), libexec + QStringLiteral("/part"));
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/part"), true));
    EXPECT_EQ(find(true), bin + QStringLiteral("/part"));
    // A name that matches no file, with no build path given, gives an empty result.
    EXPECT_EQ(platform::findProgramPart(bin, QStringLiteral("other"), QString(), false), QString());

    // This test program's own build finds both.
    EXPECT_TRUE(platform::findX11Helper().endsWith(QStringLiteral("/quillmark-x11")));
    EXPECT_TRUE(platform::findHttpModule().endsWith(QStringLiteral("/quillmark-http.so")));
}

}  // namespace
