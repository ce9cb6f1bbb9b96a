/*
 * Finds and opens conduct-grade windows among Qt's top-level widgets. It reaches the window class
 * only through the registry's factory. openPupilDocument first looks for a visible window that
 * already holds the path. Otherwise it asks the factory for a new window, sets and reads the
 * document, and closes that window again when reading left it without a document file.
 */
#include "AppWindows.h"

#include <QApplication>
#include <QWidget>

#include "FileFunctions.h"

namespace appwindows {

Registry& registry()
{
    // A function-local static, made on first call and shared by every caller, so registrations
    // made at start-up are seen by all later lookups.
    static Registry r;
    return r;
}

namespace {

void showInFront(QWidget* w)
{
    // The window is shown before it is raised and activated, because raise and activate act on a
    // window that is already shown.
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

void updatePupilWindowsListFont()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<PupilWindow*>(w))
            window->updateListFont();
}

PupilWindow* findPupilWindow(const QString& path)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<PupilWindow*>(w);
        // Windows without a document file are skipped, so a new empty pupil never matches.
        // sameFile compares the two paths however they are written.
        if (window && w->isVisible() && !window->documentFile().isEmpty() && files::sameFile(window->documentFile(), path))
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
    // Without a registered window class there is nothing to open the document in.
    if (!registry().newHeadRatingWindow)
        return nullptr;
    PupilWindow* window = registry().newHeadRatingWindow();
    if (!window)
        return nullptr;
    window->setDocumentFile(path);
    window->openDocument(path);
    // openDocument reports a failed read only by leaving the document file empty, so this check is
    // the sole failure signal.
    if (window->documentFile().isEmpty()) {
        // The document could not be read (the teacher was told why): no
        // empty pupil stays behind in its place.
        window->widget()->close();
        return nullptr;
    }
    showInFront(window->widget());
    return window;
}

}  // namespace appwindows
