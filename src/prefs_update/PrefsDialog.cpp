/*
 * A single preferences window, built from the kControls table, filled from the stored preferences
 * by Event_Open and written back by SaveSettings. The instance is held in g_prefs: instance
 * creates it on demand, registerClass exposes it through the appwindows registry, and an accepted
 * close lets it go. Until saving, the choices live in the p-members, and pDBChanged marks a new
 * database. Before any preference is written, a new database must pass a file check, open session
 * questions, the main window's consent and the closing of the pupil windows. SessionEnd::Question
 * objects hold back hand-overs while a nested dialog is open, and their answered() reports whether
 * the program ended meanwhile.
 */
#include "PrefsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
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
#include "ControlTable.h"
#include "OneInstance.h"
#include "Pictures.h"
#include "PopupMenu.h"
#include "SessionEnd.h"
#include "TargetDisplay.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {

// Holds at most the one open dialog: instance creates it through get, and closeEvent releases it
// with letGo.
ui::OneInstance<PrefsDialog> g_prefs;

// Must equal exactly the connection-type text the preferences store, because Event_Open compares
// against it and SaveSettings writes it.
const QString kConnectCustom = QStringLiteral("ConectCustom");
const QString kConnectGeneric = QStringLiteral("ConnectGeneric");

using ui::ControlKind;

