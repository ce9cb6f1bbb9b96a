// How the conduct-grade window's messages and title name its pupil.
#pragma once

#include <QString>

class Schueler;

namespace pupilnames {

// The pupil's names as the teacher typed them ("Anna Muster"), a very long
// one cut short for a title or a question; empty without names.
QString namesOf(const Schueler& pupil);

// A pupil as a message names it: "Anna Muster".
QString pupilName(const Schueler& pupil);

// A message about a pupil's window: `named` with the pupil's names put in
// ("Änderungen an „Anna Muster“ sichern?"), or while no name is typed the
// plain wording `unnamed`. With a file name, that is %1 in both and the
// names are %2.
QString aboutPupil(const Schueler* pupil, const QString& unnamed, const QString& named,
                   const QString& fileName = QString());

}  // namespace pupilnames
