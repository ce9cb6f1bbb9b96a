#include "PagedDeviceJob.h"

#include "FileFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/stat.h>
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
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&httpConnect2) connect = nullptr;
    decltype(&httpClose) close = nullptr;
    decltype(&cupsGetNamedDest) namedDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
};

const CupsLibrary& cupsLibrary()
{
    static const CupsLibrary library = [] {
        CupsLibrary found;
        if (void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            found.printFile = reinterpret_cast<decltype(&cupsPrintFile2)>(::dlsym(handle, "cupsPrintFile2"));
            found.lastError = reinterpret_cast<decltype(&cupsLastError)>(::dlsym(handle, "cupsLastError"));
            found.server = reinterpret_cast<decltype(&cupsServer)>(::dlsym(handle, "cupsServer"));
            found.port = reinterpret_cast<decltype(&ippPort)>(::dlsym(handle, "ippPort"));
            found.encryption = reinterpret_cast<decltype(&cupsEncryption)>(::dlsym(handle, "cupsEncryption"));
            found.connect = reinterpret_cast<decltype(&httpConnect2)>(::dlsym(handle, "httpConnect2"));
            found.close = reinterpret_cast<decltype(&httpClose)>(::dlsym(handle, "httpClose"));
            found.namedDest = reinterpret_cast<decltype(&cupsGetNamedDest)>(::dlsym(handle, "cupsGetNamedDest"));
            found.freeDests = reinterpret_cast<decltype(&cupsFreeDests)>(::dlsym(handle, "cupsFreeDests"));
        }
        return found;
    }();
    return library;
}

QString writeFailed(const QString& why)
{
    return QStringLiteral("Die Druckausgabe konnte nicht vollständig geschrieben werden (%1).").arg(why);
}

// Whether the scheduler the library talks to answers at all.
bool cupsReachable(const CupsLibrary& cups)
{
    if (!cups.server || !cups.port || !cups.encryption || !cups.connect || !cups.close)
        return true;  // cannot tell
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    cups.close(http);
    return true;
}

// Whether the scheduler knows the printer `name` (false also when it cannot
// be asked).
bool cupsKnows(const CupsLibrary& cups, const QByteArray& name)
{
    if (!cups.namedDest || !cups.freeDests)
        return true;  // cannot tell
    cups_dest_t* dest = cups.namedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return false;
    cups.freeDests(1, dest);
    return true;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Less room than this left on the disk after a failed write: it is full.
constexpr qint64 kFullDiskMargin = 1 << 20;

bool diskFull(const QString& folder)
{
    QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0 &&
           storage.bytesAvailable() < kFullDiskMargin;
}

// Why a write into `folder` failed, as the system reported it by `code`
// (errno), or, when it said nothing useful, as the disk shows it.
QString writeReason(const QString& folder, int code = 0)
{
    if (code == ENOSPC || diskFull(folder))
        return QStringLiteral("auf dem Datenträger ist kein Platz mehr frei");
    switch (code) {
    case EDQUOT:
        return QStringLiteral("Ihr Speicherplatz auf dem Datenträger ist aufgebraucht");
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        return QStringLiteral("das Schreiben in den Ordner „%1“ ist nicht erlaubt").arg(shown(folder));
    default:
        return QStringLiteral("der Datenträger hat nicht alle Daten angenommen");
    }
}

// Why no new file `path` could be made in its folder `folder`.
QString cannotCreateIn(const QString& folder, const QString& path)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return QStringLiteral("Den Ordner „%1“ gibt es nicht. Bitte wählen Sie einen vorhandenen Ordner.")
            .arg(shown(folder));
    if (!folderInfo.isDir())
        return QStringLiteral("„%1“ ist kein Ordner. Bitte wählen Sie einen vorhandenen Ordner.").arg(shown(folder));
    if (!folderInfo.isWritable())
        return QStringLiteral("In den Ordner „%1“ dürfen Sie nicht schreiben.").arg(shown(folder));
    if (diskFull(folder))
        return QStringLiteral("Auf dem Datenträger des Ordners „%1“ ist kein Platz mehr frei.").arg(shown(folder));
    return QStringLiteral("Die Datei „%1“ konnte nicht angelegt werden.").arg(shown(path));
}

