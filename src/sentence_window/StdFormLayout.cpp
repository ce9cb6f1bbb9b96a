/*
 * Stacks the sentence list, caption, appendix list and field at the declared gaps. When the field
 * falls short of its minimum, the appendix list and then the sentence list shrink, each only down
 * to listMinHeight.
 */
#include "StdFormLayout.h"

#include <algorithm>

StdFormLayout layoutStdForm(const StdFormGeometry& now)
{
    auto place = [&](int sentencesHeight, int appendicesHeight) {
        StdFormLayout out{};
        out.sentencesHeight = sentencesHeight;
        out.labelTop = now.sentencesTop + sentencesHeight + kStdFormLabelGap;
        out.appendicesTop = out.labelTop + kStdFormLabelStep;
        out.appendicesHeight = appendicesHeight;
        out.fieldTop = out.appendicesTop + appendicesHeight + kStdFormFieldGap;
        out.fieldHeight = std::max(0, now.fieldBottom - out.fieldTop);
        return out;
    };
    const StdFormLayout declared = place(now.sentencesHeight, now.appendicesHeight);
    int missing = now.fieldMinHeight - (now.fieldBottom - declared.fieldTop);
    if (missing <= 0)
        return declared;
    // For example, with a shortfall of 15, appendices of 30 and a row height of 20, the appendices
    // give up 10 and the sentences give up the other 5.
    const int fromAppendices = std::clamp(now.appendicesHeight - now.listMinHeight, 0, missing);
    missing -= fromAppendices;
    const int fromSentences = std::clamp(now.sentencesHeight - now.listMinHeight, 0, missing);
    return place(now.sentencesHeight - fromSentences, now.appendicesHeight - fromAppendices);
}
