#pragma once
// Prints a text page by page: each call draws the next lines of the text that
// fit into a rectangle of the given height, laid out for the printer's paint
// device at a fixed width. A call always draws at least one line or reports
// that not even one fits, so a page loop built on it always ends.
//
// The text is a styled QTextDocument (character formats, font and colour,
// are kept) or a plain text in one font, which needs no document: for a long
// list, building the document would cost more than printing it. A plain text
// is laid out on a second thread, ahead of the pages (see Layouter).
// Paragraphs are laid out as the pages need them, one at a time, and each
// line is shaped once: the printer's cost grows with the printed text, not
// with the whole text per page, and a long text needs no more memory than
// one paragraph's layout. The paragraphs are set flush left without
// paragraph spacing, wrapped at word boundaries (inside a word only when it
// is wider than a line).
//
// A paragraph for which `keepWithNext` holds (a heading) is never left at the
// foot of a block: when it, the kept paragraphs right after it and the first
// line of the paragraph that follows them do not fit into what is left of
// the block, they begin the next block together. A block that starts with
// them takes them however little room it has.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QTextBlock>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;
class QTextLayout;

class StyledTextPrinter {
public:
    // Whether a paragraph's text is kept with the paragraph after it; called
    // from another thread too, so it must hold no state of its own.
    using KeepWithNext = std::function<bool(QStringView paragraph)>;

    // Prints `text` (which must outlive the printer and stay unchanged) for
    // `device` at `width`; text without a colour of its own is drawn in
    // `textColor`.
    StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                      const QColor& textColor = Qt::black, KeepWithNext keepWithNext = {});
    // Prints the plain `text` in `font`; its paragraphs end at line ends
    // ("\n", "\r\n" or "\r") as in a document made from it.
    StyledTextPrinter(const QString& text, const QFont& font, QPaintDevice* device, int width,
                      const QColor& textColor = Qt::black, KeepWithNext keepWithNext = {});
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
    // Lays out the current paragraph of the document when it has no layout yet.
    void layOutParagraph();
    // The height from the top of the current paragraph of the document to
    // the end of the first line after the kept paragraphs from it on; 0 when
    // it is not kept with the next.
    qreal keptHeight();

    class Layouter;
    // Plain text: the next paragraph laid out by the layouter; false when
    // none is left.
    bool takePlainParagraph();

    const QTextDocument* m_document = nullptr;  // the styled text, or
    QPaintDevice* m_device;
    int m_width;
    QColor m_textColor;
    KeepWithNext m_keepWithNext;
    QTextBlock m_block;           // the paragraph being printed (styled)
    bool m_plainDone = false;     // no plain paragraph left
    std::unique_ptr<QTextLayout> m_layout;  // the paragraph's layout, once made
    std::unique_ptr<Layouter> m_layouter;   // lays out plain text ahead
    struct PlainLine;
    std::vector<PlainLine> m_plainLines;    // the plain paragraph's lines
    bool m_plainTaken = false;              // m_plainLines holds a paragraph
    QHash<QString, QRawFont> m_rawFonts;    // this thread's fonts of the lines
    int m_line = 0;                         // its next line
    int m_linesDrawn = 0;
};
