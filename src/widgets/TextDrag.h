#pragma once
// The data of a text dragged out of our windows: plain Unicode text, offered
// as text/plain and as text/plain;charset=utf-8, so a word processor, a text
// editor or a mail program takes the drop as it stands. Every drag out of a
// window makes its data here: the text takes the form of every hand-over to
// the word processor (text::handOverText). A drop from elsewhere is read as
// plain text, whatever formatting it carries.

#include <QString>

class QMimeData;

namespace ui {

// Fills `data` with `text`.
void setDragText(QMimeData& data, const QString& text);
// New drag data holding `text`; the caller owns it.
QMimeData* newDragText(const QString& text);
// The plain text of dropped `data`: its text, or where it carries only
// formatted text (HTML, as a browser or an office program drags it) the
// words of that; empty when it carries neither.
QString droppedText(const QMimeData& data);

}  // namespace ui
