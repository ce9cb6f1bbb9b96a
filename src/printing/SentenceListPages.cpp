#include "SentenceListPages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include "SentenceListText.h"
#include "Services.h"
#include "StyledTextPrinter.h"

#include <atomic>
#include <zlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Qt's PDF engine compresses each page's content at zlib's default level and
// offers no setting for it. The content of a page of text is highly
// repetitive (a position and a glyph per character): at the fastest level
// the whole list of a large database is printed in two thirds of the time,
// into a file three quarters larger (26 MB for 4,866 pages instead of 15).
// This definition stands in for zlib's own in the whole program: it is
// zlib's deflateInit_ word for word, except that the default level becomes
// the fastest one while a sentence list is printed (RunTuning).
namespace {
std::atomic<bool> g_fastDeflate{false};  // set by RunTuning
}  // namespace

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize)
{
    if (level == Z_DEFAULT_COMPRESSION && g_fastDeflate.load(std::memory_order_relaxed))
        level = Z_BEST_SPEED;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace sentencelist {

namespace {

// The painter's default font at a size of `points` (one unit is one point).
QFont frameFont(const QPainter& painter, int points)
{
    QFont font = painter.font();
    font.setPixelSize(points);
    return font;
}

}  // namespace

int RunTuning::s_depth = 0;

RunTuning::RunTuning()
{
    if (s_depth++ > 0)
        return;
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    g_fastDeflate = true;
}

RunTuning::~RunTuning()
{
    if (--s_depth > 0)
        return;
    g_fastDeflate = false;
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    malloc_trim(0);
#endif
}

void drawPageFrame(platform::PrintJob& job, const PageSettings& s, int page)
{
    QPainter& p = job.painter();
    const QSize size = job.pageSize();
    const int w = size.width(), h = size.height(), m = s.margin;
    const int half = (m + 1) / 2, threeHalves = (3 * m + 1) / 2;
    p.save();
    // One point wide, as a line of the default pen on paper. (A square cap
    // makes Qt's PDF output draw a width-1 line as a hairline.)
    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    p.setFont(frameFont(p, 10));
    const int lineSpacing = QFontMetrics(p.font(), p.device()).lineSpacing();
    p.drawText(QPoint(m, m), s.headerLine1);
    p.drawText(QPoint(m, m + lineSpacing), QStringLiteral("       ") + s.headerLine2);
    p.drawLine(QPointF(m, threeHalves), QPointF(w - m, threeHalves));
    p.drawText(QPoint(m, h - half), QStringLiteral("Seite ") + QString::number(page));
    p.drawLine(QPointF(m, h - threeHalves), QPointF(w - m, h - threeHalves));
    p.restore();
}

namespace {

PrintOutcome printWith(platform::PrintJob& job, StyledTextPrinter& printer, const PageSettings& s,
                       const std::function<bool(int page)>& beforePage)
{
    const QSize size = job.pageSize();
    const int m = s.margin;
    PrintOutcome outcome;
    int page = 1;
    for (;;) {
        drawPageFrame(job, s, page);
        outcome.pages = page;
        if (printer.drawBlock(job.painter(), m, 2 * m, size.height() - 4 * m) ==
            StyledTextPrinter::Outcome::NoRoom) {
            outcome.status = PrintOutcome::NoRoom;
            return outcome;
        }
        if (printer.atEnd())
            break;
        ++page;
        if (beforePage && !beforePage(page)) {
            outcome.status = PrintOutcome::Cancelled;
            return outcome;
        }
        job.newPage();
    }
    outcome.status = PrintOutcome::Printed;
    return outcome;
}

}  // namespace

PrintOutcome printPages(platform::PrintJob& job, const QTextDocument& text, const PageSettings& s,
                        const std::function<bool(int page)>& beforePage)
{
    if (text.isEmpty())
        return {};
    const RunTuning tuning;
    StyledTextPrinter printer(text, job.painter().device(), job.pageSize().width() - 2 * s.margin, s.textColor,
                              isHeading);
    return printWith(job, printer, s, beforePage);
}

PrintOutcome printPages(platform::PrintJob& job, const QString& text, const QFont& font, const PageSettings& s,
                        const std::function<bool(int page)>& beforePage)
{
    if (text.isEmpty())
        return {};
    const RunTuning tuning;
    StyledTextPrinter printer(text, font, job.painter().device(), job.pageSize().width() - 2 * s.margin,
                              s.textColor, isHeading);
    return printWith(job, printer, s, beforePage);
}

}  // namespace sentencelist
