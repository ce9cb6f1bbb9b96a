#include "App.h"

#include <QtGlobal>

namespace {
App* g_app = nullptr;
}

App::App(platform::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    g_app = this;
}

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

App& App::instance()
{
    Q_ASSERT_X(g_app, "App::instance", "no application object");
    return *g_app;
}

bool App::exists()
{
    return g_app != nullptr;
}
