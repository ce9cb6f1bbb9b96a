/*
 * Turns a pupil's first and last name into the short text that messages and titles show, or fills
 * a caller's German message template with it.
 */
#include "PupilNames.h"

#include "Schueler.h"

namespace pupilnames {

QString namesOf(const Schueler& pupil)
{
    constexpr int kLongest = 60;
    const QString names = (pupil.getVorname().trimmed() + QLatin1Char(' ') + pupil.getName().trimmed()).trimmed();
    // A 70-character name keeps 59 characters plus an ellipsis, 60 in all.
    return names.size() > kLongest ? names.left(kLongest - 1) + QChar(0x2026) : names;
}

QString pupilName(const Schueler& pupil)
{
    const QString name = namesOf(pupil);
    return name.isEmpty() ? QStringLiteral("eines Schülers ohne Namen") : QStringLiteral("„%1“").arg(name);
}

QString aboutPupil(const Schueler* pupil, const QString& unnamed, const QString& named,
                   const QString& fileName)
{
    const QString names = pupil ? namesOf(*pupil) : QString();
    if (fileName.isNull())
        return names.isEmpty() ? unnamed : named.arg(names);
    // With a file name, `unnamed` gets it as %1 alone.
    return names.isEmpty() ? unnamed.arg(fileName) : named.arg(fileName, names);
}

}  // namespace pupilnames
