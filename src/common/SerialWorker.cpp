/*
 * post() queues jobs under m_mutex and run() takes them off on the worker thread; m_wake signals
 * new work or the stop, m_idle that the queue has drained. A job must not call waitIdle():
 * m_running stays true during the job, so it would wait forever.
 */
#include "common/SerialWorker.h"

namespace kelda {

SerialWorker::~SerialWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Started with the first job: most workers are never needed.
        if (!m_thread.joinable()) {
            m_thread = std::thread(&SerialWorker::run, this);
        }
    }
    m_wake.notify_one();
}

bool SerialWorker::busy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running || !m_jobs.empty();
}

void SerialWorker::waitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_running && m_jobs.empty(); });
}

void SerialWorker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Tests the queue rather than m_stopping, so that jobs queued before the stop still run.
        if (m_jobs.empty()) {
            return; // stopping, and nothing left to run
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        // Unlocked while the job runs, so that post() and busy() do not block on it.
        lock.unlock();
        job();
        lock.lock();
        m_running = false;
        if (m_jobs.empty()) {
            m_idle.notify_all();
        }
    }
}

} // namespace kelda
