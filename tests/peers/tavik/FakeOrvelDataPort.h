#pragma once
// The data ports of a fake Orvel-platform radar: one loopback listener per data kind that writes
// framed packets (8-byte tag, little-endian total length, body) to its client, whole or cut into
// pieces, at a set rate, or damaged on demand.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeorvel {

struct DataKindInfo {
    int bit;            // the library's data-kind bit
    const char* name;   // recording file prefix
    const char* tag;    // 8 characters
    size_t size;        // full-size packet, header included
    int timeOffset;     // byte of the int64 nanosecond time stamp, -1 when the kind carries none
    uint16_t radarPort; // TCP port on a real radar
    size_t queueSize;   // packets the library's queue holds
};

// Kinds in the library's service order: tracks, detections, beams, measurements, cookies, status,
// kinematics.
const std::vector<DataKindInfo>& dataKinds();
const DataKindInfo& dataKind(int bit);

// A full-size packet of the kind (or of `length` bytes when given, at least the 12-byte header):
// tag, length, the time stamp at the recorded-file readers' offset, the kind's identifier fields
// set from seq (never 0), and the other bytes a pattern of seq, so every packet is told apart.
std::string makePacket(int kind, uint64_t seq, int64_t timeNs, size_t length = 0);
// Only a header: the kind's tag and the given length field.
std::string makeHeader(int kind, uint32_t length);

class FakeDataPort {
public:
    explicit FakeDataPort(int kind, std::string host = "127.0.0.1", uint16_t port = 0);
    ~FakeDataPort();
    FakeDataPort(const FakeDataPort&) = delete;
    FakeDataPort& operator=(const FakeDataPort&) = delete;

    bool start(std::string* error = nullptr);
    void stop();
    uint16_t port() const { return m_port; }
    int kind() const { return m_kind; }

    int connections() const;
    bool waitForConnections(int count, int timeoutMs) const;
    bool hasClient() const;

    // Writes to the current client, cut at the given offsets into separate writes with a pause
    // between them. False when there is no client or it went away.
    bool send(const std::string& bytes, const std::vector<size_t>& cuts = {}, int pauseMs = 5);
    // count packets from seq on, written at once; returns their bytes.
    std::string sendPackets(uint64_t firstSeq, int count);
    // Sends packets at a steady rate from a thread of its own, until stopStream.
    void startStream(double packetsPerSecond);
    void stopStream();
    uint64_t streamed() const { return m_streamed.load(); }

    // Everything written to clients so far, in order.
    std::string sentBytes() const;
    void clearSent();
    // Closes the client connection (the library sees the radar closing it).
    void dropClient();

private:
    void acceptLoop();
    bool writeAll(const char* data, size_t len);

    int m_kind;
    std::string m_host;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::thread m_acceptThread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex; // client descriptor, sent bytes, connection count
    mutable std::condition_variable m_changed;
    int m_clientFd = -1;
    int m_connections = 0;
    std::string m_sent;
    std::mutex m_writeMutex;

    std::thread m_streamThread;
    std::atomic<bool> m_streaming{false};
    std::atomic<uint64_t> m_streamed{0};
};

} // namespace fakeorvel
