#pragma once
// The six scripts through which the program talks to other programs. Each
// function runs the script of its name (resources/scripts/linux/<name>, or
// the AppleScript of that name on macOS) through the given runner with the
// argument list and nothing else. The runner passes every text as one
// argument, never through a shell command line; the two direct scripts get
// the text on their standard input.

#include <QString>
#include <QStringList>

#include "Services.h"

namespace transfer::scripts {

inline const QString kGetFrontprocess = QStringLiteral("getFrontprocess");
inline const QString kGetFrontprocessname = QStringLiteral("getFrontprocessname");
inline const QString kSetSelectionMSWD = QStringLiteral("setSelectionMSWD");
inline const QString kSetSelectionRT65 = QStringLiteral("setSelectionRT65");
inline const QString kSetSelectionWithPaste = QStringLiteral("setSelectionWithPaste");
inline const QString kSetSelectionWithPasteMSWD = QStringLiteral("setSelectionWithPasteMSWD");

// The creator code of the frontmost program ("QMMb" for our own windows).
QString getFrontprocess(platform::ScriptRunner& runner, const QStringList& args = {});
// The process name of the frontmost program; empty when none was found.
QString getFrontprocessname(platform::ScriptRunner& runner, const QStringList& args = {});
// Put `text` in place of the selection of Word / of the "C#+A" program, the
// target named args[0]; the text goes on the script's standard input. (On
// Linux the program has put the text on the clipboard, and the script makes
// the target paste it; the output names the window that received the keys.)
void setSelectionMSWD(platform::ScriptRunner& runner, const QStringList& args, const QString& text);
void setSelectionRT65(platform::ScriptRunner& runner, const QStringList& args, const QString& text);
// Makes the program named args[0] paste the clipboard; the output names the
// window that received the keys.
void setSelectionWithPaste(platform::ScriptRunner& runner, const QStringList& args);
void setSelectionWithPasteMSWD(platform::ScriptRunner& runner, const QStringList& args);

}  // namespace transfer::scripts
