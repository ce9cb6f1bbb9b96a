#include "SessionEnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "App.h"
#include "AppWindows.h"
#include "SingleInstance.h"
#include "WaitMessagesWindow.h"

namespace {

// A visible window of the program, as the teacher sees it.
bool isShownWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           type != Qt::SplashScreen;
}

bool isMainWindow(const QWidget* w)
{
    return w->property("qmMainWindow").toBool();
}

template <typename List>
bool holds(const List& list, const QWidget* w)
{
    return w && std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

}  // namespace

SessionEnd::SessionEnd(App& app) : QObject(&app), m_app(app) {}

// ---- Questions ------------------------------------------------------------------

SessionEnd::Question::Question(QWidget* window) : m_window(window), m_endedBefore(App::instance().hasQuit())
{
    App::instance().sessionEnd().m_asking << QPointer<QWidget>(window);
}

SessionEnd::Question::~Question()
{
    if (App::exists())
        App::instance().sessionEnd().questionEnded(m_window, m_cancelled);
}

bool SessionEnd::Question::answered() const
{
    return m_endedBefore || !App::instance().hasQuit();
}

void SessionEnd::questionEnded(QWidget* window, bool cancelled)
{
    // The latest question of that window (a window may ask inside its own
    // question, as the save dialog after "Sichern" does not, but a message
    // about a failed save does).
    for (qsizetype i = m_asking.size() - 1; i >= 0; --i) {
        if (m_asking.at(i) == window || m_asking.at(i).isNull()) {
            m_asking.removeAt(i);
            break;
        }
    }
    if (cancelled && !m_waiting.isEmpty() && window)
        m_cancelled << QPointer<QWidget>(window);
    runWaitingSteps();
}

bool SessionEnd::questionOpen() const
{
    return std::any_of(m_asking.begin(), m_asking.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
}

bool SessionEnd::isAsking(const QWidget* window) const
{
    return holds(m_asking, window);
}

QWidget* SessionEnd::windowAsking() const
{
    for (qsizetype i = m_asking.size() - 1; i >= 0; --i)
        if (m_asking.at(i))
            return m_asking.at(i);
    return nullptr;
}

void SessionEnd::afterQuestions(const QString& key, std::function<void()> step)
{
    if (!questionOpen() && !m_round && m_waiting.isEmpty()) {
        step();
        return;
    }
    if (std::none_of(m_waiting.begin(), m_waiting.end(), [&key](const Waiting& w) { return w.key == key; }))
        m_waiting << Waiting{key, std::move(step)};
    runWaitingSteps();
}

void SessionEnd::runWaitingSteps()
{
    // From the event loop, once the window that asked has closed (or stayed).
    if (m_waiting.isEmpty() || m_resumePending)
        return;
    m_resumePending = true;
    QTimer::singleShot(0, this, [this] {
        m_resumePending = false;
        if (questionOpen() || m_round || m_app.hasQuit())
            return;  // again when that question or round ends
        const QList<Waiting> steps = std::exchange(m_waiting, {});
        for (const Waiting& w : steps)
            w.step();
        m_cancelled.clear();
    });
}

// ---- Windows that go --------------------------------------------------------------

void SessionEnd::discarded(QWidget* window)
{
    if (!window || holds(m_discarded, window))
        return;
    m_discarded << QPointer<QWidget>(window);
    m_app.dropRecoveryCopy(dynamic_cast<appwindows::PupilWindow*>(window));
}

bool SessionEnd::mayKeep(const QWidget* window) const
{
    return window && window->isVisible() && !holds(m_discarded, window);
}

bool SessionEnd::closeWindow(QWidget* window)
{
    if (!window)
        return true;
    // Qt's close() calls a window closed that is inside its own close,
    // its question still open.
    if (isAsking(window) || holds(m_cancelled, window))
        return false;
    return window->close();
}

// ---- Ways out -----------------------------------------------------------------------

void SessionEnd::quit()
{
    if (m_endedWithoutAQuestion || m_round)
        return;  // ending already, or the round under way decides
    if (questionOpen()) {
        afterQuestions(QStringLiteral("quit"), [this] { quit(); });
        return;
    }
    m_round = true;
    m_app.m_quitting = true;
    // The pupil windows go first; the main window, which refuses only for
    // rows of its list not stored yet, goes last, so a refused quit leaves
    // it open. It is asked also when it was closed (hidden) before.
    QList<QPointer<QWidget>> windows, last;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The please-wait notice is its caller's to hide: quitting ends the
        // wait instead (the event loops end with the quit).
        if (qobject_cast<WaitMessagesWindow*>(w))
            continue;
        if (isMainWindow(w))
            last << w;
        else if (isShownWindow(w))
            windows << w;
    }
    windows += last;
    bool closed = true;
    for (const QPointer<QWidget>& w : std::as_const(windows)) {
        if (w && (w->isVisible() || isMainWindow(w)) && !closeWindow(w)) {
            closed = false;
            break;
        }
        if (m_app.hasQuit())
            return;  // ended without a question meanwhile
    }
    m_round = false;
    if (!closed) {
        m_app.m_quitting = false;
        // What was handed over meanwhile is taken now, and opens.
        if (m_app.m_channel)
            m_app.m_channel->answerWaitingRequests();
        runWaitingSteps();
        return;
    }
    if (m_app.sentenceDBOpen())
        m_app.pSentenceDB->commit();
    if (m_app.pSentenceDB)
        m_app.pSentenceDB->close();
    m_app.quitApplication(0);
}

