#pragma once
// Fakes of the platform services. Each records what it was asked and answers
// from a script the test sets up; nothing here opens a window that blocks.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QImage>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

#include "PagedDeviceJob.h"
#include "Services.h"

namespace fakes {

class Paths final : public platform::Paths {
public:
    QString prefs, resources, program, working, documents, data;
    QString preferencesFolder() const override { return prefs; }
    QString resourcesFolder() const override { return resources; }
    QString programFolder() const override { return program; }
    QString workingDirectory() const override { return working; }
    QString documentsFolder() const override { return documents; }
    QString dataFolder() const override { return data; }
    // Preferences, program, working and documents folder all in one (a test's
    // own), the data folder in it.
    void useFolder(const QString& folder)
    {
        prefs = program = working = documents = folder;
        data = folder + QStringLiteral("/data");
    }
};

class Appearance final : public platform::Appearance {
public:
    bool dark = false;
    bool isDark() const override { return dark; }
};

class PictureLoader final : public platform::PictureLoader {
public:
    std::map<QString, QImage> images;  // what exists
    QStringList requests;              // every name asked for, in order
    QStringList failing;               // names whose load throws
    QImage load(const QString& name) override
    {
        requests << name;
        if (failing.contains(name))
            throw std::runtime_error("picture " + name.toStdString() + " could not be read");
        auto it = images.find(name);
        return it == images.end() ? QImage() : it->second;
    }
};

// Modal dialogs answered from a queue. An answer for exec() gets the real,
// fully built dialog (so a test can click its buttons) and returns the result.
class Dialogs final : public platform::Dialogs {
public:
    using ExecAnswer = std::function<int(QDialog&)>;
    std::deque<ExecAnswer> execAnswers;
    std::deque<QString> openAnswers;  // paths; empty text = cancelled
    std::deque<QString> saveAnswers;
    QStringList log;                  // "exec <objectName>", "open <title>", "save <title>", "plain <text>"
    QStringList openFolders;          // the initial folder of every open dialog
    QStringList openPrompts;          // the prompt of every open dialog
    QStringList openFilters;          // the file-type filter of every open dialog
    QStringList saveProposals;        // the proposed name (with its folder) of every save dialog

