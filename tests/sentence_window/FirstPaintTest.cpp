// The main window at start-up: shown before its lists are filled, it is
// still first painted with them filled, the stored class level chosen and
// the first row of each category list selected.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTextStream>

#include "SentenceDbFixture.h"
#include "SentenceWindow.h"
#include "AppFixture.h"
#include "VersionInfo.h"

namespace {

const QString kDatabase = "Rodazizizaroveverid2010.avo";

QStringList rowsOf(const ui::ListBox* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cellText(r, 0);
    return out;
}

// What the window shows at its first paint event: the class level, and each
// list's rows and selected row.
class FirstPaintRecorder : public QObject {
public:
    bool painted = false;
    QString classLevel;
    QMap<QString, QStringList> rows;
    QMap<QString, int> selected;

    // Watches every main window made from now on.
    FirstPaintRecorder() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<SentenceWindow*>(watched);
        if (!window || event->type() != QEvent::Paint || painted)
            return false;
        painted = true;
        classLevel = window->ClassesPopupMenu()->text();
        for (ui::ListBox* list : {window->SuperCatListBox(), window->MainCatListBox(), window->SubCatListBox(),
                                  window->SubCatSectionListBox(), window->SentenceListBox()}) {
            rows[list->objectName()] = rowsOf(list);
            selected[list->objectName()] = list->selectedRow();
        }
        return false;
    }
};

class FirstPaintTest : public AppFixture {
protected:
    FirstPaintTest() : AppFixture({.menu = true, .ownFolders = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        SentenceDbFixture db(QDir(fake->paths->working).filePath(kDatabase));
        db.saetze("Arbeitsverhalten", "Fleiß", "Hausaufgaben", 1, 1, 9, 1, {"_s Heft ist sauber.", "_ lernt gern."})
            .saetze("Arbeitsverhalten", "Fleiß", "Hausaufgaben", 2, 1, 9, 2, {"_ vergisst manchmal etwas."})
            .saetze("Arbeitsverhalten", "Ordnung", "Material", 1, 1, 9, 3, {"_ hält Ordnung."})
            .saetze("Sozialverhalten", "Mitarbeit", "Gruppe", 1, 4, 9, 4, {"_ hilft anderen."});
        db.close();
        // The preferences an earlier start left: this database, class level 3.
        PreferencesClass prefs;
        prefs.SetSentencesDBName(kDatabase);
        prefs.SetLastClass(3);
        QFile file(QDir(fake->paths->prefs).filePath("de.quillmark.qm11.prf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        ASSERT_TRUE(prefs.Write(out, VersionInfo()));
        file.close();
        SentenceWindow::registerClass();
    }
    // Runs the application events as main() does, until start-up is over.
    void startUp()
    {
        app->connectApplicationEvents();
        ASSERT_TRUE(QTest::qWaitFor([this] { return app->startUpEnded(); }));
    }
};

TEST_F(FirstPaintTest, TheFirstPaintShowsTheStoredClassLevelWithItsListsFilled)
{
    FirstPaintRecorder first;
    startUp();
    ASSERT_TRUE(first.painted);
    EXPECT_EQ(first.classLevel, "3");
    EXPECT_EQ(first.rows["SuperCatListBox"], (QStringList{"Arbeitsverhalten"})) << "level 3 has no social sentence";
    EXPECT_EQ(first.rows["MainCatListBox"], (QStringList{"Fleiß", "Ordnung"}));
    EXPECT_EQ(first.rows["SubCatListBox"], (QStringList{"Hausaufgaben"}));
    EXPECT_EQ(first.rows["SubCatSectionListBox"], (QStringList{"1", "2"}));
    for (const char* list : {"SuperCatListBox", "MainCatListBox", "SubCatListBox", "SubCatSectionListBox"})
        EXPECT_EQ(first.selected[list], 0) << list;
    ASSERT_GE(first.rows["SentenceListBox"].size(), 2);
    EXPECT_EQ(first.rows["SentenceListBox"].mid(0, 2), (QStringList{"_s Heft ist sauber.", "_ lernt gern."}));
    EXPECT_EQ(first.selected["SentenceListBox"], -1);
}

}  // namespace