// The places are in the window's coordinates, also inside the group boxes.
// clang-format off
const ui::ControlSpec kControls[] = {
    {.name = "GroupBox1", .kind = ControlKind::GroupBox, .rect = {13, 353, 439, 106}, .text = "Textübernahme:"},
    {.name = "CustomTransferRadioButton", .kind = ControlKind::RadioButton, .rect = {23, 374, 295, 20},
     .fontSize = ui::kParentFont, .text = "Anwendungsspezifisch", .inside = "GroupBox1"},
    {.name = "GenericTransferRadioButton", .kind = ControlKind::RadioButton, .rect = {22, 419, 243, 20},
     .fontSize = ui::kParentFont, .text = "Allgemein", .inside = "GroupBox1"},
    {.name = "StaticText1", .kind = ControlKind::Label, .rect = {50, 392, 392, 24}, .fontSize = 9,
     .text = "Einfügen mit Strg+V in das Fenster des gewählten Programms; danach hält die Zwischenablage wieder ihren "
             "alten Inhalt. Empfohlen für Microsoft Word unter Wine.",
     .inside = "GroupBox1", .wrap = true},
    {.name = "StaticText2", .kind = ControlKind::Label, .rect = {50, 438, 391, 20}, .fontSize = 9,
     .text = "Strg+V im Fenster des gewählten Programms; der Text bleibt in der Zwischenablage.",
     .inside = "GroupBox1", .wrap = true},
    {.name = "TargatAppGroupBox", .kind = ControlKind::GroupBox, .rect = {13, 263, 440, 83},
     .text = "Übernehmen in Anwendung:"},
    {.name = "StaticText4", .kind = ControlKind::Label, .rect = {25, 286, 102, 20}, .text = "Zielanwendung:",
     .inside = "TargatAppGroupBox"},
    {.name = "SelectTargetButton", .kind = ControlKind::PushButton, .rect = {355, 287, 80, 24}, .text = "Auswahl",
     .tooltip = "Klicken Sie hier um ein gerade laufendes Programm als Ziel für das Einsetzen der Textbausteine "
                "auszuwählen.",
     .inside = "TargatAppGroupBox"},
    {.name = "TargetProcessName", .kind = ControlKind::Label, .rect = {131, 286, 215, 21},
     .inside = "TargatAppGroupBox"},
    {.name = "StaticText5", .kind = ControlKind::Label, .rect = {25, 311, 410, 25}, .fontSize = 9,
     .text = "Optional! Hier das Programm wählen, in welches die Beurteilungen durch einfachen Mausklick übernommen "
             "werden sollen. ",
     .inside = "TargatAppGroupBox", .wrap = true},
    {.name = "SaveButton", .kind = ControlKind::PushButton, .rect = {357, 476, 94, 24}, .text = "Sichern",
     .isDefault = true},
    {.name = "CancelButton", .kind = ControlKind::PushButton, .rect = {238, 476, 107, 24}, .text = "Abbrechen"},
    {.name = "GroupBox2", .kind = ControlKind::GroupBox, .rect = {13, 97, 440, 64}, .text = "Darstellung:"},
    {.name = "FontPopupMenu", .kind = ControlKind::PopupMenu, .rect = {163, 125, 190, 22}, .inside = "GroupBox2"},
    {.name = "FSizePopupMenu", .kind = ControlKind::PopupMenu, .rect = {363, 125, 65, 22}, .inside = "GroupBox2"},
    {.name = "StaticText3", .kind = ControlKind::Label, .rect = {25, 126, 134, 22}, .text = "Schrift für Satzliste:",
     .inside = "GroupBox2"},
    {.name = "GroupBox4", .kind = ControlKind::GroupBox, .rect = {13, 167, 440, 86}, .text = "Formulierungen:"},
    {.name = "UseDuCheckBox", .kind = ControlKind::CheckBox, .rect = {25, 195, 100, 22}, .fontSize = ui::kParentFont,
     .text = "\"Du-Form\"",
     .tooltip = "Formulierungen in \"Du\"-Form verwenden.\nACHTUNG: Die \"Du\"-Form ist nur bei den "
                "Formulierungshilfen der Normalform verfügbar.",
     .inside = "GroupBox4"},
    {.name = "StaticText7", .kind = ControlKind::Label, .rect = {137, 196, 296, 51}, .fontSize = 9,
     .text = "Formulierungen in der Du-Form verwenden. Nur für einige Kriterien verfügbar (ab Klasse 3 -> Normalform "
             "-> Arbeitshaltung und Zusammenarbeit) und nicht in allen Versionen der "
             "Formulierungshilfen-Datenbanken!",
     .inside = "GroupBox4", .wrap = true},
    {.name = "GroupBox5", .kind = ControlKind::GroupBox, .rect = {13, 14, 440, 76},
     .text = "Formulierungshilfen-Datenbank:"},
    {.name = "StaticText6", .kind = ControlKind::Label, .rect = {25, 39, 74, 22}, .text = "Datenbank:",
     .inside = "GroupBox5"},
    {.name = "SelectDBButton", .kind = ControlKind::PushButton, .rect = {356, 40, 80, 24}, .text = "Auswahl",
     .tooltip = "Klicken Sie hier, um die Satzbaustein-Datenbank auszuwählen.", .inside = "GroupBox5"},
    {.name = "SentencesDBNameStaticText", .kind = ControlKind::Label, .rect = {100, 40, 244, 22},
     .inside = "GroupBox5"},
    {.name = "SentencesDBPathStaticText", .kind = ControlKind::Label, .rect = {56, 70, 377, 14}, .fontSize = 8,
     .inside = "GroupBox5", .align = Qt::AlignRight},
    {.name = "Canvas1", .kind = ControlKind::PictureCanvas, .rect = {25, 67, 19, 19}, .fontSize = ui::kParentFont,
     .inside = "GroupBox5"},
};
// clang-format on

}  // namespace

PrefsDialog& PrefsDialog::instance()
{
    // The lambda runs only when no dialog is held; because the constructor calls show, calling
    // instance also shows a newly made dialog.
    return g_prefs.get([] { return new PrefsDialog; });
}

bool PrefsDialog::exists()
{
    return g_prefs.exists();
}

void PrefsDialog::registerClass()
{
    // Other windows reach the dialog through these registry callbacks instead of through this
    // class.
    appwindows::registry().prefsDialog = []() -> appwindows::PreferencesWindow* { return &instance(); };
    appwindows::registry().prefsDialogOpen = [] { return exists(); };
}

