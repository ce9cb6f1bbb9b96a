#include "PrefsDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "App.h"
#include "Pictures.h"
#include "PopupMenu.h"
#include "TargetDisplay.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {

QPointer<PrefsDialog> g_prefs;

const QString kConnectCustom = QStringLiteral("ConectCustom");
const QString kConnectGeneric = QStringLiteral("ConnectGeneric");

// Places a control made for `parent` at a rectangle given in the window's
// coordinates (controls inside a group box are its children).
template <class Widget>
Widget* place(Widget* widget, const char* name, const QRect& inWindow)
{
    widget->setObjectName(QLatin1String(name));
    QPoint origin;
    for (QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        origin += p->pos();
    widget->setGeometry(inWindow.translated(-origin));
    return widget;
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry)
{
    auto* box = place(new QGroupBox(title, parent), name, geometry);
    box->setFont(ui::systemFont());
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = place(new QPushButton(caption, parent), name, geometry);
    button->setFont(ui::systemFont());
    button->setAutoDefault(false);
    return button;
}

QLabel* makeText(QWidget* parent, const char* name, const QString& text, const QRect& inWindow, int size = 13,
                 bool wrapping = false, Qt::Alignment alignment = Qt::AlignLeft)
{
    QLabel* label = ui::makeLabel(parent, QLatin1String(name), text, QRect(), ui::systemFont(size), alignment,
                                  wrapping);
    place(label, name, inWindow);
    return label;
}

ui::PopupMenu* makePopup(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* popup = place(new ui::PopupMenu(parent), name, geometry);
    popup->setFont(ui::systemFont());
    return popup;
}

}  // namespace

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

const QStringList& PrefsDialog::fontSizeRows()
{
    static const QStringList rows{"8", "9", "10", "11", "12", "13", "14", "16", "18", "24"};
    return rows;
}

