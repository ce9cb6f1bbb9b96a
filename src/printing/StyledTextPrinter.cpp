#include "StyledTextPrinter.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                                     const QColor& textColor)
    : m_document(text), m_device(device), m_width(width), m_textColor(textColor), m_block(text.begin())
{
}

StyledTextPrinter::~StyledTextPrinter() = default;

bool StyledTextPrinter::atEnd() const
{
    if (!m_block.isValid())
        return true;
    if (!m_layout)
        return false;
    return m_line >= m_layout->lineCount() && !m_block.next().isValid();
}

void StyledTextPrinter::layOutBlock()
{
    if (m_layout)
        return;
    // Metrics of the printer, not of the screen: a line breaks where it will
    // break on paper.
    m_layout = std::make_unique<QTextLayout>(m_block.text(), m_document.defaultFont(), m_device);
    m_layout->setFormats(m_block.textFormats());
    QTextOption option = m_document.defaultTextOption();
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
    while (m_block.isValid()) {
        layOutBlock();
        if (m_line >= m_layout->lineCount()) {
            m_block = m_block.next();
            m_layout.reset();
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
