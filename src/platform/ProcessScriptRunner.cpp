#include "ProcessScriptRunner.h"

#include <QProcess>

namespace platform {

ProcessScriptRunner::ProcessScriptRunner(const Paths& paths) : m_paths(paths) {}

QString ProcessScriptRunner::run(const QString& name, const QStringList& args)
{
    QProcess process;
    process.start(m_paths.resourcesFolder() + "/scripts/linux/" + name, args);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

}  // namespace platform
