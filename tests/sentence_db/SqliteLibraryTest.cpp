// The SQLCipher library, loaded by its name at the first database open rather
// than with the program.

#include <QFile>
#include <gtest/gtest.h>

#include "AloneInProcess.h"
#include "SqlDatabase.h"
#include "SqliteLibrary.h"
#include "TempDir.h"

namespace {

bool sqlcipherMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsqlcipher");
}

#define QM_COUNT_ONE(function) +1
constexpr int kFunctions = 0 QM_SQLITE_FUNCTIONS(QM_COUNT_ONE);
#undef QM_COUNT_ONE

// The functions of the table that were found.
int functionsFound(const SqliteLibrary& library)
{
    int found = 0;
#define QM_COUNT_FOUND(function) found += library.function != nullptr;
    QM_SQLITE_FUNCTIONS(QM_COUNT_FOUND)
#undef QM_COUNT_FOUND
    return found;
}

}  // namespace

// Loading SQLCipher and libcrypto costs every start; the first open loads it.
TEST(SqliteLibrary, TheLibraryIsLoadedOnlyByTheFirstOpen)
{
    // An earlier test of this process may have opened a database.
    if (sqlcipherMapped() && !alone::inOwnProcess()) {
        EXPECT_TRUE(alone::passesInOwnProcess());
        return;
    }
    EXPECT_FALSE(sqlcipherMapped()) << "loaded with the program";
    TempDir tmp;
    SqlDatabase db;
    db.setDatabaseFile(tmp.file("neu.avo"));
    db.setEncryptionKey(QByteArrayLiteral("test key"));
    ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
    EXPECT_TRUE(sqlcipherMapped());
}

// The program's library loads with every function, and it is SQLCipher, not
// plain SQLite; a library that is missing or is not SQLCipher is told in
// German words that name it, with no function to call.
TEST(SqliteLibrary, LoadsTheProgramsLibraryAndTellsWhyAnotherFails)
{
    const SqliteLibrary& library = sqliteLibrary();
    ASSERT_TRUE(library.loaded()) << library.problem.toStdString();
    EXPECT_EQ(&library, &sqliteLibrary()) << "loaded once";
    EXPECT_EQ(functionsFound(library), kFunctions);
    sqlite3* handle = nullptr;
    ASSERT_EQ(library.sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(library.sqlite3_prepare_v2(handle, "PRAGMA cipher_version", -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(library.sqlite3_step(stmt), SQLITE_ROW) << "no SQLCipher";
    library.sqlite3_finalize(stmt);
    library.sqlite3_close_v2(handle);

    struct Case {
        const char* soname;
        QString told;
    };
    const Case cases[] = {
        {"libquillmark-absent.so.0",
         QStringLiteral("Quillmark kann keine Datenbank öffnen: Die Bibliothek „libquillmark-absent.so.0“ "
                        "(SQLCipher) fehlt oder lässt sich nicht laden. Bitte installieren Sie SQLCipher.")},
        // The C library is there but has none of the engine's functions.
        {"libc.so.6",
         QStringLiteral("Quillmark kann keine Datenbank öffnen: Der Bibliothek „libc.so.6“ (SQLCipher) fehlt die "
                        "Funktion „sqlite3_bind_blob“. Bitte installieren Sie SQLCipher neu.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        const SqliteLibrary other = loadSqliteLibrary(c.soname);
        EXPECT_FALSE(other.loaded());
        EXPECT_EQ(other.problem.toStdString(), c.told.toStdString());
        EXPECT_EQ(functionsFound(other), 0);
    }
    // By its name once more: the same library, already loaded, loads again.
    EXPECT_TRUE(loadSqliteLibrary(sqliteLibraryName()).loaded());
}
