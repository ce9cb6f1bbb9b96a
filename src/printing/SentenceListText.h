#pragma once
// The text of the sentence-list printout, assembled from what the database
// answered for the selected list rows: an opening with the date, then one
// block per grade that has sentences, row after row in the list's order:
//
//   SATZLISTENDRUCK Quillmark
//   Datum: <today>
//   <blank>
//   Klasse: <from>-<to>  <super category> : <category> : <sub category>
//   Stufe: <grade>
//   <the grade's numbered sentences>
//   <blank>
//   <blank>
//
// No window, no database: the window reads the rows and the sentences and
// hands them in here.

#include <QString>
#include <vector>

#include "SentenceDatabase.h"

namespace sentencelist {

// One selected list row: its category path and its class range.
struct ListedRow {
    QString superCategory, category, subCategory;
    qint64 classFrom = 0;
    int classTo = 0;
};

// What the database is asked for: each row's sub-category at its first class
// level, in the rows' order.
std::vector<SentenceDatabase::SubCategoryAt> wantedSentences(const std::vector<ListedRow>& rows);

// The opening lines alone.
QString listOpening(const QString& today);

// Whether a line of the printout is one of a block's two heading lines
// ("Klasse: ...", "Stufe: ..."), which the pages keep with the block's first
// sentence.
bool isHeading(QStringView line);

// Appends to `text` (the opening) the blocks; `found` holds one list of
// grades per row, in the rows' order (as getSentencesByGrade answers). Grades
// without sentences are left out.
void appendBlocks(QString& text, const std::vector<ListedRow>& rows,
                  const std::vector<std::vector<SentenceDatabase::GradeSentences>>& found);

}  // namespace sentencelist
