#include "SessionEnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "App.h"
#include "AppWindows.h"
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

SessionEnd::SessionEnd(Host& host, QObject* parent) : QObject(parent), m_host(host) {}

// ---- Questions ------------------------------------------------------------------

SessionEnd::Question::Question(QWidget* window)
    : m_window(window), m_endedBefore(App::instance().sessionEnd().isEnding())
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
    return m_endedBefore || !App::instance().sessionEnd().isEnding();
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
    if (isEnding())
        return;  // nothing goes on once the program ends
    if (!questionOpen() && m_phase == Phase::Working && m_waiting.isEmpty()) {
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
        if (questionOpen() || m_phase != Phase::Working)
            return;  // again when that question or round ends (never once ending)
        const QList<Waiting> steps = std::exchange(m_waiting, {});
        for (const Waiting& w : steps)
            w.step();
        m_cancelled.clear();
    });
}

// ---- Windows that go --------------------------------------------------------------

void SessionEnd::discarded(QWidget* window)
{
    if (window)
        m_host.forgetRecoveryCopy(window);
}

bool SessionEnd::mayKeep(const QWidget* window) const
{
    // A discarded pupil's window closes before anything runs again; a window
    // on its way out is hidden already (its question may still be open:
    // then it is shown, and kept).
    return window && window->isVisible();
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

bool SessionEnd::beginRound(Round round)
{
    if (m_phase != Phase::Working)
        return false;
    m_phase = Phase::Asking;
    m_round = round;
    return true;
}

void SessionEnd::endRound()
{
    // A way out that ended the program meanwhile keeps its phase.
    if (m_phase == Phase::Asking)
        m_phase = Phase::Working;
    m_round = Round::None;
}

bool SessionEnd::beginEnding(bool withoutAQuestion)
{
    if (m_phase >= Phase::Ending)
        return false;
    m_phase = Phase::Ending;
    m_round = Round::None;
    m_withoutAQuestion = withoutAQuestion;
    return true;
}

void SessionEnd::ended(int code)
{
    m_phase = Phase::Ended;
    m_host.endEventLoop(code);
}

void SessionEnd::quit()
{
    if (m_phase != Phase::Working)
        return;  // ending already, or the round under way decides
    if (questionOpen()) {
        afterQuestions(QStringLiteral("quit"), [this] { quit(); });
        return;
    }
    beginRound(Round::Quit);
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
        if (m_phase != Phase::Asking)
            return;  // ended without a question meanwhile
    }
    if (!closed) {
        endRound();
        // What was handed over meanwhile is taken now, and opens.
        m_host.answerHandOvers();
        runWaitingSteps();
        return;
    }
    beginEnding(false);
    m_host.commitDatabase(true);
    ended(0);
}

bool SessionEnd::closePupilWindows(QString* why)
{
    if (QWidget* asking = windowAsking()) {
        if (why)
            *why = QStringLiteral("im Fenster „%1“ ist noch eine Frage offen; bitte beantworten Sie sie zuerst")
                       .arg(asking->window()->windowTitle());
        return false;
    }
    if (m_phase == Phase::Asking) {
        if (why)
            *why = QStringLiteral("Quillmark fragt gerade nach ungesicherten Änderungen");
        return false;
    }
    if (m_phase != Phase::Working) {
        if (why)
            *why = QStringLiteral("Quillmark wird gerade beendet");
        return false;
    }
    QList<QPointer<QWidget>> pupils;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<appwindows::PupilWindow*>(w) && w->isVisible())
            pupils << w;
    beginRound(Round::Switch);
    bool closed = true;
    for (const QPointer<QWidget>& w : std::as_const(pupils)) {
        if (!closeWindow(w)) {
            closed = false;
            break;
        }
    }
    endRound();
    if (isEnding()) {
        if (why)
            *why = QStringLiteral("Quillmark wird gerade beendet");
        return false;
    }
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
    if (isEnding())
        return true;  // ending already, with what is unsaved kept
    if (!mayAsk) {
        keepForTheNextStart();
        return true;
    }
    // The teacher is answering a question about her work: the logout waits
    // for her, which the session manager can only do by being cancelled.
    if (questionOpen() || !beginRound(Round::Logout))
        return false;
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
    if (answered && !isEnding())
        if (const auto& mayEnd = appwindows::registry().mainWindowMayEnd)
            answered = mayEnd();
    endRound();
    if (isEnding())
        return true;
    // What is still unsaved (nothing, or changed since) is kept all the same.
    if (answered)
        keepForTheNextStart();
    runWaitingSteps();
    return answered;
}

void SessionEnd::saveStateRequest()
{
    if (!isEnding())
        keepForTheNextStart();
}

void SessionEnd::endWithoutAQuestion()
{
    // From Working, and from Asking: a round's question open now closes
    // without an answer.
    if (!beginEnding(true))
        return;
    keepForTheNextStart();
    ended(0);
}

void SessionEnd::endAtStart()
{
    if (beginEnding(false))
        ended(0);
}

void SessionEnd::keepForTheNextStart()
{
    if (hasEnded())
        return;
    m_host.writeRecoveryCopies();
    const QString folder = m_host.keepingFolder();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w))
            pupil->keepRefusedTexts(folder);
    if (const auto& keep = appwindows::registry().mainWindowKeepUnstoredRows)
        keep(folder);
    m_host.commitDatabase(false);
    m_host.writePrefsQuietly();
}

void SessionEnd::windowHidden()
{
    // Windows that a round of questions closes are its own to decide about.
    if (m_lastWindowCheckPending || !m_host.startUpDone() || m_phase != Phase::Working)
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
    if (m_phase != Phase::Working || !m_host.startUpDone())
        return;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (isShownWindow(w))
            return;
    }
    // No window is left to bring the program back: it ends as "Beenden"
    // does, asking the windows and writing the preferences.
    quit();
}
