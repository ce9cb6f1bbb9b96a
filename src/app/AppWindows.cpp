#include "AppWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace appwindows {

Registry& registry()
{
    static Registry r;
    return r;
}

namespace {

// One file, however its path is written.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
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
    const QString key = fileKey(path);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<PupilWindow*>(w);
        if (window && w->isVisible() && !window->documentFile().isEmpty() && fileKey(window->documentFile()) == key)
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
