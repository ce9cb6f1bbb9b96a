#include "PrefsDialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "App.h"
#include "ShellGlue.h"
#include "UiKit.h"

namespace {
QPointer<PrefsDialog> g_prefs;
}

PrefsDialog& PrefsDialog::instance()
{
    if (!g_prefs)
        g_prefs = new PrefsDialog;
    return *g_prefs;
}

bool PrefsDialog::exists()
{
    return !g_prefs.isNull();
}

void PrefsDialog::registerClass()
{
    appwindows::registry().prefsDialog = []() -> appwindows::PreferencesWindow* { return &instance(); };
}

PrefsDialog::PrefsDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName("PrefsDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Voreinstellungen"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(465, 526);

    ui::makeLabel(this, "StaticText1", QStringLiteral("Formulierungshilfen-Datenbank:"), QRect(20, 20, 420, 18),
                  ui::systemFont(13, true), Qt::AlignLeft, false);
    SentenceDBNameField = ui::makeLabel(this, "SentenceDBNameField", QString(), QRect(20, 44, 425, 18),
                                        ui::systemFont(), Qt::AlignLeft, false);
    SentenceDBPathField = ui::makeLabel(this, "SentenceDBPathField", QString(), QRect(20, 66, 425, 36),
                                        ui::systemFont(10), Qt::AlignLeft, true);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(250, 480, 96, 28);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(352, 480, 96, 28);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &PrefsDialog::SaveSettings);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    Event_Open();
}

void PrefsDialog::Event_Open()
{
    pDBChanged = false;
    if (App::exists() && App::instance().pPrefs)
        pSentencesDBName = App::instance().pPrefs->GetSentencesDBName();
    SentenceDBNameField->setText(QFileInfo(pSentencesDBName).fileName());
    SentenceDBPathField->setText(pSentencesDBName);
}

void PrefsDialog::SetSentenceDB(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    SentenceDBNameField->setText(info.fileName());
    SentenceDBPathField->setText(info.absoluteFilePath());
    pSentencesDBName = info.absoluteFilePath();
    pDBChanged = true;
}

void PrefsDialog::SaveSettings()
{
    App& app = App::instance();
    if (app.pPrefs) {
        app.pPrefs->SetSentencesDBName(pSentencesDBName);
        shellglue::savePrefs(app);
        if (pDBChanged) {
            if (app.pSentenceDB)
                shellglue::commitAndCloseDatabase(app);
            if (shellglue::openDatabase(app, app.pPrefs->GetSentencesDBName()))
                hide();
        }
    }
    close();
}