// Why the PDF file `path` could not be opened for writing.
QString cannotOpenFile(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("Es ist keine Ausgabedatei angegeben.");
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("„%1“ ist ein Ordner. Bitte geben Sie einen Dateinamen an.").arg(shown(path));
    if (target.exists() && !target.isFile())
        return QStringLiteral("„%1“ ist keine gewöhnliche Datei (sondern zum Beispiel eine Pipe oder ein Gerät). "
                              "Bitte geben Sie einen anderen Dateinamen an.")
            .arg(shown(path));
    if (target.exists() && !target.isWritable())
        return QStringLiteral("Die Datei „%1“ ist schreibgeschützt.").arg(shown(path));
    return cannotCreateIn(target.absolutePath(), path);
}

// The permissions a new file gets: 0666 less the umask. The umask is read
// from the kernel's status of the process, since umask() can only read it by
// setting it, and another thread may make a file meanwhile. Where it cannot
// be read, the owner's alone.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(0666 & ~mask);
        }
    }
    return 0600;
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_SANITIZED_HEAP 1
#endif

bool PageBufferRoom::possible()
{
#if defined(__GLIBC__) && !defined(QM_SANITIZED_HEAP)
    return true;
#else
    return false;
#endif
}

PageBufferRoom::PageBufferRoom(std::size_t bytes)
{
    if (!possible())
        return;
    // Pieces just below the size the allocator maps on their own (128 KB at
    // the least), so that they come from the heap: first out of its holes, then
    // one after the other from its top. Once enough of them lie end to end,
    // the last one is held and all others freed: the run joins into one free
    // block of at least `bytes` below the held piece, which the allocator
    // does not hand back while that piece is there. Nothing is written into
    // the pieces, so of the room only the page at the head of each piece is
    // faulted in (the allocator's note of its size) before a buffer uses it.
    constexpr std::size_t kPiece = 120 * 1024;
    constexpr std::size_t kMostPieces = 2048;  // 240 MB of holes at most
    const std::size_t wanted = bytes / kPiece + 1;
    std::vector<void*> pieces;
    pieces.reserve(wanted * 2);
    std::size_t run = 0;  // pieces end to end, the last one included
    while (run < wanted && pieces.size() < kMostPieces) {
        void* piece = std::malloc(kPiece);
        if (!piece)
            break;
        // The compiler may not leave out an allocation nothing reads.
        __asm__ volatile("" : : "g"(piece) : "memory");
        const auto at = reinterpret_cast<std::uintptr_t>(piece);
        const bool follows = !pieces.empty() && at > reinterpret_cast<std::uintptr_t>(pieces.back()) &&
                             at - reinterpret_cast<std::uintptr_t>(pieces.back()) <= kPiece + 64;
        run = follows ? run + 1 : 1;
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return;
    m_held = pieces.back();
    pieces.pop_back();
    for (void* piece : pieces)
        std::free(piece);
}

PageBufferRoom::~PageBufferRoom()
{
    std::free(m_held);
}

std::unique_ptr<PagedDeviceJob> PagedDeviceJob::toFile(const QString& path, const QPageLayout& layout,
                                                      const QString& title)
{
    const QFileInfo target(path);
    if (target.isSymLink()) {
        // The teacher named the link, and was asked about the link: the PDF
        // takes the link's place, and the file it pointed to stays as it was.
        // (Writing through the link would replace a file nobody named, and in
        // a shared folder one another user chose.)
        auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.quillmark-XXXXXX.pdf"));
        // The temporary file is the owner's alone; the PDF gets what any new
        // file in its place would get.
        if (!file->open() || ::fchmod(file->handle(), newFileMode()) != 0)
            file.reset();
        const QString openError = file ? QString() : cannotCreateIn(target.absolutePath(), target.absoluteFilePath());
        auto job = std::unique_ptr<PagedDeviceJob>(new PagedDeviceJob(std::move(file), layout, title, {}, openError));
        job->m_replacedLink = target.absoluteFilePath();
        return job;
    }
    // Only a regular file is replaced.
    std::unique_ptr<QSaveFile> file;
    if (!path.isEmpty() && (!target.exists() || target.isFile())) {
        // A file that is replaced keeps its owner, group and ACL.
        file = std::make_unique<QSaveFile>(path);
        if (!files::openToSave(*file, nullptr))
            file.reset();
    }
    const QString openError = file ? QString() : cannotOpenFile(path);
    return std::unique_ptr<PagedDeviceJob>(new PagedDeviceJob(std::move(file), layout, title, {}, openError));
}

std::unique_ptr<PagedDeviceJob> PagedDeviceJob::toQueue(const QPageLayout& layout, const QString& title, Submit submit)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillmark-XXXXXX.pdf"));
    QString openError;
    if (!file->open()) {
        file.reset();
        openError = QStringLiteral("Die Druckdaten konnten nicht zwischengespeichert werden (%1).")
                        .arg(writeReason(QDir::tempPath(), errno));
    }
    return std::unique_ptr<PagedDeviceJob>(
        new PagedDeviceJob(std::move(file), layout, title, std::move(submit), openError));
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
                               Submit submit, const QString& openError)
    : m_file(std::move(file)), m_submit(std::move(submit)), m_openError(openError)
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
    if (!m_painter.begin(m_writer.get())) {
        m_openError = QStringLiteral("Die Druckausgabe ließ sich nicht beginnen.");
        discard();
    }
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

