// The files that come with the program are found beside it, in the
// installation or in the build.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ProgramParts.h"
#include "TempDir.h"

namespace {

bool writeFile(const QString& path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        return false;
    file.close();
    return file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner);
}

// The search order shown: bin first, then usr/libexec/quillmark next to it, then the build path
// given. A folder with the part's name is passed over, and an unexecutable file is refused when
// executable is asked for.
TEST(ProgramParts, BesideTheProgramInstalledOrWhereTheBuildPutIt)
{
    TempDir dir;
    const QString bin = dir.file(QStringLiteral("usr/bin"));
    const QString libexec = dir.file(QStringLiteral("usr/libexec/quillmark"));
    const QString build = dir.file(QStringLiteral("build"));
    for (const QString& folder : {bin, libexec, build})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString built = build + QStringLiteral("/part");
    // canonicalFilePath makes paths of any spelling compare equal and turns a missing file into an
    // empty string.
    const auto find = [&](bool executable) {
        return QFileInfo(platform::findProgramPart(bin, QStringLiteral("part"), built, executable)).canonicalFilePath();
    };

    EXPECT_EQ(find(false), QString());
    ASSERT_TRUE(writeFile(built, false));
    EXPECT_EQ(find(false), built);
    EXPECT_EQ(find(true), QString()) << "a helper that cannot run is no helper";
    ASSERT_TRUE(QDir().mkpath(libexec + QStringLiteral("/part/")));  // a folder of that name is passed over
    EXPECT_EQ(find(false), built);
    // The folder has to go before a file of the same name can be written there.
    ASSERT_TRUE(QDir().rmdir(libexec + QStringLiteral("/part")));
    ASSERT_TRUE(writeFile(libexec + QStringLiteral("/part"), true));
    EXPECT_EQ(find(true), libexec + QStringLiteral("/part"));
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/part"), true));
    EXPECT_EQ(find(true), bin + QStringLiteral("/part"));
    // With no file of that name and an empty build path, nothing is found.
    EXPECT_EQ(platform::findProgramPart(bin, QStringLiteral("other"), QString(), false), QString());

    // This test program's own build finds the helper.
    EXPECT_TRUE(platform::findX11Helper().endsWith(QStringLiteral("/quillmark-x11")));
}

}  // namespace