bool SessionEnd::closePupilWindows(QString* why)
{
    if (QWidget* asking = windowAsking()) {
        if (why)
            *why = QStringLiteral("im Fenster „%1“ ist noch eine Frage offen; bitte beantworten Sie sie zuerst")
                       .arg(asking->window()->windowTitle());
        return false;
    }
    if (m_round) {
        if (why)
            *why = QStringLiteral("Quillmark fragt gerade nach ungesicherten Änderungen");
        return false;
    }
    QList<QPointer<QWidget>> pupils;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<appwindows::PupilWindow*>(w) && w->isVisible())
            pupils << w;
    m_round = true;
    bool closed = true;
    for (const QPointer<QWidget>& w : std::as_const(pupils)) {
        if (!closeWindow(w)) {
            closed = false;
            break;
        }
    }
    m_round = false;
    // However a window answered, none may stay open under another catalogue.
    closed = closed && std::none_of(pupils.begin(), pupils.end(), [](const QPointer<QWidget>& w) {
                 return w && w->isVisible();
             });
    if (!closed && why)
        *why = QStringLiteral("ein Dokument wurde nicht gesichert");
    runWaitingSteps();
    return closed;
}

bool SessionEnd::commitRequest(bool mayAsk)
{
    if (!mayAsk) {
        keepForTheNextStart();
        return true;
    }
    // The teacher is answering a question about her work: the logout waits
    // for her, which the session manager can only do by being cancelled.
    if (questionOpen() || m_round)
        return false;
    m_round = true;
    bool answered = true;
    // Only the windows whose work is unsaved are asked, as "Beenden" asks
    // them; the others stay open, as does the main window, since another
    // program may still cancel the logout.
    QList<QPointer<QWidget>> unsaved;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w);
        if (pupil && (pupil->hasUnsavedChanges() || pupil->hasRefusedTexts()) && mayKeep(w))
            unsaved << w;
    }
    for (const QPointer<QWidget>& w : std::as_const(unsaved)) {
        if (!closeWindow(w)) {
            answered = false;
            break;
        }
    }
    if (answered && !m_app.hasQuit())
        if (const auto& mayEnd = appwindows::registry().mainWindowMayEnd)
            answered = mayEnd();
    m_round = false;
    if (m_app.hasQuit())
        return true;
    // What is still unsaved (nothing, or changed since) is kept all the same.
    if (answered)
        keepForTheNextStart();
    runWaitingSteps();
    return answered;
}

void SessionEnd::saveStateRequest()
{
    keepForTheNextStart();
}

void SessionEnd::endWithoutAQuestion()
{
    if (m_app.hasQuit())
        return;
    keepForTheNextStart();
    m_endedWithoutAQuestion = true;
    m_app.m_quitting = true;
    m_app.quitApplication(0);
}

void SessionEnd::keepForTheNextStart()
{
    m_app.keepRecoveryCopies();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w))
            pupil->keepRefusedTexts(m_app.recoveryFolder());
    if (const auto& keep = appwindows::registry().mainWindowKeepUnstoredRows)
        keep(m_app.recoveryFolder());
    if (m_app.sentenceDBOpen())
        m_app.pSentenceDB->commit();
    if (m_app.pPrefs)
        m_app.SavePrefs(*m_app.pPrefs, App::PrefsFailure::NoteForTheNextStart);
}

void SessionEnd::windowHidden()
{
    // Windows that a round of questions closes are its own to decide about.
    if (m_lastWindowCheckPending || !m_app.m_startUpEnded || m_app.m_quitting || m_round)
        return;
    // Looked at once the hiding is over (a closing window may still be on
    // its way out, another one on its way in).
    m_lastWindowCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_lastWindowCheckPending = false;
        lastWindowClosed();
    });
}

void SessionEnd::lastWindowClosed()
{
    if (m_app.m_quitting || !m_app.m_startUpEnded || m_round)
        return;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (isShownWindow(w))
            return;
    }
    // No window is left to bring the program back: it ends as "Beenden"
    // does, asking the windows and writing the preferences.
    quit();
}