    // With takesFocus, a dialog is up as a real modal one is: the active
    // window, holding the keyboard focus; once closed, the window system hands
    // the activation back to the window that had it, later, from the event loop.
    bool takesFocus = false;
    int exec(QDialog& dialog) override
    {
        log << "exec " + dialog.objectName();
        const QPointer<QWidget> before = QApplication::activeWindow();
        const QPointer<QDialog> open = &dialog;
        if (takesFocus) {
            dialog.show();
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
        }
        int result = QDialog::Rejected;
        if (!execAnswers.empty()) {
            ExecAnswer answer = std::move(execAnswers.front());
            execAnswers.pop_front();
            result = answer(dialog);
        }
        // Deleted meanwhile (with its parent window): QDialog::exec() then
        // answers "rejected" and touches it no more.
        if (!open)
            return QDialog::Rejected;
        if (takesFocus) {
            dialog.hide();
            if (before && before != &dialog)
                before->activateWindow();
        }
        return result;
    }
    // Run while an open or save dialog is up, as its event loop runs what
    // arrives meanwhile (each once, then cleared).
    std::function<void()> whileOpen;
    std::function<void()> whileSaving;
    QString openFile(QWidget*, const QString& title, const QString& prompt, const QString& filter,
                     const QString& folder) override
    {
        log << "open " + (title.isEmpty() ? prompt : title);
        openFolders << folder;
        openPrompts << prompt;
        openFilters << filter;
        if (std::function<void()> meanwhile = std::exchange(whileOpen, {}))
            meanwhile();
        return pop(openAnswers);
    }
    QString saveFile(QWidget*, const QString& title, const QString&, const QString& proposed) override
    {
        log << "save " + title;
        saveProposals << proposed;
        if (std::function<void()> meanwhile = std::exchange(whileSaving, {}))
            meanwhile();
        return pop(saveAnswers);
    }
    void plainMessage(const QString& text) override { log << "plain " + text; }

private:
    static QString pop(std::deque<QString>& q)
    {
        if (q.empty())
            return {};
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

class Sound final : public platform::Sound {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

// Repeats its numbers in turn; 0 when given none.
class Random final : public platform::Random {
public:
    std::vector<double> values;
    size_t next = 0;
    double uniform() override
    {
        if (values.empty())
            return 0;
        return values[next++ % values.size()];
    }
};

// Holds plain text only; "restore" and "taken by" are logged too.
class Clipboard final : public platform::Clipboard {
public:
    QStringList* log = nullptr;  // shared call log, when set
    QString text;
    bool taken = true;           // what waitUntilTaken answers
    void setText(const QString& t) override
    {
        text = t;
        if (log)
            *log << "clipboard " + t;
    }
    Contents contents() override
    {
        Contents c;
        c.held = !text.isEmpty();
        if (c.held)
            c.formats.append({QStringLiteral("text/plain"), text.toUtf8()});
        return c;
    }
    void restore(const Contents& c) override
    {
        text = c.held ? QString::fromUtf8(c.formats.value(0).second) : QString();
        if (log)
            *log << "clipboard restored " + text;
    }
    bool waitUntilTaken(const QString& window, int) override
    {
        if (log)
            *log << "clipboard taken by " + window;
        return taken;
    }
};

class ScriptRunner final : public platform::ScriptRunner {
public:
    QStringList* log = nullptr;                       // shared call log, when set
    std::map<QString, QString> answers;               // script name -> output
    std::map<QString, platform::ScriptResult> ends;   // script name -> how it ends (answers ignored)
    std::function<void(const QString&)> onRun;
    using platform::ScriptRunner::execute;
    platform::ScriptResult execute(const QString& name, const QStringList& args, const QString& input) override
    {
        if (log)
            *log << "script " + name + (args.isEmpty() ? QString() : " " + args.join(" | "))
                        + (input.isEmpty() ? QString() : " < " + input);
        if (onRun)
            onRun(name);
        if (auto end = ends.find(name); end != ends.end())
            return end->second;
        platform::ScriptResult result;
        auto it = answers.find(name);
        if (it != answers.end())
            result.output = it->second;
        return result;
    }
};

class Desktop final : public platform::Desktop {
public:
    QStringList opened;
    bool openUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
    bool showFolder(const QString& path) override
    {
        opened << "folder " + path;
        return true;
    }
};

class InputState final : public platform::InputState {
public:
    bool option = false, mouse = false;
    bool optionKeyDown() const override { return option; }
    bool mouseButtonDown() const override { return mouse; }
};

// Waits run only when the test advances the clock.
class Clock final : public platform::Clock {
public:
    QString today = QStringLiteral("Sonntag, 13. Dezember 2026");
    QString todayLong() const override { return today; }

    qint64 now = 0;  // milliseconds since the test began
    void callAfter(int ms, QObject* context, std::function<void()> call) override
    {
        pending.push_back({now + ms, seq++, QPointer<QObject>(context), context != nullptr, std::move(call)});
    }
    // Moves time on by `ms`, running every wait that falls due, in time order.
    void advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            auto next = pending.end();
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (it->due <= end && (next == pending.end() || it->due < next->due
                                       || (it->due == next->due && it->seq < next->seq)))
                    next = it;
            if (next == pending.end())
                break;
            Wait wait = std::move(*next);
            pending.erase(next);
            now = wait.due;
            if (!wait.hasContext || wait.context)
                wait.call();
        }
        now = end;
    }
    size_t waiting() const { return pending.size(); }

private:
    struct Wait {
        qint64 due;
        quint64 seq;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> call;
    };
    std::vector<Wait> pending;
    quint64 seq = 0;
};

// Records every drag instead of running one.
class Drags final : public platform::Drags {
public:
    struct Drag {
        QWidget* source;
        QStringList formats;
        QString text;
        QByteArray utf8;  // the text/plain;charset=utf-8 data
    };
    std::vector<Drag> drags;
    std::function<void()> onDrag;  // runs inside the drag, like the real one's event loop
    void drag(QWidget* source, QMimeData* data) override
    {
        drags.push_back({source, data->formats(), data->text(), data->data("text/plain;charset=utf-8")});
        delete data;
        if (onDrag)
            onDrag();
    }
};

// Printing into a PDF file at 72 dpi. Both dialogs answer from queues (true
// confirms; an empty queue cancels); each confirmed print dialog starts the
// real file job (`PagedDeviceJob::toFile`) on `pdfPath`, or, as the real
// dialog does when the teacher keeps its proposal, on the proposed file when
// `pdfPath` is empty; so the output appears only when the job is finished.
// With `queue` set, the dialog chooses that CUPS queue instead and the job
// goes to it as the real one's does (`PagedDeviceJob::toQueue` with
// `submitToCups`). The page layout has no margins, so PDF coordinates are
// the painter's.
class Printing final : public platform::Printing {
public:
    bool available = true;
    QPageLayout defaultLayout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                              QPageLayout::Point};
    std::deque<bool> pageSetupAnswers;
    std::deque<bool> printAnswers;
    QString pdfPath;
    QString queue;
    QStringList proposedFiles;  // the file each print dialog proposed
    QStringList log;  // "pageSetup <objectName of parent or none>", "print <...>"
    QPageLayout printedLayout;                // the set-up handed to the last print dialog
    std::function<void()> onPrintDialog;      // runs when the print dialog is asked for
    std::function<void(int page)> onNewPage;  // runs when page `page` (2, 3, ...) begins

