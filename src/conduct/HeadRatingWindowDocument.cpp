// The conduct-grade window's pupil: the document it opens and saves, its
// recovery copy, and the lines at the window's foot that tell about them.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "App.h"
#include "BevelButton.h"
#include "ControlTable.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FileFunctions.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "KopfnotenTable.h"
#include "KopfnotenTransfer.h"
#include "Menu.h"
#include "PressTracker.h"
#include "PrintKopfnotenformularWindow.h"
#include "PupilDocument.h"
#include "PupilNames.h"
#include "RatingCells.h"
#include "SessionEnd.h"
#include "TextDrag.h"
#include "TextFunctions.h"
#include "UiKit.h"

using pupilnames::aboutPupil;
using pupilnames::namesOf;
using pupilnames::pupilName;

namespace {

QString pupilFilter()
{
    return FileTypes::QMManSchueler2XML().dialogFilter();
}

const QString kTitle = QStringLiteral("Quillmark - Kopfnoten");

// The warning of a pupil read back whose ratings may stand on other criteria
// than when they were saved; nothing when there is none.
void tellRatingsToCheck(const Schueler* pupil, const QString& warning)
{
    if (!warning.isEmpty())
        App::instance().ShowOKDialog(aboutPupil(pupil, QStringLiteral("Kopfnoten prüfen"),
                                                QStringLiteral("Kopfnoten von „%1“ prüfen")),
                                     warning, QStringLiteral("OK"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pupil record

void HeadRatingWindow::init()
{
    s = std::make_unique<Schueler>(this, this);
    initKopfnotensaetzeTable();
    updateListFont();
    dirty = false;
    recoveryCopyNotDue();
}

void HeadRatingWindow::setDirty(bool value)
{
    if (value)
        pupilChanged();
    else
        dirty = false;
}

void HeadRatingWindow::pupilChanged()
{
    dirty = true;
    showRatingKeys();
    if (!m_recoveryDue.isValid())
        m_recoveryDue.start();
    const qint64 left = kRecoveryCopyDelayMs - m_recoveryDue.elapsed();
    m_recoveryTimer->start(int(std::clamp<qint64>(left, 0, kRecoveryCopyQuietMs)));
}

void HeadRatingWindow::recoveryCopyNotDue()
{
    m_recoveryTimer->stop();
    m_recoveryDue.invalidate();
}

void HeadRatingWindow::keepRecoveryCopy()
{
    m_recoveryDue.invalidate();
    if (!hasUnsavedChanges())
        return;
    QPointer<HeadRatingWindow> self(this);
    App::instance().keepRecoveryCopy(this, [self](const App::RecoveryCopyOutcome& outcome) {
        if (self)
            self->recoveryCopyKept(outcome);
    });
}

void HeadRatingWindow::recoveryCopyKept(const App::RecoveryCopyOutcome& outcome)
{
    // Saved or discarded meanwhile: that copy is gone, and so is the trouble.
    if (!hasUnsavedChanges())
        return;
    if (outcome.written) {
        if (!outcome.note.isEmpty())
            showRecoveryLine(outcome.note);
        else if (!m_recoveryNoteShown)
            hideRecoveryWarning();
        return;
    }
    showRecoveryWarning(outcome.error);
    // Tried again after a while (space may be freed meanwhile), and after
    // the next change.
    if (!m_recoveryTimer->isActive())
        m_recoveryTimer->start(kRecoveryCopyRetryMs);
}

QLabel* HeadRatingWindow::footLine(const char* name)
{
    auto* line = new QLabel(this);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(ui::systemFont(11, true));
    // In line with the controls above it.
    line->setContentsMargins(18, 0, 18, 6);
    QPalette palette = line->palette();
    const bool dark = App::instance().services().appearance && App::instance().services().appearance->isDark();
    palette.setColor(QPalette::WindowText, dark ? QColor(255, 120, 110) : QColor(176, 0, 0));
    line->setPalette(palette);
    // Shown by showFootLines, once the list has made room for it.
    const bool shown = statusBar()->isVisible();
    statusBar()->hide();
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(line, 1);
    line->hide();
    statusBar()->setVisible(shown);
    return line;
}

void HeadRatingWindow::showFootLines()
{
    if (!m_recoveryWarning && !m_refusedTextsNotice)
        return;  // no status bar yet
    bool any = false;
    for (QLabel* line : {m_recoveryWarning, m_refusedTextsNotice}) {
        if (!line || line->isHidden())
            continue;
        any = true;
        // The status bar sizes itself by the label's size hint, made for a
        // width of its own; the label wraps at the window's.
        line->setFixedHeight(line->heightForWidth(std::max(1, width() - 8)));
    }
    // The lines take their room from the list, not from the screen: the
    // window keeps its size and its least size. Only lines too many for
    // the list make the window grow, and it gives that back when they go.
    // Its height is known only once it shows, and showing it would make
    // room at once: the list makes all the room it can first.
    if (any && !m_resizing && m_heightBeforeLines < 0)
        m_heightBeforeLines = height();
    if (any)
        m_content->setMinimumHeight(kLeastContentHeightWithLines);
    statusBar()->setVisible(any);
    // The status bar learns its lines' heights from its own layout's request.
    QCoreApplication::sendPostedEvents(statusBar(), QEvent::LayoutRequest);
    const int foot = any ? statusBar()->sizeHint().height() : 0;
    m_content->setMinimumHeight(std::max(kLeastContentHeight - foot, kLeastContentHeightWithLines));
    if (m_resizing)
        return;  // the teacher's own size: nothing to give back for it
    if (QLayout* frame = layout())
        frame->activate();
    if (any) {
        m_grownForLines = std::max(m_grownForLines, height() - m_heightBeforeLines);
    } else if (m_heightBeforeLines >= 0) {
        if (m_grownForLines > 0)
            resize(width(), std::max(height() - m_grownForLines, minimumHeight()));
        m_heightBeforeLines = -1;
        m_grownForLines = 0;
    }
}

void HeadRatingWindow::hideRecoveryWarning()
{
    if (!m_recoveryWarning)
        return;
    m_recoveryWarning->hide();
    showFootLines();
}

void HeadRatingWindow::showRecoveryWarning(const QString& reason)
{
    showRecoveryLine(QStringLiteral("Die ungesicherten Änderungen können nicht vorsorglich aufbewahrt werden: %1 Endet "
                                    "das Programm unerwartet, sind sie verloren. Bitte sichern Sie den Schüler.")
                         .arg(reason));
    m_recoveryNoteShown = false;
}

void HeadRatingWindow::showRecoveryLine(const QString& text)
{
    // A note stays until the pupil is saved; a warning until a copy is written.
    m_recoveryNoteShown = true;
    if (!m_recoveryWarning)
        m_recoveryWarning = footLine("RecoveryWarning");
    m_recoveryWarning->setText(text);
    m_recoveryWarning->show();
    showFootLines();
}

void HeadRatingWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_resizing = true;
    showFootLines();
    m_resizing = false;
}

void HeadRatingWindow::reportError(const QString& message)
{
    App::instance().MsgBox(message);
}

void HeadRatingWindow::showPupilInFields()
{
    const QSignalBlocker blockPrename(PrenameEditField);
    const QSignalBlocker blockName(NameEditField);
    const QSignalBlocker blockSex(SexPopupMenu);
    PrenameEditField->setText(s->getVorname());
    NameEditField->setText(s->getName());
    // A sex the pop-up has no row for selects none; the record keeps it.
    const int sex = s->getGeschlecht();
    SexPopupMenu->setCurrentIndex(sex >= 0 && sex < SexPopupMenu->count() ? sex : -1);
    updateTitle();
}

void HeadRatingWindow::updateTitle()
{
    const QString name = s ? namesOf(*s) : QString();
    setWindowTitle(name.isEmpty() ? kTitle : name + QStringLiteral(" - ") + kTitle);
}

void HeadRatingWindow::openDocument(const QString& path)
{
    init();
    const pupildoc::ReadResult read = pupildoc::readFile(path);
    QString warning;
    if (read.status == pupildoc::ReadResult::XmlError) {
        // Which file it was and what it is: an empty file, a photo, one that is gone.
        App::instance().MsgBox(read.message + QStringLiteral("\n\n") + FileTypes::FileLine(path));
    } else if (read.status == pupildoc::ReadResult::WrongRoot) {
        App::instance().ShowOKDialog(QStringLiteral("Ungültiges Format"),
                                     QStringLiteral("Dies ist kein gültiges Schülerdokument!"), QStringLiteral("OK"));
    } else {
        warning = pupildoc::apply(read.content, *s);
    }
    // A file that could not be read is never overwritten by the empty pupil
    // shown instead: the next save asks for a file.
    if (read.status != pupildoc::ReadResult::Ok) {
        f.clear();
    } else {
        m_seenOnDisk = pupildoc::fingerprint(path);
        App::instance().pupilDocumentUsed(path);
    }
    showPupilInFields();
    dirty = false;
    recoveryCopyNotDue();
    tellRatingsToCheck(s.get(), warning);
    initListBox();
}

QString HeadRatingWindow::pupilFullName() const
{
    return s ? (s->getVorname().trimmed() + QLatin1Char(' ') + s->getName().trimmed()).trimmed() : QString();
}

QByteArray HeadRatingWindow::recoveryDocument(QString* error) const
{
    return s ? pupildoc::write(*s, error) : QByteArray();
}

bool HeadRatingWindow::restoreRecoveryCopy(const QByteArray& document, const QString& documentFile,
                                           const QByteArray& seenOnDisk)
{
    init();
    const pupildoc::ReadResult read = pupildoc::parse(document);
    if (read.status != pupildoc::ReadResult::Ok)
        return false;
    const QString warning = pupildoc::apply(read.content, *s);
    f = documentFile;
    m_seenOnDisk = seenOnDisk;
    showPupilInFields();
    initListBox();
    // Brought back, not saved; the copy it came from is the pupil as shown.
    dirty = true;
    recoveryCopyNotDue();
    tellRatingsToCheck(s.get(), warning);
    return true;
}

bool HeadRatingWindow::saveDocument()
{
    if (f.isEmpty())
        return false;
    return writeTo(f);
}

HeadRatingWindow* HeadRatingWindow::windowHolding(const QString& path) const
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<HeadRatingWindow*>(w);
        if (other && other != this && other->isVisible() && other->s && !other->f.isEmpty()
            && files::sameFile(other->f, path))
            return other;
    }
    return nullptr;
}

bool HeadRatingWindow::writeTo(const QString& path)
{
    App& app = App::instance();
    const QPointer<HeadRatingWindow> self(this);
    const QString fileName = App::GetFilenameFromPath(path);
    // One file, one pupil: the other window's next save would replace this pupil.
    if (const HeadRatingWindow* holder = windowHolding(path)) {
        app.ShowOKDialog(QStringLiteral("Sichern nicht möglich"),
                         QStringLiteral("„%1“ ist das Dokument %2, das in einem anderen Fenster geöffnet ist. %3")
                             .arg(fileName, pupilName(*holder->s),
                                  aboutPupil(s.get(),
                                             QStringLiteral("Bitte sichern Sie diesen Schüler unter einem anderen "
                                                            "Namen."),
                                             QStringLiteral("Bitte sichern Sie „%1“ unter einem anderen Namen."))),
                         QStringLiteral("OK"), this);
        return false;
    }
    // Changed by another program (or a colleague on a shared folder) since we
    // read or wrote it: replaced only when the teacher says so.
    if (!f.isEmpty() && !m_seenOnDisk.isEmpty() && files::sameFile(path, f)) {
        const QByteArray now = pupildoc::fingerprint(path);
        if (!now.isEmpty() && now != m_seenOnDisk) {
            const int answer = app.ShowMessageDialog(
                aboutPupil(s.get(), QStringLiteral("„%1“ wurde inzwischen geändert."),
                           QStringLiteral("„%1“ für „%2“ wurde inzwischen geändert."), fileName),
                QStringLiteral("Ein anderes Programm hat das Schülerdokument geändert, seit es hier geöffnet oder "
                               "gesichert wurde. %1")
                    .arg(aboutPupil(s.get(),
                                    QStringLiteral("Soll es trotzdem mit dem Schüler dieses Fensters überschrieben "
                                                   "werden?"),
                                    QStringLiteral("Soll es trotzdem mit „%1“ überschrieben werden?"))),
                QStringLiteral("Überschreiben"), QString(), QStringLiteral("Abbrechen"), this);
            if (answer != 1 || !self)
                return false;
        }
    }
    QString error;
    if (!pupildoc::writeFile(path, *s, &error)) {
        app.ShowOKDialog(QStringLiteral("Sichern fehlgeschlagen"),
                         aboutPupil(s.get(), QStringLiteral("Der Schüler"), QStringLiteral("„%1“")) +
                             QStringLiteral(" konnte nicht in „%1“ gesichert werden: %2").arg(fileName, error),
                         QStringLiteral("OK"), this);
        return false;
    }
    f = path;
    m_seenOnDisk = pupildoc::fingerprint(path);
    app.pupilDocumentUsed(path);
    dirty = false;
    recoveryCopyNotDue();
    app.dropRecoveryCopy(this);
    hideRecoveryWarning();
    return true;
}

QString HeadRatingWindow::askForFile(const QString& proposed)
{
    App& app = App::instance();
    // The dialog holds this window's question; should the window go all the
    // same, its answer goes nowhere.
    const QPointer<HeadRatingWindow> self(this);
    const QString typed = app.services().dialogs->saveFile(this, QString(), pupilFilter(),
                                                           QDir(app.pupilDocumentFolder()).filePath(proposed));
    if (typed.isEmpty() || !self)
        return QString();
    // Without its extension the open dialog would never list the document.
    const QString path = pupildoc::withExtension(typed);
    // The dialog asked about the name as typed, not about this one. (A file
    // another window holds is refused when written, without this question.)
    if (path != typed && QFileInfo::exists(path) && !windowHolding(path)) {
        const int answer = app.ShowMessageDialog(
            aboutPupil(s.get(), QStringLiteral("„%1“ ersetzen?"), QStringLiteral("„%1“ durch „%2“ ersetzen?"),
                       App::GetFilenameFromPath(path)),
            QStringLiteral("In diesem Ordner gibt es schon ein Dokument mit diesem Namen. Soll es ersetzt werden?"),
            QStringLiteral("Ersetzen"), QString(), QStringLiteral("Abbrechen"), this);
        if (answer != 1 || !self)
            return QString();
    }
    return path;
}

bool HeadRatingWindow::doSaveDocument()
{
    if (!f.isEmpty())
        return saveDocument();
    const QString chosen = askForFile(pupildoc::defaultName(*s));
    if (chosen.isEmpty())
        return true;
    return writeTo(chosen);
}

bool HeadRatingWindow::doSaveAsDocument()
{
    const QString proposed = f.isEmpty() ? pupildoc::defaultName(*s) : pupildoc::copyName(f);
    const QString chosen = askForFile(proposed);
    if (chosen.isEmpty())
        return false;
    return writeTo(chosen);
}