PrefsDialog::PrefsDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName("PrefsDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Voreinstellungen"));
    // Movable modal: the other windows take no input while it is shown.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(465, 526);
    setFont(ui::systemFont());

    GroupBox1 = makeGroupBox(this, "GroupBox1", QStringLiteral("Textübernahme:"), QRect(13, 353, 439, 106));
    CustomTransferRadioButton = place(new QRadioButton(QStringLiteral("Anwendungsspezifisch"), GroupBox1),
                                      "CustomTransferRadioButton", QRect(23, 374, 295, 20));
    GenericTransferRadioButton = place(new QRadioButton(QStringLiteral("Allgemein"), GroupBox1),
                                       "GenericTransferRadioButton", QRect(22, 419, 243, 20));
    StaticText1 = makeText(GroupBox1, "StaticText1",
                           QStringLiteral("Einfügen mit Strg+V in das Fenster des gewählten Programms; danach "
                                          "hält die Zwischenablage wieder ihren alten Inhalt. Empfohlen für "
                                          "Microsoft Word unter Wine."),
                           QRect(50, 392, 392, 24), 9, true);
    StaticText2 = makeText(GroupBox1, "StaticText2",
                           QStringLiteral("Strg+V im Fenster des gewählten Programms; der Text bleibt in der "
                                          "Zwischenablage."),
                           QRect(50, 438, 391, 20), 9, true);

    TargatAppGroupBox =
        makeGroupBox(this, "TargatAppGroupBox", QStringLiteral("Übernehmen in Anwendung:"), QRect(13, 263, 440, 83));
    StaticText4 = makeText(TargatAppGroupBox, "StaticText4", QStringLiteral("Zielanwendung:"),
                           QRect(25, 286, 102, 20));
    SelectTargetButton =
        makeButton(TargatAppGroupBox, "SelectTargetButton", QStringLiteral("Auswahl"), QRect(355, 287, 80, 24));
    SelectTargetButton->setToolTip(QStringLiteral("Klicken Sie hier um ein gerade laufendes Programm als Ziel für "
                                                  "das Einsetzen der Textbausteine auszuwählen."));
    TargetProcessName = makeText(TargatAppGroupBox, "TargetProcessName", QString(), QRect(131, 286, 215, 21));
    StaticText5 = makeText(TargatAppGroupBox, "StaticText5",
                           QStringLiteral("Optional! Hier das Programm wählen, in welches die Beurteilungen durch "
                                          "einfachen Mausklick übernommen werden sollen. "),
                           QRect(25, 311, 410, 25), 9, true);

    SaveButton = makeButton(this, "SaveButton", QStringLiteral("Sichern"), QRect(357, 476, 94, 24));
    SaveButton->setDefault(true);
    CancelButton = makeButton(this, "CancelButton", QStringLiteral("Abbrechen"), QRect(238, 476, 107, 24));

    GroupBox2 = makeGroupBox(this, "GroupBox2", QStringLiteral("Darstellung:"), QRect(13, 97, 440, 64));
    FontPopupMenu = makePopup(GroupBox2, "FontPopupMenu", QRect(163, 125, 190, 22));
    FSizePopupMenu = makePopup(GroupBox2, "FSizePopupMenu", QRect(363, 125, 65, 22));
    FSizePopupMenu->addRows(fontSizeRows());
    FSizePopupMenu->setSelectedRow(fontSizeRows().indexOf("10"));
    StaticText3 = makeText(GroupBox2, "StaticText3", QStringLiteral("Schrift für Satzliste:"),
                           QRect(25, 126, 134, 22));

    GroupBox4 = makeGroupBox(this, "GroupBox4", QStringLiteral("Formulierungen:"), QRect(13, 167, 440, 86));
    UseDuCheckBox = place(new QCheckBox(QStringLiteral("\"Du-Form\""), GroupBox4), "UseDuCheckBox",
                          QRect(25, 195, 100, 22));
    UseDuCheckBox->setToolTip(QStringLiteral("Formulierungen in \"Du\"-Form verwenden.\n"
                                             "ACHTUNG: Die \"Du\"-Form ist nur bei den Formulierungshilfen der "
                                             "Normalform verfügbar."));
    StaticText7 = makeText(GroupBox4, "StaticText7",
                           QStringLiteral("Formulierungen in der Du-Form verwenden. Nur für einige Kriterien "
                                          "verfügbar (ab Klasse 3 -> Normalform -> Arbeitshaltung und "
                                          "Zusammenarbeit) und nicht in allen Versionen der "
                                          "Formulierungshilfen-Datenbanken!"),
                           QRect(137, 196, 296, 51), 9, true);

    GroupBox5 =
        makeGroupBox(this, "GroupBox5", QStringLiteral("Formulierungshilfen-Datenbank:"), QRect(13, 14, 440, 76));
    StaticText6 = makeText(GroupBox5, "StaticText6", QStringLiteral("Datenbank:"), QRect(25, 39, 74, 22));
    SelectDBButton = makeButton(GroupBox5, "SelectDBButton", QStringLiteral("Auswahl"), QRect(356, 40, 80, 24));
    SelectDBButton->setToolTip(QStringLiteral("Klicken Sie hier, um die Satzbaustein-Datenbank auszuwählen."));
    SentencesDBNameStaticText =
        makeText(GroupBox5, "SentencesDBNameStaticText", QString(), QRect(100, 40, 244, 22));
    SentencesDBPathStaticText = makeText(GroupBox5, "SentencesDBPathStaticText", QString(), QRect(56, 70, 377, 14),
                                         8, false, Qt::AlignRight);
    Canvas1 = place(new ui::PictureCanvas(GroupBox5), "Canvas1", QRect(25, 67, 19, 19));
    if (App::exists())
        Canvas1->setBackdrop(Pictures::reveal().toImage());
    Canvas1->setCursor(Qt::PointingHandCursor);
    Canvas1->installEventFilter(this);

    Event_Open();

    connect(SelectTargetButton, &QPushButton::clicked, this, &PrefsDialog::SelectTargetButton_Action);
    connect(SaveButton, &QPushButton::clicked, this, &PrefsDialog::SaveButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &PrefsDialog::CancelButton_Action);
    connect(UseDuCheckBox, &QCheckBox::toggled, this, &PrefsDialog::UseDuCheckBox_Action);
    connect(SelectDBButton, &QPushButton::clicked, this, &PrefsDialog::SelectDBButton_Action);
    // A size the teacher picks is saved, also when it is the row shown.
    connect(FSizePopupMenu, &ui::PopupMenu::activated, this, [this] { m_keepStoredSize = false; });

    show();
}

// ---------------------------------------------------------------------------
// Opening

void PrefsDialog::Event_Open()
{
    const PreferencesClass defaults;
    const PreferencesClass& prefs = App::exists() && App::instance().pPrefs ? *App::instance().pPrefs : defaults;
    pDBChanged = false;
    CustomTransferRadioButton->setChecked(prefs.GetConnectionType() == kConnectCustom);
    GenericTransferRadioButton->setChecked(prefs.GetConnectionType() == kConnectGeneric);
    InitFontPopUp(prefs.GetListFontName());
    InitFSizePopUp(prefs.GetListFontSize());
    pProcCreator = prefs.GetTargetProcessCreator();
    pProcName = prefs.GetTargetProcessName();
    pLinkLocked = prefs.GetLinkLocked();
    pSentencesDBName = prefs.GetSentencesDBName();
    SetSentenceDBNameField(App::GetFilenameFromPath(pSentencesDBName));
    SetSentenceDBPathField(pSentencesDBName);
    SetTargetProcNameField(pProcName);
    UseDuCheckBox->setChecked(prefs.GetUseDu());
}

