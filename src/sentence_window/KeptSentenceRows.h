#pragma once
// Rows of the sentence list that are not stored (the database refused them,
// for instance while another program held it locked): kept in files
// `formulierungen-*.qmformulierungen` of the kept-texts store (KeptTexts.h)
// beside the recovery copies, a moment after a refusal and whenever the
// program must end without asking, so that the next start offers them.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "KeptTexts.h"
#include "SentenceDatabase.h"

namespace keptrows {

struct Rows {
    SentenceDatabase::SentencesPlace place;
    QString read;      // what the list read there (the write compares it)
    QString text;      // the rows as they are written (lines joined by CR)
    QString database;  // the database file the rows belong to
    QString file;      // where they are kept
};

// The file in which a window keeps its rows.
kept::File newFile();
// Writes `rows` into `file` (made in `folder` at its first write); false,
// with `error` in German words, when that failed.
bool write(kept::File& file, const QString& folder, const Rows& rows, QString* error = nullptr);

// Writes `rows` into a new file of `folder`, let go of at once, and returns
// its path; empty, with `error` in German words, when that failed.
QString keep(const QString& folder, const Rows& rows, QString* error = nullptr);

// A kept file this program offers; another program leaves it alone while
// the claim lives.
struct Claim {
    Rows rows;
    std::shared_ptr<kept::Claim> held;
};
// The kept files of `folder` no other running program holds, oldest first,
// each claimed. Files that cannot be read are left as they are and named in
// `unreadable`.
QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable = nullptr);

// Deletes a kept file.
bool remove(const QString& file);

}  // namespace keptrows