const QStringList& PrefsDialog::fontSizeRows()
{
    // Kept in ascending order, because InitFSizePopUp walks the rows to find where a missing size
    // belongs.
    static const QStringList rows{"8", "9", "10", "11", "12", "13", "14", "16", "18", "24"};
    return rows;
}

PrefsDialog::PrefsDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName("PrefsDialog");
    // Deleted after closing, so g_prefs must drop its pointer when the close is accepted, which
    // closeEvent does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Voreinstellungen"));
    // Movable modal: the other windows take no input while it is shown.
    setWindowModality(Qt::ApplicationModal);
    // The size fits the table's coordinates, whose lowest controls end at 476 + 24 = 500.
    setFixedSize(465, 526);
    setFont(ui::systemFont());

    // buildControls returns a name-to-widget map; each take below looks up one name, so every name
    // here must match the table entry exactly.
    const QHash<QString, QWidget*> controls = ui::buildControls(kControls, this, nullptr);
    ui::take(controls, GroupBox1, "GroupBox1");
    ui::take(controls, CustomTransferRadioButton, "CustomTransferRadioButton");
    ui::take(controls, GenericTransferRadioButton, "GenericTransferRadioButton");
    ui::take(controls, StaticText1, "StaticText1");
    ui::take(controls, StaticText2, "StaticText2");
    ui::take(controls, TargatAppGroupBox, "TargatAppGroupBox");
    ui::take(controls, StaticText4, "StaticText4");
    ui::take(controls, SelectTargetButton, "SelectTargetButton");
    ui::take(controls, TargetProcessName, "TargetProcessName");
    ui::take(controls, StaticText5, "StaticText5");
    ui::take(controls, SaveButton, "SaveButton");
    ui::take(controls, CancelButton, "CancelButton");
    ui::take(controls, GroupBox2, "GroupBox2");
    ui::take(controls, FontPopupMenu, "FontPopupMenu");
    ui::take(controls, FSizePopupMenu, "FSizePopupMenu");
    ui::take(controls, StaticText3, "StaticText3");
    ui::take(controls, GroupBox4, "GroupBox4");
    ui::take(controls, UseDuCheckBox, "UseDuCheckBox");
    ui::take(controls, StaticText7, "StaticText7");
    ui::take(controls, GroupBox5, "GroupBox5");
    ui::take(controls, StaticText6, "StaticText6");
    ui::take(controls, SelectDBButton, "SelectDBButton");
    ui::take(controls, SentencesDBNameStaticText, "SentencesDBNameStaticText");
    ui::take(controls, SentencesDBPathStaticText, "SentencesDBPathStaticText");
    ui::take(controls, Canvas1, "Canvas1");
    // Initial rows only; Event_Open replaces them through InitFSizePopUp with the stored size.
    FSizePopupMenu->addRows(fontSizeRows());
    FSizePopupMenu->setSelectedRow(fontSizeRows().indexOf("10"));
    Canvas1->setBackdrop(Pictures::reveal().toImage());
    Canvas1->setCursor(Qt::PointingHandCursor);
    // The filter lets a press on the picture reach eventFilter and from there Canvas1_MouseDown.
    Canvas1->installEventFilter(this);

    // Runs before the connects below, so checking UseDuCheckBox here does not trigger
    // UseDuCheckBox_Action and its warning.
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
    // Used only when the application has no preferences, so the controls still show default
    // values.
    const PreferencesClass defaults;
    const PreferencesClass& prefs = App::instance().prefs() ? *App::instance().prefs() : defaults;
    // Only SetSentenceDB sets this again, so a save without a new choice skips the database
    // checks.
    pDBChanged = false;
    // When the stored type is neither value, both buttons stay unchecked, and SaveSettings then
    // leaves the stored type unchanged.
    CustomTransferRadioButton->setChecked(prefs.GetConnectionType() == kConnectCustom);
    GenericTransferRadioButton->setChecked(prefs.GetConnectionType() == kConnectGeneric);
    InitFontPopUp(prefs.GetListFontName());
    InitFSizePopUp(prefs.GetListFontSize());
    pProcCreator = prefs.GetTargetProcessCreator();
    pProcName = prefs.GetTargetProcessName();
    pLinkLocked = prefs.GetLinkLocked();
    pSentencesDBName = prefs.GetSentencesDBName();
    // The name field gets only the file name; the path field gets the stored text unchanged, which
    // may be a bare name (see databaseFolder).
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
    // The system-font row is always last and is selected when no family matches.
    FontPopupMenu->addRow(systemFontRow());
    FontPopupMenu->setSelectedRow(match >= 0 ? match : FontPopupMenu->rowCount() - 1);
}

