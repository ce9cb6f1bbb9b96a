#pragma once
// Rows of the sentence list that were not stored (the database refused them,
// for instance while another program held it locked) when the program had to
// end without asking: SIGTERM or SIGHUP at the end of the desktop session, a
// logout that allows no question. They are kept in a file of their own in
// the folder of the recovery copies, so that the next start offers them; the
// database is never written without the teacher's answer.
//
// Each file is claimed under a new name (created exclusively, then written
// atomically), so two programs sharing a home never replace each other's;
// the folder is the owner's alone (0700), and so is each file (0600). A
// program that offers a file holds its lock (Claim), so another program
// started meanwhile leaves it alone.

#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "SentenceDatabase.h"

namespace keptrows {

struct Rows {
    SentenceDatabase::SentencesPlace place;
    QString read;      // what the list read there (the write compares it)
    QString text;      // the rows as they are written (lines joined by CR)
    QString database;  // the database file the rows belong to
    QString file;      // where they are kept
};

// Writes `rows` into a new file of `folder` and returns its path; empty, with
// `error` in German words, when that failed.
QString keep(const QString& folder, const Rows& rows, QString* error = nullptr);

// A kept file this program offers; another program leaves it alone while
// the claim lives.
struct Claim {
    Rows rows;
    std::unique_ptr<QLockFile> lock;
};
// The kept files of `folder` no other running program holds, oldest first,
// each claimed. Files that cannot be read are left as they are and named in
// `unreadable`.
QList<std::shared_ptr<Claim>> claim(const QString& folder, QStringList* unreadable = nullptr);

// Deletes a kept file.
bool remove(const QString& file);

}  // namespace keptrows
