/*
 * Turns typed grade digits into ratings and builds a row's report text from the pupil's ratings,
 * transfer marks and looked-up sentences.
 */
#include "KopfnotenTransfer.h"

#include "Schueler.h"
#include "SentenceForming.h"

namespace kntransfer {

int ratingOfDigit(QChar digit)
{
    if (digit < QLatin1Char('1') || digit > QLatin1Char('5'))
        return 0;
    return 6 - (digit.unicode() - '0');
}

std::optional<int> ratingOfKey(const QString& keyText)
{
    // "0" passes here and gets 0 from ratingOfDigit, clearing; "2" gives 6 - 2 = 4, while "6" or
    // "12" give nullopt.
    if (keyText.size() != 1 || keyText[0] < QLatin1Char('0') || keyText[0] > QLatin1Char('5'))
        return std::nullopt;
    return ratingOfDigit(keyText[0]);
}

QString rowText(const Schueler& pupil, const QString& mainCat, const QString& subCat, const QString& groups,
                bool useDu, const SentenceLookup& sentenceOf)
{
    const bool male = pupil.getGeschlecht() == 0;
    const QString firstName = pupil.getVorname();
    QString text;
    // Empty parts are skipped; a rating under 1, no transfer mark or an empty sentence skips the
    // group.
    for (const QString& g : groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const int rating = int(pupil.getRating(mainCat, subCat, g));
        if (rating <= 0 || !pupil.getUebernahme(mainCat, subCat, g))
            continue;
        const QString sentence = sentenceOf(g, rating, useDu);
        if (sentence.isEmpty())
            continue;
        text += transfer::formSentence(sentence, male, firstName) + QLatin1Char(' ');
    }
    return text;
}

}  // namespace kntransfer
