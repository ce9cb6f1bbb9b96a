#include "Transfer.h"

#include "Scripts.h"

namespace transfer {
namespace {

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TransferPath chooseTransferPath(const QString& creatorCode, const QString& connectionType)
{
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

void transferText(platform::ScriptRunner& runner, platform::Clipboard& clipboard,
                  const QString& creatorCode, const QString& connectionType,
                  const QString& processName, const QString& text)
{
    switch (chooseTransferPath(creatorCode, connectionType)) {
    case TransferPath::Nothing:
        return;
    case TransferPath::DirectMSWD:
        scripts::setSelectionMSWD(runner, {text});
        return;
    case TransferPath::DirectRT65:
        scripts::setSelectionRT65(runner, {text});
        return;
    case TransferPath::PasteMSWD:
        clipboard.setText(text);
        if (!processName.isEmpty())
            scripts::setSelectionWithPasteMSWD(runner, {processName});
        return;
    case TransferPath::Paste:
        clipboard.setText(text);
        if (!processName.isEmpty())
            scripts::setSelectionWithPaste(runner, {processName});
        return;
    }
}

}  // namespace transfer
