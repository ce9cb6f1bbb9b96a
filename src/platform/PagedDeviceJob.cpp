#include "PagedDeviceJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Qt's CUPS print engine keeps the job options its print dialog chose (page
// set, pages per sheet, banners, hold, priority) as a name/value list under
// this engine property.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The CUPS library is loaded on the first print job, not with the program:
// it and the libraries it brings (TLS, Kerberos, Avahi) cost every start
// several milliseconds.
struct CupsLibrary {
    decltype(&cupsPrintFile2) printFile = nullptr;
    decltype(&cupsLastErrorString) lastError = nullptr;
};

const CupsLibrary& cupsLibrary()
{
    static const CupsLibrary library = [] {
        CupsLibrary found;
        if (void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            found.printFile = reinterpret_cast<decltype(&cupsPrintFile2)>(::dlsym(handle, "cupsPrintFile2"));
            found.lastError = reinterpret_cast<decltype(&cupsLastErrorString)>(::dlsym(handle, "cupsLastErrorString"));
        }
        return found;
    }();
    return library;
}

QString writeFailed(const QString& why)
{
    return QStringLiteral("Die Druckausgabe konnte nicht vollständig geschrieben werden (%1).").arg(why);
}

}  // namespace

std::unique_ptr<PagedDeviceJob> PagedDeviceJob::toFile(const QString& path, const QPageLayout& layout,
                                                      const QString& title)
{
    // Only a regular file is replaced (a link is followed to its file).
    const QFileInfo target(path);
    std::unique_ptr<QSaveFile> file;
    if (!path.isEmpty() && (!target.exists() || target.isFile())) {
        file = std::make_unique<QSaveFile>(target.exists() ? target.canonicalFilePath() : path);
        if (!file->open(QIODevice::WriteOnly))
            file.reset();
    }
    return std::unique_ptr<PagedDeviceJob>(new PagedDeviceJob(std::move(file), layout, title, {}));
}

std::unique_ptr<PagedDeviceJob> PagedDeviceJob::toQueue(const QPageLayout& layout, const QString& title, Submit submit)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillmark-XXXXXX.pdf"));
    if (!file->open())
        file.reset();
    return std::unique_ptr<PagedDeviceJob>(new PagedDeviceJob(std::move(file), layout, title, std::move(submit)));
}