void PrefsDialog::InitFSizePopUp(int fontSize)
{
    // The row of the size the lists use (0 or less means the standard size,
    // the lists take at most 500); a size the rows lack gets a row of its
    // own, in order.
    const int inUse = fontSize > 0 ? std::min(fontSize, 500) : 13;
    // Example: a stored 15 gives inUse 15; the loop stops at "16" (index 7), and "15" is inserted
    // there and selected. A stored 0 gives 13, which is already at index 5; a stored 600 gives
    // 500, so match reaches the end and 500 is appended.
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
    // True only when the stored value was replaced, e.g. 0 shown as 13 or 600 shown as 500, so
    // saving writes back 0 or 600 unless the teacher picks a row, which clears the flag.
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
    // Nothing closes the dialog while its file dialog is open.
    SessionEnd::Question question(this);
    if (!app.SelectTargetApp() || !question.answered() || !app.prefs())
        return;
    // SelectTargetApp stores its choice in the preferences, and the dialog copies it from there so
    // that saving writes it back.
    pProcCreator = app.prefs()->GetTargetProcessCreator();
    pProcName = app.prefs()->GetTargetProcessName();
    SetTargetProcNameField(pProcName);
    pLinkLocked = true;
}

void PrefsDialog::SelectDBButton_Action()
{
    // Nothing closes the dialog while its file dialog is open: a database
    // handed over meanwhile waits, then comes into the dialog.
    SessionEnd::Question question(this);
    const QString path = App::instance().ChooseDB();
    // An empty path means nothing was chosen; an unanswered question means the program ended
    // meanwhile, and the choice is dropped.
    if (!path.isEmpty() && question.answered())
        SetSentenceDB(path);
}

void PrefsDialog::UseDuCheckBox_Action()
{
    App& app = App::instance();
    // Warns only when the box is switched on while the stored preferences lack the Du form;
    // switching it off, or on again when it is already stored, shows nothing.
    if (!UseDuCheckBox->isChecked() || !app.prefs() || app.prefs()->GetUseDu())
        return;
    SessionEnd::Question question(this);
    app.ShowOKSheetDialog(QStringLiteral("\"Du\"-Form eingeschränkt verfügbar!"),
                          QStringLiteral("Bitte beachten Sie, dass die \"Du\"-Form nur für einige Kriterien (ab "
                                         "Klasse 3 -> Normalform -> Arbeitshaltung und Zusammenarbeit) und nicht in "
                                         "allen Versionen der Formulierungshilfen-Datenbanken verfügbar ist!"),
                          QStringLiteral("OK"));
}

void PrefsDialog::Canvas1_MouseDown()
{
    // Empty when the path field is empty, in which case no folder is shown.
    const QString folder = databaseFolder();
    if (!folder.isEmpty())
        App::instance().services().desktop->showFolder(folder);
}

