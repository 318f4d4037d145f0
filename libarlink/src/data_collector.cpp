#include "arlink/data_collector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>

namespace arlink {

namespace {

// A whole range-velocity map fits, so a large packet arrives in few receives.
constexpr std::int32_t receiveBufferBytes = 524288;
// The longest a readiness wait holds the collect lock.
constexpr long readyWaitMicroseconds = 200000;
// A radar that sends garbage without pause still gets one line this often.
constexpr std::chrono::seconds framingReportInterval{1};

} // namespace

// The framer's view of the data port: what the socket delivers, for as long as collection is on.
class data_collector::socket_source {
public:
    explicit socket_source(data_collector& collector) : m_collector(collector) {}

    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        const auto want = static_cast<std::int32_t>(
            std::min<std::size_t>(count, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
        return m_collector.m_socket.Receive(into, want);
    }
    // Only what the socket already holds, so that a packet is never held back waiting for the next.
    std::int64_t receiveQueued(std::uint8_t* into, std::size_t count) {
        const std::size_t queued = std::min<std::size_t>(count, m_collector.m_socket.BytesAvailable());
        return queued == 0 ? 0 : receive(into, queued);
    }
    bool active() const { return m_collector.m_collect.load(); }

private:
    data_collector& m_collector;
};

data_collector::data_collector(std::string ip, std::uint16_t port, std::string tag, std::uint32_t maxPacket,
                               std::shared_ptr<KELDAK_Data_Buffer> buffer,
                               std::shared_ptr<KELDAK_Data_Saver> saver)
    : m_ip(std::move(ip)), m_port(port), m_framer(std::move(tag), maxPacket), m_buffer(std::move(buffer)),
      m_saver(std::move(saver)), m_thread(&data_collector::data_catcher, this) {}

data_collector::~data_collector() {
    set_collect(false);
    {
        std::lock_guard<std::mutex> lock(m_collectLock);
        m_stop.store(true);
    }
    m_collectWake.notify_all();
    m_thread.join();
}

void data_collector::set_collect(bool collect) {
    std::lock_guard<std::mutex> control(m_controlLock);
    setCollectLocked(collect);
}

void data_collector::setCollectLocked(bool collect) {
    if (m_collect.load() == collect) {
        return;
    }
    if (collect) {
        std::lock_guard<std::mutex> lock(m_collectLock);
        const std::int32_t timeout = m_connectTimeout.load();
        if (timeout > 0) {
            m_socket.Connect(m_ip, m_port, timeout);
        } else {
            m_socket.Connect(m_ip, m_port);
        }
        m_socket.setReceiveBufferSize(receiveBufferBytes);
        m_socket.setReceiveTimeout(0);
        // Bytes left over from an earlier connection begin nothing on this one.
        m_framer.reset();
        ++m_generation;
        m_collect.store(true);
        m_collectWake.notify_all();
        return;
    }
    // Clear the flag and shut the socket down before waiting for the lock: a read in progress
    // then ends at once instead of holding the caller until its packet is complete.
    m_collect.store(false);
    m_socket.Shutdown();
    std::lock_guard<std::mutex> lock(m_collectLock);
    m_buffer->flush();
    m_socket.Disconnect();
    m_collectWake.notify_all();
}

void data_collector::closeAfterFailure(std::uint64_t generation, const std::string& reason) {
    std::lock_guard<std::mutex> control(m_controlLock);
    if (!m_collect.load() || generation != m_generation) {
        return;
    }
    std::fprintf(stderr, "Exception thrown while collecting data:\n%s\nClosing data port.\n", reason.c_str());
    setCollectLocked(false);
}

void data_collector::set_save(bool save) {
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    m_save.store(save);
    if (!save) {
        m_saver->save();
    }
}

void data_collector::set_chunk(bool chunking) {
    m_saver->set_chunk(chunking);
}

bool data_collector::get_chunk() const {
    return m_saver->get_chunk();
}

void data_collector::noteFramingError(const std::string& failure) {
    const auto now = std::chrono::steady_clock::now();
    if (m_framingErrors == 0) {
        m_burstStart = now;
    }
    ++m_framingErrors;
    m_lastFramingError = failure;
    if (now - m_burstStart >= framingReportInterval) {
        reportFramingErrors();
    }
}

void data_collector::reportFramingErrors() {
    if (m_framingErrors == 0) {
        return;
    }
    std::fprintf(stderr, "%s (%llu in this burst)\n", m_lastFramingError.c_str(),
                 static_cast<unsigned long long>(m_framingErrors));
    m_framingErrors = 0;
}

KELDAK_Data data_collector::getPacket() {
    socket_source source(*this);
    return m_framer.getPacket(source);
}

void data_collector::data_pusher(KELDAK_Data&& packet) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_saveLock);
        if (m_save.load()) {
            m_saver->push(packet);
        }
    }
    m_buffer->push(std::move(packet));
}

void data_collector::data_catcher() {
    for (;;) {
        std::unique_lock<std::mutex> lock(m_collectLock);
        if (!m_collect.load()) {
            reportFramingErrors();
        }
        m_collectWake.wait(lock, [this] { return m_collect.load() || m_stop.load(); });
        if (m_stop.load()) {
            reportFramingErrors();
            return;
        }
        // Bytes the framer read beyond the last packet may hold whole packets already.
        if (!m_framer.hasPending() && !m_socket.DataAvailable(0, readyWaitMicroseconds)) {
            // A quiet moment ends a burst of framing errors.
            reportFramingErrors();
            continue;
        }
        const std::uint64_t generation = m_generation;
        std::string failure;
        try {
            KELDAK_Data packet = getPacket();
            // So does a good packet.
            reportFramingErrors();
            data_pusher(std::move(packet));
            continue;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        lock.unlock();
        // Failures after collection was switched off are that switch itself.
        if (!m_collect.load() || failure.find("10058") != std::string::npos) {
            continue;
        }
        if (failure.find("Resync") != std::string::npos) {
            // Damage (a refused length, or a run of lone headers) is worth a line, one per burst
            // with its count, so that a radar sending garbage cannot flood standard error.
            noteFramingError(failure);
            continue;
        }
        closeAfterFailure(generation, failure);
    }
}

} // namespace arlink
