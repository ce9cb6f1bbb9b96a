#pragma once
// The base of every walk of the real program: an X session of the case's own
// (Xvfb with openbox), started before it; the case skips when a desktop tool
// is missing. A foreign program the walk starts as `receiver` (the stand-in
// word processor) is stopped after the case.

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include "X11Session.h"

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = x11::Session::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(x.start()) << x.error().toStdString();
    }
    void TearDown() override
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.kill();
            receiver.waitForFinished(3000);
        }
    }
    // A file's text, empty when it cannot be read (what the receiver got).
    static QString readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Ctrl+U in `main` until `arrived` holds. On a busy machine the switch to
    // `target` can go unnoticed; the program then says it found no target,
    // and the teacher closes the message, switches once more and tries again.
    // With `shots`, each failed try leaves <shots>-hand-over-failed-<n>.png.
    bool handOverRetrying(const QString& main, const QString& target, const std::function<bool()>& arrived,
                          const QString& shots = QString())
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                if (!shots.isEmpty())
                    x.saveScreenshot(QString(),
                                     x11::shotPath(QStringLiteral("%1-hand-over-failed-%2").arg(shots).arg(attempt)));
                const QString message = x.activeWindow();
                x.key(QStringLiteral("Escape"));
                if (message != main)
                    x.waitForWindowGone(message);
                if (!x.activate(target))
                    continue;
                // The program asks for the front program a little after losing the focus;
                // nothing of that shows while the target is in front.
                x11::Session::sleepMs(2500);
                if (!x.activate(main))
                    continue;
            }
            x.key(QStringLiteral("ctrl+u"));
            if (x11::Session::waitFor(arrived, 10000))
                return true;
        }
        return false;
    }
    x11::Session x;
    QProcess receiver;
};
