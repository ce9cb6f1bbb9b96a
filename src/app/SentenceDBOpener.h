#pragma once
// Opening a sentence database file. A file counts as a sentence database when
// it is a regular file that opens with the program's key or, as a plain
// SQLite file, without one, holds the sentence table and has whole pages; a
// plain file stays plain. A file that does not open is told by what it is,
// in the teacher's words. One file can be opened ahead on a worker thread, so
// that start-up makes the main window meanwhile.

#include <QString>
#include <future>
#include <memory>

#include "SentenceDatabase.h"

class SentenceDBOpener {
public:
    SentenceDBOpener() = default;
    SentenceDBOpener(const SentenceDBOpener&) = delete;
    SentenceDBOpener& operator=(const SentenceDBOpener&) = delete;

    // Where the keys derived for encrypted sentence databases are kept, so
    // that a later start derives none: a folder in the program's cache folder
    // under the user's home (XDG_CACHE_HOME).
    static QString keyCacheFolder();
    // A connection to the sentence database at the absolute `path`; none when
    // it does not open, and `problem` then says why. The file is left as it is.
    static std::unique_ptr<SentenceDatabase> open(const QString& path, QString* problem);
    // Empty when `path` would open as the sentence database; else what is
    // wrong with it. Nothing is kept open.
    static QString check(const QString& path);

    // Starts opening the absolute `path` on a worker thread; a connection
    // opened ahead before and not taken is closed.
    void startAhead(const QString& path);
    bool openingAhead() const { return m_ahead.valid(); }
    // The connection opened ahead to `path`, once the worker has ended; none
    // when nothing was opened ahead, it was another file (that one is closed)
    // or it did not open.
    std::unique_ptr<SentenceDatabase> takeOpenedAhead(const QString& path);

private:
    static std::unique_ptr<SentenceDatabase> openWithKeysIn(const QString& path, const QString& keyCache,
                                                            QString* problem);
    struct OpenedAhead {
        QString path;
        std::unique_ptr<SentenceDatabase> db;  // none when it did not open
    };
    std::future<OpenedAhead> m_ahead;
};
