// Sentence forming and transfer: thin methods of App over the logic of
// src/transfer, plus the parts that need App's state: the preferences, the
// windows that show the target and the lock, and the platform services.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPixmap>
#include <algorithm>

#include "App.h"
#include "FileTypes.h"
#include "NumberList.h"
#include "Pictures.h"
#include "Scripts.h"
#include "SentenceForming.h"
#include "TargetCapture.h"
#include "TargetChoice.h"
#include "TargetDisplay.h"
#include "TextFunctions.h"
#include "Transfer.h"

namespace {

// Where the chooser of the target program opens: the desktop's program
// starters, where the word processors stand under their own names, else the
// programs themselves; never the folder the program was started from.
QString programsFolder()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    std::reverse(folders.begin(), folders.end());  // the system's own folder last in Qt's list
    folders << QStringLiteral("/usr/share/applications") << QStringLiteral("/usr/bin");
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// A desktop entry is a few lines; more is not read.
constexpr qint64 kDesktopEntryMaxBytes = 64 * 1024;

// Counts a running script or dialog for as long as it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

}  // namespace

// ---- Forming ------------------------------------------------------------------

QString App::QM_formSentence(const QString& sentenceTemplate, bool male, const QString& firstName) const
{
    return transfer::formSentence(sentenceTemplate, male, firstName);
}

// ---- Sentence numbers -----------------------------------------------------------

transfer::RecordLookup App::recordLookup()
{
    return [this](qint64 recordNumber, const QString& classLevel, bool useDu) {
        return GetSentences2CatNumber(recordNumber, classLevel, useDu);
    };
}

transfer::RecordsLookup App::recordsLookup()
{
    return [this](const QList<qint64>& recordNumbers, const QString& classLevel, bool useDu) {
        return sentenceDb().getSentences2CatNumbers(recordNumbers, classLevel, useDu);
    };
}

QString App::getSentence2Number(qint64 recordNumber, qint64 lineNumber, const QString& classLevel,
                                bool useDu)
{
    return transfer::sentenceForNumber(recordLookup(), recordNumber, lineNumber, classLevel, useDu);
}

QString App::getSentences2NumList(const QString& numberList, const QString& classLevel)
{
    const bool useDu = pPrefs ? pPrefs->GetUseDu() : false;
    return transfer::sentencesForNumberList(recordsLookup(), numberList, classLevel, useDu);
}

QString App::getFormedSentences2NumList(const QString& numberList, const QString& classLevel, bool male,
                                        const QString& firstName)
{
    const bool useDu = pPrefs ? pPrefs->GetUseDu() : false;
    return transfer::formedSentencesForNumberList(recordsLookup(), numberList, classLevel, useDu, male,
                                                  firstName);
}

// ---- Target displays ------------------------------------------------------------

void App::registerTargetDisplay(TargetDisplay* display)
{
    if (display && !isTargetDisplayRegistered(display))
        m_targetDisplays.push_back(display);
}

void App::unregisterTargetDisplay(TargetDisplay* display)
{
    m_targetDisplays.erase(std::remove(m_targetDisplays.begin(), m_targetDisplays.end(), display),
                           m_targetDisplays.end());
}

bool App::isTargetDisplayRegistered(TargetDisplay* display) const
{
    return std::find(m_targetDisplays.begin(), m_targetDisplays.end(), display) != m_targetDisplays.end();
}

TargetDisplay* App::mainTargetDisplay() const
{
    for (auto it = m_targetDisplays.rbegin(); it != m_targetDisplays.rend(); ++it) {
        if ((*it)->targetDisplayKind() == TargetDisplay::Kind::Main)
            return *it;
    }
    return nullptr;
}

// ---- Helpers ---------------------------------------------------------------------

PreferencesClass& App::transferPrefs()
{
    if (!pPrefs)
        pPrefs = std::make_unique<PreferencesClass>();
    return *pPrefs;
}

bool App::modalDialogRunning() const
{
    if (m_modalDepth > 0)
        return true;
    return qobject_cast<QApplication*>(QCoreApplication::instance())
           && QApplication::activeModalWidget() != nullptr;
}

// The one place through which the transfer's messages go: the OK box with an
// empty caption, so that its button reads "OK".
void App::showTransferMessage(const QString& header, const QString& text)
{
    DepthGuard modal(m_modalDepth);
    ShowOKDialog(header, text, QString());
}

// ---- Target capture and the link lock ------------------------------------------------

void App::Event_Deactivate()
{
    // Our own modal dialogs and running scripts also switch the active window;
    // none of those switches is the user choosing a target.
    const bool busy = isRunningScript() || modalDialogRunning();
    if (!transfer::captureAllowed(transferPrefs().GetLinkLocked(), pAppIsStartingUp, busy))
        return;
    setTargetProcessName();
}

