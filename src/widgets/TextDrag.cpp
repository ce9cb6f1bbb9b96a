#include "TextDrag.h"

#include <QMimeData>

namespace ui {

void setDragText(QMimeData& data, const QString& text)
{
    data.setText(text);
    data.setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
}

QMimeData* newDragText(const QString& text)
{
    auto* data = new QMimeData;
    setDragText(*data, text);
    return data;
}

}  // namespace ui
