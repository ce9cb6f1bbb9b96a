#pragma once
// The two self-drawing cells of the criteria list (column "Bewertung"):
//   RatingCell        a criterion's rating: six segments, the first clears
//                     the rating, the others rate 1 to 5 ("--" .. "++")
//   RatingResultCell  a category's or sub-category's result as the
//                     four-segment bar ("ubf" .. "sgt"); takes no rating

#include <QString>

#include "CustomListbox.h"

class Schueler;

class RatingCell : public CustomListboxCell {
public:
    RatingCell(int rating, const QString& mainCat, const QString& subCat, const QString& group, Schueler* notify,
               CustomCellListbox* owner);

    // Rates by the segment clicked; always true.
    bool cellClick(int x, int y) override;
    void cellPaint(QPainter& g, int width, int height, int row) override;
    int compareValue() const override { return int(rating); }
    void owner(CustomCellListbox*) override {}

    // Clamps to 0..5, stores and tells the pupil record; no redraw.
    void setRating(double value);
    double getRating() const { return rating; }

    double rating = 0;
    int pSegmentWidth = 0;
    QString pMainCat;
    QString pSubCat;
    QString pSGN;
    Schueler* pNotifyThis = nullptr;
    CustomCellListbox* pOwnerListBox = nullptr;
};

class RatingResultCell : public CustomListboxCell {
public:
    RatingResultCell(double value, int max, const QString& mainCat, const QString& subCat, CustomCellListbox* owner);

    // A click on a result bar is taken and changes nothing.
    bool cellClick(int, int) override { return true; }
    void cellPaint(QPainter& g, int width, int height, int row) override;
    int compareValue() const override { return int(value); }
    void owner(CustomCellListbox*) override {}

    // Stores the value; the caller redraws the cell.
    void setValue(double v) { value = v; }

    double value = 0;
    int max = 4;
    int pSegmentWidth = 0;
    QString pMainCat;
    QString pSubCat;
    CustomCellListbox* pOwnerListBox = nullptr;
};
