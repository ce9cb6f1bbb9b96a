#pragma once
// The web service the program uses: QtHttp inside the module quillmark-http,
// loaded on the first request, so that a start of the program loads neither
// Qt Network nor the libraries it pulls in.
#include "Services.h"

#include "http/HttpModule.h"

namespace platform {

class ModuleHttp final : public Http {
public:
    ModuleHttp();  // the module findHttpModule() finds
    explicit ModuleHttp(const QString& modulePath);

    // As QtHttp::get. The first call loads the module, which then stays
    // loaded; a module that is missing or cannot be loaded gives an empty
    // reply now and later, with the reason in the log.
    QByteArray get(const QString& url, int timeoutMs) override;

private:
    HttpModuleGet load();

    QString m_modulePath;
    bool m_tried = false;
    HttpModuleGet m_get = nullptr;
};

}  // namespace platform
