#pragma once
// A CUPS scheduler of the walk's own with one PDF printer, "QuillmarkPDF"
// (Debian's cups-pdf backend), the default destination. It listens on a
// socket in a temporary folder (CUPS_SERVER for the program), keeps its
// spool, logs and state there, and its printer puts each printed PDF into
// `outputFolder()`.
//
// The backend reads its settings from a fixed place under /etc/cups; the
// scheduler runs in a mount namespace of its own in which that file is
// replaced by the walk's, so the machine's own settings stay untouched.
// This needs root (the backend runs only under a scheduler started as
// root), as the walks run here and in CI; elsewhere `start()` fails and
// `skipReason()` says why.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

#include "X11Session.h"

class CupsServer {
public:
    static constexpr const char* kPrinter = "QuillmarkPDF";

    ~CupsServer() { stop(); }

    // Starts the scheduler and sets up the printer; false with a skip
    // reason when the scheduler cannot start here, false with an error when
    // it started but the printer could not be set up.
    bool start()
    {
        if (::geteuid() != 0)
            return skip(QStringLiteral("the PDF printer's backend runs only under a scheduler started as root"));
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        const QString backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
        m_ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        for (const QString& file : {cupsd, backend, m_ppd, QStringLiteral("/etc/cups/cups-pdf.conf")})
            if (!QFile::exists(file))
                return skip(file + QStringLiteral(" is missing (Debian packages cups, printer-driver-cups-pdf)"));
        for (const QString& tool : {QStringLiteral("unshare"), QStringLiteral("lpadmin"), QStringLiteral("lpstat")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return skip(tool + QStringLiteral(" is missing"));
        if (!m_dir.isValid())
            return skip(QStringLiteral("no temporary folder"));

        // Filters run as the scheduler's user "lp": the folders must let it in.
        const QString root = m_dir.path();
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        for (const char* folder : {"spool/tmp", "cache", "state", "log", "out"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        const bool written =
            write(QStringLiteral("cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(socket())) &&
            write(QStringLiteral("cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                 "FileDevice No\nSandboxing Relaxed\n")
                      .arg(root)) &&
            write(QStringLiteral("cups-pdf.conf"),
                  QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/spool/cups-pdf\nLog %1/log\nGrp lp\n")
                      .arg(root));
        if (!written)
            return skip(QStringLiteral("cannot write the scheduler's settings"));

        m_process = std::make_unique<QProcess>();
        // unshare and sh hand over to cupsd by exec: it ends with the walk.
        x11::endWithStarter(*m_process);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral("unshare"),
                         {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount --bind \"$1\" /etc/cups/cups-pdf.conf && exec \"$2\" -f -c \"$3\" -s \"$4\""),
                          QStringLiteral("sh"), root + QStringLiteral("/cups-pdf.conf"), cupsd,
                          root + QStringLiteral("/cupsd.conf"), root + QStringLiteral("/cups-files.conf")});
        if (!m_process->waitForStarted(10000))
            return skip(QStringLiteral("cannot start unshare"));
        const bool running = x11::Session::waitFor(
            [&] {
                return m_process->state() != QProcess::Running ||
                       run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running"));
            },
            20000);
        if (!running || m_process->state() != QProcess::Running) {
            const QString output = QString::fromLocal8Bit(m_process->readAll());
            stop();
            return skip(QStringLiteral("cupsd cannot start: ") + output + log());
        }
        bool ok = false;
        const QString added = run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QString::fromLatin1(kPrinter),
                                                              QStringLiteral("-E"), QStringLiteral("-v"),
                                                              QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), m_ppd,
                                                              // keeps the text readable in the printed PDF
                                                              QStringLiteral("-o"),
                                                              QStringLiteral("pdftops-renderer-default=pdftocairo")},
                                  &ok);
        if (ok)
            run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QString::fromLatin1(kPrinter)}, &ok);
        if (!ok) {
            m_error = QStringLiteral("the PDF printer could not be set up: ") + added + log();
            return false;
        }
        return true;
    }

    // Runs an administration tool (lpadmin, cupsreject, ...) on this
    // scheduler; true when it succeeded.
    bool admin(const QString& tool, const QStringList& args) const
    {
        bool ok = false;
        run(tool, args, &ok);
        return ok;
    }

    QString skipReason() const { return m_skip; }
    QString error() const { return m_error; }
    // For CUPS_SERVER.
    QString socket() const { return m_dir.path() + QStringLiteral("/cups.sock"); }
    QString outputFolder() const { return m_dir.path() + QStringLiteral("/out"); }
    // The PDF files the printer made.
    QStringList printed() const
    {
        QStringList files;
        for (const QString& name : QDir(outputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << outputFolder() + QLatin1Char('/') + name;
        return files;
    }
    // Every job the scheduler received, done or not: one line each.
    QStringList jobs() const
    {
        return run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The scheduler's error log.
    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
    }

private:
    bool skip(const QString& reason)
    {
        m_skip = reason;
        return false;
    }
    bool write(const QString& name, const QString& text) const
    {
        QFile f(m_dir.path() + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0 && f.flush();
    }
    QString run(const QString& program, const QStringList& args, bool* ok = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool done = p.waitForFinished(20000);
        if (ok)
            *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromLocal8Bit(p.readAll());
    }
    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(2000);
            }
        }
        m_process.reset();
    }

    // A short name: the scheduler's socket is made in here.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/c-XXXXXX")};
    QString m_ppd;
    QString m_skip;
    QString m_error;
    std::unique_ptr<QProcess> m_process;
};
