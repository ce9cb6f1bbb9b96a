// The real path, appearance and picture services.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>

#include "QtServices.h"
#include "TempDir.h"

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

    EXPECT_EQ(s.pictures->load("warning").size(), QSize(48, 48));
    EXPECT_TRUE(s.pictures->load("NoSuchPicture").isNull());
}
