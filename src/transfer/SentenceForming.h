#pragma once
// Sentence templates formed for one pupil.
//
// A template holds choice parts between two "#" whose alternatives are
// separated by "/" (the first for a boy, the second for a girl), "_" for the
// pupil's first name and "_s" for its genitive. Forming depends on its three
// arguments alone; no template is ever rejected.

#include <QString>

namespace transfer {

// The template formed for a pupil: alternatives chosen first, then the
// genitive rule and the first name. An empty first name leaves "_" in place.
QString formSentence(const QString& sentenceTemplate, bool male, const QString& firstName);

// True when the genitive of the first name is the name and an apostrophe
// (a final s, ß, x, z or ce, in any case), false when it takes "s".
bool genitiveTakesApostrophe(const QString& firstName);

// The chosen alternative of one choice part, given with or without its
// enclosing "#": field 1 (split at "/") for a boy, field 2 for a girl, empty
// when that field does not exist.
QString getPart(const QString& part, bool male);

}  // namespace transfer
