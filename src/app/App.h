#pragma once
// The one application object. It owns the state several windows share (the
// preferences, the sentence database connection, the running version, the
// start-up flags and the list texts of the category queries) and the logic
// more than one window needs. Windows reach it through App::instance().

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "NumberList.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "SentenceDBOpener.h"
#include "SentenceDatabase.h"
#include "Services.h"
#include "SessionEnd.h"
#include "VersionInfo.h"

class QAbstractButton;
class TargetDisplay;
class SingleInstance;
class QTimer;

class QWidget;
namespace appwindows {
class PupilWindow;
}
namespace recovery {
class Keeper;
}

class App : public QObject, private SessionEnd::Host {
    Q_OBJECT
public:
    // Made once by main() (tests make one per test) with the platform services.
    explicit App(platform::Services services, QObject* parent = nullptr);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application object made last and still alive; stops the program
    // when there is none.
    static App& instance();
    // Only for code that also runs without an App (list cells painted in
    // tests, main()'s last error report).
    static bool exists();

    platform::Services& services() { return m_services; }

signals:
    // Another sentence database is in use from now on (also the first one):
    // what was read from the one before belongs to a catalogue no longer open.
    void sentenceDatabaseReplaced();

public:

    // ---- State -------------------------------------------------------------
    // The preferences of this run; none until start-up has read them.
    PreferencesClass* prefs() const { return pPrefs.get(); }
    void setPrefs(std::unique_ptr<PreferencesClass> prefs)
    {
        pPrefs = std::move(prefs);
        watchPrefs();
    }
    // The connection in use; none before the first opening.
    SentenceDatabase* sentenceDatabase() const { return pSentenceDB.get(); }
    // The running version once start-up has made it.
    VersionInfo* versionInfo() const { return pVersionInfo.get(); }
    void setVersionInfo(std::unique_ptr<VersionInfo> version) { pVersionInfo = std::move(version); }
    // From the Open event until start-up ends: no target capture meanwhile.
    bool appIsStartingUp() const { return pAppIsStartingUp; }
    void setAppIsStartingUp(bool startingUp) { pAppIsStartingUp = startingUp; }
    // While the database is opened and the main window first shown: the main
    // window's change handlers skip their work meanwhile.
    bool isStartingUp() const { return pIsStartingUp; }
    // Set by ReadPrefs when this version's preferences file was missing or
    // saved by another major.minor version.
    bool firstLaunchNewVersion() const { return pFirstLaunchNewVersion; }
    void setFirstLaunchNewVersion(bool firstLaunch) { pFirstLaunchNewVersion = firstLaunch; }

