#pragma once
// The form in which the program hands a text of whole sentences to the
// teacher's word processor (pasted, dragged, given to a script): followed by
// one blank, so that texts handed over one after another read as one
// paragraph. Tests spell what they expect to arrive with it.
#include <QString>
#include <initializer_list>

inline QString handedOver(const QString& text)
{
    return text + QLatin1Char(' ');
}

// Texts handed over one after another, as they arrive together.
inline QString handedOver(std::initializer_list<QString> texts)
{
    QString all;
    for (const QString& text : texts)
        all += handedOver(text);
    return all;
}
