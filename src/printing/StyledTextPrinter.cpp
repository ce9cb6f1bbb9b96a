#include "StyledTextPrinter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTextLayout>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The end of the plain paragraph that starts at `from`: its first line end.
qsizetype paragraphEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            return i;
    }
    return text.size();
}

// The start of the paragraph after the one that ends at `end`.
qsizetype nextStart(const QString& text, qsizetype end)
{
    if (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
        return end + 2;
    return end + 1;
}

// A paint device that only lends its resolution to fonts.
class ResolutionDevice : public QPaintDevice {
public:
    ResolutionDevice(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_dpiX, m_dpiY;
};

// Lays out the lines of a paragraph as the printer draws them.
void layOutLines(QTextLayout& layout, QTextOption option, int width)
{
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

}  // namespace

// One laid-out line of plain text: its glyphs with their positions and the
// description of their font, plain data that may cross threads.
struct StyledTextPrinter::PlainLine {
    struct Run {
        QString family, style;
        qreal pixelSize = 0;
        int weight = 0;
        QFont::Style slant = QFont::StyleNormal;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    qreal y = 0, height = 0;
    // On a paragraph's first line: the height from the top of the paragraph
    // to the end of the first line after the kept paragraphs from it on; 0
    // when the paragraph is not kept with the next.
    qreal kept = 0;
    std::vector<Run> runs;
};

// Lays out the paragraphs of a plain text on a thread of its own, ahead of
// the printer, which draws the lines. Shaping is half the cost of printing a
// long text, and Qt's PDF output, the other half, runs meanwhile. Only plain
// data crosses threads: the layouter has a font of its own (made from the
// font's description), and the printer draws the glyphs through raw fonts of
// its own; Qt's font engines stay with the thread that made them.
class StyledTextPrinter::Layouter {
public:
    Layouter(const QString& text, const QString& font, int dpiX, int dpiY, int width, KeepWithNext keepWithNext)
        : m_text(text), m_font(font), m_dpiX(dpiX), m_dpiY(dpiY), m_width(width),
          m_keepWithNext(std::move(keepWithNext))
    {
        // A thread of the standard library: its join() is a wait that
        // ThreadSanitizer sees (QThread::wait() waits inside Qt), so what the
        // layouter wrote is known to come before the destructor frees it.
        m_thread = std::thread([this] { run(); });
    }
    ~Layouter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Swaps `lines` (the paragraph drawn last) for the lines of the next
    // paragraph, waiting for them: what was drawn goes back into the batch,
    // for the layouter to free with it. False when no paragraph is left.
    bool next(std::vector<PlainLine>& lines)
    {
        if (m_taken >= m_batch.size() && !refill())
            return false;
        lines.swap(m_batch[m_taken++]);
        return true;
    }
    // True when no paragraph is left after those taken.
    bool exhausted() { return m_taken >= m_batch.size() && !refill(); }

private:
    // Paragraphs are handed over in batches: a lock and a wake-up per
    // paragraph would cost more than drawing it.
    using Batch = std::vector<std::vector<PlainLine>>;
    static constexpr size_t kBatch = 64;      // paragraphs per batch
    static constexpr size_t kBatchesAhead = 32;

    // The next batch into m_batch, waiting for it; false when none is left.
    bool refill()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_ready.empty() || m_done; });
        if (m_ready.empty())
            return false;
        // The layouter frees what it allocated: freeing it on this thread
        // would contend for its allocator.
        m_spent.push_back(std::move(m_batch));
        m_batch = std::move(m_ready.front());
        m_ready.pop_front();
        m_taken = 0;
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    void run()
    {
        const ResolutionDevice device(m_dpiX, m_dpiY);
        QFont font;
        font.fromString(m_font);
        qsizetype start = 0;
        Batch batch;
        std::vector<size_t> kept;  // paragraphs of the batch kept with the next, still open
        for (;;) {
            const qsizetype end = paragraphEnd(m_text, start);
            const QStringView paragraph = QStringView(m_text).mid(start, end - start);
            QTextLayout layout(paragraph.toString(), font, &device);
            layOutLines(layout, QTextOption(), m_width);
            std::vector<PlainLine> lines(size_t(layout.lineCount()));
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                PlainLine& out = lines[size_t(i)];
                out.y = line.y();
                out.height = line.height();
                for (const QGlyphRun& run : line.glyphRuns()) {
                    const QRawFont raw = run.rawFont();
                    out.runs.push_back({raw.familyName(), raw.styleName(), raw.pixelSize(), raw.weight(),
                                        raw.style(), run.glyphIndexes(), run.positions()});
                }
            }
            // A run of kept paragraphs learns its height with the first
            // line of the paragraph after it.
            const bool keep = m_keepWithNext && m_keepWithNext(paragraph);
            if (!keep) {
                qreal together = lines.empty() ? 0 : lines.front().height;
                for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
                    std::vector<PlainLine>& held = batch[*k];
                    for (const PlainLine& line : held)
                        together += line.height;
                    if (!held.empty())
                        held.front().kept = together;
                }
                kept.clear();
            } else {
                kept.push_back(batch.size());
            }
            batch.push_back(std::move(lines));
            const bool last = end >= m_text.size();
            if ((batch.size() >= kBatch && kept.empty()) || last) {
                std::vector<Batch> spent;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_ready.size() < kBatchesAhead || m_stop; });
                    if (m_stop)
                        return;
                    m_ready.push_back(std::move(batch));
                    m_done = last;
                    spent.swap(m_spent);
                }
                m_changed.notify_all();
                batch = Batch();
            }
            if (last)
                return;
            start = nextStart(m_text, end);
        }
    }

    const QString m_text, m_font;
    const int m_dpiX, m_dpiY, m_width;
    const KeepWithNext m_keepWithNext;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;       // laid out, not yet handed over
    std::vector<Batch> m_spent;      // drawn, for the layouter to free
    Batch m_batch;                   // the printer's batch
    size_t m_taken = 0;              // of which it has taken so many
    bool m_done = false, m_stop = false;
    std::thread m_thread;  // last: starts once the members above are made
};

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                                     const QColor& textColor, KeepWithNext keepWithNext)
    : m_document(&text), m_device(device), m_width(width), m_textColor(textColor),
      m_keepWithNext(std::move(keepWithNext)), m_block(text.begin())
{
}