    // The list properties: line lists the category queries fill.
    // GetCategories fills the categories of a class level and, line by line,
    // the super category of each.
    const QString& qmCategories() const { return pQMCategories; }
    const QString& qmCategoriesSuperCat() const { return pQMCategoriesSuperCat; }
    void setQMCategories(const QString& categories, const QString& superCategories)
    {
        pQMCategories = categories;
        pQMCategoriesSuperCat = superCategories;
    }
    const QString& qmSuperCategories() const { return pQMSuperCategories; }  // GetSuperCategories
    const QString& stdQMCategories() const { return pStdQMCategories; }      // GetStdCategories
    // The main window's lists of main categories, sub-categories and sections,
    // which it fills from GetMainCats, GetSubCats and GetSubCatSections.
    const QString& qmMainCategories() const { return pQMMainCategories; }
    void setQMMainCategories(const QString& lines) { pQMMainCategories = lines; }
    const QString& qmSubCategories() const { return pQMSubCategories; }
    void setQMSubCategories(const QString& lines) { pQMSubCategories = lines; }
    const QString& qmSubCatSections() const { return pQMSubCatSections; }
    void setQMSubCatSections(const QString& lines) { pQMSubCatSections = lines; }

private:
    // The data behind the accessors above (declared first: made first, ended last).
    std::unique_ptr<PreferencesClass> pPrefs;
    std::unique_ptr<SentenceDatabase> pSentenceDB;
    std::unique_ptr<VersionInfo> pVersionInfo;
    bool pAppIsStartingUp = false;
    bool pIsStartingUp = false;
    bool pFirstLaunchNewVersion = false;
    QString pQMCategories;
    QString pQMCategoriesSuperCat;
    QString pQMSuperCategories;
    QString pStdQMCategories;
    QString pQMMainCategories;
    QString pQMSubCategories;
    QString pQMSubCatSections;

public:
    // ---- Preferences, version, list colours, pictures ------------------------
    // The user's preferences folder (~/.config); empty when there is none.
    QString PreferencesFolder() const;
    // The preferences of this run: the defaults, then this version's file or,
    // when it is missing, the previous version's file (created empty when
    // neither exists). Sets pFirstLaunchNewVersion when this version's file is
    // missing or was saved by another major.minor version.
    std::unique_ptr<PreferencesClass> ReadPrefs();
    // The sentence database that the preferences file of this version names,
    // read without touching anything; empty when there is no such file.
    QString storedSentenceDBName() const;
    // What a failed write of the preferences does: tell the teacher (once,
    // until a save works again), or, where nothing may be shown (the end of
    // the session, a signal), say so on standard error and leave a note that
    // the next start tells her, when the file misses what was to be written;
    // or only say so on standard error (a write while she works: the quit
    // tells her, an end without a question leaves the note).
    enum class PrefsFailure { Tell, NoteForTheNextStart, Warn };
    // Writes `prefs` with the running version into this version's file,
    // atomically: a failed write leaves the old file whole. False when
    // nothing was saved (no preferences folder, or the file could not be
    // written).
    bool SavePrefs(const PreferencesClass& prefs, PrefsFailure failure = PrefsFailure::Tell);
    // Where that note is kept (beside the recovery copies).
    QString unsavedPrefsNoteFile() const;
    // At the end of start-up: the note of preferences the last end could
    // not write, told once.
    void tellAboutUnsavedPrefs();
    // The running version: pVersionInfo once made, else a fresh record.
    VersionInfo runningVersion() const;

    // Background of a list row: kind 1 for even rows, any other for odd rows;
    // follows the light or dark appearance on every call.
    QColor GetListColor(int kind) const;
    // The last component of a path ("a/b/x.avo" gives "x.avo").
    static QString GetFilenameFromPath(const QString& path);

    // The picture slots behind the Pictures:: accessors; they live as long
    // as this object.
    Pictures::Slots& pictureSlots() { return m_pictureSlots; }

