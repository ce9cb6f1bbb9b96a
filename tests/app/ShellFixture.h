#pragma once
// A fresh App on fake services with the menu bar and its handlers, for the
// tests of the application shell. The quit is recorded, never real; every
// window left open is deleted at the end.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "App.h"
#include "AppWindows.h"
#include "FakeServices.h"
#include "Menu.h"
#include "TempDir.h"
#include "TopLevelWindows.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_unique<fakes::Bundle>();
        fake->paths->useFolder(home.path());
        app = std::make_unique<App>(fake->take());
        app->setQuitHandler([this](int code) { quits.push_back(code); });
        Menu::instance();
        app->_ApplicationAddMenuHandlers();
    }
    void TearDown() override
    {
        closeAllWindows();
        appwindows::registry() = {};
        app.reset();
        Menu::destroyInstance();
    }
    static void closeAllWindows() { testsupport::deleteTopLevelWindows(); }
    // Shows `w` and makes it the active window.
    static void bringToFront(QWidget* w)
    {
        w->show();
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    TempDir home;
    std::unique_ptr<fakes::Bundle> fake;
    std::unique_ptr<App> app;
    std::vector<int> quits;
};
