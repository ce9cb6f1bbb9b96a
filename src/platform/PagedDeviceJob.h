#pragma once
// A print job whose pages are drawn into a PDF file at 72 dpi, so that one
// painter unit is one point. Nothing leaves the job before it is finished:
//
//   into a file   the pages go into a temporary file beside the target,
//                 which takes the target's name when the job finishes (a
//                 file replaced keeps its owner, group and ACL, as every
//                 saved file does: files::openToSave);
//   to a queue    the pages go into a temporary PDF file, which is handed
//                 to the print queue when the job finishes, then removed.
//
// Aborting the job, destroying it unfinished or a failed write leaves no
// file and sends nothing (a file that was there before stays as it was).
//
// Qt's PDF output builds every page in buffers of its own (the page's
// content, the compressor's state, its input and output of 16 MB each, few
// of whose pages are touched) and frees them when the next page begins. Freed at the top of the heap,
// they went back to the system after every page and were faulted in again
// for the next, which made a long first printout of a process several times
// slower than the next one (the heap of a process that printed before had
// holes to take them). The job keeps room for them below a block it holds
// until it ends (`PageBufferRoom`): the room is reused page after page and
// goes back to the system with the job. Nothing outside the job changes.

#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

#include "Services.h"

class QFileDevice;
class QPdfWriter;
class QPrinter;

namespace platform {

// Room in the heap, for as long as the object lives, for buffers that are
// made and freed again and again: free space below a block it holds, which
// the allocator does not hand back to the system while the block is there.
// Its pages are faulted in only when first used.
class PageBufferRoom {
public:
    // Room for at least `bytes`; none where `possible()` is false.
    explicit PageBufferRoom(std::size_t bytes = kDefaultBytes);
    ~PageBufferRoom();
    PageBufferRoom(const PageBufferRoom&) = delete;
    PageBufferRoom& operator=(const PageBufferRoom&) = delete;

    // Qt's PDF output compresses each page through an input and an output
    // buffer of 10 MB each (allocated as 16 MB), of which a page of text
    // touches a few kilobytes; the page's content and the compressor's state
    // come beside them.
    static constexpr std::size_t kDefaultBytes = std::size_t(36) << 20;

    // Whether the process allocates from glibc's heap, the one a room is
    // made for (not under a sanitizer, whose allocator keeps no such heap).
    static bool possible();

private:
    void* m_held = nullptr;
};

class PagedDeviceJob final : public PrintJob {
public:
    // Hands the finished PDF file at `pdfPath` to a print queue: empty when
    // the queue took it, otherwise the reason (German).
    using Submit = std::function<QString(const QString& pdfPath)>;

    // Pages for the PDF file `path`. A target that exists but is no regular
    // file (a device, a folder) is never opened: the job is not active. A
    // symbolic link is replaced by the file itself, with the permissions any
    // new file gets (0666 less the umask); what it pointed to stays.
    static std::unique_ptr<PagedDeviceJob> toFile(const QString& path, const QPageLayout& layout,
                                                  const QString& title = QString());
    // Pages for a print queue, handed to `submit` when the job finishes.
    static std::unique_ptr<PagedDeviceJob> toQueue(const QPageLayout& layout, const QString& title, Submit submit);
    // The job as the print dialog left `printer`: into its output file when
    // it prints into a PDF file, otherwise to its CUPS queue with the
    // dialog's choices (copies, sides, the dialog's job options).
    static std::unique_ptr<PagedDeviceJob> forPrinter(const QPrinter& printer);

    ~PagedDeviceJob() override;

    bool isActive() const override { return m_painter.isActive(); }
    QString openError() const override { return m_openError; }
    QPainter& painter() override { return m_painter; }
    QSize pageSize() const override;
    bool newPage() override;
    QString finish() override;
    void abort() override;

private:
    PagedDeviceJob(std::unique_ptr<QFileDevice> file, const QPageLayout& layout, const QString& title, Submit submit,
                   const QString& openError = QString());
    // Ends the painter and checks that every byte reached the file; the
    // reason when not.
    QString endWriting();
    void discard();
    // The folder the pages are written into.
    QString folder() const;

    PageBufferRoom m_room;  // made before the writer's first page, freed after the writer
    std::unique_ptr<QFileDevice> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    Submit m_submit;  // none: the file is a QSaveFile to commit
    QPainter m_painter;
    bool m_ended = false;
    QString m_openError;
    // The symbolic link the finished file takes the place of; empty when the
    // target is no link (m_file is then a QSaveFile).
    QString m_replacedLink;
};

// Why a print queue refused a job, in German, by the IPP status the CUPS
// library reported (ipp_status_t).
QString cupsRefusal(const QString& queue, int ippStatus);

// The CUPS queue `queue` (an instance name after "/" is dropped) prints the
// PDF file `pdfPath` under `title` with `options` (name, value, name, value,
// ...); empty when the queue took the job, otherwise the reason (German).
// The server is the one the CUPS library finds (the CUPS_SERVER environment
// variable, the client configuration, the local scheduler).
QString submitToCups(const QString& queue, const QString& pdfPath, const QString& title, const QStringList& options);

}  // namespace platform
