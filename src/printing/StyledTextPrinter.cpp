#include "StyledTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

StyledTextPrinter::StyledTextPrinter(const QTextDocument& text, QPaintDevice* device, int width,
                                     const QColor& textColor)
    : m_document(text.clone()), m_textColor(textColor)
{
    // Metrics of the printer, not of the screen: the document is measured in
    // the device's units, and a line breaks where it will break on paper.
    m_document->documentLayout()->setPaintDevice(device);
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(width);

    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLayout = block.layout();
        if (!blockLayout || !block.isVisible())
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        const int index = int(m_blocks.size());
        m_blocks.push_back(block);
        m_blockOrigins.push_back(rect.topLeft());
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            const qreal top = rect.top() + line.y();
            m_lines.push_back({index, i, top, top + line.height()});
        }
    }
}

StyledTextPrinter::~StyledTextPrinter() = default;

StyledTextPrinter::Outcome StyledTextPrinter::drawBlock(QPainter& painter, int x, int y, int height)
{
    if (atEnd())
        return Outcome::AtEnd;
    const qreal pageTop = m_lines[m_next].top;
    size_t end = m_next;
    while (end < m_lines.size() && m_lines[end].bottom - pageTop <= height)
        ++end;
    if (end == m_next)
        return Outcome::NoRoom;

    painter.save();
    painter.setPen(m_textColor);
    const QPointF shift(x, y - pageTop);
    for (size_t i = m_next; i < end; ++i) {
        const Line& l = m_lines[i];
        const QTextLine line = m_blocks[size_t(l.block)].layout()->lineAt(l.line);
        line.draw(&painter, m_blockOrigins[size_t(l.block)] + shift);
    }
    painter.restore();
    m_next = end;
    return Outcome::Drawn;
}
