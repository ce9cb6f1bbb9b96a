/*
 * Loads the SQLCipher shared library at run time with dlopen and fills the SqliteLibrary table by
 * looking up each function named in QM_SQLITE_FUNCTIONS. A library that cannot be loaded, or lacks
 * a function, yields a table with only its German problem text set. sqliteLibrary() keeps the
 * outcome of the first load in a function-local static that every later caller shares.
 */
#include "SqliteLibrary.h"

#include <dlfcn.h>
#include <type_traits>

#ifndef QM_SQLCIPHER_SONAME
#error "QM_SQLCIPHER_SONAME names the SQLCipher library to load (set by src/sentence_db/CMakeLists.txt)"
#endif

SqliteLibrary loadSqliteLibrary(const char* soname)
{
    SqliteLibrary library;
    const QString name = QStringLiteral("„%1“").arg(QString::fromLocal8Bit(soname));
    // RTLD_NOW resolves the library's own undefined symbols at once, so a broken library fails
    // here rather than at its first call.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        library.problem = QStringLiteral("Quillmark kann keine Datenbank öffnen: Die Bibliothek %1 (SQLCipher) fehlt "
                                         "oder lässt sich nicht laden. Bitte installieren Sie SQLCipher.")
                              .arg(name);
        return library;
    }
    QString missing;
    // Only the first missing symbol goes into the message, but the look-up still runs for every
    // function.
    const auto lookUp = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, symbol));
        if (!function && missing.isEmpty())
            missing = QLatin1String(symbol);
    };
#define QM_SQLITE_LOOK_UP(function) lookUp(library.function, #function);
    QM_SQLITE_FUNCTIONS(QM_SQLITE_LOOK_UP)
#undef QM_SQLITE_LOOK_UP
    if (!missing.isEmpty()) {
        // Nothing of a library that lacks a function is ever called.
        ::dlclose(handle);
        // The reset drops the pointers already found, so no pointer into the closed library
        // remains.
        library = SqliteLibrary();
        library.problem = QStringLiteral("Quillmark kann keine Datenbank öffnen: Der Bibliothek %1 (SQLCipher) fehlt "
                                         "die Funktion „%2“. Bitte installieren Sie SQLCipher neu.")
                              .arg(name, missing);
    }
    return library;
}

const char* sqliteLibraryName()
{
    return QM_SQLCIPHER_SONAME;
}

const SqliteLibrary& sqliteLibrary()
{
    // A function-local static: the first caller loads, any other waits.
    static const SqliteLibrary library = loadSqliteLibrary(QM_SQLCIPHER_SONAME);
    return library;
}
