/*
 * Runs every store operation of the recovery copies on one worker thread fed by a job queue, so
 * the owner's thread only queues work and hears results later. post() appends a job under m_mutex
 * and run() takes jobs strictly in queue order, so copies and deletions of one key land in the
 * order they were handed over. keep() claims an id for a key on first use and records it in m_ids,
 * which only the worker touches while jobs are pending. Outcomes are collected in m_told and
 * delivered on the owner's thread, either by a queued call on m_receiver or by finish().
 * takeUnheld() and finish() first wait for an empty queue and an idle worker.
 */
#include "RecoveryKeeper.h"

#include <exception>

namespace recovery {

// m_folder is declared before m_store, so it is copied before `folder` is moved into the store;
// m_worker is declared last, so the thread starts only once every member it uses exists.
Keeper::Keeper(QString folder) : m_folder(folder), m_store(std::move(folder)), m_worker([this] { run(); }) {}

Keeper::~Keeper()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the worker's wait predicate cannot miss it; run() returns only
        // when the queue is empty, so jobs handed over before destruction are still done before
        // join().
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void Keeper::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void Keeper::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // On stop with jobs left, the loop goes on and drains them; it returns only when
            // stopped and the queue is empty.
            m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;  // stopped, everything done
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the same lock as the pop, so waitUntilIdle() never sees an empty queue
            // while a job is still running.
            m_busy = true;
        }
        // One job that fails (memory, say) costs that job only: the worker
        // goes on with the next and is not left busy.
        try {
            job();
        } catch (const std::exception& e) {
            qWarning("Quillmark: a recovery copy step failed: %s", e.what());
        } catch (...) {
            qWarning("Quillmark: a recovery copy step failed");
        }
        {
            const std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        // notify_all because waitUntilIdle() and the worker wait on the same condition variable.
        m_changed.notify_all();
    }
}

void Keeper::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void Keeper::keep(Key key, Copy copy, Done done)
{
    // The lambda is mutable so `copy.id` can be set on the captured copy.
    post([this, key, copy = std::move(copy), done = std::move(done)]() mutable {
        Outcome outcome;
        try {
            const auto known = m_ids.find(key);
            // A new id is claimed when the key has none yet or the store no longer holds it; if
            // claim() fails, nothing is written and the outcome keeps written = false with claim's
            // error.
            if (known == m_ids.end() || !m_store.holds(known->second)) {
                const QString id = m_store.claim(&outcome.error);
                if (!id.isEmpty())
                    m_ids[key] = id;
            }
            if (m_ids.count(key) && m_store.holds(m_ids[key])) {
                copy.id = m_ids[key];
                outcome.written = m_store.write(copy, &outcome.error);
            }
        } catch (const std::exception& e) {
            outcome.written = false;
            outcome.error = QStringLiteral("Unerwarteter Fehler (%1).").arg(QString::fromLocal8Bit(e.what()));
        }
        outcome.lockTrouble = m_store.lockTrouble();
        if (!done)
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_told.emplace_back(std::move(done), outcome);
        }
        // Several outcomes can pile up before the queued tell() runs; one tell() delivers them
        // all, and a later one may find the list empty because finish() already delivered it.
        QMetaObject::invokeMethod(&m_receiver, [this] { tell(); }, Qt::QueuedConnection);
    });
}

void Keeper::tell()
{
    std::vector<std::pair<Done, Outcome>> told;
    {
        const std::lock_guard lock(m_mutex);
        // Swapped out so the callbacks run without the lock held and may hand over new jobs
        // themselves.
        told.swap(m_told);
    }
    for (const auto& [done, outcome] : told)
        done(outcome);
}

void Keeper::drop(Key key)
{
    post([this, key] {
        if (const auto known = m_ids.find(key); known != m_ids.end()) {
            m_store.remove(known->second);
            m_ids.erase(known);
        }
    });
}

void Keeper::release(Key key)
{
    post([this, key] {
        if (const auto known = m_ids.find(key); known != m_ids.end()) {
            m_store.release(known->second);
            m_ids.erase(known);
        }
    });
}

void Keeper::finish()
{
    waitUntilIdle();
    // Delivered directly, as the owner's event loop may not run again at the end of the program.
    tell();
}

std::vector<std::pair<Keeper::Key, Copy>> Keeper::takeUnheld(QStringList* unreadable)
{
    waitUntilIdle();
    std::vector<std::pair<Key, Copy>> taken;
    // The worker is idle here, so the store and m_ids are used on the calling thread; each copy
    // gets a fresh key mapped to its id, so a later keep() of that key writes over it.
    for (const Copy& copy : m_store.takeUnheld(unreadable)) {
        const Key key = newKey();
        m_ids[key] = copy.id;
        taken.emplace_back(key, copy);
    }
    return taken;
}

}  // namespace recovery
