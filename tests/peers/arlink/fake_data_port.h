#pragma once

#include "fake_listener.h"
#include "fake_packets.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace arlink_fake {

// Faults a data port can be told to commit on its stream.
enum class data_fault {
    wrong_tag,        // the next packet has a damaged tag
    bad_length_small, // the next packet's length field is smaller than its header
    bad_length_large, // the next packet's length field is far beyond any packet
    split_writes,     // from now on every packet goes out in small random pieces
    silence,          // the stream stops until it is started again
    close,            // the connection is closed
    stray_bytes,      // a few bytes that belong to no packet go out before the next packet
    lone_header,      // a header of the kind's tag and an impossible length, with no body, goes first
    plausible_header, // a header of the kind's tag and a believable length, with no body, goes first
};

// One data port of the radar. Tests write bytes to the connected client directly; the program
// and the longer tests let the port stream packets of its kind at a set rate.
class fake_data_port {
public:
    explicit fake_data_port(data_kind kind, const std::string& address = "127.0.0.1", std::uint16_t port = 0,
                            int serial = 1234);
    ~fake_data_port();
    fake_data_port(const fake_data_port&) = delete;
    fake_data_port& operator=(const fake_data_port&) = delete;

    std::uint16_t port() const { return m_listener.port(); }
    data_kind kind() const { return m_kind; }
    // Waits until a client is connected (the count-th connection since start, by default any).
    bool wait_client(std::chrono::milliseconds timeout, std::size_t connection = 1) const;
    std::size_t connections() const;
    // True once the current client has gone away (closed its end).
    bool wait_client_gone(std::chrono::milliseconds timeout) const;

    // Direct writes to the client; false when there is none or it has gone.
    bool write(const bytes& data);
    // The bytes in random pieces of 1 to max_piece bytes, with short pauses between them.
    bool write_split(const bytes& data, std::uint32_t seed, std::size_t max_piece);
    void close_client();

    // Packets of the port's kind at rate_hz (0: as fast as the client takes them).
    void start_stream(double rate_hz);
    void stop_stream();
    void inject(data_fault fault);
    // From now on, before about one streamed packet in one_in, stray bytes, a lone header of an
    // impossible length or one of a believable length (the choice and the bytes drawn from seed);
    // 0 stops it. The packets themselves stay whole.
    void inject_garbage(std::uint32_t seed, std::uint32_t one_in);
    std::uint64_t packets_sent() const { return m_sent.load(); }

private:
    void serve();
    void stream_one();
    bytes garbage(data_fault fault);
    bool write_locked(const bytes& data, bool split, std::uint32_t seed, std::size_t max_piece);

    const data_kind m_kind;
    const int m_serial;
    fake_listener m_listener;

    mutable std::mutex m_lock; // guards the client and the fields below
    mutable std::condition_variable m_changed;
    int m_client = -1;
    std::size_t m_connections = 0;
    bool m_streaming = false;
    bool m_splitWrites = false;
    double m_rate = 0;
    std::deque<data_fault> m_faults;
    std::chrono::steady_clock::time_point m_next;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_garbageOneIn = 0;
    std::mt19937 m_garbageRandom;

    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace arlink_fake
