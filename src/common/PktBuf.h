#pragma once

#include "common/IPktReader.h"
#include "common/Log.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace kelda {

// Fixed ring of N packets of one record type between one writer and up to MAX_READER readers, each with
// its own read position. The writer never advances onto a position that an active reader still has to
// read, so no unread packet is ever overwritten and the slowest reader holds the writer back.
//
// Writing one packet:
//   1. lock (or try_lock / try_lock_for), isFull, getWriterId if the writer checks it, unlock;
//      when full the packet is not written;
//   2. fill getWritePkt() without the lock: no reader reads that slot before it is published;
//   3. advanceWrite(writerId, notify) publishes it and tells every reader that had read everything.
//
// The slots are never initialised as a whole: buffers of hundreds of megabytes sit in static models, and
// their untouched pages must stay uncommitted. An owner therefore needs a user-provided constructor too,
// since value-initialising an owner without one would zero every slot.
template <typename T, uint32_t N> class PktBuf final : public IPktReader<T> {
    static_assert(std::is_trivially_copyable_v<T>, "packets are copied byte for byte");
    static_assert(std::is_trivially_default_constructible_v<T>, "constructing the slots must not touch them");
    static_assert(N >= 2, "a ring of one slot could never hold an unread packet");

public:
    using typename IPktReader<T>::ReadCallback;

    PktBuf() : m_writerId(0), m_count(0), m_writeIdx(0) {}
    PktBuf(const PktBuf&) = delete;
    PktBuf& operator=(const PktBuf&) = delete;

    // Starts over with a new writer: no packet is unread and every reader is gone. The packets themselves
    // stay where they are.
    void reset(int32_t writerId) {
        std::lock_guard<std::timed_mutex> guard(m_mutex);
        m_writerId = writerId;
        m_count = 0;
        m_writeIdx.store(0, std::memory_order_relaxed);
        for (Reader& reader : m_reader) {
            reader = Reader{};
        }
    }

    // Returns the lowest free reader number, or -1 when all are taken. The new reader sees only packets
    // written from now on.
    int32_t addReader(const QString& name) {
        {
            std::lock_guard<std::timed_mutex> guard(m_mutex);
            for (uint32_t id = 0; id < MAX_READER; ++id) {
                Reader& reader = m_reader[id];
                if (!reader.m_active) {
                    reader.m_active = true;
                    reader.m_name = name;
                    reader.m_idx = m_writeIdx.load(std::memory_order_relaxed);
                    return static_cast<int32_t>(id);
                }
            }
        }
        Log::getInstance().print(ERROR, GENERIC, "PktBuf: no free reader number for %s",
                                 name.toUtf8().constData());
        return -1;
    }

    // The readers registered now.
    uint32_t readerCount() {
        std::lock_guard<std::timed_mutex> guard(m_mutex);
        uint32_t count = 0;
        for (const Reader& reader : m_reader) {
            count += reader.m_active ? 1 : 0;
        }
        return count;
    }

    void removeReader(uint32_t id) {
        if (!isReaderNumber(id)) {
            return;
        }
        std::lock_guard<std::timed_mutex> guard(m_mutex);
        m_reader[id] = Reader{};
    }

    void read(uint32_t id, const ReadCallback& callback) override {
        if (!isReaderNumber(id)) {
            return;
        }
        // The lock is let go between packets so that a long read never holds the writer back for more
        // than one callback.
        for (;;) {
            std::lock_guard<std::timed_mutex> guard(m_mutex);
            Reader& reader = m_reader[id];
            if (!reader.m_active || reader.m_idx == m_writeIdx.load(std::memory_order_relaxed)) {
                return;
            }
            const bool more = callback(m_pkt[reader.m_idx]);
            reader.m_idx = (reader.m_idx + 1) % N;
            if (!more) {
                return;
            }
        }
    }

    // The buffer's lock, for the writer's full and writer-id tests. Not recursive: nothing below that
    // takes the lock may be called while it is held.
    void lock() { m_mutex.lock(); }
    bool try_lock() { return m_mutex.try_lock(); }
    template <typename Rep, typename Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
        return m_mutex.try_lock_for(timeout);
    }
    void unlock() { m_mutex.unlock(); }

    // Lock held: true when one more packet would take the slot that some active reader has to read next.
    bool isFull() const {
        const uint32_t next = (m_writeIdx.load(std::memory_order_relaxed) + 1) % N;
        for (const Reader& reader : m_reader) {
            if (reader.m_active && reader.m_idx == next) {
                return true;
            }
        }
        return false;
    }

    // Lock held.
    int32_t getWriterId() const { return m_writerId; }
    // Lock held: packets published since the last reset (wraps).
    uint32_t getCount() const { return m_count; }

    bool matchWriterId(int32_t writerId) {
        std::lock_guard<std::timed_mutex> guard(m_mutex);
        return m_writerId == writerId;
    }

    // The slot that the next packet goes into; only the writer touches it until it is published.
    T& getWritePkt() { return m_pkt[m_writeIdx.load(std::memory_order_relaxed)]; }

    // Publishes the filled slot. `notify(uint32_t id, const QString& name)` is called, under the lock, for
    // each reader that had read everything, so that it is told once per catch-up. Returns false and
    // publishes nothing when the buffer was reset for another writer since the slot was taken (the slot
    // may not be the one that was filled) or when it is full.
    template <typename Notify> bool advanceWrite(int32_t writerId, Notify&& notify) {
        std::lock_guard<std::timed_mutex> guard(m_mutex);
        if (writerId != m_writerId || isFull()) {
            return false;
        }
        const uint32_t idx = m_writeIdx.load(std::memory_order_relaxed);
        for (uint32_t id = 0; id < MAX_READER; ++id) {
            const Reader& reader = m_reader[id];
            if (reader.m_active && reader.m_idx == idx) {
                notify(id, reader.m_name);
            }
        }
        ++m_count;
        m_writeIdx.store((idx + 1) % N, std::memory_order_relaxed);
        return true;
    }

private:
    struct Reader {
        bool m_active = false;
        QString m_name;
        uint32_t m_idx = 0;
    };

    // Reader numbers come back from other components in events: one that was never handed out must not
    // become an index.
    static bool isReaderNumber(uint32_t id) {
        if (id < MAX_READER) {
            return true;
        }
        Log::getInstance().print(ERROR, GENERIC, "PktBuf: reader number %u refused", id);
        return false;
    }

    std::timed_mutex m_mutex;
    T m_pkt[N];
    int32_t m_writerId;
    uint32_t m_count;
    // Changed only under the lock; atomic because the writer picks its slot without the lock while an
    // owner on another thread may reset the buffer.
    std::atomic<uint32_t> m_writeIdx;
    Reader m_reader[MAX_READER];
};

} // namespace kelda
