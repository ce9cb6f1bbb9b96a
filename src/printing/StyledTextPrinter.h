#pragma once
// Prints a styled text page by page: each call draws the next lines of the
// text that fit into a rectangle of the given height, laid out for the
// printer's paint device at a fixed width. A call always draws at least one
// line or reports that not even one fits, so a page loop built on it always
// ends.
//
// Paragraphs are laid out as the pages need them, one at a time, and each
// line is shaped once: the printer's cost grows with the printed text, not
// with the whole text per page, and a long text needs no more memory than
// one paragraph's layout. Character formats (font, colour) are kept; the
// paragraphs are set flush left without paragraph spacing.

#include <QColor>
#include <QTextBlock>
#include <memory>

class QPainter;
class QPaintDevice;
class QTextDocument;
class QTextLayout;

class StyledTextPrinter {
public:
    // Prints `text` (which must outlive the printer and stay unchanged) for
    // `device` at `width`; text without a colour of its own is drawn in
    // `textColor`.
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
    // True when every line has been drawn.
    bool atEnd() const;
    // The lines drawn so far.
    int linesDrawn() const { return m_linesDrawn; }

private:
    // Lays out m_block when it has no layout yet.
    void layOutBlock();

    const QTextDocument& m_document;
    QPaintDevice* m_device;
    int m_width;
    QColor m_textColor;
    QTextBlock m_block;                    // the paragraph being printed
    std::unique_ptr<QTextLayout> m_layout;  // its layout, once made
    int m_line = 0;                         // its next line
    int m_linesDrawn = 0;
};
