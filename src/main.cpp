#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "AboutDialog.h"
#include "App.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "LaunchArguments.h"
#include "Menu.h"
#include "PrefsDialog.h"
#include "QtServices.h"
#include "QtTranslation.h"
#include "SentenceWindow.h"
#include "SingleInstance.h"
#include "StartupLog.h"
#include "UiKit.h"
#include "UpdateCheckDialog.h"
#include "VersionInfo.h"
#include "WaitMessagesWindow.h"

namespace {

// No exception leaves an event handler: it is shown and the program goes on.
class QuillmarkApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            report(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            report(QStringLiteral("unbekannter Fehler"));
        }
        return false;
    }

private:
    static void report(const QString& what)
    {
        // Events also run before the App is made and after it has ended.
        if (App::exists())
            App::instance().reportUnhandledException(what);
    }
};

// Reading a picture first asks every image format plugin whether it reads
// the format, which loads them all (some milliseconds); the menu bar's first
// icon would do that on the main thread.
void loadImageFormatPlugins()
{
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader(&nothing, "png").canRead();
}

// The one helper thread of the start. It reads fontconfig's configuration and
// caches (some ten milliseconds, which the first text measured would wait for)
// while the application object is made. Once that is made and the start goes
// on to its own window, it loads the image format plugins and reads the font
// list, while the main window is made; a
// start that hands its files over ends it instead. end() waits for it: it
// ends before the application object, whose end tears down what it uses.
class StartHelper {
public:
    StartHelper() : m_thread([this] { run(); }) {}
    ~StartHelper() { end(); }
    StartHelper(const StartHelper&) = delete;
    StartHelper& operator=(const StartHelper&) = delete;

    // The application object is made and the main window will be.
    void goOn() { decide(Next::GoOn); }
    // Ends the thread, at once after the fonts' configuration unless it was
    // told to go on, and waits for it.
    void end()
    {
        decide(Next::Stop);
        if (m_thread.joinable()) {
            m_thread.join();
            startup::mark("helper thread joined");
        }
    }

private:
    enum class Next { Undecided, GoOn, Stop };

    void decide(Next next)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_next != Next::Undecided)
                return;
            m_next = next;
        }
        m_decided.notify_one();
    }

    void run()
    {
        FcInit();
        startup::mark("helper thread: fontconfig read");
        {
            std::unique_lock lock(m_mutex);
            m_decided.wait(lock, [this] { return m_next != Next::Undecided; });
            if (m_next == Next::Stop)
                return;
        }
        loadImageFormatPlugins();
        startup::mark("helper thread: image format plugins loaded");
        QFontDatabase::families();
        startup::mark("helper thread: font list read");
    }

    std::mutex m_mutex;
    std::condition_variable m_decided;
    Next m_next = Next::Undecided;
    std::thread m_thread;  // last: starts once the members above are made
};

}  // namespace

int main(int argc, char* argv[])
{
    startup::markMainEntered();
    App::catchSessionEndSignalsWhileStarting();
    StartHelper helper;
    startup::mark("helper thread started");
    // The files to open are read before Qt takes its options out of the
    // arguments: a file named like one ("-reverse") is opened, not obeyed.
    LaunchArguments launch(argc, argv, QDir::currentPath());
    QuillmarkApplication application(launch.qtArgc(), launch.qtArgv());
    startup::mark("application object made");
    // Whichever way main is left, the helper thread ends before the
    // application object.
    const auto endHelper = qScopeGuard([&helper] { helper.end(); });
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(ProgramVersionData::running().shortVersion);
    QApplication::setOrganizationDomain(QStringLiteral("quillmark.de"));
    QApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // The App ends the program when the last window closes, the way the Quit
    // command does (the main window only hides itself when closed).
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and shortcut names speak German, as the program does.
    platform::installQtGermanTranslation(application);

    const QStringList files = launch.files(QApplication::arguments().mid(1));

    // A second start on this display hands its files to the running program
    // and ends.
    SingleInstance single(SingleInstance::defaultChannels());
    single.setEarlierChannels(SingleInstance::earlierChannels());
    if (const std::optional<int> handedOver = single.startOrHandOver(files)) {
        startup::mark(*handedOver == 0 ? "handed over to the running program" : "hand-over failed");
        return *handedOver;
    }

    helper.goOn();

    // The file types are known before the application object is made.
    FileTypes::Initialize();

    int code = 0;
    {
        App app(platform::makeQtServices());
        Menu::instance();
#ifdef Q_OS_MACOS
        // The application's own menu bar, shown while no window is open.
        QPointer<QMenuBar> applicationMenuBar = Menu::instance().makeMenuBar(nullptr);
#endif
        app.addMenuHandlers();
        SentenceWindow::registerClass();
        HeadRatingWindow::registerClass();
        PrefsDialog::registerClass();
        UpdateCheckDialog::registerClass();

        app.takeHandOvers(single);
        for (const QString& f : files)
            app.openDocumentWhenStarted(f);

        app.connectApplicationEvents();
        app.connectSessionEndSignals();
        startup::mark("event loop entered");
        code = QApplication::exec();

        // The windows end before the application object.
        ui::deleteParentlessWindows();
#ifdef Q_OS_MACOS
        delete applicationMenuBar.data();
#endif
        Menu::destroyInstance();
    }
    return code;
}