void PrefsDialog::InitFontPopUp(const QString& fontName)
{
    FontPopupMenu->removeAllRows();
    int match = -1;
    for (const QString& family : QFontDatabase::families()) {
        if (match < 0 && family.compare(fontName, Qt::CaseInsensitive) == 0)
            match = FontPopupMenu->rowCount();
        FontPopupMenu->addRow(family);
    }
    FontPopupMenu->addRow(systemFontRow());
    FontPopupMenu->setSelectedRow(match >= 0 ? match : FontPopupMenu->rowCount() - 1);
}

void PrefsDialog::InitFSizePopUp(int fontSize)
{
    // The row of the size the lists use (0 or less means the standard size,
    // the lists take at most 500); a size the rows lack gets a row of its
    // own, in order.
    const int inUse = fontSize > 0 ? std::min(fontSize, 500) : 13;
    QStringList rows = fontSizeRows();
    int match = 0;
    while (match < rows.size() && text::intVal(rows.at(match)) < inUse)
        ++match;
    if (match == rows.size() || text::intVal(rows.at(match)) != inUse)
        rows.insert(match, QString::number(inUse));
    FSizePopupMenu->removeAllRows();
    FSizePopupMenu->addRows(rows);
    // Left alone, the stored size stays as it was.
    m_storedSize = fontSize;
    m_keepStoredSize = inUse != fontSize;
    FSizePopupMenu->setSelectedRow(match);
}

void PrefsDialog::SetTargetProcNameField(const QString& name)
{
    TargetProcessName->setText(name);
}

void PrefsDialog::SetSentenceDBNameField(const QString& name)
{
    SentencesDBNameStaticText->setText(name);
}

void PrefsDialog::SetSentenceDBPathField(const QString& path)
{
    SentencesDBPathStaticText->setText(path);
}

// ---------------------------------------------------------------------------
// Handlers

void PrefsDialog::SelectTargetButton_Action()
{
    App& app = App::instance();
    if (!app.SelectTargetApp() || !app.pPrefs)
        return;
    pProcCreator = app.pPrefs->GetTargetProcessCreator();
    pProcName = app.pPrefs->GetTargetProcessName();
    SetTargetProcNameField(pProcName);
    pLinkLocked = true;
}

void PrefsDialog::SelectDBButton_Action()
{
    const QString path = App::instance().ChooseDB();
    if (!path.isEmpty())
        SetSentenceDB(path);
}

void PrefsDialog::UseDuCheckBox_Action()
{
    App& app = App::instance();
    if (!UseDuCheckBox->isChecked() || !app.pPrefs || app.pPrefs->GetUseDu())
        return;
    app.ShowOKSheetDialog(QStringLiteral("\"Du\"-Form eingeschränkt verfügbar!"),
                          QStringLiteral("Bitte beachten Sie, dass die \"Du\"-Form nur für einige Kriterien (ab "
                                         "Klasse 3 -> Normalform -> Arbeitshaltung und Zusammenarbeit) und nicht in "
                                         "allen Versionen der Formulierungshilfen-Datenbanken verfügbar ist!"),
                          QStringLiteral("OK"));
}

void PrefsDialog::Canvas1_MouseDown()
{
    const QString folder = databaseFolder();
    if (!folder.isEmpty() && App::exists())
        App::instance().services().desktop->showFolder(folder);
}

void PrefsDialog::SaveButton_Action()
{
    const QString chosen = pSentencesDBName;
    const QString before = App::exists() && App::instance().pSentenceDB
                               ? App::instance().pSentenceDB->databaseFile()
                               : QString();
    if (SaveSettings() != SaveOutcome::DatabaseKept)
        return;
    QString text = m_databaseProblem.isEmpty()
                       ? QStringLiteral("„%1“ ist keine Datenbank mit Formulierungshilfen oder lässt sich nicht öffnen.")
                             .arg(App::GetFilenameFromPath(chosen))
                       : m_databaseProblem;
    App& app = App::instance();
    if (app.pSentenceDB && app.pSentenceDB->isOpen())
        text += QStringLiteral(" Die bisherige Datenbank „%1“ bleibt in Gebrauch.")
                    .arg(App::GetFilenameFromPath(before));
    app.ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"), text, QString());
}

