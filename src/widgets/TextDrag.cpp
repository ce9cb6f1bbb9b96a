/*
 * Builds and reads drag data: outgoing text passes through text::handOverText and is stored as
 * Qt's text and as explicit UTF-8 bytes; incoming data prefers non-empty plain text, then HTML,
 * then Qt's rich-text format, converted to plain text.
 */
#include "TextDrag.h"

#include <QMimeData>
#include <QTextDocumentFragment>

#include "TextFunctions.h"

namespace ui {

void setDragText(QMimeData& data, const QString& text)
{
    const QString handedOver = text::handOverText(text);
    data.setText(handedOver);
    data.setData(QStringLiteral("text/plain;charset=utf-8"), handedOver.toUtf8());
}

QMimeData* newDragText(const QString& text)
{
    auto* data = new QMimeData;
    setDragText(*data, text);
    return data;
}

QString droppedText(const QMimeData& data)
{
    // Empty plain text falls through to the formatted forms, so an empty text part does not hide
    // HTML.
    if (data.hasText() && !data.text().isEmpty())
        return data.text();
    const QLatin1String qtRichText("application/x-qrichtext");
    const QString html = data.hasHtml()                ? data.html()
                         : data.hasFormat(qtRichText) ? QString::fromUtf8(data.data(qtRichText))
                                                      : QString();
    if (html.isEmpty())
        return {};
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    // A picture of the formatted text leaves no mark.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

}  // namespace ui
