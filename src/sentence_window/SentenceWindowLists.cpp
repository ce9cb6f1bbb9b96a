// The sentence list and the collect box of the tab "Satzliste".
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "App.h"
#include "Menu.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"
#include "TextDrag.h"

QString SentenceWindow::formed(const QString& sentenceTemplate) const
{
    const bool male = getSex() == QLatin1String("m");
    return App::instance().QM_formSentence(sentenceTemplate, male, getName());
}

bool SentenceWindow::SentenceListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell,
                                                         bool selected)
{
    Q_UNUSED(column);
    Q_UNUSED(selected);
    g.fillRect(cell, App::instance().GetListColor(row % 2 == 0 ? 1 : 2));
    return false;  // the list draws the selection over it
}

void SentenceWindow::SentenceListBox_Change()
{
    // A press selects its row at once, but whether it is a click or the start
    // of a drag shows only later: the collect box takes the sentence when the
    // button comes up without a drag (sentenceListReleased). A selection
    // moved by the arrow keys shows its sentence but never collects it: in
    // collect mode only a click or Return appends.
    if (m_sentenceClick) {
        m_formOnRelease = true;
        return;
    }
    m_rowSelectedUnformed = -1;
    if (!CollectButton()->isChecked())
        updateSentenceFromList(false);
}

void SentenceWindow::sentenceListReleased()
{
    const bool form = m_sentenceClick
                      && (m_formOnRelease
                          || (m_rowSelectedUnformed >= 0 && SentenceListBox()->selectedRow() == m_rowSelectedUnformed));
    const bool appends = m_sentenceClickAppends;
    m_sentenceClick = false;
    m_sentenceClickAppends = false;
    m_formOnRelease = false;
    if (!form)
        return;
    m_rowSelectedUnformed = -1;
    chooseSentence(appends);
}

void SentenceWindow::chooseSentence(bool append)
{
    const int row = SentenceListBox()->selectedRow();
    const bool replaces = !append && !CollectButton()->isChecked();
    if (m_collectBoxHoldsRescue && replaces && row >= 0 && tabs::holdsSentence(SentenceListBox()->cellText(row, 0)))
        tellAboutRescuedText();
    updateSentenceFromList(append);
}

bool SentenceWindow::SentenceListBox_KeyDown(QKeyEvent* key)
{
    const int row = SentenceListBox()->selectedRow();
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || row < 0)
        return false;
    if (!IsSentenceListEditable()) {
        chooseSentence(false);
        return true;
    }
    // In edit mode Return on a row (its editor closed) stores the rows the
    // database refused before, as Return in its editor does.
    if (!rowsNotStored())
        return false;
    if (!SaveSentences())
        keyboardBackToRow(row);
    return true;
}

void SentenceWindow::updateSentenceFromList(bool append)
{
    ui::ListBox* list = SentenceListBox();
    const int row = list->selectedRow();
    if (row < 0)
        return;
    const QString sentenceTemplate = list->cellText(row, 0);
    // An empty row (chosen on the way to a sentence, or to type into in
    // edit mode) and the Du notice are no sentences: the box keeps its text.
    if (!tabs::holdsSentence(sentenceTemplate))
        return;
    const bool appends = append || CollectButton()->isChecked();
    if (m_collectBoxHoldsRescue && !appends)
        return;
    if (appends)
        appendToCollectBox(formed(sentenceTemplate));
    else
        formIntoCollectBox(sentenceTemplate);
}

void SentenceWindow::appendToCollectBox(const QString& formedText)
{
    setCollectBoxText(SentenceFromListField()->text() + QLatin1Char(' ') + formedText);
}

void SentenceWindow::tellAboutRescuedText()
{
    if (m_rescueTold)
        return;
    m_rescueTold = true;
    App::instance().ShowMessageDialog(
        QStringLiteral("Ihr nicht gesicherter Text steht in der Sammelbox."),
        QStringLiteral("Ein Klick auf eine Formulierung ersetzt diesen Text nicht, damit er nicht verloren geht. "
                       "Tragen Sie ihn dort, wo er hingehört, noch einmal ein (mit „Liste änderbar“) oder kopieren "
                       "Sie ihn, und leeren Sie danach die Sammelbox mit dem Papierkorb („Sammelbox löschen“). Bis "
                       "dahin fügen Strg+Klick und „Text sammeln“ eine Formulierung hinten an."),
        QStringLiteral("OK"), QString(), QString(), this);
}

void SentenceWindow::formIntoCollectBox(const QString& sentenceTemplate)
{
    setCollectBoxText(formed(sentenceTemplate));
    m_collectBoxTemplate = sentenceTemplate;
    m_collectBoxHoldsOneFormed = true;
}

