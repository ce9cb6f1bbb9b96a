// A sentence database handed over by the system goes through the preferences
// dialog; the message names it only when it opened.
#include <QDir>
#include <QFile>
#include <QLabel>

#include "FileTypes.h"
#include "PrefsDialog.h"
#include "SentenceDbFixture.h"
#include "AppFixture.h"

namespace {

class OpenDatabaseDocumentTest : public AppFixture {
protected:
    OpenDatabaseDocumentTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        PrefsDialog::registerClass();
        QDir(home.path()).mkpath("config");
        fake->paths->prefs = home.file("config");
        app->setPrefs(std::make_unique<PreferencesClass>());
        makeDatabase(home.file("alt.avo"), 1);
        app->prefs()->SetSentencesDBName(home.file("alt.avo"));
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("alt.avo")));
    }
    static void makeDatabase(const QString& path, int bestGrade)
    {
        SentenceDbFixture db(path);
        db.saetze("Arbeitsverhalten", "Fleiß", "Alle", bestGrade, 1, 4, 1, {"_ arbeitet gut."});
        db.close();
    }
    QString savedDatabaseName() const
    {
        QFile file(QDir(fake->paths->prefs).filePath("de.quillmark.qm11.prf"));
        if (!file.open(QIODevice::ReadOnly))
            return "(not saved)";
        QTextStream in(&file);
        PreferencesClass saved;
        saved.Read(in);
        return saved.GetSentencesDBName();
    }
};

TEST_F(OpenDatabaseDocumentTest, ADatabaseThatOpensBecomesTheSentenceDatabase)
{
    for (const char* name : {"Schweiz.rbd", "Neu.avo"}) {
        fake->dialogs->log.clear();
        const QString path = home.file(name);
        makeDatabase(path, 6);
        app->Event_OpenDocument(path);
        EXPECT_EQ(fake->dialogs->log,
                  QStringList({QStringLiteral("plain Aktuell verwendete Formulierungshilfen-Datenbank: \n") + name}));
        EXPECT_EQ(QDir::fromNativeSeparators(app->prefs()->GetSentencesDBName()), path);
        EXPECT_EQ(QDir::fromNativeSeparators(savedDatabaseName()), path);
        ASSERT_TRUE(app->sentenceDatabase() && app->sentenceDatabase()->isOpen());
        EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, "6");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(PrefsDialog::exists()) << "the dialog closes after saving";
    }
}

TEST_F(OpenDatabaseDocumentTest, AFileThatDoesNotOpenLeavesThePreviousDatabaseInUse)
{
    const QString broken = home.file("kaputt.rbd");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QString header;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        header = d.findChild<QLabel*>("HeaderText")->text();
        return 1;
    });
    app->Event_OpenDocument(broken);
    EXPECT_EQ(header, "Formulierungshilfen nicht gefunden!");
    EXPECT_FALSE(fake->dialogs->log.join('\n').contains("Aktuell verwendete")) << fake->dialogs->log.join('\n').toStdString();
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("alt.avo"));
    EXPECT_EQ(savedDatabaseName(), home.file("alt.avo"));
    ASSERT_TRUE(app->sentenceDatabase());
    EXPECT_TRUE(app->sentenceDatabase()->isOpen());
    EXPECT_EQ(QFileInfo(app->sentenceDatabase()->databaseFile()).fileName(), "alt.avo");
}

}  // namespace
