#pragma once
// An App on fake services with a sentence database opened from a fixture or
// a demo file; the fake printer writes into a PDF in the test's folder.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

#include "App.h"
#include "FakeServices.h"
#include "Menu.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "TopLevelWindows.h"

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_unique<fakes::Bundle>();
        fake->paths->useFolder(tmp.path());
        fake->printing->pdfPath = pdfPath();
        app = std::make_unique<App>(fake->take());
        app->pPrefs = std::make_unique<PreferencesClass>();
    }
    void TearDown() override
    {
        // QM_PRINT_ARTIFACTS=<folder> keeps each test's PDF for a look.
        const QString keep = qEnvironmentVariable("QM_PRINT_ARTIFACTS");
        if (!keep.isEmpty() && QFile::exists(pdfPath())) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            QFile::copy(pdfPath(), keep + "/" + info->name() + ".pdf");
        }
        testsupport::deleteTopLevelWindows();
        if (Menu::exists())
            Menu::destroyInstance();
        app.reset();
    }
    QString pdfPath() const { return tmp.file("out.pdf"); }
    void open(const QString& path) { ASSERT_TRUE(app->OpenSentenceDBwithName(path)); }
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

    TempDir tmp;
    std::unique_ptr<fakes::Bundle> fake;
    std::unique_ptr<App> app;
};
