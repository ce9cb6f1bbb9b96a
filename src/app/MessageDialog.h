#pragma once
// The three-button message dialog of App::ShowMessageDialog: caution icon,
// message, explanation, an action button (default, Return), an optional
// alternate button and an optional cancel button (Escape). Every way of
// dismissing it is one of its buttons: Escape and the window's close button
// are the cancel button when there is one, and otherwise do nothing.

#include <QMessageBox>

class MessageDialog : public QMessageBox {
    Q_OBJECT
public:
    MessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                  const QString& alternateCaption, const QString& cancelCaption, QWidget* parent);

    QAbstractButton* actionButton() const { return m_action; }
    QAbstractButton* alternateButton() const { return m_alternate; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    // 1 action, 0 alternate, -1 cancel. When no button closed the dialog, the
    // cancel button's answer when there is one, else the action's.
    int answer() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAbstractButton* m_action = nullptr;
    QAbstractButton* m_alternate = nullptr;
    QAbstractButton* m_cancel = nullptr;
};