std::unique_ptr<PagedDeviceJob> PagedDeviceJob::forPrinter(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QString title = printer.docName();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return toFile(printer.outputFileName(), layout, title);

    // What Qt's own CUPS output would send with the file.
    QStringList options{QStringLiteral("media"), layout.pageSize().key()};
    if (printer.copyCount() > 1) {
        options << QStringLiteral("copies") << QString::number(printer.copyCount());
        if (printer.collateCopies())
            options << QStringLiteral("Collate") << QStringLiteral("True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options << QStringLiteral("sides") << QStringLiteral("one-sided");
        break;
    case QPrinter::DuplexAuto:
        options << QStringLiteral("sides")
                << (portrait ? QStringLiteral("two-sided-long-edge") : QStringLiteral("two-sided-short-edge"));
        break;
    case QPrinter::DuplexLongSide:
        options << QStringLiteral("sides") << QStringLiteral("two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options << QStringLiteral("sides") << QStringLiteral("two-sided-short-edge");
        break;
    }
    if (!portrait)
        options << QStringLiteral("landscape") << QString();
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList chosen = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            options << chosen[i] << chosen[i + 1];
    }
    const QString queue = printer.printerName();
    return toQueue(layout, title, [queue, title, options](const QString& pdfPath) {
        return submitToCups(queue, pdfPath, title, options);
    });
}

PagedDeviceJob::PagedDeviceJob(std::unique_ptr<QFileDevice> file, const QPageLayout& layout, const QString& title,
                               Submit submit)
    : m_file(std::move(file)), m_submit(std::move(submit))
{
    if (!m_file) {
        m_ended = true;
        return;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(72);
    m_writer->setPageLayout(layout);
    m_writer->setCreator(QStringLiteral("Quillmark"));
    if (!title.isEmpty())
        m_writer->setTitle(title);
    if (!m_painter.begin(m_writer.get()))
        discard();
}

PagedDeviceJob::~PagedDeviceJob()
{
    abort();
}

QSize PagedDeviceJob::pageSize() const
{
    // The device's metrics are whole device units, which at 72 dpi are points.
    if (!m_writer)
        return {};
    return {m_writer->width(), m_writer->height()};
}

bool PagedDeviceJob::newPage()
{
    return !m_ended && m_writer->newPage();
}

QString PagedDeviceJob::endWriting()
{
    if (m_painter.isActive() && !m_painter.end())
        return writeFailed(QStringLiteral("die Seiten ließen sich nicht abschließen"));
    if (m_file->error() != QFileDevice::NoError)
        return writeFailed(m_file->errorString());
    if (!m_file->flush())
        return writeFailed(m_file->errorString());
    // A write that the system cut short without saying so (some file systems
    // report a full disk only here).
    if (m_file->size() != m_file->pos())
        return writeFailed(
            QStringLiteral("nur %1 von %2 Bytes auf dem Datenträger").arg(m_file->size()).arg(m_file->pos()));
    // A file that stays: on the disk before it takes the target's name
    // (QSaveFile ignores a failed sync).
    if (!m_submit && (m_file->handle() < 0 || ::fsync(m_file->handle()) != 0))
        return writeFailed(QString::fromLocal8Bit(strerror(errno)));
    return {};
}

QString PagedDeviceJob::finish()
{
    if (m_ended)
        return QStringLiteral("Der Druckauftrag war bereits beendet.");
    QString error = endWriting();
    if (error.isEmpty()) {
        if (m_submit) {
            error = m_submit(m_file->fileName());
        } else {
            auto* save = static_cast<QSaveFile*>(m_file.get());
            const qint64 written = save->size();
            const QString target = save->fileName();
            if (!save->commit()) {
                error = writeFailed(save->errorString());
            } else if (QFileInfo(target).size() != written) {
                // Put in place, but not whole: no broken file stays.
                QFile::remove(target);
                error = writeFailed(QStringLiteral("die Datei ist unvollständig"));
            }
        }
    }
    discard();
    return error;
}

void PagedDeviceJob::abort()
{
    if (m_ended)
        return;
    if (m_painter.isActive())
        m_painter.end();
    discard();
}

void PagedDeviceJob::discard()
{
    m_ended = true;
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    if (auto* save = dynamic_cast<QSaveFile*>(m_file.get()))
        save->cancelWriting();  // the temporary file goes with the object
    m_file.reset();  // a temporary file removes itself
}

QString submitToCups(const QString& queue, const QString& pdfPath, const QString& title, const QStringList& options)
{
    if (queue.isEmpty())
        return QStringLiteral("Es ist kein Drucker gewählt.");
    const CupsLibrary& cups = cupsLibrary();
    if (!cups.printFile || !cups.lastError)
        return QStringLiteral("Der Druckdienst CUPS ist nicht installiert (libcups2 fehlt); der Auftrag für „%1“ "
                              "wurde nicht gedruckt.")
            .arg(queue);
    std::vector<QByteArray> texts;
    texts.reserve(size_t(options.size()));
    for (const QString& option : options)
        texts.push_back(option.toUtf8());
    std::vector<cups_option_t> list;
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        list.push_back({texts[i].data(), texts[i + 1].data()});
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray file = QFile::encodeName(pdfPath);
    const QByteArray jobTitle = (title.isEmpty() ? QStringLiteral("Quillmark") : title).toUtf8();
    const int job = cups.printFile(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), jobTitle.constData(),
                                   int(list.size()), list.empty() ? nullptr : list.data());
    if (job > 0)
        return {};
    return QStringLiteral("Der Drucker „%1“ hat den Auftrag nicht angenommen (%2).")
        .arg(queue, QString::fromUtf8(cups.lastError()));
}

}  // namespace platform
