#pragma once
// A large sentence database for the benchmarks and the long printing walk:
// 20,000 Saetze records (at 8 categories per super category) over the ten
// class levels with four to eight sentences each, a full conduct-grade
// catalogue (two main categories, three sub-categories each, nine criteria
// each) and a set of standard sentences.

#include <QString>
#include <QStringList>

namespace bench {

struct LargeDatabaseShape {
    int records = 20000;
    QStringList superCategories;  // in record-number order
};

// Writes the database to `path` (which must not exist), encrypted with the
// program's key, through the program's insert methods; with `indexes` the
// optional indexes of our own files are added (SentenceDatabase::createIndexes);
// `categories` is the number of categories of each super category (2,500
// records each). Throws std::runtime_error on failure.
LargeDatabaseShape writeLargeDatabase(const QString& path, bool indexes, int categories = 8);

}  // namespace bench
