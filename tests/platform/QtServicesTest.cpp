// The real path, appearance and picture services.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QPalette>
#include <QPageLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "QtServices.h"
#include "TempDir.h"

// Three program folders: one with share/quillmark/pictures beside bin, one with resources/pictures
// inside it, and one with neither. The test does not check which layout wins when both exist.
TEST(QtServices, ResourcesFolderBesideTheProgramOrInstalled)
{
    TempDir temp;
    // Installed: bin/quillmark and share/quillmark/pictures.
    QDir().mkpath(temp.file("inst/bin"));
    QDir().mkpath(temp.file("inst/share/quillmark/pictures"));
    EXPECT_EQ(platform::findResourcesFolder(temp.file("inst/bin")), temp.file("inst/share/quillmark"));
    // A build folder with resources beside the executable.
    QDir().mkpath(temp.file("build/resources/pictures"));
    EXPECT_EQ(platform::findResourcesFolder(temp.file("build")), temp.file("build/resources"));
    // Neither: the source tree's resources, which hold the pictures.
    const QString fallback = platform::findResourcesFolder(temp.file("nowhere"));
    EXPECT_TRUE(QFileInfo(fallback + "/pictures/warning.png").isFile()) << fallback.toStdString();
}

TEST(QtServices, PathsAppearanceAndPictures)
{
    platform::Services s = platform::makeQtServices();
    EXPECT_FALSE(s.paths->preferencesFolder().isEmpty());
    EXPECT_EQ(s.paths->workingDirectory(), QDir::currentPath());
    EXPECT_EQ(s.paths->programFolder(), QCoreApplication::applicationDirPath());

    // isDark is judged from the palette's Window colour: grey 40 counts as dark and grey 236 as
    // light. The saved palette is put back so later tests see the original one.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    const QPalette saved = QGuiApplication::palette();
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(s.appearance->isDark());
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(s.appearance->isDark());
    QGuiApplication::setPalette(saved);

    // A known picture loads at 48 by 48, and an unknown name gives a null image rather than an
    // error.
    EXPECT_EQ(s.pictures->load("warning").size(), QSize(48, 48));
    EXPECT_TRUE(s.pictures->load("NoSuchPicture").isNull());
}

TEST(QtServices, OpenFileDialogShowsItsPromptAboveTheFileList)
{
    TempDir temp;
    QDir().mkpath(temp.file("Zeugnisse"));
    const QString prompt = QStringLiteral("Bitte Datenbank mit den Formulierungshilfen auswählen");
    // The arguments are parent, title, prompt, name filter and starting folder. The prompt's label
    // is found by its object name.
    const auto dialog = platform::makeOpenFileDialog(nullptr, QStringLiteral("Datenbank auswählen..."), prompt,
                                                     QStringLiteral("QMMan/SentenceDB (*.rbd *.avo)"), temp.path());
    dialog->resize(640, 420);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datenbank auswählen..."));
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("OpenFilePrompt"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), prompt);
    EXPECT_TRUE(label->isVisible());
    const QAbstractItemView* files = nullptr;
    // The dialog holds several item views, so the file list is taken to be a visible view wider
    // than half the dialog.
    for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->width() > dialog->width() / 2)
            files = view;
    }
    ASSERT_TRUE(files);
    // The label's bottom edge must lie above the top of the file list, both mapped into the
    // dialog's coordinates.
    EXPECT_LT(label->mapTo(dialog.get(), QPoint(0, label->height())).y(), files->mapTo(dialog.get(), QPoint()).y());
    EXPECT_GT(label->width(), dialog->width() / 2);
    // A screenshot is taken only when this variable names a folder.
    if (const QByteArray folder = qgetenv("QM_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QTest::qWait(300);  // the folder is read in the background
        dialog->grab().save(QString::fromLocal8Bit(folder) + "/open-file-prompt.png");
    }

    // Without a title the prompt is the title.
    const auto untitled = platform::makeOpenFileDialog(nullptr, QString(), prompt, QString(), temp.path());
    EXPECT_EQ(untitled->windowTitle(), prompt);
}

// A window that goes while one of its dialogs is open takes the dialog with
// it; the dialog answers "nothing" and the program goes on.
TEST(QtServices, ADialogWhoseWindowWentAnswersNothing)
{
    TempDir temp;
    platform::Services services = platform::makeQtServices();
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const struct {
        const char* dialog;
        std::function<bool(QWidget*)> answersNothing;
    } cases[] = {
        {"open", [&](QWidget* w) { return services.dialogs->openFile(w, "Öffnen", "", "", temp.path()).isEmpty(); }},
        {"save", [&](QWidget* w) { return services.dialogs->saveFile(w, "Sichern", "", temp.file("a.qmk")).isEmpty(); }},
        {"print", [&](QWidget* w) { return services.printing->printDialog(a4, w, temp.file("a.pdf")) == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // QPointer becomes null once the window is deleted, which shows that the deletion
        // happened.
        QPointer<QWidget> window = new QWidget;
        window->show();
        bool deleted = false;
        // Once the dialog is up (from its own event loop), its window goes.
        QTimer timer;
        timer.setInterval(20);
        // The call below blocks in the dialog's own modal loop, so this timer can only fire there.
        // It checks every 20 ms until a modal widget exists, then deletes the dialog's parent
        // window once.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!QApplication::activeModalWidget())
                return;
            timer.stop();
            delete window.data();
            deleted = true;
        });
        timer.start();
        // Open and save must give an empty path, and print must give a null job.
        EXPECT_TRUE(c.answersNothing(window));
        EXPECT_TRUE(deleted);
        EXPECT_TRUE(window.isNull());
    }
}
