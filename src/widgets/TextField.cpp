/*
 * Adapts QLineEdit and QTextEdit for the windows: both relabel their context menu from the menu
 * bar's items, let a key hook take keys first, emit focusLost, and hand the style's frame drawing
 * to refillFrameRing after their normal painting. TextField also holds typed, pasted and dropped
 * text to the limit m_maxTyped through room() and insertLimited(); TextArea binds the menu bar's
 * select-all item to itself.
 */
#include "TextField.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "MenuCommands.h"
#include "UiKit.h"

namespace ui {

namespace {

// The entries of a text control's own menu carry the words of the menu bar's
// "Bearbeiten" menu ("Widerrufen", "Einsetzen", ...), so both menus name each
// step alike; the shortcut after the tab stays as Qt shows it.
void useEditMenuWords(QMenu& menu)
{
    // Without a provider (widgets tested alone) Qt's own wording stays.
    MenuCommands* commands = MenuCommands::get();
    if (!commands)
        return;
    // Pairs the object names of Qt's standard context-menu actions with the menu bar item whose
    // text they take.
    static const std::pair<QLatin1String, QLatin1String> kItems[] = {
        {QLatin1String("edit-undo"), QLatin1String("EditUndo")},
        {QLatin1String("edit-cut"), QLatin1String("EditCut")},
        {QLatin1String("edit-copy"), QLatin1String("EditCopy")},
        {QLatin1String("edit-paste"), QLatin1String("EditPaste")},
        {QLatin1String("edit-delete"), QLatin1String("EditClear")},
        {QLatin1String("select-all"), QLatin1String("EditSelectAll")},
    };
    for (QAction* action : menu.actions()) {
        for (const auto& [entry, item] : kItems) {
            if (action->objectName() != entry)
                continue;
            if (const QAction* menuItem = commands->item(item)) {
                const QString text = action->text();
                const qsizetype tab = text.indexOf(QLatin1Char('\t'));
                // An action text "&Undo\tCtrl+Z" becomes the menu item's text followed by
                // "\tCtrl+Z"; without a tab only the menu item's text remains.
                action->setText(menuItem->text() + (tab >= 0 ? text.mid(tab) : QString()));
            }
        }
    }
}

}  // namespace

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

int TextField::room() const
{
    // A limit of 0 or less means no limit.
    if (m_maxTyped <= 0)
        return INT_MAX;
    // Selected text will be replaced, so it does not count: with limit 10, 8 characters and 3 of
    // them selected, room is 10 - 5 = 5.
    const int kept = int(text().length() - selectedText().length());
    return qMax(0, m_maxTyped - kept);
}

void TextField::insertLimited(const QString& text)
{
    QString line = text;
    // Line breaks become spaces because a line edit holds one line.
    line.replace('\r', ' ').replace('\n', ' ');
    const int allowed = room();
    if (line.length() > allowed)
        line.truncate(allowed);
    // Inserting an empty string still replaces a selection, so an empty paste deletes selected
    // text; without a selection nothing happens.
    if (!line.isEmpty() || hasSelectedText())
        insert(line);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    // The hook sees every key first; returning true consumes it.
    if (m_keyHook && m_keyHook(event))
        return;
    if (m_maxTyped > 0 && !isReadOnly()) {
        if (event->matches(QKeySequence::Paste)) {
            insertLimited(QGuiApplication::clipboard()->text());
            return;
        }
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        // A printable key that would pass the limit is accepted and dropped; Ctrl or Meta
        // combinations and keys without text still reach QLineEdit.
        if (printable && typed.length() > room()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void TextField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    useEditMenuWords(*menu);
    // The menu's paste obeys the limit as typing does.
    for (QAction* action : menu->actions()) {
        if (m_maxTyped > 0 && action->objectName() == QLatin1String("edit-paste")) {
            // The standard paste connection is removed so only the limited insert runs.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { insertLimited(QGuiApplication::clipboard()->text()); });
        }
    }
    // popup() returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextField::dropEvent(QDropEvent* event)
{
    // With a limit, every drop carrying text is handled here and cut to the room; without one
    // QLineEdit handles the drop.
    if (m_maxTyped > 0 && event->mimeData()->hasText()) {
        event->acceptProposedAction();
        insertLimited(event->mimeData()->text());
        return;
    }
    QLineEdit::dropEvent(event);
}

void TextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // The style's frame, with all four sides at every scale.
    QPainter painter(this);
    refillFrameRing(painter, rect(), [this](QPainter& unscaled) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &unscaled, this);
    });
}

TextArea::TextArea(QWidget* parent) : QTextEdit(parent)
{
    // Tab moves the focus instead of typing a tab character.
    setTabChangesFocus(true);
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu's "Alles auswählen" (Ctrl+A) selects the whole text while the
    // area has the focus; the menu takes the key before the area would.
    if (MenuCommands* menu = MenuCommands::get()) {
        menu->bind(this, QStringLiteral("EditSelectAll"), [this] {
            selectAll();
            return true;
        });
        // At each menu update the select-all item is enabled again.
        menu->addEnabler(this, [] {
            if (MenuCommands* commands = MenuCommands::get())
                if (QAction* item = commands->item(QStringLiteral("EditSelectAll")))
                    item->setEnabled(true);
        });
    }
}

void TextArea::keyPressEvent(QKeyEvent* event)
{
    if (m_keyHook && m_keyHook(event))
        return;
    QTextEdit::keyPressEvent(event);
}

void TextArea::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    useEditMenuWords(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextArea::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    emit focusLost();
}

bool TextArea::event(QEvent* event)
{
    // The frame is drawn after QTextEdit's own handling of the paint event, so it lies on top.
    const bool result = QTextEdit::event(event);
    // The style's frame, with all four sides at every scale.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        refillFrameRing(painter, frameRect(), [this](QPainter& unscaled) {
            QStyleOptionFrame option;
            initStyleOption(&option);
            style()->drawControl(QStyle::CE_ShapedFrame, &option, &unscaled, this);
        });
    }
    return result;
}

}  // namespace ui
