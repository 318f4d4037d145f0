#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace arlink {

// The bounded queue between a receive thread and the caller: when full, the oldest packet goes.
// Lowering the capacity removes nothing at once; a capacity of 0 keeps no new packets.
class ARLINK_API KELDAK_Data_Buffer {
public:
    explicit KELDAK_Data_Buffer(std::uint64_t capacity) : m_capacity(capacity) {}

    void push(KELDAK_Data&& packet);
    // Throws std::runtime_error "Pop called on empty buffer!" when there is nothing to pop.
    KELDAK_Data pop();
    void flush();
    std::uint64_t size() const;
    void set_capacity(std::uint64_t capacity);
    std::uint64_t get_capacity() const;

private:
    mutable std::mutex m_lock;
    std::deque<KELDAK_Data> m_packets;
    std::uint64_t m_capacity;
};

} // namespace arlink
