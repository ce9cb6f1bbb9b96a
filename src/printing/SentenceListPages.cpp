/*
 * Draws the sentence-list pages. Each printPages overload builds a StyledTextPrinter for the
 * styled or plain text, at the page width less both margins. printWith then loops: it frames each
 * page with drawPageFrame and fills its text block. The loop stops when the printer reaches the
 * end, when a block cannot take one line, or when beforePage refuses the next page. The outcome
 * carries the last page number reached.
 */
#include "SentenceListPages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include "SentenceListText.h"
#include "Services.h"
#include "StyledTextPrinter.h"

namespace sentencelist {

namespace {

// The painter's default font at a size of `points` (one unit is one point).
QFont frameFont(const QPainter& painter, int points)
{
    QFont font = painter.font();
    // The painter's unit is one point, so a pixel size of 10 gives a 10-point font.
    font.setPixelSize(points);
    return font;
}

}  // namespace

void drawPageFrame(platform::PrintJob& job, const PageSettings& s, int page)
{
    QPainter& p = job.painter();
    const QSize size = job.pageSize();
    const int w = size.width(), h = size.height(), m = s.margin;
    // With M = 40, half is 20 and threeHalves is 60; an odd margin rounds up, so M = 41 gives 21
    // and 62.
    const int half = (m + 1) / 2, threeHalves = (3 * m + 1) / 2;
    // Saving and restoring keeps this pen and font away from the text drawn afterwards.
    p.save();
    // One point wide, as a line of the default pen on paper. (A square cap
    // makes Qt's PDF output draw a width-1 line as a hairline.)
    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    p.setFont(frameFont(p, 10));
    // The spacing is measured for the printer device, so the second header line sits exactly one
    // line below the first baseline.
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
        // The count is set before the block is drawn, so on NoRoom it includes the framed page
        // that took no text.
        outcome.pages = page;
        // The block spans 2M to H - 2M, between the two rules.
        if (printer.drawBlock(job.painter(), m, 2 * m, size.height() - 4 * m) ==
            StyledTextPrinter::Outcome::NoRoom) {
            outcome.status = PrintOutcome::NoRoom;
            return outcome;
        }
        // Checking the end before moving to the next page avoids a trailing empty page.
        if (printer.atEnd())
            break;
        ++page;
        // beforePage runs before newPage, so a cancelled run adds no blank page and pages stays at
        // the last drawn one.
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
    // The default outcome is Empty with 0 pages; no frame is drawn.
    if (text.isEmpty())
        return {};
    // isHeading keeps each block's "Klasse:" and "Stufe:" lines with its first sentence.
    StyledTextPrinter printer(text, job.painter().device(), job.pageSize().width() - 2 * s.margin, s.textColor,
                              isHeading);
    return printWith(job, printer, s, beforePage);
}

PrintOutcome printPages(platform::PrintJob& job, const QString& text, const QFont& font, const PageSettings& s,
                        const std::function<bool(int page)>& beforePage)
{
    if (text.isEmpty())
        return {};
    StyledTextPrinter printer(text, font, job.painter().device(), job.pageSize().width() - 2 * s.margin,
                              s.textColor, isHeading);
    return printWith(job, printer, s, beforePage);
}

}  // namespace sentencelist
