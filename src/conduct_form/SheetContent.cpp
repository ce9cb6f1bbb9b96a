/*
 * Builds a SheetContent tree from the application's catalogue and one pupil record. readSheet
 * walks the main categories from App::instance(), and within each the sub-categories, each read by
 * readSubCategory, which splits the pupil's group list into criteria. The pupil's name, results
 * and marks are read only when withData is set; names, texts and weights are read always. fitText
 * is the shared step that shrinks a font and then cuts the text.
 */
#include "SheetContent.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "App.h"
#include "Schueler.h"
#include "TextFunctions.h"

namespace knform {

QString pupilName(const Schueler& pupil) { return pupil.getVorname() + QLatin1Char(' ') + pupil.getName(); }

FittedText fitText(const QFont& font, const QString& text, qreal room, qreal smallest, const QPaintDevice* device)
{
    FittedText fitted{font, text};
    auto width = [&](const QFont& f) {
        return device ? QFontMetricsF(f, device).horizontalAdvance(text) : QFontMetricsF(f).horizontalAdvance(text);
    };
    // A font set in points reports a pixelSize() of -1, so it shrinks in half-point steps instead.
    const bool pixels = font.pixelSize() > 0;
    // No font is smaller than one pixel or half a point, whatever the caller asks.
    const qreal floor = std::max(smallest, pixels ? 1.0 : 0.5);
    // Shrinks one step per pass: a 12-pixel font with smallest 9 tries 11, 10 and 9, then stops
    // because 8 is below the floor.
    while (width(fitted.font) > room) {
        const qreal size = pixels ? fitted.font.pixelSize() : fitted.font.pointSizeF();
        const qreal smaller = size - (pixels ? 1.0 : 0.5);
        if (smaller < floor || size <= 0)
            break;
        if (pixels)
            fitted.font.setPixelSize(int(smaller));
        else
            fitted.font.setPointSizeF(smaller);
    }
    // Still too wide at the floor: the text is cut rather than the font, and a negative room
    // counts as 0.
    if (width(fitted.font) > room) {
        const QFontMetricsF metrics = device ? QFontMetricsF(fitted.font, device) : QFontMetricsF(fitted.font);
        fitted.text = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(room, 0));
    }
    return fitted;
}

int markOf(double rating)
{
    // NaN and infinities compare false and give no mark.
    if (!(rating >= 1 && rating < kRatings + 1))
        return 0;
    // Example: 3.7 gives 3, while 6.0 fails the test against kRatings + 1 and gives 0.
    return int(std::trunc(rating));
}

SheetSubCategory readSubCategory(const Schueler& pupil, const QString& mainCat, const QString& subCat, bool withData)
{
    SheetSubCategory sub;
    sub.name = subCat;
    if (withData)
        sub.result = pupil.getRating(mainCat, subCat, {});
    const QString groupList = pupil.getSGNs2Cat(mainCat, subCat);
    if (groupList.isEmpty())
        return sub;
    // Each '|'-separated group number becomes one criterion, in list order; the empty check above
    // keeps split from producing a single empty group.
    for (const QString& group : groupList.split(QLatin1Char('|'))) {
        SheetCriterion criterion;
        criterion.group = group;
        criterion.text = pupil.getSatz2SGN(group);
        criterion.weight = text::weightText(pupil.getGewicht(mainCat, subCat, group));
        if (withData)
            criterion.mark = markOf(pupil.getRating(mainCat, subCat, group));
        sub.criteria.append(criterion);
    }
    return sub;
}

SheetContent readSheet(const Schueler& pupil, bool withData)
{
    SheetContent sheet;
    sheet.withData = withData;
    if (withData)
        sheet.pupilName = pupilName(pupil);
    App& app = App::instance();
    for (const QString& mainCat : text::splitLines(app.GetKopfnotenMainCats())) {
        SheetMainCategory main;
        main.name = mainCat;
        if (withData)
            main.result = pupil.getRating(mainCat, {}, {});
        for (const QString& subCat : text::splitLines(app.GetKopfnotenSubCats(mainCat)))
            main.subCategories.append(readSubCategory(pupil, mainCat, subCat, withData));
        sheet.mainCategories.append(main);
    }
    return sheet;
}

}  // namespace knform
