#pragma once
// The recovery copies of the running program, written and synced on a worker
// thread of their own, so that no copy holds up a keystroke or a paint (a
// synced write takes tens of milliseconds on a busy machine, more on a
// network home).
//
// The main thread takes the copy's content (the window's document) and hands
// the bytes over; the worker does every file step in the order handed over,
// so a later copy of a pupil never lands before an earlier one. Each pupil's
// copy is known by a key; its name in the folder is claimed by the worker at
// the first copy. Whether a copy was written is told on the thread that made
// the keeper, from its event loop (or in finish()). A deletion is handed
// over as well and done after the copies handed over before it, so no
// pending write brings a saved or discarded pupil back, and a save never
// waits for the disk; only finish() (the end of the program) and
// takeUnheld() (the start) wait for the worker. A job that fails with an
// exception is told (a copy as not written) and the worker goes on.
//
// Written with the standard library's thread, lock and condition, whose
// handing over ThreadSanitizer follows.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "RecoveryCopies.h"

namespace recovery {

class Keeper {
public:
    using Key = quint64;
    struct Outcome {
        bool written = false;
        QString error;        // why not, in German words
        QString lockTrouble;  // Store::lockTrouble() once known
    };
    using Done = std::function<void(const Outcome&)>;

    explicit Keeper(QString folder);
    // Writes what was handed over, then lets go of the copies held: they stay
    // for the next start.
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
    QString folder() const { return m_folder; }

    // A pupil whose copy is not claimed yet.
    Key newKey() { return m_nextKey++; }
    // Writes `copy` (its id is the worker's to set) as the copy of `key`,
    // after everything handed over before; `done` hears how it went.
    void keep(Key key, Copy copy, Done done = {});
    // Deletes the copy of `key` once the copies handed over before are
    // written; returns at once.
    void drop(Key key);
    // Lets go of the copy of `key` without deleting it, in the same order.
    void release(Key key);
    // Waits until everything handed over is done and tells what is waiting.
    void finish();
    // Store::takeUnheld, each copy under a key of its own; waits as finish().
    std::vector<std::pair<Key, Copy>> takeUnheld(QStringList* unreadable = nullptr);
    QString fileOf(const QString& id) const { return m_store.fileOf(id); }

private:
    void post(std::function<void()> job);
    // Until the worker has done all it was given; then the store is the
    // calling thread's until it hands over the next job.
    void waitUntilIdle();
    void run();
    void tell();

    const QString m_folder;
    Store m_store;                 // the worker's, or the caller's while idle
    std::map<Key, QString> m_ids;  // key → the id claimed; as m_store
    Key m_nextKey = 1;             // the owner's thread only

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::vector<std::pair<Done, Outcome>> m_told;
    QObject m_receiver;  // lives on the owner's thread: tell() runs there
    std::thread m_worker;
};

}  // namespace recovery
