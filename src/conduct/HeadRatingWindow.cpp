#include "HeadRatingWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "App.h"
#include "ExtendedEditField.h"
#include "Menu.h"
#include "UiKit.h"

void HeadRatingWindow::registerClass()
{
    appwindows::registry().newHeadRatingWindow = []() -> appwindows::PupilWindow* {
        return new HeadRatingWindow;
    };
}

HeadRatingWindow::HeadRatingWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint)
{
    setObjectName("HeadRatingWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quillmark - Kopfnoten"));
    setMenuBar(Menu::instance().makeMenuBar(this));
    m_content = new QWidget(this);
    m_content->setObjectName("Content");
    setCentralWidget(m_content);
    m_content->resize(605, 379);
    m_content->setMinimumSize(600, 370);
    resize(605, 379 + menuBar()->sizeHint().height());
    m_anchors = new ui::Anchors(m_content);

    StaticText1 = ui::makeLabel(m_content, "StaticText1", QStringLiteral("Vorname:"), QRect(20, 20, 59, 18),
                                ui::systemFont(), Qt::AlignLeft, false);
    PrenameEditField = new ExtendedEditField(m_content);
    PrenameEditField->setObjectName("PrenameEditField");
    PrenameEditField->setGeometry(84, 18, 124, 24);
    PrenameEditField->setFont(ui::systemFont(13));
    StaticText3 = ui::makeLabel(m_content, "StaticText3", QStringLiteral("Nachname:"), QRect(219, 20, 75, 18),
                                ui::systemFont(), Qt::AlignLeft, false);
    NameEditField = new ExtendedEditField(m_content);
    NameEditField->setObjectName("NameEditField");
    NameEditField->setGeometry(293, 18, 145, 24);
    NameEditField->setFont(ui::systemFont(13));
    StaticText4 = ui::makeLabel(m_content, "StaticText4", QStringLiteral("in Anwendung:"), QRect(192, 346, 76, 16),
                                ui::systemFont(9), Qt::AlignRight, false);
    m_anchors->lock(StaticText4, ui::Anchors::Left | ui::Anchors::Bottom);
    TargetProcNameField = ui::makeLabel(m_content, "TargetProcNameField", QStringLiteral(" -"),
                                        QRect(274, 346, 247, 16), ui::systemFont(10, true), Qt::AlignLeft, false);
    m_anchors->lock(TargetProcNameField, ui::Anchors::Left | ui::Anchors::Right | ui::Anchors::Bottom);
    m_lockButton = new QPushButton(m_content);
    m_lockButton->setObjectName("LockBevelButton");
    m_lockButton->setGeometry(559, 341, 26, 26);
    m_lockButton->setFocusPolicy(Qt::NoFocus);
    m_lockButton->setFlat(true);
    m_lockButton->setIconSize(QSize(20, 20));
    m_anchors->lock(m_lockButton, ui::Anchors::Right | ui::Anchors::Bottom);
    connect(m_lockButton, &QPushButton::clicked, this, [] {
        if (App::exists())
            App::instance().ToggleLinkLock();
    });

    connect(PrenameEditField, &QLineEdit::textChanged, this, [this] { dirty = true; });
    connect(NameEditField, &QLineEdit::textChanged, this, [this] { dirty = true; });

    AddMenuHandlers();
    if (App::exists()) {
        App& app = App::instance();
        app.registerTargetDisplay(this);
        if (app.pPrefs)
            app.SetLinkLock(m_lockButton, app.pPrefs->GetLinkLocked());
    }
    show();
    ShowTargetProcessName();
    dirty = false;
}

HeadRatingWindow::~HeadRatingWindow()
{
    if (App::exists())
        App::instance().unregisterTargetDisplay(this);
}

