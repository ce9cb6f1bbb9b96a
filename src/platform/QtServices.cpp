#include "QtServices.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QDate>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPalette>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "PagedDeviceJob.h"
#include "ProcessScriptRunner.h"
#include "QtHttp.h"

namespace platform {
namespace {

class QtPaths final : public Paths {
public:
    QString preferencesFolder() const override { return platform::preferencesFolder(); }
    QString resourcesFolder() const override { return findResourcesFolder(programFolder()); }
    QString programFolder() const override { return QCoreApplication::applicationDirPath(); }
    QString workingDirectory() const override { return QDir::currentPath(); }
    QString documentsFolder() const override
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty() && QFileInfo(documents).isDir())
            return documents;
        return QDir::homePath();
    }
    QString dataFolder() const override { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
};

class QtAppearance final : public Appearance {
public:
    bool isDark() const override
    {
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }
};

class FilePictureLoader final : public PictureLoader {
public:
    explicit FilePictureLoader(const Paths& paths) : m_paths(paths) {}
    QImage load(const QString& name) override
    {
        return loadPicture(m_paths.resourcesFolder() + "/pictures", name, qGuiApp->devicePixelRatio());
    }

private:
    const Paths& m_paths;
};

class QtDialogs final : public Dialogs {
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
    // The file dialogs are held by a guarded pointer: a parent window that
    // goes while one is open takes it along, and nothing deletes it twice.
    QString openFile(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& nameFilter, const QString& initialFolder) override
    {
        const QPointer<QFileDialog> dialog =
            makeOpenFileDialog(parent, title, prompt, nameFilter, initialFolder).release();
        const int result = dialog->exec();
        if (!dialog)
            return {};
        const std::unique_ptr<QFileDialog> owned(dialog.data());
        if (result != QDialog::Accepted || owned->selectedFiles().isEmpty())
            return {};
        return owned->selectedFiles().constFirst();
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& nameFilter,
                     const QString& defaultName) override
    {
        // As QFileDialog::getSaveFileName makes it.
        const QPointer<QFileDialog> dialog = new QFileDialog(parent, title, defaultName, nameFilter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setSupportedSchemes({QStringLiteral("file")});
        const int result = dialog->exec();
        if (!dialog)
            return {};
        const std::unique_ptr<QFileDialog> owned(dialog.data());
        if (result != QDialog::Accepted)
            return {};
        const QUrl chosen = owned->selectedUrls().value(0);
        return chosen.isLocalFile() ? chosen.toLocalFile() : QString();
    }
    void plainMessage(const QString& text) override
    {
        QMessageBox box;
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

class QtSound final : public Sound {
public:
    void beep() override { QApplication::beep(); }
};

class QtRandom final : public Random {
public:
    double uniform() override { return QRandomGenerator::global()->generateDouble(); }
};

// The clipboard of the desktop session. On X11 it also watches the requests
// other programs make for the text we put there (waitUntilTaken).
class QtClipboard final : public Clipboard, public QAbstractNativeEventFilter {
public:
    ~QtClipboard() override
    {
        if (m_watching && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    void setText(const QString& text) override
    {
        watch();
        m_requestors.clear();
        QGuiApplication::clipboard()->setText(text);
    }

    Contents contents() override
    {
        Contents contents;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data)
            return contents;
        // The selection protocol's own targets are answered by Qt, never kept.
        static const QStringList protocol = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                             QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                             QStringLiteral("DELETE"), QStringLiteral("INCR")};
        for (const QString& format : data->formats()) {
            if (!protocol.contains(format))
                contents.formats.append({format, data->data(format)});
        }
        contents.held = !contents.formats.isEmpty();
        return contents;
    }

    void restore(const Contents& contents) override
    {
        m_requestors.clear();
        if (!contents.held) {
            QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
            return;
        }
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : contents.formats)
            data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }

    bool waitUntilTaken(const QString& window, int timeoutMs) override
    {
        if (!m_watching)
            return false;  // no X11: nobody can be watched taking anything
        bool numeric = false;
        const quint32 target = window.trimmed().toUInt(&numeric, 0);
        m_targetClient = numeric ? (target & ~m_idMask) : 0;

        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        m_loop = &loop;
        if (!takenByTarget()) {
            timer.start(timeoutMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        m_loop = nullptr;
        // A program whose clipboard talk runs over a connection of its own
        // is not told apart from others: anyone who took the text counts then.
        return takenByTarget() || !m_requestors.isEmpty();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        // The list of formats is no taking; the text itself is.
        if (request->selection != m_clipboardAtom || request->target == m_targetsAtom
            || request->target == m_timestampAtom)
            return false;
        m_requestors.append(request->requestor);
        // Qt answers the request once this returns; the loop ends after that.
        if (m_loop && takenByTarget())
            m_loop->quit();
        return false;
    }

private:
    bool takenByTarget() const
    {
        for (const quint32 requestor : m_requestors) {
            if (m_targetClient != 0 && (requestor & ~m_idMask) == m_targetClient)
                return true;
        }
        return false;
    }

    // Starts watching the X11 selection requests, once.
    void watch()
    {
        if (m_watching || !qGuiApp)
            return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        m_clipboardAtom = atom(connection, "CLIPBOARD");
        m_targetsAtom = atom(connection, "TARGETS");
        m_timestampAtom = atom(connection, "TIMESTAMP");
        // Every window a client makes carries the client's id base in the
        // bits above the id mask: so a request tells whose program made it.
        m_idMask = xcb_get_setup(connection)->resource_id_mask;
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_watching = true;
    }

    static quint32 atom(xcb_connection_t* connection, const char* name)
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const quint32 value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    }

    bool m_watching = false;
    quint32 m_clipboardAtom = 0, m_targetsAtom = 0, m_timestampAtom = 0;
    quint32 m_idMask = 0;
    quint32 m_targetClient = 0;
    QList<quint32> m_requestors;  // windows that asked for the text since it was put there
    QEventLoop* m_loop = nullptr;
};

class QtDesktop final : public Desktop {
public:
    bool openUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
    bool showFolder(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

class QtInputState final : public InputState {
public:
    bool optionKeyDown() const override
    {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }
    bool mouseButtonDown() const override { return QGuiApplication::mouseButtons() != Qt::NoButton; }
};

class QtClock final : public Clock {
public:
    QString todayLong() const override
    {
        return QLocale(QLocale::German, QLocale::Germany).toString(QDate::currentDate(), QLocale::LongFormat);
    }
};

// Qt's page set-up dialog says on standard error that it "cannot be used on
// non-native printers" whenever it is made for a printer that prints into a
// PDF file, as every printer does where none is installed; on Linux it sets
// up that file's pages all the same. While one is made, that one message is
// not passed on; every other goes where it went.
class PdfPageSetupNotice {
public:
    PdfPageSetupNotice() { s_previous = qInstallMessageHandler(&PdfPageSetupNotice::pass); }
    ~PdfPageSetupNotice() { qInstallMessageHandler(std::exchange(s_previous, nullptr)); }
    PdfPageSetupNotice(const PdfPageSetupNotice&) = delete;
    PdfPageSetupNotice& operator=(const PdfPageSetupNotice&) = delete;

private:
    static void pass(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message == QLatin1String("QPageSetupDialog: Cannot be used on non-native printers"))
            return;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// The name of a print job: what is printed, as the file proposed for it is
// named ("Anna Muster", "Satzliste Deutsch, Mathematik"), so that the jobs
// of a class printed one after another can be told apart in the queue and
// in a PDF printer's files.
QString jobName(const QString& proposedFile)
{
    const QString name = QFileInfo(proposedFile).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Quillmark") : name;
}

// Printing through Qt's print support and CUPS. Every job runs at 72 dpi, so
// that one painter unit is one point; the printer still prints in its own
// quality, since text and lines go to it as outlines, not as pixels.
class QtPrinting final : public Printing {
public:
    std::optional<QPageLayout> defaultPageSetup() override
    {
        // Without any installed printer QPrinter prints into a PDF file, so
        // something can print as long as Qt's printer is valid.
        QPrinter printer;
        if (!printer.isValid())
            return std::nullopt;
        return printer.pageLayout();
    }
    bool pageSetupDialog(QPageLayout& setup, QWidget* parent) override
    {
        QPrinter printer;
        printer.setPageLayout(setup);
        std::optional<PdfPageSetupNotice> quiet(std::in_place);
        const QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, parent);
        quiet.reset();
        const int result = dialog->exec();
        if (!dialog)
            return false;  // gone with its parent window
        const std::unique_ptr<QPageSetupDialog> owned(dialog.data());
        if (result != QDialog::Accepted)
            return false;
        setup = printer.pageLayout();
        return true;
    }
    std::unique_ptr<PrintJob> printDialog(const QPageLayout& setup, QWidget* parent,
                                          const QString& proposedFile) override
    {
        // The printer only carries the teacher's choice: the pages are drawn
        // into a PDF file of their own that reaches the printer, or the
        // chosen file, only when the printout ends normally (Qt's own output
        // cannot drop what was drawn).
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(setup);
        printer.setDocName(jobName(proposedFile));
        // The dialog offers the printer's file name for printing into a
        // file; it still chooses the default printer where there is one.
        if (!proposedFile.isEmpty())
            printer.setOutputFileName(proposedFile);
        const QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
        const int result = dialog->exec();
        if (!dialog)
            return nullptr;  // gone with its parent window
        const std::unique_ptr<QPrintDialog> owned(dialog.data());
        if (result != QDialog::Accepted)
            return nullptr;
        return PagedDeviceJob::forPrinter(printer);
    }
};

class QtDrags final : public Drags {
public:
    void drag(QWidget* source, QMimeData* data) override
    {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
};

}  // namespace

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString findResourcesFolder(const QString& programFolder)
{
    const QDir dir(programFolder);
    for (const QString& candidate : {QStringLiteral("../share/quillmark"), QStringLiteral("resources"),
                                     QStringLiteral("../resources"), QStringLiteral("../../resources")}) {
        if (QFileInfo(dir.filePath(candidate + "/pictures")).isDir())
            return QDir::cleanPath(dir.filePath(candidate));
    }
#ifdef QM_SOURCE_RESOURCES
    return QStringLiteral(QM_SOURCE_RESOURCES);
#else
    return dir.filePath(QStringLiteral("resources"));
#endif
}

QImage loadPicture(const QString& folder, const QString& name, qreal devicePixelRatio)
{
    if (devicePixelRatio >= 1.5) {
        // QImageReader gives an "@2x" file the device pixel ratio 2.
        QImage sharp(folder + "/" + name + "@2x.png");
        if (!sharp.isNull())
            return sharp;
    }
    return QImage(folder + "/" + name + ".png");
}

std::unique_ptr<QFileDialog> makeOpenFileDialog(QWidget* parent, const QString& title, const QString& prompt,
                                                const QString& nameFilter, const QString& initialFolder)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title.isEmpty() ? prompt : title, initialFolder,
                                                nameFilter);
    dialog->setObjectName(QStringLiteral("OpenFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Öffnen"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (prompt.isEmpty() || title.isEmpty())
        return dialog;

    // Qt's own dialog, so that the prompt can stand in it: one row above
    // everything else, over the whole width. (A desktop's native dialog
    // offers no place for it.)
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    auto* label = new QLabel(prompt, dialog.get());
    label->setObjectName(QStringLiteral("OpenFilePrompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!grid) {
        dialog->setWindowTitle(prompt);
        delete label;
        return dialog;
    }
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed p{};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    const int columns = std::max(1, grid->columnCount());
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    return dialog;
}

Services makeQtServices()
{
    Services s;
    s.paths = std::make_unique<QtPaths>();
    s.appearance = std::make_unique<QtAppearance>();
    s.pictures = std::make_unique<FilePictureLoader>(*s.paths);
    s.dialogs = std::make_unique<QtDialogs>();
    s.sound = std::make_unique<QtSound>();
    s.random = std::make_unique<QtRandom>();
    s.clipboard = std::make_unique<QtClipboard>();
    s.scripts = std::make_unique<ProcessScriptRunner>(*s.paths);
    s.desktop = std::make_unique<QtDesktop>();
    s.input = std::make_unique<QtInputState>();
    s.clock = std::make_unique<QtClock>();
    s.printing = std::make_unique<QtPrinting>();
    s.http = std::make_unique<QtHttp>();
    s.drags = std::make_unique<QtDrags>();
    return s;
}

}  // namespace platform
