#pragma once
// The base of every walk of the real program: an X session of the case's own
// (Xvfb with openbox), started before it; the case skips when a desktop tool
// is missing. A foreign program the walk starts as `receiver` (the stand-in
// word processor) is stopped after the case.

#include <QProcess>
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
    x11::Session x;
    QProcess receiver;
};
