#pragma once
// The narrow interfaces through which the program reaches the operating system.
// main() hands App the real implementations (QtServices.h); tests hand it fakes
// (tests/support/FakeServices.h). Nothing above this layer calls a modal Qt
// dialog, the clipboard, QProcess or QDesktopServices directly.

#include <QByteArray>
#include <QColor>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPainter;
class QMimeData;
class QWidget;

namespace platform {

// Folders the program reads from and writes to.
class Paths {
public:
    virtual ~Paths() = default;
    virtual QString preferencesFolder() const = 0;  // ~/.config; empty when unknown
    virtual QString resourcesFolder() const = 0;    // pictures and scripts
    virtual QString programFolder() const = 0;      // folder of the executable
    virtual QString workingDirectory() const = 0;
    // Where a teacher's documents go: the desktop's documents folder, or the
    // home folder when there is none.
    virtual QString documentsFolder() const = 0;
    // The program's own data folder under the user's home (the teacher's
    // working copies of the demo databases); empty when unknown.
    virtual QString dataFolder() const = 0;
};

// Light or dark desktop.
class Appearance {
public:
    virtual ~Appearance() = default;
    virtual bool isDark() const = 0;
};

// Loads a named picture from the resources; a null image when there is none.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual QImage load(const QString& name) = 0;
};

// Every modal dialog goes through here, so that no test ever blocks.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Runs a dialog of our own modally (window-modal when it has a parent) and
    // returns QDialog::exec()'s result.
    virtual int exec(QDialog& dialog) = 0;
    // A system open-file dialog; the chosen file's path or empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& prompt,
                             const QString& nameFilter, const QString& initialFolder) = 0;
    // A system save-file dialog; the chosen path or empty when cancelled. A
    // default name with a folder opens the dialog in that folder.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& nameFilter,
                             const QString& defaultName) = 0;
    // A plain box with one text and an OK button.
    virtual void plainMessage(const QString& text) = 0;
};

// The system alert sound.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void beep() = 0;
};

// Uniform random numbers in [0, 1).
class Random {
public:
    virtual ~Random() = default;
    virtual double uniform() = 0;
};

// The system clipboard.
class Clipboard {
public:
    // What the clipboard held at one moment: every format with its bytes.
    struct Contents {
        bool held = false;  // false: the clipboard was empty
        QList<QPair<QString, QByteArray>> formats;
    };

    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // What the clipboard holds now, to be put back later with restore().
    virtual Contents contents() = 0;
    virtual void restore(const Contents& contents) = 0;
    // Keeps serving the clipboard until the program that owns `window` (a
    // window id as the paste scripts print it) has taken the text put there
    // last, at most `timeoutMs`. True when it was taken.
    virtual bool waitUntilTaken(const QString& window, int timeoutMs) = 0;
};

// How a script ended.
struct ScriptResult {
    enum class Status {
        Ok,        // exit status 0
        Failed,    // another exit status, a crash, or the script could not start
        TimedOut,  // killed after the time-out
    };
    Status status = Status::Ok;
    int exitCode = 0;
    QString output;  // standard output without its final line end
    bool ok() const { return status == Status::Ok; }
};

// Runs one of the program's scripts from the resources folder.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // Runs script `name` with `args`, each passed as one argument, and
    // `input` (UTF-8) on its standard input. A text of any length goes as
    // input: an argument is limited to 128 KiB on Linux.
    virtual ScriptResult execute(const QString& name, const QStringList& args, const QString& input) = 0;
    ScriptResult execute(const QString& name, const QStringList& args) { return execute(name, args, QString()); }
    // The script's output alone (empty on failure or time-out).
    QString run(const QString& name, const QStringList& args)
    {
        const ScriptResult result = execute(name, args);
        return result.ok() ? result.output : QString();
    }
};

// The default browser and the file browser.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QString& url) = 0;
    virtual bool showFolder(const QString& path) = 0;
};

// The web: one request at a time, waited for in a local event loop so the
// windows keep redrawing and taking input meanwhile.
class Http {
public:
    // The most a reply may hold; a longer one counts as no reply.
    static constexpr qint64 kMaxReplyBytes = 1 << 20;

