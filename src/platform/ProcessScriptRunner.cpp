#include "ProcessScriptRunner.h"

#include "ProgramParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace platform {

ProcessScriptRunner::ProcessScriptRunner(const Paths& paths) : m_paths(&paths) {}

ProcessScriptRunner::ProcessScriptRunner(const QString& scriptsFolder)
    : m_scriptsFolder(scriptsFolder)
{
}

QString ProcessScriptRunner::scriptsFolder() const
{
    if (!m_scriptsFolder.isEmpty() || !m_paths)
        return m_scriptsFolder;
    // Looked up anew at every run: the resources folder may move with the program.
    return m_paths->resourcesFolder() + QStringLiteral("/scripts/linux");
}

ScriptResult ProcessScriptRunner::execute(const QString& name, const QStringList& args, const QString& input)
{
    ScriptResult result;
    result.status = ScriptResult::Status::Failed;
    result.exitCode = -1;
    // A plain name only: never a path that leaves the scripts folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return result;
    const QString program = QDir(scriptsFolder()).filePath(name);

    QProcess process;
    process.setProgram(program);
    process.setArguments(args);  // each text one argument, exec'd without a shell
    // The scripts never act on windows of the program that runs them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_OWNER_PID"), QString::number(QCoreApplication::applicationPid()));
    static const QString helper = findX11Helper();
    if (!helper.isEmpty())
        environment.insert(QStringLiteral("QM_X11_HELPER"), helper);
    process.setProcessEnvironment(environment);
    // Without input the script reads an empty standard input, never ours.
    if (input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that a time-out also ends what the script started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QEventLoop loop;
    bool done = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done = true;
            loop.quit();
        }
    });

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    process.start(input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!input.isEmpty() && !done) {
        // Written while the loop below runs; a script that ends without
        // reading all of it costs nothing (Qt writes without SIGPIPE).
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    if (!done && process.state() != QProcess::NotRunning) {
        timer.start(m_timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (timedOut && !done) {
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process.kill();
        process.waitForFinished(1000);
        result.status = ScriptResult::Status::TimedOut;
        return result;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.error() == QProcess::FailedToStart)
        return result;

    result.exitCode = process.exitCode();
    result.status = result.exitCode == 0 ? ScriptResult::Status::Ok : ScriptResult::Status::Failed;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    if (result.output.endsWith(QLatin1Char('\n')))
        result.output.chop(1);
    return result;
}

}  // namespace platform