QString PagedDeviceJob::folder() const
{
    return QFileInfo(m_file->fileName()).absolutePath();
}

// Qt's own texts for a failed write are English and often say nothing
// ("Unknown error"): the teacher reads the reason in German.
QString PagedDeviceJob::endWriting()
{
    if (m_painter.isActive() && !m_painter.end())
        return writeFailed(writeReason(folder()));
    if (m_file->error() != QFileDevice::NoError || !m_file->flush())
        return writeFailed(writeReason(folder()));
    // A write that the system cut short without saying so (some file systems
    // report a full disk only here).
    if (m_file->size() != m_file->pos())
        return writeFailed(writeReason(folder()));
    // A file that stays: on the disk before it takes the target's name
    // (QSaveFile ignores a failed sync).
    if (!m_submit && (m_file->handle() < 0 || ::fsync(m_file->handle()) != 0))
        return writeFailed(writeReason(folder(), errno));
    return {};
}

QString PagedDeviceJob::finish()
{
    if (m_ended)
        return m_openError.isEmpty() ? QStringLiteral("Der Druckauftrag war bereits beendet.") : m_openError;
    QString error = endWriting();
    if (error.isEmpty()) {
        if (m_submit) {
            error = m_submit(m_file->fileName());
        } else if (!m_replacedLink.isEmpty()) {
            // rename() replaces the link itself, never the file it points to.
            auto* temporary = static_cast<QTemporaryFile*>(m_file.get());
            const QString written = temporary->fileName();
            if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(m_replacedLink).constData()) != 0)
                error = writeFailed(writeReason(folder(), errno));
            else
                temporary->setAutoRemove(false);
        } else {
            auto* save = static_cast<QSaveFile*>(m_file.get());
            const qint64 written = save->size();
            const QString target = save->fileName();
            const QString into = folder();
            if (!files::putInPlace(*save)) {
                error = writeFailed(writeReason(into, errno));
            } else if (QFileInfo(target).size() != written) {
                // Put in place, but not whole: no broken file stays.
                QFile::remove(target);
                error = writeFailed(writeReason(into));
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
    int status = int(cups.lastError());
    // The library reports a scheduler it cannot reach, and a printer that is
    // no longer there, as an internal error with a stale system text ("No
    // such file or directory"): which one it was is asked afterwards.
    if (status == IPP_STATUS_ERROR_INTERNAL) {
        if (!cupsReachable(cups))
            status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        else if (!cupsKnows(cups, name))
            status = IPP_STATUS_ERROR_NOT_FOUND;
    }
    return cupsRefusal(queue, status);
}

// CUPS's own texts are English: the teacher reads the reason in German, and
// what to do about it.
QString cupsRefusal(const QString& queue, int ippStatus)
{
    switch (ippStatus) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return QStringLiteral("Den Drucker „%1“ gibt es nicht mehr. Bitte wählen Sie im Druckdialog einen "
                              "anderen Drucker.")
            .arg(queue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("Der Drucker „%1“ nimmt zurzeit keine Aufträge an. Bitte geben Sie ihn in der "
                              "Druckerverwaltung frei oder wählen Sie einen anderen Drucker.")
            .arg(queue);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("Sie dürfen auf dem Drucker „%1“ nicht drucken.").arg(queue);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("Der Drucker „%1“ kann diese Druckdaten nicht verarbeiten.").arg(queue);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
    case IPP_STATUS_ERROR_BUSY:
        return QStringLiteral("Der Druckdienst ist nicht erreichbar oder ausgelastet; der Auftrag für „%1“ "
                              "wurde nicht gedruckt. Bitte versuchen Sie es später noch einmal.")
            .arg(queue);
    default:
        return QStringLiteral("Der Drucker „%1“ hat den Auftrag nicht angenommen (Fehlernummer 0x%2).")
            .arg(queue)
            .arg(ippStatus, 4, 16, QLatin1Char('0'));
    }
}

}  // namespace platform
