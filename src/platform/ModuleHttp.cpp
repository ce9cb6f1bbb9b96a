/*
 * Loads the HTTP module only on the first get and keeps the function it exports; later requests
 * reuse that function. After one failed attempt, every later request gets an empty reply and
 * nothing is loaded again. get passes the URL, the timeout and a reply buffer to that function.
 */
#include "ModuleHttp.h"

#include <QLibrary>
#include <QtDebug>

#include "ProgramParts.h"

namespace platform {

ModuleHttp::ModuleHttp() : ModuleHttp(findHttpModule()) {}

ModuleHttp::ModuleHttp(const QString& modulePath) : m_modulePath(modulePath) {}

HttpModuleGet ModuleHttp::load()
{
    if (m_tried)
        return m_get;
    // Set before any check: a missing or unloadable module is tried once, and later calls return
    // the null m_get.
    m_tried = true;
    if (m_modulePath.isEmpty()) {
        qWarning("Web requests are not possible: the module quillmark-http.so is neither beside the program nor "
                 "in ../libexec/quillmark.");
        return nullptr;
    }
    // Never unloaded: the QLibrary going out of scope leaves the module in.
    QLibrary module(m_modulePath);
    if (!module.load()) {
        qWarning("Web requests are not possible: %s cannot be loaded (%s).", qUtf8Printable(m_modulePath),
                 qUtf8Printable(module.errorString()));
        return nullptr;
    }
    m_get = reinterpret_cast<HttpModuleGet>(module.resolve(kHttpModuleGet));
    if (!m_get)
        qWarning("Web requests are not possible: %s has no %s (%s).", qUtf8Printable(m_modulePath), kHttpModuleGet,
                 qUtf8Printable(module.errorString()));
    return m_get;
}

QByteArray ModuleHttp::get(const QString& url, int timeoutMs)
{
    QByteArray reply;
    // Without a function, the reply stays empty.
    if (const HttpModuleGet moduleGet = load())
        moduleGet(&url, timeoutMs, &reply);
    return reply;
}

}  // namespace platform