void PrefsDialog::SaveButton_Action()
{
    // Both are read before SaveSettings, which may reset pSentencesDBName and change the database
    // in use.
    const QString chosen = pSentencesDBName;
    const QString before = App::instance().databaseFileInUse();
    // Only a kept database needs this message; refusals show their own messages or none, and a
    // plain Saved shows nothing.
    if (SaveSettings() != SaveOutcome::DatabaseKept)
        return;
    // The problem text is empty yet the outcome is DatabaseKept when the file check passed but
    // reopenSentenceDB failed, so the generic text names the chosen file.
    QString text = m_databaseProblem.isEmpty()
                       ? QStringLiteral("„%1“ ist keine Datenbank mit Formulierungshilfen oder lässt sich nicht öffnen.")
                             .arg(App::GetFilenameFromPath(chosen))
                       : m_databaseProblem;
    App& app = App::instance();
    // The sentence about the previous database is added only when a database is actually open.
    if (app.sentenceDBOpen())
        text += QStringLiteral(" Die bisherige Datenbank „%1“ bleibt in Gebrauch.")
                    .arg(App::GetFilenameFromPath(before));
    app.ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"), text, QString());
}

void PrefsDialog::CancelButton_Action()
{
    close();
}

void PrefsDialog::closeEvent(QCloseEvent* event)
{
    // The base class accepts the event; only an accepted close releases g_prefs, so a refused
    // close keeps this instance as the open one.
    QDialog::closeEvent(event);
    // Closed, the dialog is no longer the one open (it is deleted later).
    if (event->isAccepted())
        g_prefs.letGo(this);
}

bool PrefsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Canvas1 && event->type() == QEvent::MouseButtonPress)
        Canvas1_MouseDown();
    // The base result is returned, so the press still reaches the picture itself.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Database choice and saving

void PrefsDialog::SetSentenceDB(const QString& path)
{
    if (path.isEmpty())
        return;
    // Stored as an absolute path with native separators; the name field takes the file name of the
    // path as given.
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    SetSentenceDBNameField(QFileInfo(path).fileName());
    SetSentenceDBPathField(full);
    pSentencesDBName = full;
    pDBChanged = true;
}

QString PrefsDialog::databaseFolder() const
{
    // The path field may hold native separators, so they are turned back into '/' before the path
    // is examined.
    const QString text = QDir::fromNativeSeparators(SentencesDBPathStaticText->text());
    if (text.isEmpty())
        return {};
    if (QDir::isAbsolutePath(text))
        return QFileInfo(text).absolutePath();
    // A bare name as the preferences hold it: the folder of the database in
    // use when it is that file, else where opening looks for it.
    App& app = App::instance();
    const QString inUse = app.databaseFileInUse();
    // A bare name is matched by file name alone, so "x.db" matches a database in use at any
    // "…/x.db".
    if (!inUse.isEmpty() && QFileInfo(inUse).fileName() == QFileInfo(text).fileName())
        return QFileInfo(inUse).absolutePath();
    // Otherwise the name is resolved against the working directory of the paths service.
    return QFileInfo(QDir(app.services().paths->workingDirectory()).filePath(text)).absolutePath();
}

bool PrefsDialog::isDatabaseInUse(const QString& name)
{
    const QFileInfo inUse(App::instance().databaseFileInUse());
    const QFileInfo named(QDir::fromNativeSeparators(name));
    // canonicalFilePath resolves links and needs an existing file, so a missing file never counts
    // as in use and is checked as a change.
    return named.exists() && inUse.exists() && named.canonicalFilePath() == inUse.canonicalFilePath();
}

void PrefsDialog::tellDatabaseNotChanged(const QString& why)
{
    App& app = App::instance();
    const QString inUse = app.databaseFileInUse();
    QString text = QStringLiteral("Die Datenbank mit den Formulierungshilfen wurde nicht gewechselt, weil nicht alle "
                                  "Schülerfenster geschlossen wurden (") +
                   why + QStringLiteral(").");
    if (!inUse.isEmpty())
        text += QStringLiteral(" Die bisherige Datenbank „%1“ bleibt in Gebrauch.").arg(App::GetFilenameFromPath(inUse));
    // Said as the teacher can do it from the dialog, which keeps the other
    // windows from her while it is open.
    text += QStringLiteral(" Klicken Sie erneut auf „Sichern“: Die Schülerfenster werden dann noch einmal gefragt, "
                           "und Sie können die Schülerdokumente an einem Ort sichern, an dem Sie schreiben dürfen.");
    app.ShowOKDialog(QStringLiteral("Datenbank nicht gewechselt!"), text, QString());
}

