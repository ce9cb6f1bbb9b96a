#pragma once
// What walks expect of a sentence database: the sentences the category
// cascade shows first for a class level (each list's first row chosen).

#include <QStringList>

#include "SentenceDatabase.h"
#include "TextFunctions.h"

inline QStringList firstSentences(const QString& databasePath, int level)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(databasePath))
        return {};
    const QString lv = QString::number(level);
    const QString super = db.getSuperCategories(lv).split('\n').value(0);
    const QString category = db.getMainCats(lv, super).split('\n').value(0);
    const QString sub = db.getSubCats(lv, super, category).split('\n').value(0);
    const QString grade = db.getSubCatSections(lv, super, category, sub).split('\n').value(0);
    return text::splitLines(db.getSentences2Category(super, category, sub, grade, level, false, false));
}

inline QString firstSentence(const QString& databasePath, int level)
{
    return firstSentences(databasePath, level).value(0);
}
