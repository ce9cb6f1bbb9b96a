#include "TextDrag.h"

#include <QMimeData>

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

}  // namespace ui
