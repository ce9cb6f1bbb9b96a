#pragma once
#include "Services.h"

namespace platform {

// The real services of a desktop session (Qt on Linux).
Services makeQtServices();

// Resources folder for a program at `programFolder`: the installed
// share/quillmark beside bin/, else the resources/ folder of the source tree.
QString findResourcesFolder(const QString& programFolder);

}  // namespace platform
