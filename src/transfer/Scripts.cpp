/*
 * Each wrapper passes its script's name constant and the argument list to the runner. The two
 * queries return the output of run, the two direct setters call execute with the text as input,
 * and the two paste setters call run and discard its output.
 */
#include "Scripts.h"

namespace transfer::scripts {

QString getFrontprocess(platform::ScriptRunner& runner, const QStringList& args)
{
    return runner.run(kGetFrontprocess, args);
}

QString getFrontprocessname(platform::ScriptRunner& runner, const QStringList& args)
{
    return runner.run(kGetFrontprocessname, args);
}

void setSelectionMSWD(platform::ScriptRunner& runner, const QStringList& args, const QString& text)
{
    runner.execute(kSetSelectionMSWD, args, text);
}

void setSelectionRT65(platform::ScriptRunner& runner, const QStringList& args, const QString& text)
{
    runner.execute(kSetSelectionRT65, args, text);
}

void setSelectionWithPaste(platform::ScriptRunner& runner, const QStringList& args)
{
    runner.run(kSetSelectionWithPaste, args);
}

void setSelectionWithPasteMSWD(platform::ScriptRunner& runner, const QStringList& args)
{
    runner.run(kSetSelectionWithPasteMSWD, args);
}

}  // namespace transfer::scripts