    // ---- Sentence database -----------------------------------------------------
    // Opening, choosing and creating the database file.
    // A file counts as a sentence database when it opens with the program's
    // key or, as a plain SQLite file, without one, and holds the sentence
    // table; a plain file stays plain. On success it becomes pSentenceDB (the
    // one in use before is committed and closed); on failure the connection
    // in use, if any, stays.
    // A file that is there but no sound sentence database (another key, no
    // sentence table, empty, cut off, damaged pages, another kind of file
    // such as a PDF, no regular file) is told in a message by what it is, and
    // the teacher chooses another, as for a missing one.
    bool OpenSentenceDBwithName(const QString& name);
    // Starts opening the database file that `name` leads to on a worker
    // thread, when it is found without asking; the next
    // OpenSentenceDBwithName of that file takes the connection. Loading
    // SQLCipher and checking the file take some milliseconds, which start-up
    // spends making the main window meanwhile. False when nothing was started.
    bool openSentenceDBAhead(const QString& name);
    bool sentenceDBOpeningAhead() const { return m_opener.openingAhead(); }
    // True when there is a sentence database and its connection is open.
    bool sentenceDBOpen() const;
    // The file of the sentence database open now; empty when none is open.
    QString databaseFileInUse() const;
    // Whether what was kept for the database file `database` belongs to the
    // one open now: kept for none in particular (empty), or for that very
    // file (links resolved).
    bool belongsToDatabaseInUse(const QString& database) const;
    // Where the keys derived for encrypted sentence databases are kept, so
    // that a later start derives none: a folder in the program's cache folder
    // under the user's home (XDG_CACHE_HOME).
    static QString sentenceDBKeyCacheFolder();
    // Empty when `path` would open as the sentence database; else what is
    // wrong with it, in the teacher's words. Nothing is kept open.
    QString checkSentenceDatabaseFile(const QString& path);
    // Opens the database the preferences now name in place of the one in use.
    // When it does not open, the one in use stays, the preferences name
    // `previousName` again and are saved, and the answer is False.
    bool reopenSentenceDB(const QString& previousName);
    // Before the database in use is closed for another one (or opened
    // again): the texts it refused that wait in the windows are asked about
    // while it is still open, and stored into it or kept for it.
    void settleTextsBeforeDatabaseChange();
    // The working copy `copy` (of a demo database, in the data folder) did
    // not open (`problem`): asks, naming its folder, whether a fresh copy of
    // its demo database is to take its place, the old file kept beside it.
    // True when the fresh copy is there; false, asking nothing, for any other
    // file.
    bool offerFreshCopy(const QString& copy, const QString& problem);
    // Asks every conduct-grade window to close (each may ask its save
    // question) before the database changes under it. False as soon as one
    // refuses, and while a question about the teacher's work is open (`why`
    // says so in German); the ones asked before it are closed.
    bool closePupilWindows(QString* why = nullptr);
    QString ChooseDB();  // the chosen file's path; empty when cancelled
    bool SentenceDBisEditable();
    bool CreateDB(const QString& fileName, bool deleteOldFile, bool createSaetze, bool createStandardsaetze,
                  bool createKopfnotensaetze);
    // Categories and grades of a class level ("1" to "10").
    int GetCategories(const QString& classLevel);
    int GetSuperCategories(const QString& classLevel);
    QString GetMainCats(const QString& classLevel, const QString& superCategory);
    QString GetSubCats(const QString& classLevel, const QString& superCategory, const QString& category);
    QString GetSubCatSections(const QString& classLevel, const QString& superCategory, const QString& category,
                              const QString& subCategory);
    // Standard sentences.
    int GetStdCategories();
    QString GetSentences2CategoryStd(const QString& category);
    QString GetAppendices2StdSentences(const QString& category, qint64 sentenceNumber);
    // The same, each standard sentence with its own Satznr and each appendix one entry.
    std::vector<SentenceDatabase::StdSentence> getStdSentences(const QString& category);
    QStringList getStdAppendices(const QString& category, qint64 satznr);
    // Sentences and their write-back; the write-back answers whether it wrote
    // and reports a failure to the user.
    QString GetSentences2Category(const QString& superCategory, const QString& category,
                                  const QString& subCategory, const QString& grade, int classLevel, bool useDu,
                                  bool numbered);
    QString GetSentences2Category(const QString& categoryLine, int classLevel, bool useDu, bool numbered);
    QString GetSentences2CatNumber(qint64 nr, const QString& classLevel, bool useDu);
    QString GetRandSentence2Category(const QString& superCategory, const QString& category,
                                     const QString& subCategory, const QString& grade, int classLevel,
                                     bool useDu);
    bool PutSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                               const QString& grade, int classLevel, bool useDu, const QString& text);
    bool PutSentences2Category(const QString& categoryLine, int classLevel, bool useDu, const QString& text);
    // Writes a grade's sentences only while the database still holds the
    // sentences `readText` that the caller read; a failure and a grade that
    // is not unique are reported here, a changed grade (Changed, with the
    // sentences stored now) is left to the caller.
    // `keep` runs after a refusal and before it is told, so that what was
    // refused is kept even when the program ends while the message is open.
    SentenceDatabase::WriteOutcome putSentencesIfUnchanged(const SentenceDatabase::SentencesPlace& place,
                                                           const QString& readText, const QString& text,
                                                           const std::function<void()>& keep = {});
    // Conduct grades; the updates answer whether they succeeded.
    QString GetKopfnotenMainCats();
    QString GetKopfnotenSubCats(const QString& category);
    bool PutGewicht2SGN(const QString& category, const QString& subCategory, const QString& sentenceGroup,
                        double weight);
    // Writes a criterion's weight; with `readBefore`, only while the
    // database still holds that weight (the caller tells a Changed outcome).
    // A failure is reported here.
    SentenceDatabase::WriteOutcome putGewicht(const QString& category, const QString& subCategory,
                                              const QString& sentenceGroup, double weight,
                                              std::optional<double> readBefore);
    QString getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isBoy, bool useDu);
    bool PutSatz2SGN(const QString& category, const QString& subCategory, const QString& sentenceGroup,
                     const QString& text);
    // Writes a criterion's text; with `storedBefore`, only while the
    // database still holds that text (the caller tells a Changed outcome).
    // A failure is reported here, after `keep` ran (as above).
    SentenceDatabase::WriteOutcome putSatz(const QString& category, const QString& subCategory,
                                           const QString& sentenceGroup, const QString& text,
                                           const std::optional<QString>& storedBefore,
                                           const std::function<void()>& keep = {});
    // One row each, committed at once; a refused row is reported.
    bool InsertDBRec(const QString& superCategory, const QString& category, const QString& subCategory,
                     qint64 grade, qint64 firstClass, qint64 lastClass, qint64 nr, const QString& sentences,
                     const QString& duSentences);
    bool InsertStdDBRec(const QString& category, qint64 katnr, qint64 satznr, qint64 appendixnr,
                        const QString& sentence);
    bool InsertKopfnotenDBRec(const QString& category, const QString& subCategory, qint64 satzgruppennr,
                              qint64 satznr, const QString& satz, const QString& duSatz, const QString& aenderbar);
    // Rebuilds the database "Rodazizizaroveverid2010.avo" in the working
    // directory from three tab-delimited tables (or only its conduct-grade
    // table), asking the user step by step, and quits once the new file is in
    // place. Always False.
    bool ImportSentencesFromTabDelimFile();

