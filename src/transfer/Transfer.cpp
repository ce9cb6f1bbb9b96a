/*
 * Hands a text to the target program and explains a failure. chooseTransferPath picks a path from
 * the stored creator code and connection type. transferText puts the text on the clipboard, then
 * runs the path's script with the process name as its only argument. It waits for the reported
 * window to take the clipboard and, on direct paths only, restores the earlier clipboard contents.
 * transferFailureText reads the outcome, and an empty script means nothing to report.
 */
#include "Transfer.h"

#include "Scripts.h"

namespace transfer {
namespace {

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isDirect(TransferPath path)
{
    return path == TransferPath::DirectMSWD || path == TransferPath::DirectRT65;
}

}  // namespace

TransferPath chooseTransferPath(const QString& creatorCode, const QString& connectionType)
{
    // Order counts: "RBv2" yields Nothing whatever the connection. Only with "ConectCustom" do
    // "MSWD" and "C#+A" go direct. Otherwise "MSWD" pastes through its own script, and every other
    // code, empty included, takes the plain paste path.
    const bool custom = same(connectionType, "ConectCustom");
    if (same(creatorCode, "RBv2"))
        return TransferPath::Nothing;
    if (custom && same(creatorCode, "MSWD"))
        return TransferPath::DirectMSWD;
    if (custom && same(creatorCode, "C#+A"))
        return TransferPath::DirectRT65;
    if (same(creatorCode, "MSWD"))
        return TransferPath::PasteMSWD;
    return TransferPath::Paste;
}

TransferOutcome transferText(platform::ScriptRunner& runner, platform::Clipboard& clipboard,
                             const QString& creatorCode, const QString& connectionType,
                             const QString& processName, const QString& text)
{
    TransferOutcome outcome;
    outcome.path = chooseTransferPath(creatorCode, connectionType);
    if (outcome.path == TransferPath::Nothing)
        return outcome;

    // The direct paths hand their script the text on standard input: a
    // report of any length fits there, unlike in an argument.
    QStringList args{processName};
    QString input;
    switch (outcome.path) {
    case TransferPath::DirectMSWD:
        outcome.script = scripts::kSetSelectionMSWD;
        input = text;
        break;
    case TransferPath::DirectRT65:
        outcome.script = scripts::kSetSelectionRT65;
        input = text;
        break;
    case TransferPath::PasteMSWD:
        outcome.script = scripts::kSetSelectionWithPasteMSWD;
        break;
    default:
        outcome.script = scripts::kSetSelectionWithPaste;
        break;
    }

    const bool direct = isDirect(outcome.path);
    // Only direct paths save and later restore the clipboard; the paste paths leave the text there
    // for the user to paste by hand.
    const platform::Clipboard::Contents before = direct ? clipboard.contents() : platform::Clipboard::Contents();
    clipboard.setText(text);
    // Without a target name a paste path runs no script; clearing the script makes
    // transferFailureText report nothing, while the text stays on the clipboard.
    if (!direct && processName.isEmpty()) {
        outcome.script.clear();
        return outcome;
    }

    outcome.result = runner.execute(outcome.script, args, input);
    const QString window = outcome.result.output.trimmed();
    // The script's trimmed output names the window; the wait happens only when the script
    // succeeded and named one.
    if (outcome.result.ok() && !window.isEmpty())
        outcome.taken = clipboard.waitUntilTaken(window, kTakeTimeoutMs);
    if (direct)
        clipboard.restore(before);
    return outcome;
}

QString transferFailureText(const TransferOutcome& outcome, const QString& processName)
{
    if (outcome.script.isEmpty())
        return {};
    const bool direct = isDirect(outcome.path);
    const QString target = processName.isEmpty() ? QStringLiteral("Zielanwendung") : processName;
    QString what;
    // Whether trying again once the teacher's form is open can help: not
    // after a script that failed by itself or a target that took nothing.
    bool retryHelps = true;
    // A timeout is checked before the exit code. Exit codes 2 and 1 mean a missing or unraisable
    // window, where retrying can help; any other code names the script and its status.
    if (outcome.result.status == platform::ScriptResult::Status::TimedOut) {
        what = QStringLiteral("„%1“ hat nicht rechtzeitig geantwortet.").arg(target);
    } else if (!outcome.result.ok()) {
        switch (outcome.result.exitCode) {
        case 2:
            what = QStringLiteral("Es ist kein Fenster von „%1“ geöffnet.").arg(target);
            break;
        case 1:
            what = QStringLiteral("Das Fenster von „%1“ ließ sich nicht nach vorn holen.").arg(target);
            break;
        default:
            what = QStringLiteral("Das Übergabeprogramm „%1“ ist fehlgeschlagen (Status %2).")
                       .arg(outcome.script)
                       .arg(outcome.result.exitCode);
            retryHelps = false;
            break;
        }
    } else if (direct && !outcome.taken) {
        what = QStringLiteral("„%1“ hat den Text nicht angenommen.").arg(target);
        retryHelps = false;
    } else {
        return {};
    }
    QString rest;
    // Paste paths always point to pasting by hand from the clipboard. Direct paths, whose
    // clipboard was restored, ask either to retry with the form open or to switch the transfer
    // setting.
    if (!direct)
        rest = QStringLiteral("Der Text liegt in der Zwischenablage: Sie können ihn in Ihrem Zeugnisformular "
                              "mit Strg+V selbst einfügen.");
    else if (retryHelps)
        rest = QStringLiteral("Der Text wurde nicht übernommen. Bitte öffnen Sie Ihr Zeugnisformular und "
                              "versuchen Sie es noch einmal.");
    else
        rest = QStringLiteral("Der Text wurde nicht übernommen. Mit der Textübernahme „Allgemein“ "
                              "(Voreinstellungen) bleibt er in der Zwischenablage, und Sie können ihn "
                              "mit Strg+V selbst einfügen.");
    return what + QLatin1Char(' ') + rest;
}

}  // namespace transfer
