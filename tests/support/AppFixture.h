#pragma once
// A fresh App on fake services in a temporary folder, for the tests that need
// the application object. The quit is recorded, never real; every window left
// open is deleted at the end, with the menu bar and the window registry.
// `AppOptions` say what more a folder's tests need before they start:
//
//     class PrintTest : public AppFixture {
//     protected:
//         PrintTest() : AppFixture({.prefs = true}) {}
//     };
//
// `fake` holds the fakes (their answers and records) until SetUp hands its
// services to the App; the fakes themselves live on with the App.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "App.h"
#include "AppWindows.h"
#include "FakeServices.h"
#include "Menu.h"
#include "SentenceDbFixture.h"
#include "TargetDisplay.h"
#include "TempDir.h"
#include "UiKit.h"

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

struct AppOptions {
    bool menu = false;         // the menu bar with the App's handlers
    bool prefs = false;        // preferences of their defaults
    bool versionInfo = false;  // the version information
    // The fake printer writes into pdfPath(); QM_PRINT_ARTIFACTS=<folder>
    // keeps each test's PDF for a look.
    bool pdfPrinter = false;
    // Preferences in home/config, the program and working folder home/work
    // (no documents folder).
    bool ownFolders = false;
    // Sentence databases made in home (file name, super category of their
    // one sentence); the first is stored in the preferences and opened.
    QList<QPair<QString, QString>> databases = {};
    // A stand-in main window: `mainDisplay` is registered, and what the App
    // asks of the main window lands in `mainCalls`.
    bool mainStandIn = false;
    // Pictures the fake loader holds, by name, from resources/pictures.
    QStringList pictures = {};
    // Runs on the fakes before the App takes them (a PDF file for the
    // printer, pictures for the loader, other folders).
    std::function<void(fakes::Bundle&)> fakes = {};
};

class AppFixture : public ::testing::Test {
protected:
    explicit AppFixture(AppOptions options = {}) : m_options(std::move(options)) {}

    void SetUp() override
    {
        fake = std::make_unique<fakes::Bundle>();
        fake->paths->useFolder(home.path());
        if (m_options.ownFolders) {
            QDir(home.path()).mkpath("config");
            QDir(home.path()).mkpath("work");
            fake->paths->prefs = home.file("config");
            fake->paths->working = home.file("work");
            fake->paths->program = home.file("work");
            fake->paths->documents.clear();
        }
        for (const QString& name : m_options.pictures) {
            fake->pictures->images[name] = picture(name);
            ASSERT_FALSE(fake->pictures->images[name].isNull()) << name.toStdString();
        }
        if (m_options.pdfPrinter)
            fake->printing->pdfPath = pdfPath();
        if (m_options.fakes)
            m_options.fakes(*fake);
        app = std::make_unique<App>(fake->take());
        app->setQuitHandler([this](int code) { quits.push_back(code); });
        // Each test's own recovery copies: none is brought back in another.
        app->setRecoveryFolder(home.file("data/Wiederherstellung"));
        if (m_options.versionInfo)
            app->setVersionInfo(std::make_unique<VersionInfo>());
        if (m_options.prefs)
            app->setPrefs(std::make_unique<PreferencesClass>());
        if (m_options.menu) {
            Menu::instance();
            app->addMenuHandlers();
        }
        for (const auto& [file, superCategory] : m_options.databases)
            makeDatabase(home.file(file), superCategory);
        if (!m_options.databases.isEmpty()) {
            const QString first = home.file(m_options.databases.first().first);
            app->prefs()->SetSentencesDBName(first);
            ASSERT_TRUE(app->OpenSentenceDBwithName(first));
        }
        if (m_options.mainStandIn) {
            app->registerTargetDisplay(&mainDisplay);
            appwindows::Registry& r = appwindows::registry();
            r.mainWindowUpdateListFont = [this] { mainCalls << "UpdateListFont"; };
            r.mainWindowReloadContent = [this] { mainCalls << "reload"; };
        }
    }
    void TearDown() override
    {
        const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS");
        if (m_options.pdfPrinter && !keep.isEmpty() && QFile::exists(pdfPath())) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            QFile::copy(pdfPath(), keep + "/" + info->name() + ".pdf");
        }
        closeAllWindows();
        appwindows::registry() = {};
        if (app && m_options.mainStandIn)
            app->unregisterTargetDisplay(&mainDisplay);
        app.reset();
        if (Menu::exists())
            Menu::destroyInstance();
    }
    // A sentence database with one sentence under `superCategory`.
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
    QString databaseInUse() const { return QFileInfo(app->databaseFileInUse()).fileName(); }
    QString pdfPath() const { return home.file("out.pdf"); }
    void open(const QString& path) { ASSERT_TRUE(app->OpenSentenceDBwithName(path)); }
    // A sentence database at `path`, as `fill` writes it, then opened.
    void openNewDatabase(const QString& path, const std::function<void(SentenceDbFixture&)>& fill)
    {
        {
            SentenceDbFixture fx(path);
            fill(fx);
        }
        open(path);
    }
    // Both printer dialogs confirm (or not) once.
    void answerDialogs(bool pageSetup, bool print)
    {
        fake->printing->pageSetupAnswers.push_back(pageSetup);
        fake->printing->printAnswers.push_back(print);
    }
    // The next message dialog is closed at once; its texts land in `shown`.
    void recordNextMessage(QStringList& shown)
    {
        fake->dialogs->execAnswers.push_back([&shown](QDialog& d) {
            for (QLabel* label : d.findChildren<QLabel*>())
                shown << label->text();
            return 0;
        });
    }
    // The next message dialog as it stood: its texts, its parent and whether
    // a progress box showed beside it; it is closed at once.
    struct ShownMessage {
        QStringList texts;
        QWidget* parent = nullptr;
        bool progressShown = false;
    };
    void recordNextMessage(ShownMessage& shown)
    {
        fake->dialogs->execAnswers.push_back([&shown](QDialog& d) {
            for (QLabel* label : d.findChildren<QLabel*>())
                shown.texts << label->text();
            shown.parent = d.parentWidget();
            for (QWidget* top : QApplication::topLevelWidgets())
                shown.progressShown =
                    shown.progressShown || (qobject_cast<QProgressDialog*>(top) && top->isVisible());
            return 0;
        });
    }
    // A picture of the program's resources, as the real loader reads it.
    static QImage picture(const QString& name)
    {
        return QImage(QStringLiteral(QM_TEST_SOURCE_DIR "/resources/pictures/") + name + QStringLiteral(".png"));
    }
    static void closeAllWindows()
    {
        ui::deleteParentlessWindows();
        QCoreApplication::processEvents();
    }
    // Deletes the windows that closed themselves.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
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
    FakeMainDisplay mainDisplay;
    QStringList mainCalls;

private:
    AppOptions m_options;
};