    std::optional<QPageLayout> defaultPageSetup() override
    {
        if (!available)
            return std::nullopt;
        return defaultLayout;
    }
    // Runs while the page set-up dialog is up (once, then cleared).
    std::function<void()> whilePageSetup;
    bool pageSetupDialog(QPageLayout&, QWidget* parent) override
    {
        log << "pageSetup " + parentName(parent);
        if (std::function<void()> meanwhile = std::exchange(whilePageSetup, {}))
            meanwhile();
        return pop(pageSetupAnswers);
    }
    std::unique_ptr<platform::PrintJob> printDialog(const QPageLayout& setup, QWidget* parent,
                                                    const QString& proposedFile) override
    {
        log << "print " + parentName(parent);
        proposedFiles << proposedFile;
        printedLayout = setup;
        if (onPrintDialog)
            onPrintDialog();
        if (!pop(printAnswers))
            return nullptr;
        std::unique_ptr<platform::PagedDeviceJob> device;
        if (!queue.isEmpty()) {
            const QString chosen = queue;
            device = platform::PagedDeviceJob::toQueue(setup, QStringLiteral("Quillmark"), [chosen](const QString& pdf) {
                return platform::submitToCups(chosen, pdf, QStringLiteral("Quillmark"), {});
            });
        } else {
            device = platform::PagedDeviceJob::toFile(pdfPath.isEmpty() ? proposedFile : pdfPath, setup);
        }
        auto job = std::make_unique<Job>(std::move(device));
        job->onNewPage = onNewPage;
        return job;
    }

private:
    // Counts pages as they begin.
    class Job final : public platform::PrintJob {
    public:
        explicit Job(std::unique_ptr<platform::PagedDeviceJob> job) : m_job(std::move(job)) {}
        std::function<void(int)> onNewPage;
        bool isActive() const override { return m_job->isActive(); }
        QString openError() const override { return m_job->openError(); }
        QPainter& painter() override { return m_job->painter(); }
        QSize pageSize() const override { return m_job->pageSize(); }
        bool newPage() override
        {
            if (onNewPage)
                onNewPage(++m_page);
            return m_job->newPage();
        }
        QString finish() override { return m_job->finish(); }
        void abort() override { m_job->abort(); }

    private:
        std::unique_ptr<platform::PagedDeviceJob> m_job;
        int m_page = 1;
    };
    static bool pop(std::deque<bool>& q)
    {
        if (q.empty())
            return false;
        const bool answer = q.front();
        q.pop_front();
        return answer;
    }
    static QString parentName(QWidget* parent) { return parent ? parent->objectName() : QStringLiteral("none"); }
};

// Answers GETs from a table of replies by address, declared as `contentType`;
// an address without one fails with `failure`, as the real service tells why
// nothing came. Keeps every request as "<url> <timeoutMs>".
class Http final : public platform::Http {
public:
    std::map<QString, QByteArray> replies;
    QByteArray contentType = "text/html; charset=UTF-8";
    QString failure = QStringLiteral("Verbindung verweigert");
    QStringList requests;
    std::function<void(const QString&)> onGet;  // runs during the request
    Reply fetch(const QString& url, int timeoutMs) override
    {
        requests << url + " " + QString::number(timeoutMs);
        if (onGet)
            onGet(url);
        auto it = replies.find(url);
        if (it == replies.end())
            return Reply::failed(failure);
        return {it->second, contentType, QString()};
    }
};

// The whole bundle with typed access to each fake. Hand services() to App;
// the typed pointers stay valid as long as the App lives.
struct Bundle {
    Paths* paths;
    Appearance* appearance;
    PictureLoader* pictures;
    Dialogs* dialogs;
    Sound* sound;
    Random* random;
    Clipboard* clipboard;
    ScriptRunner* scripts;
    Desktop* desktop;
    InputState* input;
    Clock* clock;
    Printing* printing;
    Http* http;
    Drags* drags;

    platform::Services services;

    Bundle()
    {
        services.paths.reset(paths = new Paths);
        services.appearance.reset(appearance = new Appearance);
        services.pictures.reset(pictures = new PictureLoader);
        services.dialogs.reset(dialogs = new Dialogs);
        services.sound.reset(sound = new Sound);
        services.random.reset(random = new Random);
        services.clipboard.reset(clipboard = new Clipboard);
        services.scripts.reset(scripts = new ScriptRunner);
        services.desktop.reset(desktop = new Desktop);
        services.input.reset(input = new InputState);
        services.clock.reset(clock = new Clock);
        services.printing.reset(printing = new Printing);
        services.http.reset(http = new Http);
        services.drags.reset(drags = new Drags);
    }
    // Moves the services out (for App's constructor); the typed pointers stay.
    platform::Services take() { return std::move(services); }
};

}  // namespace fakes
