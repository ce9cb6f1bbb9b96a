#include "AppWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <sys/stat.h>

namespace appwindows {

Registry& registry()
{
    static Registry r;
    return r;
}

namespace {

// One file, however its path reaches it (symbolic and hard links, "..").
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const auto key = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return key(a) == key(b);
}

void showInFront(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

PupilWindow* findPupilWindow(const QString& path)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<PupilWindow*>(w);
        if (window && w->isVisible() && !window->documentFile().isEmpty() && sameFile(window->documentFile(), path))
            return window;
    }
    return nullptr;
}

PupilWindow* openPupilDocument(const QString& path)
{
    if (PupilWindow* open = findPupilWindow(path)) {
        showInFront(open->widget());
        return open;
    }
    if (!registry().newHeadRatingWindow)
        return nullptr;
    PupilWindow* window = registry().newHeadRatingWindow();
    if (!window)
        return nullptr;
    window->setDocumentFile(path);
    window->openDocument(path);
    showInFront(window->widget());
    return window;
}

}  // namespace appwindows
