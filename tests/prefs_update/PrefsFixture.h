#pragma once
// An App on fake services with preferences in a temporary folder, a sentence
// database open, a stand-in main window that records what the preferences
// dialog asks of it, and helpers to read the preferences file.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

#include "App.h"
#include "AppWindows.h"
#include "FakeServices.h"
#include "SentenceDbFixture.h"
#include "TargetDisplay.h"
#include "TempDir.h"
#include "TopLevelWindows.h"

// Stands in for the main window: its target label and lock button (a
// top-level widget, deleted with the other windows at the end of a test).
class FakeMainDisplay : public TargetDisplay {
public:
    QPointer<QPushButton> lock = new QPushButton;
    int shownNames = 0;
    Kind targetDisplayKind() const override { return Kind::Main; }
    void ShowTargetProcessName() override { ++shownNames; }
    QAbstractButton* LockBevelButton() override { return lock; }
};

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(home.path()).mkpath("config");
        QDir(home.path()).mkpath("work");
        fake = std::make_unique<fakes::Bundle>();
        fake->paths->prefs = home.file("config");
        fake->paths->working = home.file("work");
        fake->paths->program = home.file("work");
        app = std::make_unique<App>(fake->take());
        app->pVersionInfo = std::make_unique<VersionInfo>();
        app->pPrefs = std::make_unique<PreferencesClass>();
        makeDatabase(home.file("a.avo"), "Erste");
        makeDatabase(home.file("b.avo"), "Zweite");
        app->pPrefs->SetSentencesDBName(home.file("a.avo"));
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("a.avo")));
        app->registerTargetDisplay(&mainDisplay);
        appwindows::Registry& r = appwindows::registry();
        r.mainWindowUpdateListFont = [this] { mainCalls << "UpdateListFont"; };
        r.mainWindowReloadContent = [this] { mainCalls << "reload"; };
    }
    void TearDown() override
    {
        testsupport::deleteTopLevelWindows();
        appwindows::registry() = {};
        if (app)
            app->unregisterTargetDisplay(&mainDisplay);
        app.reset();
    }

    static void makeDatabase(const QString& path, const QString& superCategory)
    {
        SentenceDbFixture db(path);
        db.saetze(superCategory, "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet gut."});
        db.close();
    }

    QString prefsPath() const { return QDir(fake->paths->prefs).filePath(PreferencesClass::kFileName); }
    QString prefsFileText() const
    {
        QFile file(prefsPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no file)");
        return QString::fromUtf8(file.readAll());
    }
    // The file the connection in use reads; empty when none is open.
    QString databaseInUse() const
    {
        if (!app->pSentenceDB || !app->pSentenceDB->isOpen())
            return {};
        return QFileInfo(app->pSentenceDB->databaseFile()).fileName();
    }
    // Deletes the windows that closed themselves.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TempDir home;
    std::unique_ptr<fakes::Bundle> fake;
    std::unique_ptr<App> app;
    FakeMainDisplay mainDisplay;
    QStringList mainCalls;
};