void PrefsDialog::waitForTheQuestion()
{
    App& app = App::instance();
    // Null when no window is asking, which selects the general text.
    const QWidget* asking = app.sessionEnd().windowAsking();
    const QString inUse = app.databaseFileInUse();
    QString text = asking ? QStringLiteral("Im Fenster „%1“ ist noch eine Frage offen, die zuerst beantwortet werden "
                                           "muss.")
                                .arg(asking->window()->windowTitle())
                          : QStringLiteral("Quillmark fragt gerade nach ungesicherten Änderungen; diese Fragen "
                                           "müssen zuerst beantwortet werden.");
    text += QStringLiteral(" Die Voreinstellungen treten so lange zurück und erscheinen danach wieder mit Ihrer Wahl "
                           "„%1“; klicken Sie dann erneut auf „Sichern“.")
                .arg(App::GetFilenameFromPath(pSentencesDBName));
    if (!inUse.isEmpty())
        text += QStringLiteral(" Bis dahin bleibt die Datenbank „%1“ in Gebrauch.").arg(App::GetFilenameFromPath(inUse));
    // Hidden, the dialog keeps what the teacher chose and lets her reach the
    // window that asks.
    hide();
    app.ShowOKDialog(QStringLiteral("Datenbank noch nicht gewechselt"), text, QString());
    // The dialog may be deleted before the questions end; the guard also skips showing it when
    // another preferences dialog has become the open one.
    const QPointer<PrefsDialog> self(this);
    app.sessionEnd().afterQuestions(QStringLiteral("preferences"), [self] {
        if (!self || !exists() || g_prefs.current() != self)
            return;
        self->show();
        self->raise();
        self->activateWindow();
    });
}

