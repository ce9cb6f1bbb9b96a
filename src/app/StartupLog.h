#pragma once
// Time marks of the start, to see where it spends its time:
//
//     QT_LOGGING_RULES="quillmark.startup.debug=true" quillmark
//
// prints one line per milestone on standard error, e.g.
// "quillmark.startup: 41.7 ms: application object made", the milliseconds
// counted from the moment main was entered. The first line, "main entered",
// also gives the monotonic clock's reading (CLOCK_MONOTONIC, in ms) then, so
// a program that started this one can add the time before main
// (bench/startup_speed does). Off by default; a mark then costs one check.

#include <QLoggingCategory>

#include "SqlDatabase.h"

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace startup {

// The first mark, first thing in main: starts the clock of the marks.
void markMainEntered();
// A milestone reached. Marks made before markMainEntered() (an application
// object made without main, as in tests) count from the first of them.
void mark(const char* what);
// A database opened, and where its key came from.
void markDatabaseOpen(const char* what, SqlDatabase::KeyOrigin origin);
// Marks `what` once `window` has been painted for the first time.
void markFirstPaint(QWidget* window, const char* what);

}  // namespace startup
