#pragma once
// Handing one finished text to the target program: straight to a program's
// own script, or onto the clipboard followed by a paste script.

#include <QString>

#include "Services.h"

namespace transfer {

enum class TransferPath {
    Nothing,           // creator "RBv2": the text goes nowhere
    DirectMSWD,        // setSelectionMSWD([process name]), the text on its standard input
    DirectRT65,        // setSelectionRT65([process name]), the text on its standard input
    PasteMSWD,         // clipboard, then setSelectionWithPasteMSWD([process name])
    Paste,             // clipboard, then setSelectionWithPaste([process name])
};

// The first matching row of the decision table; codes and the connection
// type are compared ignoring case.
TransferPath chooseTransferPath(const QString& creatorCode, const QString& connectionType);

// How long the program keeps serving the clipboard for the target after the
// script has sent its keys, at most.
inline constexpr int kTakeTimeoutMs = 2000;

// What a transfer did.
struct TransferOutcome {
    TransferPath path = TransferPath::Nothing;
    QString script;               // the script that ran; empty when none did
    platform::ScriptResult result;
    bool taken = true;            // false: the target never took the text from the clipboard
};

// Carries out the transfer along its path.
//
// Paste paths: the text goes on the clipboard and stays there; with an empty
// process name no paste script runs, so no keys go to whatever window
// happens to be in front.
//
// Direct paths: the script receives the target's process name as its
// argument and the text on its standard input (of any length).
// On Linux it makes the target paste, since X11 cannot type every character;
// so the text goes on the clipboard for that moment only, and what the
// clipboard held before is put back once the target has taken the text.
//
// After a script that sent its keys (its output names the window), the
// clipboard is served until the target has taken the text.
TransferOutcome transferText(platform::ScriptRunner& runner, platform::Clipboard& clipboard,
                             const QString& creatorCode, const QString& connectionType,
                             const QString& processName, const QString& text);

// The German explanation for the teacher when the transfer failed (a script
// that failed or ran out of time, a direct transfer the target never took);
// empty when it went well.
QString transferFailureText(const TransferOutcome& outcome, const QString& processName);

}  // namespace transfer
