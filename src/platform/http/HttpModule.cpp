// quillmark-http: the program's web requests through Qt Network.
#include "HttpModule.h"

#include "QtHttp.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT void quillmark_http_get(const QString* url, int timeoutMs, QByteArray* reply)
{
    static_assert(std::is_same_v<decltype(&quillmark_http_get), platform::HttpModuleGet>);
    // No exception crosses into the program.
    try {
        platform::QtHttp http;
        *reply = http.get(*url, timeoutMs);
    } catch (...) {
        reply->clear();
    }
}
