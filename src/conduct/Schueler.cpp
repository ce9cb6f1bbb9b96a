/*
 * Holds one pupil's criteria table as nine parallel column lists and derives category results from
 * criterion ratings. Every key lookup goes through findIndex; setters change the found row and
 * call calcRating, which recomputes the sub-category result and then the main-category result,
 * each into its own row. setKopfnoten and setKopfnotenByGroups fill criterion ratings first and
 * then recompute every result through recomputeAll. Changes go to the optional owner as a dirty
 * flag and result updates, and edited weights and texts of criterion rows go to the optional
 * catalogue, which may refuse them.
 */
#include "Schueler.h"

#include "KopfnotenTransfer.h"

#include <cmath>

namespace {

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QString kBar = QStringLiteral("|");

}  // namespace

// Either pointer may be null; every use below checks it first, and the record does not delete
// them.
Schueler::Schueler(SchuelerOwner* owner, KopfnotenCatalogue* catalogue) : pOwnerWindow(owner), pCatalogue(catalogue) {}

void Schueler::AddKNTableRow(int id, const QString& mainCat, const QString& subCat, const QString& group,
                             const QString& satz, double gewicht, double rating, bool editable)
{
    // rowCount reads only KNIDCol while every method indexes all nine columns by the same row
    // number, so the columns must always grow together; direct edits of the public columns must
    // keep their lengths equal.
    KNIDCol.append(id);
    KNMainCatsCol.append(mainCat);
    KNRatingCol.append(rating);
    KNSatzgruppenCol.append(group);
    KNSubCatsCol.append(subCat);
    KNSatzCol.append(satz);
    KNGewichtCol.append(gewicht);
    KNUebernahmeCol.append(true);
    KNSatzAenderbarCol.append(editable);
}

int Schueler::findIndex(const QString& mainCat, const QString& subCat, const QString& group) const
{
    if (KNIDCol.isEmpty())
        return -1;
    if (mainCat.isEmpty() && subCat.isEmpty() && group.isEmpty())
        return 0;
    const int lastGiven = !group.isEmpty() ? 2 : !subCat.isEmpty() ? 1 : 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (!mainCat.isEmpty() && !same(KNMainCatsCol[i], mainCat))
            continue;
        // An unnamed sub-category must be empty only when the group is unnamed too: (K, "", G)
        // finds group G under any sub-category of K, while (K, "", "") needs K's own row.
        if (!subCat.isEmpty() ? !same(KNSubCatsCol[i], subCat) : (lastGiven < 1 && !KNSubCatsCol[i].isEmpty()))
            continue;
        // An unnamed group must be empty, so (K, U, "") skips U's criterion rows and stops at U's
        // own row.
        if (!group.isEmpty() ? !same(KNSatzgruppenCol[i], group) : !KNSatzgruppenCol[i].isEmpty())
            continue;
        return i;
    }
    return -1;
}

void Schueler::setRating(const QString& mainCat, const QString& subCat, const QString& group, double value)
{
    const int i = findIndex(mainCat, subCat, group);
    if (i < 0)
        return;
    KNRatingCol[i] = value;
    setOwnerDirty(true);
    // A criterion change recomputes from its own category upward; a sub-category change recomputes
    // only the main category; a main-category value is just stored.
    if (!KNSatzgruppenCol[i].isEmpty())
        calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
    else if (!KNSubCatsCol[i].isEmpty())
        calcRating(KNMainCatsCol[i], QString());
}

double Schueler::getRating(const QString& mainCat, const QString& subCat, const QString& group) const
{
    const int i = findIndex(mainCat, subCat, group);
    return i < 0 ? 0 : KNRatingCol[i];
}

