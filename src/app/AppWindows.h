#pragma once
// How App reaches the windows that live in the libraries above it.
//
// App (qm_app) answers menu commands and opened documents by making and
// showing the main window, conduct-grade windows and the preferences dialog,
// but those classes live in qm_sentence_window, qm_conduct and
// qm_prefs_update, which link qm_app. So App does not include them: each of
// those classes implements the small interface below and registers its
// accessor or factory here (SentenceWindow::registerClass() and so on); main()
// registers all of them before start-up, tests register what they need.
// A command whose window class is not registered does nothing.

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace appwindows {

// What App uses of a conduct-grade window.
class PupilWindow {
public:
    virtual ~PupilWindow() = default;
    virtual QWidget* widget() = 0;
    // The window's document file (`f`); its save command writes into it.
    virtual void setDocumentFile(const QString& path) = 0;
    virtual QString documentFile() const = 0;
    // Reads the pupil document into the window. A document it cannot read
    // leaves the window with no document file.
    virtual void openDocument(const QString& path) = 0;
    // Rebuilds the criteria list.
    virtual void initListBox() = 0;
    // Takes the list font of the preferences.
    virtual void updateListFont() {}

    // For the recovery copies of unsaved pupils (RecoveryCopies.h).
    // The pupil has changes that are not saved.
    virtual bool hasUnsavedChanges() const { return false; }
    // First name and surname ("Anna Muster"); empty when neither is set.
    virtual QString pupilFullName() const { return QString(); }
    // What the document file held when the window last read or wrote it.
    virtual QByteArray seenOnDisk() const { return QByteArray(); }
    // The pupil as a pupil document (the window's file and state stay as
    // they are); empty, with `error` in German words, when it cannot be made.
    virtual QByteArray recoveryDocument(QString* /*error*/) const { return QByteArray(); }
    // Takes the pupil back from the pupil document `document` of a copy: it
    // belongs to `documentFile` (empty: a new pupil), whose content was
    // `seenOnDisk`, and stays unsaved. False when the document could not be
    // read.
    virtual bool restoreRecoveryCopy(const QByteArray& /*document*/, const QString& /*documentFile*/,
                                     const QByteArray& /*seenOnDisk*/)
    {
        return false;
    }

    // Criterion texts the database refused wait in the window (asked about
    // before it closes).
    virtual bool hasRefusedTexts() const { return false; }
    // Keeps them in `folder` for the next start (KeptTexts.h).
    virtual void keepRefusedTexts(const QString& /*folder*/) {}
};

// What App uses of the preferences dialog.
class PreferencesWindow {
public:
    virtual ~PreferencesWindow() = default;
    virtual QWidget* widget() = 0;
    enum class SaveOutcome {
        Saved,         // everything stored; a new database is in use
        DatabaseKept,  // stored, but the new database did not open: the previous one stays
        Refused,       // a conduct-grade window refused to close: nothing stored, the dialog stays open
    };
    // Takes a sentence database file as the dialog's database.
    virtual void SetSentenceDB(const QString& path) = 0;
    // Writes the settings into the preferences and reopens the database when
    // it or the Du form changed; closes the dialog unless refused. Tells the
    // teacher nothing itself: the caller reports the outcome.
    virtual SaveOutcome SaveSettings() = 0;
};

struct Registry {
    // The one main window, made on first use (SentenceWindow's accessor).
    std::function<QWidget*()> sentenceWindow;
    // Start-up: makes the main window's controls ahead, neither filled nor
    // shown (the accessor above then opens and shows that window), or
    // destroys such a window when the database did not open.
    std::function<void()> prepareSentenceWindow;
    std::function<void()> discardPreparedSentenceWindow;
    // A new conduct-grade window, visible, with an empty pupil.
    std::function<PupilWindow*()> newHeadRatingWindow;
    // The one preferences dialog, made on first use.
    std::function<PreferencesWindow*()> prefsDialog;
    // Whether the preferences dialog is open (shown, or stepped back while
    // the teacher answers a question): what it holds is hers to save.
    std::function<bool()> prefsDialogOpen;
    // The update check with its result dialog.
    std::function<void()> updateCheck;
    // What the preferences dialog asks of the main window after saving: take
    // the list font of the preferences (UpdateListFont), and reload the lists
    // for the last class level and then the number-entry tab (getContent,
    // updateSentence2Number) after the database was reopened.
    std::function<void()> mainWindowUpdateListFont;
    std::function<void()> mainWindowReloadContent;
    // Before the preferences dialog opens another sentence database: the
    // main window asks (a sheet of `parent`) whether the grades typed into
    // its orientation draft may go where the new database lacks their
    // criteria; false keeps the database in use. Without such grades it
    // asks nothing.
    std::function<bool(QWidget* parent)> mainWindowMayChangeDatabase;
    // Before the database in use is closed for another one or opened again
    // (App::settleTextsBeforeDatabaseChange): the main window asks about the
    // rows of its list that database refused, stores them into it or keeps
    // them for it, and leaves the edit mode; it asks nothing without them.
    std::function<void()> mainWindowBeforeDatabaseChange;
    // The program must end without asking: the main window keeps the rows
    // of its list that are not stored yet in the folder given (the folder of
    // the recovery copies); at the next start it offers the rows kept there.
    std::function<void(const QString& folder)> mainWindowKeepUnstoredRows;
    // The desktop session ends where questions are allowed: the main window
    // asks about the rows of its list not stored yet, as at "Beenden", and
    // stays open; false when the teacher cancelled or they could not be
    // stored.
    std::function<bool()> mainWindowMayEnd;
    std::function<void(const QString& folder)> mainWindowOfferKeptRows;
    // At start: the criterion texts pupil windows kept in `folder` are
    // offered to be stored, or discarded.
    std::function<void(const QString& folder)> offerKeptCriterionTexts;
};

Registry& registry();

// Every open conduct-grade window takes the list font of the preferences.
void updatePupilWindowsListFont();
// The visible conduct-grade window that holds the document `path` (however
// the path is written), or none.
PupilWindow* findPupilWindow(const QString& path);
// Opens a pupil document: the window that already holds it comes to the
// front (so no two windows edit one file); otherwise a new window reads it
// and is shown in front, or is closed again when it could not read it. None
// when no window class is registered or the document could not be read.
PupilWindow* openPupilDocument(const QString& path);

}  // namespace appwindows
