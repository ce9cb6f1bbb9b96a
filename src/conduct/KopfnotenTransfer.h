#pragma once
// What the conduct-grade window hands on, decided without a window: the grade
// a typed digit stands for, and the report text of one list row's criteria.

#include <QString>
#include <functional>
#include <optional>

class Schueler;

namespace kntransfer {

// The rating a school-grade digit stands for: "1" (best grade) is 5, "5" is
// 1; every other character is 0 (unrated).
int ratingOfDigit(QChar digit);

// The rating a key typed into the criteria list sets: a single digit "0" to
// "5" (0 clears the rating); nullopt for any other key text.
std::optional<int> ratingOfKey(const QString& keyText);

// The stored sentence of a group for a rating, Du form or not; empty when
// there is none.
using SentenceLookup = std::function<QString(const QString& group, int rating, bool useDu)>;

// The report text of the "|"-separated sentence groups `groups` of main
// category `mainCat` and sub-category `subCat`: for each group rated and
// marked for transfer, its sentence formed for the pupil (first name, boy or
// girl) and a blank; each sentence is formed on its own, so an open "#" in
// one cannot reach the next.
QString rowText(const Schueler& pupil, const QString& mainCat, const QString& subCat, const QString& groups,
                bool useDu, const SentenceLookup& sentenceOf);

}  // namespace kntransfer
