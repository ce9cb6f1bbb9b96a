#pragma once
// The conduct-grade sheet: one pupil's assessment on one landscape page,
// filled (name, result bars, a mark for every rated criterion) or empty for
// rating by hand. The catalogue of the sentence database is laid out as
// columns of main categories, each with its sub-categories as small tables
// of criteria, weights and six rating columns.
//
// The print methods belong to the hidden conduct-grade form window (one
// instance, made on the first print and never shown). They draw straight on
// the page and read none of the form's controls; what they print comes from
// the same reading of the catalogue and the pupil record as the form's fill.

#include <QString>

#include "KopfnotenFormular.h"
#include "SheetContent.h"

class QPainter;
class Schueler;

class PrintKopfnotenformularWindow : public KopfnotenFormular {
    Q_OBJECT
public:
    // The one instance, made hidden on first use. When making it throws, the
    // error passes on and nothing is kept: the next call makes a new one.
    static PrintKopfnotenformularWindow& instance();
    static bool exists();

    // Asks for page set-up (landscape) and printer, then prints the sheet on
    // one page; cancelling either dialog prints nothing. Both dialogs are
    // questions of the pupil's window; nothing is printed once that window
    // is gone or hidden, or the program ended meanwhile.
    void PrintWindow(const Schueler& pupil, bool withData);
    // The whole sheet on `g` (one point per unit).
    void PrintSheet(QPainter& g, const Schueler& pupil, bool withData);
    // One criteria table, top-left at (x, y), `w` wide, rows `d` high.
    void PrintSubTable(QPainter& g, int x, int y, int w, int d, const Schueler& pupil, const QString& mainCat,
                       const QString& subCat, bool withData);
    // A rating bar of `count` segments filled for `value`; leaves its label
    // colour and `textSize` in force.
    void PrintRatingBar(QPainter& g, int x, int y, int w, int h, double value, int count, int textSize);

private:
    PrintKopfnotenformularWindow();
    void printTable(QPainter& g, int x, int y, int w, int d, const knform::SheetSubCategory& sub, bool withData);
};