appwindows::PreferencesWindow::SaveOutcome PrefsDialog::SaveSettings()
{
    App& app = App::instance();
    // Without preferences nothing can be stored; the dialog closes and reports Saved.
    if (!app.prefs()) {
        close();
        return SaveOutcome::Saved;
    }
    PreferencesClass& prefs = *app.prefs();
    // Kept for reverting a rejected choice and for reopenSentenceDB below.
    const QString previousDatabase = prefs.GetSentencesDBName();
    // Cleared on each save, so SaveButton_Action reads only this save's problem.
    m_databaseProblem.clear();
    // Skipped when nothing new was chosen or the chosen file is the one already in use: then no
    // check is made, no pupil window is closed, and the name is simply written.
    if (pDBChanged && !isDatabaseInUse(pSentencesDBName)) {
        // The new file is looked at first: one that will not be used changes
        // nothing, and the windows stay open.
        const QString chosen = QFileInfo(QDir::fromNativeSeparators(pSentencesDBName)).absoluteFilePath();
        {
            // A database handed over while the offer below is open waits:
            // the file stored is the one looked at.
            SessionEnd::Question looking(this);
            m_databaseProblem = app.checkSentenceDatabaseFile(chosen);
            // The damaged working copy of a demo database chosen itself.
            if (!m_databaseProblem.isEmpty() && app.offerFreshCopy(chosen, m_databaseProblem))
                m_databaseProblem = app.checkSentenceDatabaseFile(chosen);
            // The program ended while the offer was open: nothing more is
            // shown or changed.
            if (!looking.answered())
                return SaveOutcome::Refused;
        }
        const appwindows::Registry& windows = appwindows::registry();
        // A rejected file is dropped and the other settings are still saved; the outcome then
        // becomes DatabaseKept, and no reopen happens unless the Du form changed.
        if (!m_databaseProblem.isEmpty()) {
            pDBChanged = false;
            pSentencesDBName = previousDatabase;
        } else if (app.sessionEnd().questionOpen() || app.sessionEnd().roundRunning()) {
            // A question about the teacher's work is open, which the
            // pupil windows must answer before they close: nothing else is
            // asked meanwhile, and the dialog steps back until it is answered.
            waitForTheQuestion();
            return SaveOutcome::Refused;
        } else if (windows.mainWindowMayChangeDatabase && !windows.mainWindowMayChangeDatabase(this)) {
            // The teacher keeps the grades of the orientation draft: nothing
            // changes, and the dialog stays open.
            return SaveOutcome::Refused;
        } else if (QString why; !app.closePupilWindows(&why)) {
            // The conduct-grade windows hold the catalogue of the database in
            // use: they close (asking their save question) before another
            // one comes. One stayed open (cancelled, or its document could
            // not be saved, as on a locked stick): nothing changes, and the
            // teacher is told so.
            tellDatabaseNotChanged(why);
            return SaveOutcome::Refused;
        }
    }
    // From here to the close, what the saving shows (a message about the
    // preferences file, the choice of a database gone missing) holds back
    // hand-overs too.
    SessionEnd::Question saving(this);

    // With neither button checked, the stored connection type stays as it was.
    if (CustomTransferRadioButton->isChecked())
        prefs.SetConnectionType(kConnectCustom);
    else if (GenericTransferRadioButton->isChecked())
        prefs.SetConnectionType(kConnectGeneric);
    prefs.SetListFontName(FontPopupMenu->text());
    // With the flag set, a stored 0 stays 0 instead of becoming the 13 shown.
    prefs.SetListFontSize(m_keepStoredSize ? m_storedSize : text::intValInt(FSizePopupMenu->text()));
    prefs.SetTargetProcessCreator(pProcCreator);
    prefs.SetTargetProcessname(pProcName);
    prefs.SetSentencesDBName(pSentencesDBName);
    // The first write; the Du form change further down is saved by a second call.
    app.SavePrefs(prefs);

    const appwindows::Registry& windows = appwindows::registry();
    // The callback is optional; the pupil windows are updated in any case.
    if (windows.mainWindowUpdateListFont)
        windows.mainWindowUpdateListFont();
    appwindows::updatePupilWindowsListFont();
    TargetDisplay* main = app.mainWindowDisplay();
    if (main)
        main->ShowTargetProcessName();

    // Saving always locks the link.
    prefs.SetLinkLocked(true);
    // The lock state is passed to the application together with the main window's lock button.
    if (main)
        app.SetLinkLock(main->LockBevelButton(), prefs.GetLinkLocked());

    bool duChanged = false;
    if (prefs.GetUseDu() != UseDuCheckBox->isChecked()) {
        prefs.SetUseDu(UseDuCheckBox->isChecked());
        app.SavePrefs(prefs);
        duChanged = true;
    }

    // Saved when no problem was found; a failed reopen below also turns it into DatabaseKept.
    SaveOutcome outcome = m_databaseProblem.isEmpty() ? SaveOutcome::Saved : SaveOutcome::DatabaseKept;
    if (pDBChanged || duChanged) {
        // Called with the previous name when the database or the Du form changed.
        if (!app.reopenSentenceDB(previousDatabase))
            outcome = SaveOutcome::DatabaseKept;
        // Ended while the rows were asked about: nothing is shown any more.
        if (!saving.answered())
            return SaveOutcome::Refused;
        // Hidden before the main window reloads its content.
        hide();
        // The lists follow the database in use and the Du form.
        if (app.sentenceDBOpen() && windows.mainWindowReloadContent)
            windows.mainWindowReloadContent();
    }
    // With WA_DeleteOnClose the dialog is deleted after this close, and closeEvent releases
    // g_prefs.
    close();
    return outcome;
}
