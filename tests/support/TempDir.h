#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder that lives as long as the test, in Qt's temporary
// folder (the test's HOME in the build tree, see TestMain.cpp).
class TempDir {
public:
    TempDir() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // A folder in /tmp itself, for a test that makes sockets deep inside it:
    // a socket's path holds at most 107 bytes, which a build tree deep in
    // the file system may leave too few of.
    static TempDir forDeepSockets() { return TempDir(QStringLiteral("/tmp/qm-XXXXXX")); }

private:
    explicit TempDir(const QString& pattern) : m_dir(pattern) { EXPECT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};