private:
    // The connection in pSentenceDB; an unconnected one when there is none yet.
    SentenceDatabase& sentenceDb();
    // Reports a failed database update: "FEHLER", the explanation, one OK button.
    void reportDatabaseError(const QString& explanation);

public:

    // ---- Sentence forming and transfer -------------------------------------------
    // (AppTransfer.cpp; the logic lives in src/transfer)
    // A sentence template formed for one pupil; pure, see transfer::formSentence.
    QString QM_formSentence(const QString& sentenceTemplate, bool male, const QString& firstName) const;
    // Sentence numbers: line `lineNumber` of record `recordNumber`, and whole
    // comma-separated lists with a notice for every unknown number.
    QString getSentence2Number(qint64 recordNumber, qint64 lineNumber, const QString& classLevel,
                               bool useDu);
    QString getSentences2NumList(const QString& numberList, const QString& classLevel);
    // The same list formed for a pupil sentence by sentence (what is transferred).
    QString getFormedSentences2NumList(const QString& numberList, const QString& classLevel, bool male,
                                       const QString& firstName);
    // Target capture when the user switched to another program, and the link lock.
    void Event_Deactivate();
    void setTargetProcessName();
    bool SelectTargetApp();
    void ToggleLinkLock();
    void SetLinkLock(QAbstractButton* button, bool locked);
    // Hands a formed text to the target program, in the form of every
    // hand-over (text::handOverText); always 0.
    int TransferSentence(const QString& text);
    // The windows that show the target and the lock (TargetDisplay.h).
    void registerTargetDisplay(TargetDisplay* display);
    void unregisterTargetDisplay(TargetDisplay* display);
    // The main window's target label and lock button, when it exists.
    TargetDisplay* mainWindowDisplay() const { return mainTargetDisplay(); }
    // True while one of our scripts runs (a capture or a transfer).
    bool isRunningScript() const { return m_scriptDepth > 0; }

