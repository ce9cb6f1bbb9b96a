#pragma once
// How the program ends, and the questions about the teacher's work before it.
//
// Every way out is decided here: "Beenden" (and the last window closed), a
// database switch that must first close the pupil windows, the session
// manager's commit and save requests and its last word ("die"), and
// SIGTERM/SIGHUP. So are the rules they share:
// - While a window asks a question about the teacher's work (a pupil's
//   "Änderungen sichern?", rows the database refused), nothing that depends
//   on its answer goes on: the quit and a switch handed over by a second
//   start wait for it, files handed over wait their turn, and a window whose
//   question is open counts as not closed (Qt's close() calls that window
//   closed). Only one round of questions runs at a time.
// - A step that waited takes the answer given: a window whose question the
//   teacher cancelled stays open, and the step does not ask it again.
// - A pupil the teacher discarded, and a window that is closing, is never
//   kept as a recovery copy again.
// - The session manager's commit request asks where it may and never ends
//   the program: another program may still cancel the logout. The program
//   ends at the manager's last word.
// - Where nothing may be asked (a logout without questions, a signal, the
//   last word), nothing is shown: what can be kept is kept, the rest goes to
//   standard error, and the next start tells the teacher what was lost.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class App;
class QWidget;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(App& app);

    // ---- Questions about the teacher's work ---------------------------------
    // Held while `window` asks the teacher a question about her work.
    class Question {
    public:
        explicit Question(QWidget* window);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;
        // The teacher cancelled: her window stays as it is, and a step that
        // waited for this answer does not ask it again.
        void cancelled() { m_cancelled = true; }
        // False when the program ended while the question was open: its
        // dialog closed without an answer, and nothing may be done on it.
        bool answered() const;

    private:
        QPointer<QWidget> m_window;
        bool m_cancelled = false;
        bool m_endedBefore = false;
    };
    bool questionOpen() const;
    // Whether `window` asks a question now.
    bool isAsking(const QWidget* window) const;
    // The window whose question is open (the latest), or none.
    QWidget* windowAsking() const;
    // Runs `step` once no question is open and no round of questions runs:
    // at once when none is, else from the event loop after the answer. A
    // step with the same `key` that waits already is not queued twice.
    void afterQuestions(const QString& key, std::function<void()> step);
    // Whether a round of questions (the quit, a switch, a logout) runs.
    bool roundRunning() const { return m_round; }

    // ---- Windows that go ---------------------------------------------------
    // The teacher discarded the pupil of `window` ("Nicht sichern"): its copy
    // goes and it is never kept again.
    void discarded(QWidget* window);
    // Whether the pupil of `window` may be kept for the next start: it is
    // shown, neither discarded nor on its way out.
    bool mayKeep(const QWidget* window) const;
    // Asks `window` to close (it may ask its question). False when it stays
    // open: it refused, its question is still open, or the teacher cancelled
    // the question a waiting step now goes on from.
    bool closeWindow(QWidget* window);

    // ---- Ways out -------------------------------------------------------------
    // "Beenden", and the last visible window closed: every window is asked,
    // the pupil windows first and the main window last; only when all have
    // closed is the database committed and closed and the program ended. A
    // question open elsewhere is answered first; a round under way decides
    // alone.
    void quit();
    // Before a database switch: every pupil window is asked to close. False
    // as soon as one stays open, and while a question is open or a round
    // runs (the switch is refused; `why` says so, in German words that fit
    // in brackets after the refusal, when given).
    bool closePupilWindows(QString* why = nullptr);
    // The session manager's commit request. Where it may ask, the pupils with
    // unsaved changes or criterion texts not stored and the main window's
    // rows not stored are asked about
    // as "Beenden" asks (their windows close as the answers say, the others
    // stay open); false when the teacher cancelled, or a question of hers is
    // still open (the logout is cancelled then). Where it may not ask, or
    // after the answers, what is unsaved is kept for the next start. Never
    // ends the program.
    bool commitRequest(bool mayAsk);
    // The session manager's save request: kept for the next start, nothing
    // asked, nothing ended.
    void saveStateRequest();
    // The manager's last word, SIGTERM and SIGHUP: kept for the next start,
    // ended without a question and without a dialog.
    void endWithoutAQuestion();
    // Keeps what is unsaved for the next start (pupils, rows and criterion
    // texts not stored), commits the database and writes the preferences,
    // showing nothing.
    void keepForTheNextStart();
    // A window of the program was hidden (looked at from the event loop):
    // when none is shown any more, the program ends as "Beenden" ends it.
    void windowHidden();
    // True once the program ended without a question: the preferences are
    // written already.
    bool endedWithoutAQuestion() const { return m_endedWithoutAQuestion; }

private:
    void questionEnded(QWidget* window, bool cancelled);
    void runWaitingSteps();
    void lastWindowClosed();

    App& m_app;
    QList<QPointer<QWidget>> m_asking;
    // Windows whose question was cancelled since the waiting steps were queued.
    QList<QPointer<QWidget>> m_cancelled;
    QList<QPointer<QWidget>> m_discarded;
    struct Waiting {
        QString key;
        std::function<void()> step;
    };
    QList<Waiting> m_waiting;
    bool m_resumePending = false;
    bool m_round = false;
    bool m_lastWindowCheckPending = false;
    bool m_endedWithoutAQuestion = false;
};
