// The sentence list and the collect box of the tab "Satzliste".
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>

#include "App.h"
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
    // The append modifier comes from the click's own mouse event. A
    // selection moved by the arrow keys shows its sentence but never
    // collects it: in collect mode only a click or Return appends.
    if (m_sentenceClick) {
        updateSentenceFromList(m_sentenceClickAppends);
        return;
    }
    if (!CollectButton()->isChecked())
        updateSentenceFromList(false);
}

bool SentenceWindow::SentenceListBox_KeyDown(QKeyEvent* key)
{
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !IsSentenceListEditable()
        && SentenceListBox()->selectedRow() >= 0) {
        updateSentenceFromList(false);
        return true;
    }
    return false;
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
        setCollectBoxText(SentenceFromListField()->text() + QLatin1Char(' ') + formed(sentenceTemplate));
    else
        formIntoCollectBox(sentenceTemplate);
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
    // formed sentence.
    SentenceFromListField()->setText(text);
    m_lastFormedCollectText = text;
    m_collectBoxHoldsOneFormed = false;
}

bool SentenceWindow::SentenceListBox_DragRow(int row, QMimeData* drag)
{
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
    if (TabPanel1()->currentIndex() == 0)
        m_collectBoxHoldsRescue = false;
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

// Tells the window, around each mouse press on the sentence list, that a
// click is under way and whether it carries the append modifier.
class ClickWatcher : public QObject {
public:
    using Report = std::function<void(bool pressed, bool appends)>;
    ClickWatcher(QObject* parent, Report report) : QObject(parent), m_report(std::move(report)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const Qt::KeyboardModifiers mods = static_cast<QMouseEvent*>(event)->modifiers();
            m_report(true, mods & (Qt::AltModifier | Qt::ControlModifier));
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            m_report(false, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    Report m_report;
};

}  // namespace

void SentenceWindow::connectMainRoad()
{
    ui::ListBox* list = SentenceListBox();
    auto* watcher = new ClickWatcher(this, [this](bool pressed, bool appends) {
        m_sentenceClick = pressed;
        m_sentenceClickAppends = appends;
    });
    list->viewport()->installEventFilter(watcher);
    list->installEventFilter(watcher);
    list->setKeyHook([this](QKeyEvent* key) { return SentenceListBox_KeyDown(key); });
    connect(SentenceFromListField(), &QTextEdit::textChanged, this, [this] {
        if (SentenceFromListField()->document()->isEmpty())
            m_collectBoxHoldsRescue = false;
    });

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
