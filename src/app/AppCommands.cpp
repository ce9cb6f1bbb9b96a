// The menu commands of the application object.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

#include "AboutDialog.h"
#include "App.h"
#include "AppWindows.h"
#include "FileTypes.h"
#include "Menu.h"

namespace {

// Shows the window, lifts it above its siblings and asks for the keyboard focus. A null pointer,
// from a factory that made no window, is ignored.
void showInFront(QWidget* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

void App::addMenuHandlers()
{
    // The menu is one shared instance. Each bind ties a named item to a handler of this object,
    // and the handler's bool goes back to the menu.
    Menu& m = Menu::instance();
    m.bind(this, "AboutMenuItem", [this] { return _AboutMenuItem_Action(); });
    m.bind(this, "EditPrefsMenuItem", [this] { return _EditPrefsMenuItem_Action(); });
    m.bind(this, "AppleWWWSupport", [this] { return _AppleWWWSupport_Action(); });
    m.bind(this, "FileImportTabText", [this] { return _FileImportTabText_Action(); });
    m.bind(this, "FileQuit", [this] { return _FileQuit_Action(); });
    m.bind(this, "Search4UpdatesItem", [this] { return _Search4UpdatesItem_Action(); });
    m.bind(this, "kFileMenuSNew", [this] { return _kFileMenuSNew_Action(); });
    m.bind(this, "kFileMenuSchueleroeffnen", [this] { return _kFileMenuSchueleroeffnen_Action(); });
    // The item's data is read as an int each time the item is chosen. Capturing `m` by reference
    // refers to the shared instance, so the handler keeps working after this method returns.
    m.bind(this, "kFileMenuFormulierungshilfenoeffnen", [this, &m] {
        return _kFileMenuFormulierungshilfenoeffnen_Action(
            m.item("kFileMenuFormulierungshilfenoeffnen")->data().toInt());
    });
    m.bind(this, "kFileMenuClose", [this] { return _kFileMenuClose_Action(); });
    // Registered with the menu so that the enabled state of the application items can be set again
    // by Event_EnableMenuItems.
    m.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

void App::Event_EnableMenuItems()
{
    AboutMenuItem()->setEnabled(true);
    EditPrefsMenuItem()->setEnabled(true);
    AppleWWWSupport()->setEnabled(true);
    FileImportTabText()->setEnabled(false);
    Search4UpdatesItem()->setEnabled(true);
}

bool App::_AboutMenuItem_Action()
{
    showInFront(&AboutDialog::instance());
    // The application items return false. The document items (new, open, sentence window, close)
    // return true.
    return false;
}

bool App::_EditPrefsMenuItem_Action()
{
    // Two checks are needed: the registry entry is a callable that may be empty, and the dialog it
    // makes may be null.
    if (const auto& prefs = appwindows::registry().prefsDialog) {
        if (appwindows::PreferencesWindow* dialog = prefs())
            showInFront(dialog->widget());
    }
    return false;
}

bool App::_AppleWWWSupport_Action()
{
    ShowSupportPage();
    return false;
}

bool App::_FileImportTabText_Action()
{
    // The menu never enables this item; the import runs only when called.
    ImportSentencesFromTabDelimFile();
    return false;
}

bool App::_FileQuit_Action()
{
    DoQuit();
    return false;
}

bool App::_Search4UpdatesItem_Action()
{
    Search4Updates();
    return false;
}

void App::Search4Updates()
{
    // The check waits for the reply with the windows responsive, so the menu
    // item can be chosen again meanwhile.
    if (m_checkingForUpdates)
        return;
    // An empty update-check entry means there is nothing to run, and the flag is left untouched.
    const auto& check = appwindows::registry().updateCheck;
    if (!check)
        return;
    m_checkingForUpdates = true;
    // The guard clears the flag when check() returns or throws. Without it, an exception would
    // leave every later choice of the item ignored.
    const auto done = qScopeGuard([this] { m_checkingForUpdates = false; });
    check();
}

bool App::_kFileMenuSNew_Action()
{
    if (const auto& make = appwindows::registry().newHeadRatingWindow) {
        if (appwindows::PupilWindow* window = make()) {
            showInFront(window->widget());
            window->initListBox();
        }
    }
    return true;
}

bool App::_kFileMenuSchueleroeffnen_Action()
{
    // Option (Alt) held offers every file, so older documents can be chosen.
    const bool everyFile = services().input->optionKeyDown();
    // With Option held, the filter passed is an empty string instead of the pupil-document filter.
    // The dialog starts in pupilDocumentFolder(). An empty path means the dialog was cancelled,
    // and nothing opens.
    const QString path = services().dialogs->openFile(nullptr, QString(), QString(),
                                                      everyFile ? QString() : FileTypes::QMManSchueler2XML().dialogFilter(),
                                                      pupilDocumentFolder());
    if (!path.isEmpty())
        appwindows::openPupilDocument(path);
    return true;
}

QString App::pupilDocumentFolder() const
{
    // The remembered folder is used only while it is still an existing directory. If it has been
    // removed, the documents folder is used, or the home folder when no documents folder is known.
    if (!m_pupilFolder.isEmpty() && QFileInfo(m_pupilFolder).isDir())
        return m_pupilFolder;
    const QString documents = m_services.paths->documentsFolder();
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void App::pupilDocumentUsed(const QString& path)
{
    // Keeps the folder that holds the file. For example, "/x/klasse7/p.qmk" gives "/x/klasse7",
    // where the next open dialog starts.
    m_pupilFolder = QFileInfo(path).absolutePath();
}

// The int is unnamed and unused. openPendingDocuments calls this with 1 to bring up the main
// window.
bool App::_kFileMenuFormulierungshilfenoeffnen_Action(int)
{
    if (const auto& main = appwindows::registry().sentenceWindow)
        showInFront(main());
    return true;
}

bool App::_kFileMenuClose_Action()
{
    DoCloseWindow();
    return true;
}

void App::DoCloseWindow()
{
    // The front visible document window; hidden windows (the about box made at
    // start-up, the please-wait notice) are never closed here.
    if (QWidget* front = Menu::frontWindow())
        front->close();
}
