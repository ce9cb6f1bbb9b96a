#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMenuBar>
#include <QPointer>
#include <exception>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "AboutDialog.h"
#include "App.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "Menu.h"
#include "PrefsDialog.h"
#include "QtServices.h"
#include "QtTranslation.h"
#include "SentenceWindow.h"
#include "SingleInstance.h"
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

}  // namespace

int main(int argc, char* argv[])
{
    // Reading fontconfig's configuration and caches takes some ten
    // milliseconds, which the first text measured would wait for.
    std::jthread readFontConfiguration(FcInit);
    QuillmarkApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(ProgramVersionData::running().shortVersion);
    QApplication::setOrganizationDomain(QStringLiteral("quillmark.de"));
    QApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // The App ends the program when the last window closes, the way the Quit
    // command does (the main window only hides itself when closed).
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and shortcut names speak German, as the program does.
    platform::installQtGermanTranslation(application);

    QStringList files;
    for (const QString& arg : QApplication::arguments().mid(1))
        files << QFileInfo(arg).absoluteFilePath();

    // A second start on this display hands its files to the running program
    // and ends.
    SingleInstance single(SingleInstance::defaultChannel());
    if (const std::optional<int> handedOver = single.startOrHandOver(files)) {
        return *handedOver;
    }

    // A worker thread loads the image format plugins and then reads the
    // font list while the main window is made.
    const std::jthread loadPluginsAndFonts([&readFontConfiguration] {
        loadImageFormatPlugins();
        readFontConfiguration.join();
        QFontDatabase::families();
    });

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
        app._ApplicationAddMenuHandlers();
        SentenceWindow::registerClass();
        HeadRatingWindow::registerClass();
        PrefsDialog::registerClass();
        UpdateCheckDialog::registerClass();

        QObject::connect(&single, &SingleInstance::openRequested, &app, &App::openDocumentWhenStarted);
        QObject::connect(&single, &SingleInstance::showRequested, &app, &App::showMainWindowWhenStarted);
        for (const QString& f : files)
            app.openDocumentWhenStarted(f);

        app.connectApplicationEvents();
        app.connectSessionEndSignals();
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
