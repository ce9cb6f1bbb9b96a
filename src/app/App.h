#pragma once
// The one application object. It owns the state several windows share (the
// preferences, the sentence database connection, the running version, the
// start-up flags and the list texts of the category queries) and the logic
// more than one window needs. Windows reach it through App::instance().

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "Services.h"
#include "VersionInfo.h"


class App : public QObject {
    Q_OBJECT
public:
    // Made once by main() (tests make one per test) with the platform services.
    explicit App(platform::Services services, QObject* parent = nullptr);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application object made last and still alive.
    static App& instance();
    static bool exists();

    platform::Services& services() { return m_services; }

    // ---- State -------------------------------------------------------------
    std::unique_ptr<PreferencesClass> pPrefs;
    std::unique_ptr<SentenceDatabase> pSentenceDB;
    std::unique_ptr<VersionInfo> pVersionInfo;
    bool pAppIsStartingUp = false;
    bool pIsStartingUp = false;
    bool pFirstLaunchNewVersion = false;
    QString pQMCategories;
    QString pQMCategoriesSuperCat;
    QString pQMSuperCategories;
    QString pStdQMCategories;
    QString pQMMainCategories;
    QString pQMSubCategories;
    QString pQMSubCatSections;

    // ---- Preferences, version, list colours, pictures ------------------------
    void Constructor() {}

    // ---- Sentence database -----------------------------------------------------

    // ---- Sentence forming and transfer -------------------------------------------

    // ---- Lifecycle, menu commands, documents, message boxes -------------------------

private:
    platform::Services m_services;
};
