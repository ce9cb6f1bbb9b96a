// A pupil document that cannot be read leaves no empty pupil window behind,
// however it is opened (handed over at the start or by a second start, or
// chosen with "Schüler öffnen...").
#include <QApplication>
#include <QFile>
#include <QPointer>

#include "AppFixture.h"
#include "FileTypes.h"

namespace {

// A conduct-grade window as the real one reads a document: a file it cannot
// read is told and leaves the window with no document file.
class ReadingPupilWindow : public QWidget, public appwindows::PupilWindow {
public:
    explicit ReadingPupilWindow(QStringList& told) : m_told(told)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    QWidget* widget() override { return this; }
    void setDocumentFile(const QString& path) override { m_file = path; }
    QString documentFile() const override { return m_file; }
    void openDocument(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains("<QuillmarkKopfnoten")) {
            m_told << QStringLiteral("XML error: ") + path;
            m_file.clear();
        }
    }
    void initListBox() override {}

private:
    QStringList& m_told;
    QString m_file;
};

class PupilDocumentOpening : public AppFixture {
protected:
    PupilDocumentOpening() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        appwindows::registry().newHeadRatingWindow = [this]() -> appwindows::PupilWindow* {
            return new ReadingPupilWindow(told);
        };
        // The main window stays open beside the pupil windows.
        main = new QWidget;
        main->show();
    }
    QStringList pupilWindows() const
    {
        QStringList files;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w); pupil && w->isVisible())
                files << pupil->documentFile();
        return files;
    }
    QStringList told;
    QPointer<QWidget> main;  // deleted with the other windows
};

TEST_F(PupilDocumentOpening, ADocumentThatCannotBeReadLeavesNoWindow)
{
    const QString good = home.file("Anna.qmkopfnoten");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><QuillmarkKopfnoten/>");
    file.close();
    const QString broken = home.file("kaputt.qmkopfnoten");
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("kein XML");
    junk.close();

    struct Case {
        const char* how;
        std::function<void(const QString&)> open;
    };
    const Case ways[] = {
        {"handed over", [this](const QString& path) { app->Event_OpenDocument(path); }},
        {"chosen with \"Schüler öffnen...\"",
         [this](const QString& path) {
             fake->dialogs->openAnswers.push_back(path);
             app->_kFileMenuSchueleroeffnen_Action();
         }},
    };
    for (const Case& way : ways) {
        SCOPED_TRACE(way.how);
        told.clear();
        for (const QString& path : {home.file("fehlt.qmkopfnoten"), broken}) {
            way.open(path);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(told, QStringList({QStringLiteral("XML error: ") + path}));
            EXPECT_EQ(pupilWindows(), QStringList()) << "an empty pupil window stayed for " << path.toStdString();
            told.clear();
        }
        way.open(good);
        EXPECT_EQ(pupilWindows(), QStringList({good}));
        EXPECT_TRUE(main->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<appwindows::PupilWindow*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
