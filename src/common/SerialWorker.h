#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelda {

// One thread of its own that runs the jobs handed to it one at a time, in order, for work that may
// block for seconds and must not do so on the GUI thread. The hand-over uses standard locks only, so
// ThreadSanitizer sees every job's data cross the threads.
class SerialWorker {
public:
    SerialWorker() = default;
    // Waits for the jobs already handed over, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);
    // Whether a job is waiting or running.
    bool busy() const;
    // Returns once no job is waiting or running.
    void waitIdle();

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kelda
