// Files handed over by the system reach App::Event_OpenDocument.
#include "FakeWindows.h"
#include "FileTypes.h"
#include "AppFixture.h"

namespace {

class AppDocumentsTest : public AppFixture {
protected:
    AppDocumentsTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        app->setPrefs(std::make_unique<PreferencesClass>());
        appwindows::registry().newHeadRatingWindow = [this]() -> appwindows::PupilWindow* {
            return new FakePupilWindow(log);
        };
    }
    WindowLog log;
};

TEST_F(AppDocumentsTest, PupilDocumentsOfBothKindsOpenEachInAWindowOfItsOwn)
{
    for (const QString name : {"/home/a/Jürgen.qmkopfnoten", "/home/a/alt.QMK"}) {
        log.calls.clear();
        app->Event_OpenDocument(name);
        EXPECT_EQ(log.calls.join(" | ").toStdString(),
                  QStringList({"new pupil window", "show", "f " + name, "openDocument " + name}).join(" | ").toStdString());
    }
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
}

TEST_F(AppDocumentsTest, ADocumentAlreadyOpenBringsItsWindowToTheFront)
{
    app->Event_OpenDocument("/home/a/Jürgen.qmkopfnoten");
    log.calls.clear();
    app->Event_OpenDocument("/home/a/../a/Jürgen.qmkopfnoten");
    fake->dialogs->openAnswers.push_back("/home/a/Jürgen.qmkopfnoten");
    app->_kFileMenuSchueleroeffnen_Action();
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(" | ").toStdString();
    // Once that window is closed, the document opens anew.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<appwindows::PupilWindow*>(w))
            w->close();
    app->Event_OpenDocument("/home/a/Jürgen.qmkopfnoten");
    EXPECT_TRUE(log.calls.contains("new pupil window"));
}

TEST_F(AppDocumentsTest, OtherFilesAreRefusedNamingTheirType)
{
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"/tmp/liste.txt", "plain Can't open file of type application/text"},
        {"/tmp/Bild.png", "plain Can't open file of type "},
    };
    for (const Case& c : cases) {
        fake->dialogs->log.clear();
        app->Event_OpenDocument(c.path);
        EXPECT_EQ(fake->dialogs->log, QStringList({c.message}));
    }
    EXPECT_TRUE(log.calls.isEmpty());
}

}  // namespace
