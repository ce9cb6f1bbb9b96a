#pragma once
// The entry point of the module quillmark-http, which the program loads on its
// first web request (ModuleHttp.cpp). The program and the module use the same
// Qt, so Qt's types cross the boundary; nothing else does.
#include <QByteArray>
#include <QString>

namespace platform {

// One GET as QtHttp::get does it: `reply` gets the body, or stays empty on
// any failure.
using HttpModuleGet = void (*)(const QString* url, int timeoutMs, QByteArray* reply);
inline constexpr char kHttpModuleGet[] = "quillmark_http_get";

}  // namespace platform
