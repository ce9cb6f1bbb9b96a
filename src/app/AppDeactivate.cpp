// The Deactivate event until the target capture is built.
#include "App.h"

void App::Event_Deactivate()
{
    if (!pPrefs || pPrefs->GetLinkLocked() || pAppIsStartingUp)
        return;
}
