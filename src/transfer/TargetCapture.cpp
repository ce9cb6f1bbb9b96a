#include "TargetCapture.h"

#include "TextFunctions.h"

namespace transfer {

CaptureDecision decideCapture(const QString& reportedCreator, const QString& reportedName)
{
    // What another program calls itself is never trusted to fit in one line.
    const QString creatorCode = text::withoutControlCharacters(reportedCreator);
    const QString processName = text::withoutControlCharacters(reportedName);
    CaptureDecision d;
    if (creatorCode.compare(QLatin1String("QMMg"), Qt::CaseInsensitive) == 0
        || creatorCode.compare(QLatin1String("QMMb"), Qt::CaseInsensitive) == 0
        || processName.compare(QLatin1String("Finder"), Qt::CaseInsensitive) == 0
        // The two questions are asked one after the other: when the teacher
        // switches back meanwhile, the name is already ours.
        || processName.compare(QLatin1String("quillmark"), Qt::CaseInsensitive) == 0
        || processName.isEmpty())
        return d;
    d.capture = true;
    d.creatorCode = creatorCode;
    d.processName = processName.compare(QLatin1String("soffice.bin"), Qt::CaseInsensitive) == 0
                        ? kOfficeSuiteName
                        : processName;
    return d;
}

bool captureAllowed(bool linkLocked, bool startingUp, bool busy)
{
    return !linkLocked && !startingUp && !busy;
}

}  // namespace transfer
