#pragma once
// A window that shows which program receives the transfers (its target label)
// and the link lock (the picture of its lock button): the main window and
// every open conduct-grade window. Each registers itself with
// App::registerTargetDisplay when it is made and unregisters itself
// (App::unregisterTargetDisplay) before it goes away.

#include <QString>

class QAbstractButton;

// The busy notice of the main window's target label during a capture.
inline const QString kBusyGettingTargetName = QStringLiteral("Zielanwendung wird gesucht....");

class TargetDisplay {
public:
    enum class Kind {
        Main,   // the main window: busy notice, told of every change
        Pupil,  // a conduct-grade window
    };

    virtual ~TargetDisplay() = default;

    virtual Kind targetDisplayKind() const = 0;
    // The target label shows the stored target process name (empty name,
    // empty label).
    virtual void ShowTargetProcessName() = 0;
    // The target label shows kBusyGettingTargetName and is repainted at once
    // (QWidget::repaint), since the capture's scripts run right after it.
    // Only the main window shows it; the default does nothing.
    virtual void ShowBusyGettingTargetName() {}
    // The lock button; App sets its icon (closeLock / openlock). May be null.
    virtual QAbstractButton* LockBevelButton() = 0;
};
