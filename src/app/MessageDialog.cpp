/*
 * Builds the warning message box from up to three captions and turns the button that ended it into
 * 1, 0 or -1. The constructor adds the buttons and keeps pointers to them. After the dialog has
 * run, answer() compares clickedButton() with those pointers. keyPressEvent and closeEvent refuse
 * Escape and the window's close button when no cancel button was added, so that dialog ends only
 * through one of its buttons.
 */
#include "MessageDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

MessageDialog::MessageDialog(const QString& message, const QString& explanation,
                             const QString& actionCaption, const QString& alternateCaption,
                             const QString& cancelCaption, QWidget* parent)
    : QMessageBox(parent)
{
    setObjectName("MessageDialog");
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    m_action = addButton(actionCaption, QMessageBox::AcceptRole);
    m_action->setObjectName("ActionButton");
    // An empty caption adds no button and leaves its pointer null; answer, keyPressEvent and
    // closeEvent all test that null to tell which buttons exist.
    if (!cancelCaption.isEmpty()) {
        m_cancel = addButton(cancelCaption, QMessageBox::RejectRole);
        m_cancel->setObjectName("CancelButton");
    }
    if (!alternateCaption.isEmpty()) {
        m_alternate = addButton(alternateCaption, QMessageBox::DestructiveRole);
        m_alternate->setObjectName("AlternateButton");
    }
    setText(message);
    setInformativeText(explanation);
    // Database texts and names are never markup.
    if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    setDefaultButton(qobject_cast<QPushButton*>(m_action));
    // Without a cancel button there is nothing for Escape to press; QMessageBox
    // would otherwise pick one of the other buttons.
    setEscapeButton(m_cancel);
    if (parent)
        setWindowModality(Qt::WindowModal);
}

int MessageDialog::answer() const
{
    QAbstractButton* clicked = clickedButton();
    if (clicked && clicked == m_action)
        return 1;
    if (clicked && clicked == m_alternate)
        return 0;
    if (clicked && clicked == m_cancel)
        return -1;
    // Reached when the dialog ended without a click, for instance through code calling done() or
    // reject(). A dialog with a cancel button then reads as cancelled (-1), one without reads as
    // the action (1).
    return m_cancel ? -1 : 1;
}

void MessageDialog::keyPressEvent(QKeyEvent* event)
{
    // Swallowing the key keeps QMessageBox's own Escape handling from closing the dialog; with a
    // cancel button the base class presses it.
    if (event->key() == Qt::Key_Escape && !m_cancel) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void MessageDialog::closeEvent(QCloseEvent* event)
{
    // With no cancel button, a close request is refused until some button has been clicked; with
    // one, the base class treats the close as cancel.
    if (!m_cancel && !clickedButton()) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}