void SentenceWindow::setCollectBoxText(const QString& text)
{
    // Whatever else the box receives (a collection, nothing) is no single
    // formed sentence. The text is replaced as one step of the box's own
    // editing, so "Widerrufen" brings back what it held before.
    QTextCursor cursor(SentenceFromListField()->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
    m_lastFormedCollectText = text;
    m_collectBoxHoldsOneFormed = false;
}

bool SentenceWindow::SentenceListBox_DragRow(int row, QMimeData* drag)
{
    // The press that began the drag selected the row but formed nothing;
    // the release belongs to the drag, and a later click on the row forms it.
    if (m_sentenceClick) {
        if (m_formOnRelease)
            m_rowSelectedUnformed = SentenceListBox()->selectedRow();
        m_sentenceClick = false;
        m_formOnRelease = false;
    }
    const QString sentenceTemplate = SentenceListBox()->cellText(row, 0);
    if (!tabs::holdsSentence(sentenceTemplate))
        return false;
    ui::setDragText(*drag, formed(sentenceTemplate));
    return true;
}

void SentenceWindow::SentenceListBox_DoubleClick()
{
    if (IsSentenceListEditable())
        return;
    sentenceDoubleClick();
}

void SentenceWindow::collectBoxHandedOver()
{
    if (TabPanel1()->currentIndex() == 0) {
        m_collectBoxHoldsRescue = false;
        m_rescueTold = false;
    }
}

void SentenceWindow::CollectButton_Action()
{
    resizeCatBrowser();
}

void SentenceWindow::TrashcanButton_Action()
{
    setCollectBoxText(QString());
}

namespace {

// Tells the window, around each press of the left mouse button on the
// sentence list, that a click is under way and whether it carries the append
// modifier; the list ignores the other buttons.
class ClickWatcher : public QObject {
public:
    enum class Step { Pressed, Released, Ended };
    using Report = std::function<void(Step step, bool appends)>;
    ClickWatcher(QObject* parent, Report report) : QObject(parent), m_report(std::move(report)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_report(Step::Pressed, mouse->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_report(Step::Released, false);
            break;
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            m_report(Step::Ended, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    Report m_report;
};

// A text dropped on the collect box from elsewhere (a sentence of the list,
// a text of another program, formatted text of a browser) is added whole at
// the end of the box as plain text, as the collect button adds, never at the
// pointer inside a word; the drop is a copy, so the source keeps its text.
// Text dragged within the box moves as usual.
class CollectBoxDrops : public QObject {
public:
    using Append = std::function<void(const QString& text)>;
    CollectBoxDrops(QTextEdit* box, Append append) : QObject(box), m_box(box), m_append(std::move(append))
    {
        box->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        auto* source = qobject_cast<QWidget*>(drop->source());
        if (source && (source == m_box || m_box->isAncestorOf(source)))
            return false;
        const QString text = ui::droppedText(*drop->mimeData()).trimmed();
        if (text.isEmpty()) {
            // Nothing the box would add; the box does not take it either.
            drop->ignore();
            return true;
        }
        // No drop mark at the pointer: the text goes to the end.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            // The box ends its drag as when the text has left it.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(m_box->viewport(), &leave);
            m_append(text);
        }
        return true;
    }

private:
    QTextEdit* m_box;
    Append m_append;
};

}  // namespace

void SentenceWindow::connectMainRoad()
{
    ui::ListBox* list = SentenceListBox();
    auto* watcher = new ClickWatcher(this, [this](ClickWatcher::Step step, bool appends) {
        switch (step) {
        case ClickWatcher::Step::Pressed:
            m_sentenceClick = true;
            m_sentenceClickAppends = appends;
            m_formOnRelease = false;
            break;
        case ClickWatcher::Step::Released:
            sentenceListReleased();
            break;
        case ClickWatcher::Step::Ended:
            m_sentenceClick = false;
            m_sentenceClickAppends = false;
            m_formOnRelease = false;
            break;
        }
    });
    watcher->setObjectName(QStringLiteral("sentenceClickWatcher"));
    list->viewport()->installEventFilter(watcher);
    list->installEventFilter(watcher);
    m_sentenceClickWatcher = watcher;
    list->setKeyHook([this](QKeyEvent* key) { return SentenceListBox_KeyDown(key); });
    // The list's choices change the collect box: "Widerrufen" with the focus
    // on the list takes the last change there back.
    list->setProperty("qmUndoTarget", QVariant::fromValue<QObject*>(SentenceFromListField()));
    // "Widerrufen" and its Strg+Z follow the box's undo at once (the menu is
    // otherwise worked out anew when the focus moves).
    connect(SentenceFromListField(), &QTextEdit::undoAvailable, this, [] { Menu::instance().update(); });
    connect(SentenceFromListField(), &QTextEdit::textChanged, this, [this] {
        if (SentenceFromListField()->document()->isEmpty()) {
            m_collectBoxHoldsRescue = false;
            m_rescueTold = false;
        }
    });
    new CollectBoxDrops(SentenceFromListField(), [this](const QString& text) { appendToCollectBox(text); });

    platform::Services& services = App::instance().services();
    if (services.input && services.clock && services.drags) {
        m_transferPress = new ui::PressTracker(TransferNumListButton(), services, [this] {
            const QString text = GetTransferSentence();
            collectBoxHandedOver();
            return text;
        });
        connect(m_transferPress, &ui::PressTracker::clicked, this, &SentenceWindow::TransferNumListButton_Action);
    }
}
