#pragma once
// Criterion texts the sentence database refused (another program held it
// locked), waiting in a pupil window: kept in files
// `kriterientexte-*.qmkriterientexte` of the kept-texts store (KeptTexts.h)
// beside the recovery copies, a moment after a refusal and whenever the
// program must end without asking; the next start offers them for storing
// into the database they were typed for.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "KeptTexts.h"

class QWidget;

namespace keptcriteria {

struct Text {
    QString mainCat, subCat, group;  // the criterion's key
    QString text;                    // as the teacher typed it
    QString stored;                  // what the database held when the teacher began (a write compares it)
};
struct Texts {
    QString database;  // the database file the texts belong to
    QList<Text> texts;
    QString file;  // where they are kept
};

// The file in which a window keeps its texts.
kept::File newFile();
// Writes `texts` into `file` (made in `folder` at its first write); false,
// with `error` in German words, when that failed.
bool write(kept::File& file, const QString& folder, const Texts& texts, QString* error = nullptr);

// A kept file this program offers; another program leaves it alone while
// the claim lives.
struct Claim {
    Texts texts;
    std::shared_ptr<kept::Claim> held;
};
// The kept files of `folder` no other running program holds, oldest first,
// each claimed. Files that cannot be read are named in `unreadable`.
QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable = nullptr);

// At start: each kept file is offered ("Sichern", "Verwerfen", "Später")
// and written into the database only when the teacher says so; files that
// cannot be read are named, and set aside when the teacher says so.
void offer(const QString& folder);

}  // namespace keptcriteria
