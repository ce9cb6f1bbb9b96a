#pragma once
// Deletes every top-level window a test left behind, so that the next test
// starts with none (window singletons notice through their QPointer).

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace testsupport {

inline void deleteTopLevelWindows()
{
    // Deleting a window can delete others (its dialogs): guarded pointers
    // skip those.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::processEvents();
}

}  // namespace testsupport