void App::setTargetProcessName()
{
    PreferencesClass& prefs = transferPrefs();
    if (TargetDisplay* main = mainTargetDisplay())
        main->ShowBusyGettingTargetName();

    QString creator;
    QString processName;
    {
        DepthGuard running(m_scriptDepth);
        creator = transfer::scripts::getFrontprocess(*services().scripts);
        processName = transfer::scripts::getFrontprocessname(*services().scripts);
    }

    const transfer::CaptureDecision decision = transfer::decideCapture(creator, processName);
    if (decision.capture) {
        prefs.SetTargetProcessCreator(decision.creatorCode);
        prefs.SetTargetProcessname(decision.processName);
    }

    if (TargetDisplay* main = mainTargetDisplay())
        main->ShowTargetProcessName();
    const std::vector<TargetDisplay*> displays = m_targetDisplays;  // taken once
    for (TargetDisplay* display : displays) {
        if (isTargetDisplayRegistered(display) && display->targetDisplayKind() == TargetDisplay::Kind::Pupil)
            display->ShowTargetProcessName();
    }
}

bool App::SelectTargetApp()
{
    QString path;
    {
        DepthGuard modal(m_modalDepth);
        path = services().dialogs->openFile(
            nullptr, QStringLiteral("Zielanwendung wählen..."),
            QStringLiteral("Bitte wählen Sie das Programm aus, mit welchem Sie die Zeugnisse schreiben:"),
            FileTypes::ApplicationBinary().dialogFilter(), programsFolder());
    }
    if (path.isEmpty())
        return false;

    // A name filter cannot ask for programs on Linux: the choice must be a
    // program file or a desktop entry, else nothing changes.
    const QFileInfo file(path);
    const bool desktopEntry = file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
    if (!file.isFile() || (!desktopEntry && !file.isExecutable())) {
        showTransferMessage(QStringLiteral("Kein Programm gewählt"),
                            QStringLiteral("Die Datei „%1“ ist kein Programm. Bitte wählen Sie das "
                                           "Programm selbst oder seinen Programmstarter "
                                           "(.desktop-Datei) aus.")
                                .arg(file.fileName()));
        return false;
    }

    // A wrapper or launcher (lowriter, a desktop entry) is stored under the
    // name of the program's real window, which the hand-over looks for.
    transfer::ChosenFile chosen;
    chosen.fileName = file.fileName();
    chosen.resolvedFileName = QFileInfo(file.canonicalFilePath()).fileName();
    if (desktopEntry) {
        QFile entry(file.filePath());
        if (entry.open(QIODevice::ReadOnly))
            chosen.desktopEntry = QString::fromUtf8(entry.read(kDesktopEntryMaxBytes));
    }

    PreferencesClass& prefs = transferPrefs();
    prefs.SetTargetProcessname(transfer::targetNameForChosenFile(chosen));
    prefs.SetLinkLocked(true);

    // Every window that shows the target learns the new name and lock, the
    // main window first.
    TargetDisplay* main = mainTargetDisplay();
    if (main) {
        SetLinkLock(main->LockBevelButton(), true);
        main->ShowTargetProcessName();
    }
    const std::vector<TargetDisplay*> displays = m_targetDisplays;
    for (TargetDisplay* display : displays) {
        if (display == main || !isTargetDisplayRegistered(display))
            continue;
        SetLinkLock(display->LockBevelButton(), true);
        display->ShowTargetProcessName();
    }
    return true;
}

void App::ToggleLinkLock()
{
    PreferencesClass& prefs = transferPrefs();
    const bool locked = !prefs.GetLinkLocked();
    prefs.SetLinkLocked(locked);

    TargetDisplay* main = mainTargetDisplay();
    if (main)
        SetLinkLock(main->LockBevelButton(), locked);
    const std::vector<TargetDisplay*> displays = m_targetDisplays;
    for (TargetDisplay* display : displays) {
        if (display != main && isTargetDisplayRegistered(display)
            && display->targetDisplayKind() == TargetDisplay::Kind::Pupil)
            SetLinkLock(display->LockBevelButton(), locked);
    }
}

void App::SetLinkLock(QAbstractButton* button, bool locked)
{
    if (!button)
        return;
    button->setIcon(QIcon(locked ? Pictures::closeLock() : Pictures::openlock()));
    button->update();
}

// ---- Transfer ------------------------------------------------------------------------

int App::TransferSentence(const QString& text)
{
    if (transferPrefs().GetTargetProcessName().isEmpty()) {
        showTransferMessage(QStringLiteral("Bitte Zielanwendung öffnen"),
                            QStringLiteral("Bitte wählen Sie nun das Programm aus, mit welchem Sie Ihr "
                                           "Zeugnisformular erstellen wollen bzw. erstellt haben."));
        SelectTargetApp();  // the transfer goes on whatever the choice gave
    }

    // Read anew: a target chosen just now is used by this transfer.
    const PreferencesClass& prefs = transferPrefs();
    const QString processName = prefs.GetTargetProcessName();
    // Every transfer, from every window and on every path, hands over its
    // text in the one form that consecutive hand-overs join up in.
    const QString handedOver = text::handOverText(text);
    transfer::TransferOutcome outcome;
    {
        DepthGuard running(m_scriptDepth);
        outcome = transfer::transferText(*services().scripts, *services().clipboard, prefs.GetTargetProcessCreator(),
                                         prefs.GetConnectionType(), processName, handedOver);
    }
    // A text that did not arrive is never passed over in silence.
    const QString failure = transfer::transferFailureText(outcome, processName);
    if (!failure.isEmpty()) {
        DepthGuard modal(m_modalDepth);
        ShowMessageDialog(QStringLiteral("FEHLER"), failure, QStringLiteral("OK"), QString(), QString(), nullptr);
    }
    return 0;
}
