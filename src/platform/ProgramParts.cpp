#include "ProgramParts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace platform {

QString findProgramPart(const QString& programFolder, const QString& fileName, const QString& builtPath,
                        bool executable)
{
    QStringList candidates{programFolder + QLatin1Char('/') + fileName,
                           programFolder + QStringLiteral("/../libexec/quillmark/") + fileName};
    if (!builtPath.isEmpty())
        candidates << builtPath;
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && (!executable || file.isExecutable()))
            return file.absoluteFilePath();
    }
    return {};
}

QString findX11Helper()
{
#ifdef QM_BUILT_X11_HELPER
    const QString built = QStringLiteral(QM_BUILT_X11_HELPER);
#else
    const QString built;
#endif
    return findProgramPart(QCoreApplication::applicationDirPath(), QStringLiteral("quillmark-x11"), built, true);
}

QString findHttpModule()
{
#ifdef QM_BUILT_HTTP_MODULE
    const QString built = QStringLiteral(QM_BUILT_HTTP_MODULE);
#else
    const QString built;
#endif
    return findProgramPart(QCoreApplication::applicationDirPath(), QStringLiteral("quillmark-http.so"), built, false);
}

}  // namespace platform
