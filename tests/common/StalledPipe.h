#pragma once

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

namespace kelda::test {

// A named pipe that no one writes: a reader that opens it as a file blocks until a writer comes. So
// that a test of such a reader fails rather than hangs, a writer does come after `rescueAfter`, opens
// and closes the pipe (the reader sees an empty file) and notes that it had to.
class StalledPipe {
public:
    explicit StalledPipe(const QString& path,
                         std::chrono::milliseconds rescueAfter = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made) {
            m_thread = std::thread([this, rescueAfter] { rescue(rescueAfter); });
        }
    }
    ~StalledPipe() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::unlink(m_path.constData());
    }
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;

    bool made() const { return m_made; }
    // Whether a reader was still blocked on the pipe when the time was up.
    bool rescued() const { return m_rescued; }

private:
    void rescue(std::chrono::milliseconds after) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, after, [this] { return m_done; })) {
            return;
        }
        // Opening for writing without waiting succeeds only while a reader holds the pipe open.
        while (!m_done) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_rescued = true;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; });
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_rescued{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace kelda::test
