#pragma once

#include <condition_variable>
#include <mutex>

namespace kelda::test {

// Stands in for the data indication a packet buffer's reader waits on. Sticky, so an indication sent
// while the reader is still busy, or just before it waits, is not lost.
class Wakeup {
public:
    void post() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_posted = true;
        m_cv.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_posted; });
        m_posted = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_posted = false;
};

} // namespace kelda::test
