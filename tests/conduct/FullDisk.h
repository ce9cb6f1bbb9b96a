#pragma once
// A file system of 64 KiB of our own (tmpfs), to be filled to the last byte:
// the one way to see what a save does on a full disk. Only root may mount
// it; a test skips when mounted() is false.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/mount.h>

class FullDisk {
public:
    explicit FullDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void fill()
    {
        QFile filler(m_folder + "/fuellung");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) > 0) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

