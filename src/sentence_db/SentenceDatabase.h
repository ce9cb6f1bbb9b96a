#pragma once
// The connection to the encrypted sentence database.

#include <QString>

class SentenceDatabase {
public:
    bool pHasNoteOrderASC = true;
    QString pBestNoteString = QStringLiteral("1");
};