void HeadRatingWindow::ShowTargetProcessName()
{
    const App* app = App::exists() ? &App::instance() : nullptr;
    TargetProcNameField->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void HeadRatingWindow::AddMenuHandlers()
{
    Menu& m = Menu::instance();
    m.bind(this, "kFileMenuSchuelersichern", [this] { return _kFileMenuSchuelersichern_Action(); });
    m.bind(this, "kFileMenuDrucken", [this] { return _kFileMenuDrucken_Action(); });
    m.bind(this, "kFileMenuLeerformulardrucken", [this] { return _kFileMenuLeerformulardrucken_Action(); });
    m.bind(this, "TransferMenuItem", [this] { return _TransferMenuItem_Action(); });
    m.bind(this, "kFileMenuSchuelersichernunter", [this] { return _kFileMenuSchuelersichernunter_Action(); });
    m.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

void HeadRatingWindow::initListBox()
{
    // The criteria list comes with the conduct-grade window's contents.
}

void HeadRatingWindow::openDocument(const QString& path)
{
    const bool blocked = PrenameEditField->blockSignals(true);
    NameEditField->blockSignals(true);
    PrenameEditField->clear();
    NameEditField->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        App::instance().MsgBox(QStringLiteral("XML error: ") + file.errorString());
    } else {
        QXmlStreamReader xml(&file);
        QString vorname, name;
        const bool validRoot =
            xml.readNextStartElement() &&
            xml.name().compare(QLatin1String("QuillmarkKopfnoten"), Qt::CaseInsensitive) == 0;
        if (validRoot) {
            while (xml.readNextStartElement()) {
                const QString element = xml.name().toString();
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (element.compare("Vorname", Qt::CaseInsensitive) == 0)
                    vorname = value;
                else if (element.compare("Name", Qt::CaseInsensitive) == 0)
                    name = value;
            }
        }
        if (xml.hasError()) {
            App::instance().MsgBox(QStringLiteral("XML error: ") + xml.errorString());
        } else if (!validRoot) {
            App::instance().ShowOKDialog(QStringLiteral("Ungültiges Format"),
                                         QStringLiteral("Dies ist kein gültiges Schülerdokument!"),
                                         QStringLiteral("OK\r"));
        } else {
            PrenameEditField->setText(vorname);
            NameEditField->setText(name);
        }
    }
    PrenameEditField->blockSignals(blocked);
    NameEditField->blockSignals(blocked);
    dirty = false;
    initListBox();
}

bool HeadRatingWindow::saveDocument()
{
    if (f.isEmpty())
        return false;
    QSaveFile file(f);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("QuillmarkKopfnoten");
    xml.writeTextElement("Version", "2");
    xml.writeTextElement("Vorname", PrenameEditField->text());
    xml.writeTextElement("Name", NameEditField->text());
    xml.writeTextElement("Geschlecht", "0");
    xml.writeTextElement("Kopfnoten", QString());
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!file.commit())
        return false;
    dirty = false;
    return true;
}

QString HeadRatingWindow::defaultDocumentName() const
{
    return NameEditField->text() + ", " + PrenameEditField->text() + ".qmkopfnoten";
}

bool HeadRatingWindow::doSaveDocument()
{
    if (f.isEmpty())
        f = App::instance().services().dialogs->saveFile(this, QString(), QStringLiteral("QMMan/schueler2 (*.qmkopfnoten)"),
                                                          defaultDocumentName());
    if (f.isEmpty())
        return true;
    return saveDocument();
}

bool HeadRatingWindow::doSaveAsDocument()
{
    const QString proposed = f.isEmpty()
                                 ? defaultDocumentName()
                                 : QFileInfo(f).fileName().replace(QStringLiteral(".qmkopfnoten"),
                                                                   QStringLiteral(" Kopie.qmkopfnoten"));
    const QString chosen = App::instance().services().dialogs->saveFile(
        this, QString(), QStringLiteral("QMMan/schueler2 (*.qmkopfnoten)"), proposed);
    if (chosen.isEmpty())
        return false;
    f = chosen;
    return saveDocument();
}

bool HeadRatingWindow::_kFileMenuSchuelersichern_Action()
{
    doSaveDocument();
    return true;
}

bool HeadRatingWindow::_kFileMenuDrucken_Action()
{
    // Printing the assessment sheet comes with printing.
    return true;
}

bool HeadRatingWindow::_kFileMenuLeerformulardrucken_Action()
{
    return true;
}

bool HeadRatingWindow::_TransferMenuItem_Action()
{
    DoTransfer();
    return false;
}

bool HeadRatingWindow::_kFileMenuSchuelersichernunter_Action()
{
    doSaveAsDocument();
    return true;
}

void HeadRatingWindow::DoTransfer()
{
    // The report text of the rated criteria comes with the criteria list.
}

void HeadRatingWindow::Event_EnableMenuItems()
{
    if (QAction* transfer = Menu::instance().item("TransferMenuItem"))
        transfer->setEnabled(true);
}

bool HeadRatingWindow::Event_CancelClose()
{
    if (!dirty)
        return false;
    const int answer = App::instance().ShowMessageDialog(
        QStringLiteral("Änderungen sichern?"),
        QStringLiteral("Das Dokument enthält ungesicherte Änderungen! Sollen Sie diese vor dem Schließen gesichert werden?"),
        QStringLiteral("Sichern"), QStringLiteral("Nicht sichern"), QStringLiteral("Abbrechen"), this);
    if (answer == -1)
        return true;
    if (answer == 0)
        return false;
    doSaveDocument();
    return dirty;
}

void HeadRatingWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
