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
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        library.problem = QStringLiteral("Quillmark kann keine Datenbank öffnen: Die Bibliothek %1 (SQLCipher) fehlt "
                                         "oder lässt sich nicht laden. Bitte installieren Sie SQLCipher.")
                              .arg(name);
        return library;
    }
    QString missing;
    const auto find = [handle](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, symbol));
        return function != nullptr;
    };
    const auto lookUp = [&](auto& function, const char* symbol) {
        if (!find(function, symbol) && missing.isEmpty())
            missing = QLatin1String(symbol);
    };
#define QM_SQLITE_LOOK_UP(function) lookUp(library.function, #function);
    QM_SQLITE_FUNCTIONS(QM_SQLITE_LOOK_UP)
#undef QM_SQLITE_LOOK_UP
    // Looked up through SQLCipher's own handle: its libcrypto, whatever
    // its name. Without them the keys are left to SQLCipher.
    if (!find(library.sha1.init, "SHA1_Init") || !find(library.sha1.update, "SHA1_Update") ||
        !find(library.sha1.final, "SHA1_Final"))
        library.sha1 = sqlcipherkey::Sha1();
    if (!missing.isEmpty()) {
        // Nothing of a library that lacks a function is ever called.
        ::dlclose(handle);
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
