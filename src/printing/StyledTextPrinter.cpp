#include "StyledTextPrinter.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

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

}  // namespace

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                                     const QColor& textColor)
    : m_document(&text), m_device(device), m_width(width), m_textColor(textColor), m_block(text.begin())
{
}

StyledTextPrinter::StyledTextPrinter(const QString& text, const QFont& font, QPaintDevice* device, int width,
                                     const QColor& textColor)
    : m_text(text), m_font(font), m_device(device), m_width(width), m_textColor(textColor),
      m_end(paragraphEnd(text, 0))
{
}

StyledTextPrinter::~StyledTextPrinter() = default;

bool StyledTextPrinter::hasNextParagraph() const
{
    if (m_document)
        return m_block.next().isValid();
    return m_end < m_text.size();
}

void StyledTextPrinter::nextParagraph()
{
    m_layout.reset();
    if (m_document) {
        m_block = m_block.next();
    } else if (m_end < m_text.size()) {
        m_start = nextStart(m_text, m_end);
        m_end = paragraphEnd(m_text, m_start);
    } else {
        m_plainDone = true;
    }
}

bool StyledTextPrinter::atEnd() const
{
    if (finished())
        return true;
    if (!m_layout)
        return false;
    return m_line >= m_layout->lineCount() && !hasNextParagraph();
}

void StyledTextPrinter::layOutParagraph()
{
    if (m_layout)
        return;
    // Metrics of the printer, not of the screen: a line breaks where it will
    // break on paper.
    QTextOption option;
    if (m_document) {
        m_layout = std::make_unique<QTextLayout>(m_block.text(), m_document->defaultFont(), m_device);
        m_layout->setFormats(m_block.textFormats());
        option = m_document->defaultTextOption();
    } else {
        m_layout = std::make_unique<QTextLayout>(m_text.mid(m_start, m_end - m_start), m_font, m_device);
    }
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_line = 0;
}

StyledTextPrinter::Outcome StyledTextPrinter::drawBlock(QPainter& painter, int x, int y, int height)
{
    if (atEnd())
        return Outcome::AtEnd;
    painter.save();
    painter.setPen(m_textColor);
    qreal used = 0;
    bool drawn = false;
    while (!finished()) {
        layOutParagraph();
        if (m_line >= m_layout->lineCount()) {
            nextParagraph();
            continue;
        }
        const QTextLine line = m_layout->lineAt(m_line);
        if (used + line.height() > height)
            break;
        // Each line is placed at the top of the room left on this page.
        line.draw(&painter, QPointF(x, y + used - line.y()));
        used += line.height();
        ++m_line;
        ++m_linesDrawn;
        drawn = true;
    }
    painter.restore();
    return drawn ? Outcome::Drawn : Outcome::NoRoom;
}