    // What a request brought.
    struct Reply {
        QByteArray body;         // the body sent with a success status; empty otherwise
        QByteArray contentType;  // as the server declared it ("text/html; charset=…"), if it did
        QString failure;         // why no body came, in German; empty when one came

        static Reply failed(const QString& why)
        {
            Reply reply;
            reply.failure = why;
            return reply;
        }
    };

    virtual ~Http() = default;
    // GET of an http or https address. Nothing comes when nothing complete
    // arrived within `timeoutMs` (no connection, refused, failed certificate
    // check, an error status, a reply above kMaxReplyBytes, another scheme);
    // `failure` then says which.
    virtual Reply fetch(const QString& url, int timeoutMs) = 0;
    // The body alone.
    QByteArray get(const QString& url, int timeoutMs) { return fetch(url, timeoutMs).body; }
};

// Keyboard and mouse state at this moment.
class InputState {
public:
    virtual ~InputState() = default;
    virtual bool optionKeyDown() const = 0;  // Alt on Linux
    virtual bool mouseButtonDown() const = 0;
};

// Today's date, and waits that let the event loop run meanwhile.
class Clock {
public:
    virtual ~Clock() = default;
    // Today's date as long German text ("Sonntag, 13. Dezember 2026").
    virtual QString todayLong() const = 0;
    // Runs `call` once, `ms` milliseconds from now, from the event loop;
    // never when `context` has been destroyed meanwhile. Tests run the calls
    // by advancing a fake clock.
    virtual void callAfter(int ms, QObject* context, std::function<void()> call)
    {
        QTimer::singleShot(ms, context, std::move(call));
    }
};

// Drag and drop out of our windows.
class Drags {
public:
    virtual ~Drags() = default;
    // Drags `data` (taken over) from `source` as a copy; returns when the
    // drop has happened or the drag was cancelled.
    virtual void drag(QWidget* source, QMimeData* data) = 0;
};

// One print job on the printer chosen in the print dialog. Its painter's unit
// is one point (72 to the inch), measured from the top-left corner of the
// page's printable area. What was drawn is printed only when the job is
// finished; a job destroyed unfinished prints nothing.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // False when the printer (or the output file) could not be opened.
    virtual bool isActive() const = 0;
    // Why the job could not be opened (German, naming the file or folder);
    // empty when it was opened or no reason is known.
    virtual QString openError() const { return {}; }
    virtual QPainter& painter() = 0;
    // The printable area in points, whole numbers.
    virtual QSize pageSize() const = 0;
    virtual bool newPage() = 0;
    // Ends the job: the pages go to the printer, or the output file takes
    // its place. Empty when that worked; otherwise the reason (German), and
    // nothing was printed.
    virtual QString finish() = 0;
    // Drops the job: nothing of it is printed.
    virtual void abort() = 0;
};

// Page set-up, print dialog and print jobs.
class Printing {
public:
    virtual ~Printing() = default;
    // The page set-up of the default printer; none when nothing can print.
    virtual std::optional<QPageLayout> defaultPageSetup() = 0;
    // The page set-up dialog; true when the user confirmed it, and `setup`
    // then holds the choice.
    virtual bool pageSetupDialog(QPageLayout& setup, QWidget* parent) = 0;
    // The print dialog for `setup`; the started job on the chosen printer, or
    // none when the user cancelled. `proposedFile` (a full path) is the PDF
    // file the dialog offers for printing into a file; the printer it
    // offers stays the default one.
    virtual std::unique_ptr<PrintJob> printDialog(const QPageLayout& setup, QWidget* parent,
                                                  const QString& proposedFile) = 0;
};

// The bundle App holds. Each pointer is owned by the bundle.
struct Services {
    std::unique_ptr<Paths> paths;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<PictureLoader> pictures;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<Random> random;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<ScriptRunner> scripts;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<InputState> input;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Printing> printing;
    std::unique_ptr<Http> http;
    std::unique_ptr<Drags> drags;
};

}  // namespace platform
