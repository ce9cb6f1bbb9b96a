#pragma once
// Which program becomes the target when the user switches away from us.

#include <QString>

namespace transfer {

// The name under which the office suite (process "soffice.bin") is stored:
// the paste script finds its windows by this name.
inline const QString kOfficeSuiteName = QStringLiteral("LibreOffice");

struct CaptureDecision {
    bool capture = false;  // false: the stored target stays as it was
    QString creatorCode;   // to store, as the script returned it
    QString processName;   // to store
};

// Decides on the two answers of getFrontprocess and getFrontprocessname: our
// own program ("QMMb"), the main product ("QMMg"), the Finder (the desktop and
// file managers on Linux) and a nameless process are never captured. All
// comparisons ignore case. Control characters (line ends above all) are
// removed from both answers first: a name that was nothing else is empty.
CaptureDecision decideCapture(const QString& creatorCode, const QString& processName);

// Whether a deactivation may start a capture at all.
bool captureAllowed(bool linkLocked, bool startingUp, bool busy);

}  // namespace transfer
