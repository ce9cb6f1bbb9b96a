#pragma once
// How the program ends, and the questions about the teacher's work before it.
//
// Every way out is decided here: "Beenden" (and the last window closed), a
// database switch that must first close the pupil windows, the session
// manager's commit and save requests, its last word ("die") and a lost
// connection to it, and SIGTERM/SIGHUP. So are the rules they share:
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
//   last word, the session manager gone), nothing is shown: what can be
//   kept is kept, the rest goes to standard error, and the next start tells
//   the teacher what was lost.
// - The program ends once: each way out acts only from the phase it belongs
//   to (Working, Asking, Ending, Ended).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // What the program's end needs of the application object, and no more.
    class Host {
    public:
        // Start-up has run to its end with the main window shown.
        virtual bool startUpDone() const = 0;
        // Writes a copy of every pupil with unsaved changes that may be kept
        // and waits until they are on the disk.
        virtual void writeRecoveryCopies() = 0;
        // The pupil of `window` was discarded: its copy goes.
        virtual void forgetRecoveryCopy(QWidget* window) = 0;
        // Where copies, kept rows and kept criterion texts go.
        virtual QString keepingFolder() const = 0;
        // Commits the sentence database, when one is open; with `close`,
        // closes it afterwards.
        virtual void commitDatabase(bool close) = 0;
        // Writes the preferences, showing nothing (a failure is noted for the
        // next start).
        virtual void writePrefsQuietly() = 0;
        // Starts that handed files over while the windows were asked learn
        // whether they are taken.
        virtual void answerHandOvers() = 0;
        // Ends the event loop with `code`.
        virtual void endEventLoop(int code) = 0;

    protected:
        ~Host() = default;
    };

    // Where the program stands. Each way out acts only from the phase it
    // belongs to; the phase only moves forward from Ending.
    enum class Phase {
        Working,  // the teacher works; her windows may ask their own questions
        Asking,   // a round (the quit, a switch, a logout) asks the windows
        Ending,   // the end is decided: what is unsaved is kept, the database closed
        Ended,    // the event loop was told to end; nothing more happens
    };
    // What a round of questions asks for.
    enum class Round { None, Quit, Switch, Logout };

    SessionEnd(Host& host, QObject* parent);

    Phase phase() const { return m_phase; }
    // The quit asks the windows, or the program ends.
    bool isQuitting() const
    {
        return (m_phase == Phase::Asking && m_round == Round::Quit) || m_phase >= Phase::Ending;
    }
    // The end is decided (or done): nothing may be asked or started any more.
    bool isEnding() const { return m_phase >= Phase::Ending; }
    // The event loop was told to end.
    bool hasEnded() const { return m_phase == Phase::Ended; }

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
    // Nothing runs once the program ends.
    void afterQuestions(const QString& key, std::function<void()> step);
    // Whether a round of questions (the quit, a switch, a logout) runs.
    bool roundRunning() const { return m_phase == Phase::Asking; }

    // ---- Windows that go ---------------------------------------------------
    // The teacher discarded the pupil of `window` ("Nicht sichern"): its copy
    // goes (the window closes, and a window not shown is never kept).
    void discarded(QWidget* window);
    // Whether the pupil of `window` may be kept for the next start: the
    // window is shown. A pupil discarded, or a window on its way out, is not.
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
    // alone; once the program ends, a second quit does nothing.
    void quit();
    // Before a database switch: every pupil window is asked to close. False
    // as soon as one stays open, and while a question is open, a round runs
    // or the program ends (the switch is refused; `why` says so, in German
    // words that fit in brackets after the refusal, when given).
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
    // The manager's last word, a lost connection to it, SIGTERM and SIGHUP:
    // kept for the next start, ended without a question and without a
    // dialog. Once the end is decided, nothing more.
    void endWithoutAQuestion();
    // Start-up failed before any window of the teacher's was open: the
    // program ends as the quit ends it, asking nothing.
    void endAtStart();
    // Keeps what is unsaved for the next start (pupils, rows and criterion
    // texts not stored), commits the database and writes the preferences,
    // showing nothing.
    void keepForTheNextStart();
    // A window of the program was hidden (looked at from the event loop):
    // when none is shown any more, the program ends as "Beenden" ends it.
    void windowHidden();
    // True once the program ended without a question: the preferences are
    // written already, and nothing may be shown.
    bool endedWithoutAQuestion() const { return isEnding() && m_withoutAQuestion; }

private:
    void questionEnded(QWidget* window, bool cancelled);
    void runWaitingSteps();
    void lastWindowClosed();
    // A round of questions begins; false (nothing begun) unless working.
    bool beginRound(Round round);
    void endRound();
    // The end is decided: from Working or Asking only; false when it was
    // decided before.
    bool beginEnding(bool withoutAQuestion);
    void ended(int code);

    Host& m_host;
    Phase m_phase = Phase::Working;
    Round m_round = Round::None;
    bool m_withoutAQuestion = false;
    QList<QPointer<QWidget>> m_asking;
    // Windows whose question was cancelled since the waiting steps were queued.
    QList<QPointer<QWidget>> m_cancelled;
    struct Waiting {
        QString key;
        std::function<void()> step;
    };
    QList<Waiting> m_waiting;
    bool m_resumePending = false;
    bool m_lastWindowCheckPending = false;
};