private:
    transfer::RecordLookup recordLookup();  // GetSentences2CatNumber
    transfer::RecordsLookup recordsLookup();  // getSentences2CatNumbers, many at once
    PreferencesClass& transferPrefs();
    TargetDisplay* mainTargetDisplay() const;
    bool isTargetDisplayRegistered(TargetDisplay* display) const;
    bool modalDialogRunning() const;
    void showTransferMessage(const QString& header, const QString& text);
    std::vector<TargetDisplay*> m_targetDisplays;
    int m_scriptDepth = 0;
    int m_modalDepth = 0;

public:

    // ---- Lifecycle, menu commands, documents, message boxes -------------------------
    // Start-up and shut-down. main() makes the App and the menu bar, binds the
    // handlers (addMenuHandlers) and calls connectApplicationEvents():
    // the Open event then runs once the event loop runs, the Close event on
    // aboutToQuit, the Deactivate event when the application turns inactive.
    void connectApplicationEvents();
    // The X session manager's requests (part of connectApplicationEvents):
    // its commit and save requests go to sessionEndRequested, and its last
    // word ends the program as a signal does (endWithoutAQuestion), never
    // through the windows' questions.
    void connectSessionManager();
    void Event_Open();
    void handleStartUp();
    void ShowFirstLaunchChooser();
    // Asks every window to close; only when all have closed, commits and
    // closes the database and quits. A refused close cancels the quit; while
    // a question about the teacher's work is open, the quit waits for its
    // answer (SessionEnd::quit).
    void DoQuit();
    // How the program ends and what waits for the teacher's answers.
    SessionEnd& sessionEnd() { return *m_sessionEnd; }
    void Event_Close();
    // The application turned inactive (after the short delay): no capture
    // before the preferences exist, while starting up or while locked.
    void applicationDeactivated();
    // SIGTERM and SIGHUP (the end of the desktop session, a plain `kill`)
    // end the program as saveAtSessionEnd says; the handler only wakes the
    // event loop, which does the rest. Only the first signal is handled: a
    // second one ends the program at once (it hangs on its way out).
    void connectSessionEndSignals();
    // Called first in main: until the Open event has started the program
    // (preferences read, database open, main window shown), SIGTERM and
    // SIGHUP end it at once, as they would by default.
    static void catchSessionEndSignalsWhileStarting();
    // The end without a question: every unsaved pupil is kept as a recovery
    // copy, the database committed and the preferences written.
    void saveAtSessionEnd();
    // The session manager asks before the desktop session ends. With
    // `mayAsk` the unsaved work is asked about as "Beenden" asks, and the
    // answer is false when the teacher cancelled (so is the logout); without,
    // the program keeps what it has as saveAtSessionEnd does. The program
    // never ends here: True when the session may end.
    bool sessionEndRequested(bool mayAsk);
    // Saves as saveAtSessionEnd does and ends the program, asking nothing.
    void endWithoutAQuestion();
    // The connection to the session manager broke: the program ends as at
    // SIGHUP, never through the session libraries' exit().
    void sessionManagerLost();

    // Recovery copies of unsaved pupils (RecoveryCopies.h), in
    // recovery::Store::defaultFolder() unless set otherwise (tests). The
    // copies this program wrote or brought back are held by it until they
    // go or the program ends.
    void setRecoveryFolder(const QString& folder);
    QString recoveryFolder() const;
    recovery::Keeper& recoveryKeeper();
    // How a copy went: `written`, else why not in German words (`error`);
    // `note`, once in the program's life, why the copies' folder keeps no
    // file locks.
    struct RecoveryCopyOutcome {
        bool written = false;
        QString error;
        QString note;
    };
    // Hands the copy of `window` to the worker when its pupil has unsaved
    // changes (the window asks a moment after each change); `done` hears
    // afterwards, from the event loop, how it went.
    void keepRecoveryCopy(appwindows::PupilWindow* window,
                          std::function<void(const RecoveryCopyOutcome&)> done = {});
    // Writes a copy of every pupil window with unsaved changes that may be
    // kept (shown, not discarded) and waits until they are on the disk; the
    // number of pupils kept.
    int keepRecoveryCopies();
    // After start-up: the pupils kept by a program that has ended come back
    // in their windows, unsaved, and a message names them.
    void restoreRecoveryCopies();
    // The pupil of `window` was saved or discarded: its copy goes.
    void dropRecoveryCopy(appwindows::PupilWindow* window);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // True from DoQuit (or a failed start) until the quit was cancelled,
    // and whenever the program ends.
    bool isQuitting() const { return m_sessionEnd->isQuitting(); }
    // True once the quit itself has been asked for: the program ends.
    bool hasQuit() const { return m_sessionEnd->hasEnded(); }
    // True once start-up has run to its end with the main window shown.
    bool startUpEnded() const { return m_startUpEnded; }
    // The quit itself; by default QCoreApplication::exit(code). Tests record it.
    void setQuitHandler(std::function<void(int)> quit) { m_quit = std::move(quit); }
    // An exception that reached the event loop, shown and survived.
    void reportUnhandledException(const QString& what);

    // Menu commands of the application (bound by addMenuHandlers).
    void addMenuHandlers();
    void Event_EnableMenuItems();
    bool _AboutMenuItem_Action();
    bool _EditPrefsMenuItem_Action();
    bool _AppleWWWSupport_Action();
    bool _FileImportTabText_Action();
    bool _FileQuit_Action();
    bool _Search4UpdatesItem_Action();
    // The update check (registered by the update-check sheet); a second check
    // asked for while one runs is ignored.
    void Search4Updates();
    bool isCheckingForUpdates() const { return m_checkingForUpdates; }
    bool _kFileMenuSNew_Action();
    bool _kFileMenuSchueleroeffnen_Action();
    // Where the open and save dialogs for pupil documents start: the folder
    // of the pupil document opened or saved last, else the documents folder,
    // never the folder the program was started from.
    QString pupilDocumentFolder() const;
    // Remembers the folder of a pupil document just opened or saved.
    void pupilDocumentUsed(const QString& path);
    bool _kFileMenuFormulierungshilfenoeffnen_Action(int index);
    bool _kFileMenuClose_Action();
    // Closes the front visible document window (the main window hides itself).
    void DoCloseWindow();

    // Documents handed over by the system.
    void Event_OpenDocument(const QString& path);
    // A file whose name (`name`, its whole path's bytes) is no text in the
    // system's encoding: told so, and a pupil document opened without its
    // file.
    void openUndecodablyNamed(const QByteArray& name);
    // A file from the command line or from a second start: opened now when
    // start-up has ended, else kept until it has. Files that arrive while one
    // is being opened (its message box shown) wait their turn.
    void openDocumentWhenStarted(const QString& path);
    // A second start without files: shows the main window (after start-up),
    // in turn with the files.
    void showMainWindowWhenStarted();
    // The channel through which later starts hand their files over (main()
    // makes it before the App): its files come here. A start is told its
    // files will be opened only while the program runs on; while the quit
    // question is open it waits for the answer, and once the program ends
    // it is told so. A channel that could not be made is told to the
    // teacher at the end of start-up.
    void takeHandOvers(SingleInstance& channel);

    // Message boxes and web pages.
    // Modal; with a parent window it stands above that window.
    void ShowOKDialog(const QString& header, const QString& text, const QString& caption,
                      QWidget* parent = nullptr);
    void ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption);
    // 1 action, 0 alternate, -1 cancel; an empty alternate or cancel caption
    // hides that button; with a parent it is a sheet of that window.
    int ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                          const QString& alternateCaption, const QString& cancelCaption,
                          QWidget* parent = nullptr);
    // Names the files kept for the next start that cannot be read (`what`
    // says what they held: "Diese aufbewahrten Schüler") and offers to set
    // them aside: "Beiseitelegen" renames each in its own folder (ending in
    // ".beiseite"), where the teacher finds it, and says where each went;
    // "Später" leaves them, and the next start asks again. Nothing is deleted.
    void offerToSetAside(const QString& header, const QString& what, const QStringList& files,
                         QWidget* parent = nullptr);
    void ShowHLQhomepage();
    void ShowSupportPage();
    // The plain one-text box and the alert sound.
    void MsgBox(const QString& text);
    void Beep();

