#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/KELDAK_Data_Buffer.h"
#include "arlink/KELDAK_Data_Saver.h"
#include "arlink/packet_framer.h"
#include "arlink/tcp_interface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace arlink {

// The receive thread of one data channel: while collecting, it frames packets off the radar's
// data port, hands a copy to the saver when recording and moves the packet into the buffer.
//
// Lock order: control lock, collect lock, save lock, the saver's locks, the buffer's lock.
class ARLINK_API data_collector {
public:
    data_collector(std::string ip, std::uint16_t port, std::string tag, std::uint32_t maxPacket,
                   std::shared_ptr<KELDAK_Data_Buffer> buffer, std::shared_ptr<KELDAK_Data_Saver> saver);
    ~data_collector();
    data_collector(const data_collector&) = delete;
    data_collector& operator=(const data_collector&) = delete;

    // True connects the data port; false closes it at once, also in the middle of a packet,
    // and empties the buffer. Setting the value it already has does nothing.
    void set_collect(bool collect);
    bool get_collect() const { return m_collect.load(); }
    // Limits how long switching collection on may wait for the radar to accept the connection;
    // 0 or less waits as long as the system does.
    void set_connect_timeout(std::int32_t milliseconds) { m_connectTimeout.store(milliseconds); }
    // Switching recording off writes the pending chunk.
    void set_save(bool save);
    bool get_save() const { return m_save.load(); }
    void set_chunk(bool chunking);
    bool get_chunk() const;

private:
    class socket_source;

    void setCollectLocked(bool collect);
    void closeAfterFailure(std::uint64_t generation, const std::string& reason);
    // Bad lengths are reported one line per burst, with their count; a burst ends with a good
    // packet, a quiet moment or the end of collection, and a long one is reported every second.
    void noteFramingError(const std::string& failure);
    void reportFramingErrors();
    KELDAK_Data getPacket();
    void data_pusher(KELDAK_Data&& packet);
    void data_catcher();

    tcp_interface m_socket;
    const std::string m_ip;
    const std::uint16_t m_port;
    // The receive thread's, and the connecting side's under the collect lock.
    packet_framer m_framer;
    std::shared_ptr<KELDAK_Data_Buffer> m_buffer;
    std::shared_ptr<KELDAK_Data_Saver> m_saver;

    std::atomic<bool> m_collect{false};
    std::atomic<bool> m_save{false};
    std::atomic<bool> m_stop{false};
    std::atomic<std::int32_t> m_connectTimeout{0};
    // Counts connections, so a failure of an old one never closes a newer one.
    std::uint64_t m_generation = 0;
    // The receive thread's own.
    std::uint64_t m_framingErrors = 0;
    std::string m_lastFramingError;
    std::chrono::steady_clock::time_point m_burstStart;

    std::mutex m_controlLock;
    std::mutex m_collectLock;
    std::condition_variable m_collectWake;
    std::recursive_mutex m_saveLock;
    std::thread m_thread;
};

} // namespace arlink
