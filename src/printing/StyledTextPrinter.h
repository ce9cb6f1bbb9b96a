#pragma once
// Prints a styled text page by page: each call draws the next lines of the
// text that fit into a rectangle of the given height, laid out for the
// printer's paint device at a fixed width. A call always draws at least one
// line or reports that not even one fits, so a page loop built on it always
// ends.

#include <QColor>
#include <QTextDocument>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

class StyledTextPrinter {
public:
    // Lays out a copy of `text` for `device` at `width`; text without a
    // colour of its own is drawn in `textColor`.
    StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                      const QColor& textColor = Qt::black);
    ~StyledTextPrinter();

    enum class Outcome {
        Drawn,   // one or more lines were drawn
        NoRoom,  // the next line is higher than `height`; nothing was drawn
        AtEnd,   // nothing was left to draw
    };
    // Draws the next lines that fit, top-left at (x, y), at most `height` high.
    Outcome drawBlock(QPainter& painter, int x, int y, int height);
    // True when every line has been drawn (at once for an empty text).
    bool atEnd() const { return m_next >= m_lines.size(); }

    // The number of laid-out lines (for tests and progress).
    int lineCount() const { return int(m_lines.size()); }
    int linesDrawn() const { return int(m_next); }

private:
    struct Line {
        int block;     // index into m_blocks
        int line;      // line number within its block
        qreal top, bottom;
    };
    std::unique_ptr<QTextDocument> m_document;
    std::vector<QTextBlock> m_blocks;
    std::vector<QPointF> m_blockOrigins;
    std::vector<Line> m_lines;
    size_t m_next = 0;
    QColor m_textColor;
};
