#pragma once
// A FIFO where a program reads a file: opened for reading the usual way, it
// waits for a writer, for ever. The watch makes one at `path` and, should a
// reader still wait after `patienceMs`, opens it for writing itself, so the
// reader goes on (reading an empty file) and the test ends; released() then
// tells that it had to. The FIFO goes with the watch.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWatch {
public:
    explicit FifoWatch(const QString& path, int patienceMs = 5000) : FifoWatch(QFile::encodeName(path), patienceMs) {}
    // The path as its bytes, for a name in another encoding than the system's.
    explicit FifoWatch(const QByteArray& path, int patienceMs = 5000)
        : m_path(path), m_made(::mkfifo(m_path.constData(), 0600) == 0)
    {
        if (m_made)
            m_thread = std::thread([this, patienceMs] { watch(std::chrono::milliseconds(patienceMs)); });
    }
    ~FifoWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_made)
            ::unlink(m_path.constData());
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool made() const { return m_made; }
    bool released() const { return m_released; }

private:
    void watch(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        if (m_ended.wait_for(lock, patience, [this] { return m_done; }))
            return;
        while (!m_done) {
            // Opens only while a reader waits; closed at once, the reader
            // reads the end.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
            m_ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    QByteArray m_path;
    bool m_made;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};
