#pragma once
// Prints a text page by page: each call draws the next lines of the text that
// fit into a rectangle of the given height, laid out for the printer's paint
// device at a fixed width. A call always draws at least one line or reports
// that not even one fits, so a page loop built on it always ends.
//
// The text is a styled QTextDocument (character formats, font and colour,
// are kept) or a plain text in one font, which needs no document: for a long
// list, building the document would cost more than printing it.
// Paragraphs are laid out as the pages need them, one at a time, and each
// line is shaped once: the printer's cost grows with the printed text, not
// with the whole text per page, and a long text needs no more memory than
// one paragraph's layout. The paragraphs are set flush left without
// paragraph spacing, wrapped at word boundaries (inside a word only when it
// is wider than a line).

#include <QColor>
#include <QFont>
#include <QString>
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
    // Prints the plain `text` in `font`; its paragraphs end at line ends
    // ("\n", "\r\n" or "\r") as in a document made from it.
    StyledTextPrinter(const QString& text, const QFont& font, QPaintDevice* device, int width,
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
    // Whether there is a paragraph after the current one; moving to it.
    bool hasNextParagraph() const;
    void nextParagraph();
    // True when no paragraph is left.
    bool finished() const { return m_document ? !m_block.isValid() : m_plainDone; }
    // Lays out the current paragraph when it has no layout yet.
    void layOutParagraph();

    const QTextDocument* m_document = nullptr;  // the styled text, or
    QString m_text;                             // the plain text
    QFont m_font;                               // and its font
    QPaintDevice* m_device;
    int m_width;
    QColor m_textColor;
    QTextBlock m_block;           // the paragraph being printed (styled)
    qsizetype m_start = 0;        // the paragraph being printed (plain),
    qsizetype m_end = 0;          // from m_start up to its line end at m_end
    bool m_plainDone = false;     // no plain paragraph left
    std::unique_ptr<QTextLayout> m_layout;  // the paragraph's layout, once made
    int m_line = 0;                         // its next line
    int m_linesDrawn = 0;
};
