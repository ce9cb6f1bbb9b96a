#pragma once
// A file system that is full after a few kilobytes: a small tmpfs mounted on
// a temporary folder for the life of the object. Mounting needs root (as the
// tests run here and in CI); elsewhere `mounted()` is false and
// `skipReason()` says why.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

class FullDisk {
public:
    explicit FullDisk(int kibibytes = 64)
    {
        if (::geteuid() != 0) {
            m_skip = QStringLiteral("mounting a small file system needs root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k,mode=0755").arg(kibibytes), QStringLiteral("quillmark-full"),
                     m_dir.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            m_skip = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(mount.readAllStandardError());
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skip; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Fills it to the last byte with the file `name`.
    void fill(const QString& name = QStringLiteral("voll")) const
    {
        QFile filler(file(name));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) > 0) {
        }
    }
    // Every file and folder on it.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skip;
};
