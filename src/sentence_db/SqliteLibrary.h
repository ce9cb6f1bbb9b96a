#pragma once
// The SQLCipher library is loaded on the first database open, not with the
// program: a start whose library is missing still tells the teacher so in
// German words, and the loading costs no start before main runs (a start
// opens the database on a worker thread while the main window is made).
//
// SqlDatabase calls the engine only through the table of functions below.
// sqlite3.h stays for the engine's types and constants.

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#endif
#include <sqlite3.h>

#include <QString>

// Every function of the engine that SqlDatabase uses, under its own name.
#define QM_SQLITE_FUNCTIONS(X)                                                                                       \
    X(sqlite3_bind_blob)                                                                                             \
    X(sqlite3_bind_double)                                                                                           \
    X(sqlite3_bind_int64)                                                                                            \
    X(sqlite3_bind_null)                                                                                             \
    X(sqlite3_bind_parameter_count)                                                                                  \
    X(sqlite3_bind_text)                                                                                             \
    X(sqlite3_busy_timeout)                                                                                          \
    X(sqlite3_changes)                                                                                               \
    X(sqlite3_close_v2)                                                                                              \
    X(sqlite3_column_blob)                                                                                           \
    X(sqlite3_column_bytes)                                                                                          \
    X(sqlite3_column_count)                                                                                          \
    X(sqlite3_column_double)                                                                                         \
    X(sqlite3_column_name)                                                                                           \
    X(sqlite3_column_text)                                                                                           \
    X(sqlite3_column_type)                                                                                           \
    X(sqlite3_db_readonly)                                                                                           \
    X(sqlite3_errcode)                                                                                               \
    X(sqlite3_errmsg)                                                                                                \
    X(sqlite3_exec)                                                                                                  \
    X(sqlite3_extended_errcode)                                                                                      \
    X(sqlite3_extended_result_codes)                                                                                 \
    X(sqlite3_finalize)                                                                                              \
    X(sqlite3_get_autocommit)                                                                                        \
    X(sqlite3_key)                                                                                                   \
    X(sqlite3_open_v2)                                                                                               \
    X(sqlite3_prepare_v2)                                                                                            \
    X(sqlite3_reset)                                                                                                 \
    X(sqlite3_step)

struct SqliteLibrary {
#define QM_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
    QM_SQLITE_FUNCTIONS(QM_SQLITE_MEMBER)
#undef QM_SQLITE_MEMBER

    // Why the library is not usable, in German words for the teacher (it
    // names the library, or the function it lacks); empty when it is loaded
    // and every function above was found.
    QString problem;

    bool loaded() const { return problem.isEmpty(); }
};

// Loads the library of that name (a file name as the dynamic linker looks it
// up, such as "libsqlcipher.so.0") and looks up every function. The library
// stays loaded for the rest of the run.
SqliteLibrary loadSqliteLibrary(const char* soname);

// The program's SQLCipher library, loaded at the first call (from any thread;
// the others wait for it) and kept, also when it could not be loaded.
const SqliteLibrary& sqliteLibrary();

// The name the program loads it by.
const char* sqliteLibraryName();
