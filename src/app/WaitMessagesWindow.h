#pragma once
// The please-wait notice: a message and a spinning wheel, shown without
// blocking while a window does long work on the main thread and hidden when
// the work is done. One instance; callers set MessageText's text, show() and
// hide() it. It has no way to be closed by the user.

#include <QWidget>

class QLabel;
class QTimer;

// A small spinning wheel; it turns while it is visible and events run.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_step = 0;
};

class WaitMessagesWindow : public QWidget {
    Q_OBJECT
public:
    // The one instance, made invisible on first use.
    static WaitMessagesWindow& instance();
    static bool exists();

    QLabel* MessageText = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WaitMessagesWindow();
};
