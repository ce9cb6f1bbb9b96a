#pragma once
// Handing one finished text to the target program: straight to a program's
// own script, or onto the clipboard followed by a paste script.

#include <QString>

#include "Services.h"

namespace transfer {

enum class TransferPath {
    Nothing,           // creator "RBv2": the text goes nowhere
    DirectMSWD,        // setSelectionMSWD([text])
    DirectRT65,        // setSelectionRT65([text])
    PasteMSWD,         // clipboard, then setSelectionWithPasteMSWD([process name])
    Paste,             // clipboard, then setSelectionWithPaste([process name])
};

// The first matching row of the decision table; codes and the connection
// type are compared ignoring case.
TransferPath chooseTransferPath(const QString& creatorCode, const QString& connectionType);

// Carries out the transfer along its path. On the paste paths the text stays
// on the clipboard; with an empty process name no paste script runs, so no
// keys go to whatever window happens to be in front.
void transferText(platform::ScriptRunner& runner, platform::Clipboard& clipboard,
                  const QString& creatorCode, const QString& connectionType,
                  const QString& processName, const QString& text);

}  // namespace transfer
