#pragma once
// The real web service: QNetworkAccessManager, one GET at a time.
#include "Services.h"

namespace platform {

class QtHttp final : public Http {
public:
    // The request ends when the whole reply is in, on any failure, or when
    // `timeoutMs` have passed since it started, whatever the server sends
    // meanwhile. Certificates are checked (Qt's default, never switched off);
    // redirects are followed only when they keep or raise the security level.
    Reply fetch(const QString& url, int timeoutMs) override;
};

}  // namespace platform