StyledTextPrinter::StyledTextPrinter(const QString& text, const QFont& font, QPaintDevice* device, int width,
                                     const QColor& textColor, KeepWithNext keepWithNext)
    : m_device(device), m_width(width), m_textColor(textColor),
      m_layouter(std::make_unique<Layouter>(text, font.toString(), device->logicalDpiX(), device->logicalDpiY(),
                                            width, std::move(keepWithNext)))
{
}

StyledTextPrinter::~StyledTextPrinter() = default;

bool StyledTextPrinter::takePlainParagraph()
{
    if (!m_layouter->next(m_plainLines)) {
        m_plainDone = true;
        return false;
    }
    m_plainTaken = true;
    m_line = 0;
    return true;
}

bool StyledTextPrinter::atEnd() const
{
    if (!m_document) {
        if (m_plainDone)
            return true;
        if (!m_plainTaken)
            return false;  // every text has a paragraph, the empty one too
        return m_line >= int(m_plainLines.size()) && m_layouter->exhausted();
    }
    if (!m_block.isValid())
        return true;
    if (!m_layout)
        return false;
    return m_line >= m_layout->lineCount() && !m_block.next().isValid();
}

void StyledTextPrinter::layOutParagraph()
{
    if (m_layout)
        return;
    // Metrics of the printer, not of the screen: a line breaks where it will
    // break on paper.
    m_layout = std::make_unique<QTextLayout>(m_block.text(), m_document->defaultFont(), m_device);
    m_layout->setFormats(m_block.textFormats());
    layOutLines(*m_layout, m_document->defaultTextOption(), m_width);
    m_line = 0;
}

qreal StyledTextPrinter::keptHeight()
{
    if (!m_keepWithNext || !m_keepWithNext(m_block.text()))
        return 0;
    qreal together = 0;
    for (int i = 0; i < m_layout->lineCount(); ++i)
        together += m_layout->lineAt(i).height();
    for (QTextBlock next = m_block.next(); next.isValid(); next = next.next()) {
        QTextLayout layout(next.text(), m_document->defaultFont(), m_device);
        layout.setFormats(next.textFormats());
        layOutLines(layout, m_document->defaultTextOption(), m_width);
        const bool keep = m_keepWithNext(next.text());
        for (int i = 0; i < layout.lineCount() && (keep || i == 0); ++i)
            together += layout.lineAt(i).height();
        if (!keep)
            break;
    }
    return together;
}

StyledTextPrinter::Outcome StyledTextPrinter::drawBlock(QPainter& painter, int x, int y, int height)
{
    if (atEnd())
        return Outcome::AtEnd;
    painter.save();
    painter.setPen(m_textColor);
    qreal used = 0;
    bool drawn = false;
    auto placed = [&] {
        ++m_line;
        ++m_linesDrawn;
        drawn = true;
    };
    if (m_document) {
        while (m_block.isValid()) {
            layOutParagraph();
            if (m_line >= m_layout->lineCount()) {
                m_block = m_block.next();
                m_layout.reset();
                continue;
            }
            const QTextLine line = m_layout->lineAt(m_line);
            if (used + line.height() > height)
                break;
            // A heading goes to the next block with the line after it.
            if (m_line == 0 && used > 0 && used + keptHeight() > height)
                break;
            // Each line is placed at the top of the room left on this page.
            line.draw(&painter, QPointF(x, y + used - line.y()));
            used += line.height();
            placed();
        }
    } else {
        while (!m_plainDone) {
            if (!m_plainTaken || m_line >= int(m_plainLines.size())) {
                takePlainParagraph();
                continue;
            }
            const PlainLine& line = m_plainLines[size_t(m_line)];
            if (used + line.height > height)
                break;
            // A heading goes to the next block with the line after it.
            if (m_line == 0 && used > 0 && used + line.kept > height)
                break;
            const QPointF at(x, y + used - line.y);
            for (const PlainLine::Run& run : line.runs) {
                const QString key = run.family + QLatin1Char('\n') + run.style + QLatin1Char('\n') +
                                    QString::number(run.pixelSize) + QLatin1Char('\n') +
                                    QString::number(run.weight) + QLatin1Char('\n') + QString::number(run.slant);
                auto font = m_rawFonts.find(key);
                if (font == m_rawFonts.end()) {
                    QFont request(run.family);
                    if (!run.style.isEmpty())
                        request.setStyleName(run.style);
                    request.setWeight(QFont::Weight(run.weight));
                    request.setStyle(run.slant);
                    request.setPixelSize(std::max(1, qRound(run.pixelSize)));
                    QRawFont raw = QRawFont::fromFont(request);
                    raw.setPixelSize(run.pixelSize);
                    font = m_rawFonts.insert(key, raw);
                }
                QGlyphRun glyphs;
                glyphs.setRawFont(*font);
                glyphs.setGlyphIndexes(run.glyphs);
                glyphs.setPositions(run.positions);
                painter.drawGlyphRun(at, glyphs);
            }
            used += line.height;
            placed();
        }
    }
    painter.restore();
    return drawn ? Outcome::Drawn : Outcome::NoRoom;
}