private:
    void quitApplication(int code);
    void endStartUp();
    // The file that `name` leads to: the path itself, or the name in the
    // working folder; empty when neither is there (a folder counts as not
    // there).
    // A bare name is first the teacher's working copy of that name in the
    // data folder, and last a demo database of that name.
    QString findSentenceDBFile(const QString& name);
    static QString findSentenceDBFileIn(const QString& name, const QString& workingDirectory);
    // The file the teacher works in for the database at `path`. A demo
    // database (built beside the program or installed with it) is never
    // opened itself, as the next build or installation replaces it: its copy
    // in the data folder is, made from it when there is none and never
    // replaced afterwards. Any other file is its own. Empty when the copy
    // cannot be made; `problem` then says why, in the teacher's words.
    QString workingDatabaseFile(const QString& path, QString* problem);
    // Whether `path` is such a copy in the data folder.
    bool isWorkingCopy(const QString& path) const;
    // The demo database a working copy was made from; empty when none.
    QString demoDatabaseFor(const QString& copy) const;
    // Makes the working copy of every demo database that has none yet, so
    // that the chooser lists each of them; the data folder when it holds
    // any, else empty.
    QString makeDemoCopies();
    // The folders that hold the demo databases: a build's `demo` beside the
    // program and an installation's share/quillmark.
    QStringList demoDatabaseFolders() const;
    // Set when the first-launch chooser named the database: the full path
    // of the file opened for that name is kept in the preferences.
    bool m_databaseNamedByChooser = false;
    // From the first start's chooser until the teacher has chosen: no
    // preferences are written meanwhile.
    bool m_countryChoicePending = false;
    // The preferences are written a moment after they change (watchPrefs,
    // from the Open event or setPrefs on).
    void watchPrefs();
    static constexpr int kPrefsWriteDelayMs = 700;
    QTimer* m_prefsTimer = nullptr;
    static QString storedSentenceDBNameIn(const QString& preferencesFolder);
    // Opens database files, one of them ahead on a worker thread.
    SentenceDBOpener m_opener;
    bool m_startUpEnded = false;
    bool m_deactivatePending = false;
    void openPendingDocuments();
    QStringList m_pendingDocuments;  // an empty entry: show the main window
    bool m_openingDocuments = false;
    QPointer<SingleInstance> m_channel;
    // Why the program runs without its channel (empty when it has one).
    QStringList m_channelProblems;
    void tellAboutMissingChannel();
    bool m_checkingForUpdates = false;
    bool m_prefsFailureReported = false;
    QString m_pupilFolder;
    std::function<void(int)> m_quit;
    SessionEnd* m_sessionEnd = nullptr;
    // What the program's end asks of the application object.
    bool startUpDone() const override { return m_startUpEnded; }
    void writeRecoveryCopies() override { keepRecoveryCopies(); }
    void forgetRecoveryCopy(QWidget* window) override;
    QString keepingFolder() const override { return recoveryFolder(); }
    void commitDatabase(bool close) override;
    void writePrefsQuietly() override;
    void answerHandOvers() override;
    void endEventLoop(int code) override { quitApplication(code); }
    QString m_recoveryFolder;
    std::unique_ptr<recovery::Keeper> m_recoveryKeeper;
    // The pupil windows that have a recovery copy, with its key. A window
    // gone without saving or discarding leaves its copy held.
    std::vector<std::pair<QPointer<QObject>, quint64>> m_recoveryIds;
    bool m_lockTroubleTold = false;

    platform::Services m_services;
    Pictures::Slots m_pictureSlots;
};
