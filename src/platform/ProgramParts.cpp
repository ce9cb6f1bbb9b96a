/*
 * Finds files shipped with the program by trying a fixed list of places in order and returning the
 * first match as an absolute path; findX11Helper applies this to the scripts' helper.
 */
#include "ProgramParts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace platform {

QString findProgramPart(const QString& programFolder, const QString& fileName, const QString& builtPath,
                        bool executable)
{
    // The order decides which copy wins: the file beside the program first, then the
    // installation's libexec folder, and only then the build's path.
    QStringList candidates{programFolder + QLatin1Char('/') + fileName,
                           programFolder + QStringLiteral("/../libexec/quillmark/") + fileName};
    if (!builtPath.isEmpty())
        candidates << builtPath;
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        // A folder never matches; when `executable` is false, any regular file is accepted.
        if (file.isFile() && (!executable || file.isExecutable()))
            return file.absoluteFilePath();
    }
    return {};
}

namespace {

// Where this build put the helper (tests and benchmarks run it from there).
#ifdef QM_BUILT_X11_HELPER
const char* const kBuiltX11Helper = QM_BUILT_X11_HELPER;
#else
const char* const kBuiltX11Helper = "";
#endif

}  // namespace

QString findX11Helper()
{
    return findProgramPart(QCoreApplication::applicationDirPath(), QStringLiteral("quillmark-x11"),
                           QString::fromUtf8(kBuiltX11Helper), true);
}

}  // namespace platform