void PrefsDialog::CancelButton_Action()
{
    close();
}

bool PrefsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Canvas1 && event->type() == QEvent::MouseButtonPress)
        Canvas1_MouseDown();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Database choice and saving

void PrefsDialog::SetSentenceDB(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    SetSentenceDBNameField(QFileInfo(path).fileName());
    SetSentenceDBPathField(full);
    pSentencesDBName = full;
    pDBChanged = true;
}

QString PrefsDialog::databaseFolder() const
{
    const QString text = QDir::fromNativeSeparators(SentencesDBPathStaticText->text());
    if (text.isEmpty())
        return {};
    if (QDir::isAbsolutePath(text))
        return QFileInfo(text).absolutePath();
    // A bare name as the preferences hold it: the folder of the database in
    // use when it is that file, else where opening looks for it.
    if (!App::exists())
        return {};
    App& app = App::instance();
    if (app.pSentenceDB && app.pSentenceDB->isOpen() &&
        QFileInfo(app.pSentenceDB->databaseFile()).fileName() == QFileInfo(text).fileName())
        return QFileInfo(app.pSentenceDB->databaseFile()).absolutePath();
    return QFileInfo(QDir(app.services().paths->workingDirectory()).filePath(text)).absolutePath();
}

bool PrefsDialog::isDatabaseInUse(const QString& name)
{
    App& app = App::instance();
    if (!app.pSentenceDB || !app.pSentenceDB->isOpen())
        return false;
    const QFileInfo inUse(app.pSentenceDB->databaseFile());
    const QFileInfo named(QDir::fromNativeSeparators(name));
    return named.exists() && inUse.exists() && named.canonicalFilePath() == inUse.canonicalFilePath();
}

appwindows::PreferencesWindow::SaveOutcome PrefsDialog::SaveSettings()
{
    App& app = App::instance();
    if (!app.pPrefs) {
        close();
        return SaveOutcome::Saved;
    }
    PreferencesClass& prefs = *app.pPrefs;
    const QString previousDatabase = prefs.GetSentencesDBName();
    m_databaseProblem.clear();
    if (pDBChanged && !isDatabaseInUse(pSentencesDBName)) {
        // The new file is looked at first: one that will not be used changes
        // nothing, and the windows stay open.
        m_databaseProblem = app.checkSentenceDatabaseFile(QDir::fromNativeSeparators(pSentencesDBName));
        if (!m_databaseProblem.isEmpty()) {
            pDBChanged = false;
            pSentencesDBName = previousDatabase;
        } else if (!app.ClosePupilWindows()) {
            // The conduct-grade windows hold the catalogue of the database in
            // use: they close (asking their save question) before another
            // one comes.
            return SaveOutcome::Refused;
        }
    }

    if (CustomTransferRadioButton->isChecked())
        prefs.SetConnectionType(kConnectCustom);
    else if (GenericTransferRadioButton->isChecked())
        prefs.SetConnectionType(kConnectGeneric);
    prefs.SetListFontName(FontPopupMenu->text());
    prefs.SetListFontSize(m_keepStoredSize ? m_storedSize : text::intValInt(FSizePopupMenu->text()));
    prefs.SetTargetProcessCreator(pProcCreator);
    prefs.SetTargetProcessname(pProcName);
    prefs.SetSentencesDBName(pSentencesDBName);
    app.SavePrefs(prefs);

    const appwindows::Registry& windows = appwindows::registry();
    if (windows.mainWindowUpdateListFont)
        windows.mainWindowUpdateListFont();
    TargetDisplay* main = app.mainWindowDisplay();
    if (main)
        main->ShowTargetProcessName();

    // Saving always locks the link.
    prefs.SetLinkLocked(true);
    if (main)
        app.SetLinkLock(main->LockBevelButton(), prefs.GetLinkLocked());

    bool duChanged = false;
    if (prefs.GetUseDu() != UseDuCheckBox->isChecked()) {
        prefs.SetUseDu(UseDuCheckBox->isChecked());
        app.SavePrefs(prefs);
        duChanged = true;
    }

    SaveOutcome outcome = m_databaseProblem.isEmpty() ? SaveOutcome::Saved : SaveOutcome::DatabaseKept;
    if (pDBChanged || duChanged) {
        if (!app.ReopenSentenceDB(previousDatabase))
            outcome = SaveOutcome::DatabaseKept;
        hide();
        // The lists follow the database in use and the Du form.
        if (app.pSentenceDB && app.pSentenceDB->isOpen() && windows.mainWindowReloadContent)
            windows.mainWindowReloadContent();
    }
    close();
    return outcome;
}
