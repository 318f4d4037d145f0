/*
 * A mutex-guarded packet queue that hands packets out in arrival order and, when full, gives up
 * the oldest to make room for the newest.
 */
#include "arlink/KELDAK_Data_Buffer.h"

#include <stdexcept>

namespace arlink {

void KELDAK_Data_Buffer::push(KELDAK_Data&& packet) {
    std::lock_guard<std::mutex> lock(m_lock);
    // A capacity of 0 turns buffering off: the packet is discarded.
    if (m_capacity == 0) {
        return;
    }
    if (!m_packets.empty() && m_packets.size() >= m_capacity) {
        m_packets.pop_front();
    }
    m_packets.push_back(std::move(packet));
}

KELDAK_Data KELDAK_Data_Buffer::pop() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Other consumers may empty the queue between a size call and this one, so callers must be
    // ready for the exception.
    if (m_packets.empty()) {
        throw std::runtime_error("Pop called on empty buffer!");
    }
    KELDAK_Data packet = std::move(m_packets.front());
    m_packets.pop_front();
    return packet;
}

void KELDAK_Data_Buffer::flush() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_packets.clear();
}

std::uint64_t KELDAK_Data_Buffer::size() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_packets.size();
}

void KELDAK_Data_Buffer::set_capacity(std::uint64_t capacity) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only stores the limit; packets already queued stay until they are popped, displaced or
    // flushed.
    m_capacity = capacity;
}

std::uint64_t KELDAK_Data_Buffer::get_capacity() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_capacity;
}

} // namespace arlink
