#include "App.h"

#include <QtGlobal>

#include "RecoveryKeeper.h"
#include "SessionEnd.h"
#include "WindowDialogs.h"

namespace {
App* g_app = nullptr;
}

App::App(platform::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    g_app = this;
    m_sessionEnd = new SessionEnd(*this, this);
    // Every dialog of a window holds that window's question.
    m_services.dialogs = windowdialogs::holdingQuestions(std::move(m_services.dialogs));
    m_services.printing = windowdialogs::holdingQuestions(std::move(m_services.printing));
}

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

App& App::instance()
{
    // Every window lives inside an App: reaching for one where there is none
    // is a fault, and it stops the program here in every build.
    if (!g_app)
        qFatal("App::instance: no application object");
    return *g_app;
}

bool App::exists()
{
    return g_app != nullptr;
}