QString Schueler::getSubCats2MainCat(const QString& mainCat) const
{
    QStringList subs;
    QString previous;
    // Only the first unbroken run of rows with this main category is read; the first foreign row
    // after it ends the loop.
    bool inRun = false;
    for (int i = 0; i < rowCount(); ++i) {
        if (!same(KNMainCatsCol[i], mainCat)) {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        const QString& sub = KNSubCatsCol[i];
        // A name is added only when it differs from the previous row's, so criterion rows
        // repeating their sub-category add nothing: rows K, K/A, K/A/g1, K/B give "A|B".
        if (!sub.isEmpty() && !same(sub, previous))
            subs.append(sub);
        previous = sub;
    }
    return subs.join(kBar);
}

QString Schueler::getSGNs2Cat(const QString& mainCat, const QString& subCat) const
{
    QStringList groups;
    bool inRun = false;
    for (int i = 0; i < rowCount(); ++i) {
        const bool inCategory =
            same(KNMainCatsCol[i], mainCat) && (subCat.isEmpty() || same(KNSubCatsCol[i], subCat));
        if (!inCategory) {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        if (!KNSatzgruppenCol[i].isEmpty())
            groups.append(KNSatzgruppenCol[i]);
    }
    return groups.join(kBar);
}

QString Schueler::getSatz2SGN(const QString& group) const
{
    if (group.isEmpty())
        return QString();
    for (int i = 0; i < rowCount(); ++i)
        if (same(KNSatzgruppenCol[i], group))
            return KNSatzCol[i];
    return QString();
}

void Schueler::setName(const QString& value)
{
    name = value;
    setOwnerDirty(true);
}

void Schueler::setVorname(const QString& value)
{
    vorname = value;
    setOwnerDirty(true);
}

void Schueler::setGeschlecht(int value)
{
    geschlecht = value;
    setOwnerDirty(true);
}

void Schueler::setKlasse(int value)
{
    klasse = value;
    m_hasKlasse = true;
    setOwnerDirty(true);
}

QString Schueler::getKopfnotenString() const
{
    QString digits;
    for (int i = 0; i < rowCount(); ++i) {
        if (KNSatzgruppenCol[i].isEmpty())
            continue;
        // Fractions are cut first: 3.7 becomes 3 and the digit "3"; rating 5 gives "1", rating 1
        // gives "5", and 0 or anything outside 1 to 5 gives "0".
        const double r = std::trunc(KNRatingCol[i]);
        digits.append(r >= 1 && r <= 5 ? QChar(u'0' + int(6 - r)) : QChar(u'0'));
    }
    return digits;
}

QString Schueler::getKopfnotenGroups() const
{
    QStringList groups;
    for (int i = 0; i < rowCount(); ++i)
        if (!KNSatzgruppenCol[i].isEmpty())
            groups.append(KNSatzgruppenCol[i]);
    return groups.join(kBar);
}

int Schueler::criterionCount() const
{
    int n = 0;
    for (const QString& group : KNSatzgruppenCol)
        n += group.isEmpty() ? 0 : 1;
    return n;
}

void Schueler::applyDigit(int row, QChar digit)
{
    // What each digit means is left to kntransfer::ratingOfDigit; nothing is recomputed here, so
    // callers recompute after the last digit.
    KNRatingCol[row] = kntransfer::ratingOfDigit(digit);
}

void Schueler::setKopfnoten(const QString& text)
{
    const QString digits = text.trimmed();
    // p counts criterion rows only, so the n-th character rates the n-th criterion row in table
    // order; category rows take no character, and rows past the text's end get a null character.
    int p = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (KNSatzgruppenCol[i].isEmpty())
            continue;
        applyDigit(i, p < digits.size() ? digits[p] : QChar());
        ++p;
    }
    recomputeAll();
}

int Schueler::setKopfnotenByGroups(const QString& text, const QString& groupList)
{
    const QString digits = text.trimmed();
    const QStringList groups = groupList.trimmed().split(kBar);
    for (int i = 0; i < rowCount(); ++i)
        if (!KNSatzgruppenCol[i].isEmpty())
            KNRatingCol[i] = 0;
    int unplaced = 0;
    for (int p = 0; p < digits.size(); ++p) {
        const bool rated = kntransfer::ratingOfDigit(digits[p]) > 0;
        const QString group = p < groups.size() ? groups[p].trimmed() : QString();
        // The group number alone picks the first criterion row with it in any category; digits
        // past the end of the group list have no group, and a number listed twice keeps its last
        // digit.
        const int row = group.isEmpty() ? -1 : findIndex(QString(), QString(), group);
        // Unplaced digits that rate nothing are dropped silently; only those rating above 0 are
        // counted.
        if (row >= 0)
            applyDigit(row, digits[p]);
        else if (rated)
            ++unplaced;
    }
    recomputeAll();
    return unplaced;
}

double Schueler::subCategoryResult(const QString& mainCat, const QString& subCat) const
{
    double sum = 0;
    double weights = 0;
    bool inRun = false;
    for (int i = 0; i < rowCount(); ++i) {
        if (!same(KNMainCatsCol[i], mainCat) || !same(KNSubCatsCol[i], subCat)) {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        if (KNSatzgruppenCol[i].isEmpty())
            continue;
        const double r = KNRatingCol[i];
        // Unrated criteria add neither rating nor weight, so they do not pull the mean down:
        // ratings 5 with weight 2 and 3 with weight 1, plus one unrated, give 13 / 3 = 4.33, then
        // 1 + 3.33 · 3 / 4 = 3.5.
        if (r > 0) {
            sum += r * KNGewichtCol[i];
            weights += KNGewichtCol[i];
        }
    }
    // The weighted mean lies on the rating scale 1..5; results run from 1 to 4.
    return weights > 0 ? 1 + (sum / weights - 1) * 3 / 4 : 0;
}

double Schueler::mainCategoryResult(const QString& mainCat) const
{
    double sum = 0;
    int count = 0;
    const QStringList subs = getSubCats2MainCat(mainCat).split(kBar, Qt::SkipEmptyParts);
    for (const QString& sub : subs) {
        const double r = getRating(mainCat, sub, QString());
        // Results of 0 are left out of this plain mean, and weights play no part: sub-category
        // results 3.5, 2 and 0 give 2.75.
        if (r > 0) {
            sum += r;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0;
}

void Schueler::calcRating(const QString& mainCat, const QString& subCat)
{
    if (mainCat.isEmpty() && pCatalogue)
        pCatalogue->reportError(QStringLiteral("FEHLER: in Schueler.calcRating. MainCat =''"));
    if (mainCat.isEmpty() && subCat.isEmpty())
        return;  // no main category to compute
    if (!subCat.isEmpty()) {
        // The result goes into the sub-category's own row; without such a row nothing is stored
        // and the main category is not touched.
        const int row = findIndex(mainCat, subCat, QString());
        if (row < 0)
            return;
        const double result = subCategoryResult(mainCat, subCat);
        KNRatingCol[row] = result;
        setOwnerDirty(true);
        setOwnerListCellRating(mainCat, subCat, result);
        calcRating(mainCat, QString());
        return;
    }
    const int row = findIndex(mainCat, QString(), QString());
    if (row < 0 || getSubCats2MainCat(mainCat).isEmpty())
        return;
    const double result = mainCategoryResult(mainCat);
    KNRatingCol[row] = result;
    setOwnerDirty(true);
    setOwnerListCellRating(mainCat, QString(), result);
}

void Schueler::recomputeAll()
{
    // Sub-categories first, so each main category is computed from final results.
    for (int i = 0; i < rowCount(); ++i) {
        if (!KNSatzgruppenCol[i].isEmpty() || KNSubCatsCol[i].isEmpty())
            continue;
        KNRatingCol[i] = subCategoryResult(KNMainCatsCol[i], KNSubCatsCol[i]);
        setOwnerDirty(true);
        setOwnerListCellRating(KNMainCatsCol[i], KNSubCatsCol[i], KNRatingCol[i]);
    }
    for (int i = 0; i < rowCount(); ++i) {
        // Second pass: main-category rows only; a main category without sub-categories is skipped
        // and keeps its stored value. Each written row marks the pupil changed, even if its value
        // stays the same.
        if (!KNSatzgruppenCol[i].isEmpty() || !KNSubCatsCol[i].isEmpty() || KNMainCatsCol[i].isEmpty())
            continue;
        if (getSubCats2MainCat(KNMainCatsCol[i]).isEmpty())
            continue;
        KNRatingCol[i] = mainCategoryResult(KNMainCatsCol[i]);
        setOwnerDirty(true);
        setOwnerListCellRating(KNMainCatsCol[i], QString(), KNRatingCol[i]);
    }
}

void Schueler::setGewicht(const QString& mainCat, const QString& subCat, const QString& group, double weight)
{
    const int i = findIndex(mainCat, subCat, group);
    if (i < 0)
        return;
    if (!KNSatzgruppenCol[i].isEmpty()) {
        // The record holds the stored weight while the catalogue writes: a
        // refusal is told meanwhile, and the catalogue compares what it held
        // before.
        const double before = KNGewichtCol[i];
        const QString &k = KNMainCatsCol[i], &u = KNSubCatsCol[i], &g = KNSatzgruppenCol[i];
        if (pCatalogue && !pCatalogue->putGewicht2SGN(k, u, g, weight)) {
            // On a refusal the row takes what the catalogue reports now, or its old weight when
            // the catalogue cannot say; an unchanged weight ends here with nothing recomputed, and
            // a different one is kept and the results above it recomputed.
            KNGewichtCol[i] = pCatalogue->storedGewicht(k, u, g).value_or(before);
            if (KNGewichtCol[i] == before)
                return;
        } else {
            KNGewichtCol[i] = weight;
            setOwnerDirty(true);
        }
        calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
        return;
    }
    KNGewichtCol[i] = weight;
    if (!KNSubCatsCol[i].isEmpty())
        calcRating(KNMainCatsCol[i], QString());
}

double Schueler::getGewicht(const QString& mainCat, const QString& subCat, const QString& group) const
{
    const int i = findIndex(mainCat, subCat, group);
    return i < 0 ? 0 : KNGewichtCol[i];
}

void Schueler::setOwnerDirty(bool dirty)
{
    if (pOwnerWindow)
        pOwnerWindow->setDirty(dirty);
}

void Schueler::setOwnerListCellRating(const QString& mainCat, const QString& subCat, double value)
{
    if (pOwnerWindow)
        pOwnerWindow->refreshListCellRating(mainCat, subCat, value);
}

void Schueler::setUebernahme(const QString& mainCat, const QString& subCat, const QString& group, bool take)
{
    const int i = findIndex(mainCat, subCat, group);
    if (i >= 0)
        KNUebernahmeCol[i] = take;
}

bool Schueler::getUebernahme(const QString& mainCat, const QString& subCat, const QString& group) const
{
    const int i = findIndex(mainCat, subCat, group);
    return i < 0 ? true : KNUebernahmeCol[i];
}

bool Schueler::getSatzAenderbar(const QString& mainCat, const QString& subCat, const QString& group) const
{
    const int i = findIndex(mainCat, subCat, group);
    return i < 0 ? true : KNSatzAenderbarCol[i];
}

void Schueler::setSatz(const QString& mainCat, const QString& subCat, const QString& group, const QString& text)
{
    const int i = findIndex(mainCat, subCat, group);
    if (i < 0)
        return;
    if (KNSatzgruppenCol[i].isEmpty()) {
        KNSatzCol[i] = text;
        return;
    }
    // The record holds the stored text while the catalogue writes: a refusal
    // is told meanwhile, and the catalogue compares what it held before.
    const QString &k = KNMainCatsCol[i], &u = KNSubCatsCol[i], &g = KNSatzgruppenCol[i];
    if (pCatalogue && !pCatalogue->putSatz2SGN(k, u, g, text)) {
        // A refused text becomes what the catalogue reports now, or stays as it was when the
        // catalogue cannot say; either way the pupil is not marked changed here.
        KNSatzCol[i] = pCatalogue->storedSatz(k, u, g).value_or(KNSatzCol[i]);
        return;
    }
    KNSatzCol[i] = text;
    setOwnerDirty(true);
}
