#pragma once
// The real main window on an App with the menu bar and preferences of their
// defaults. A test's SetUp sets the preferences it needs and writes its
// database (openDatabase), then makes the window (openWindow):
//
//     void SetUp() override
//     {
//         SentenceWindowFixture::SetUp();
//         app->pPrefs->SetLastClass(3);
//         ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) { fx.saetze(...); }));
//         openWindow();
//     }

#include <functional>

#include "AppFixture.h"
#include "SentenceWindow.h"

class SentenceWindowFixture : public AppFixture {
protected:
    SentenceWindowFixture() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        SentenceWindow::registerClass();
    }
    // The sentence database `dbPath` (s.avo in home), as `fill` writes it, opened.
    void openDatabase(const std::function<void(SentenceDbFixture&)>& fill)
    {
        dbPath = home.file("s.avo");
        openNewDatabase(dbPath, fill);
    }
    // Makes the main window, which loads what the preferences and the
    // database hold, and brings it to the front as `w`.
    void openWindow()
    {
        w = &SentenceWindow::instance();
        bringToFront(w);
    }

    QString dbPath;
    SentenceWindow* w = nullptr;
};
