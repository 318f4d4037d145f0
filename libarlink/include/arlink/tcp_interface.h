#pragma once

#include "arlink/arlink_export.h"

#include "arlink/TCPSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace arlink {

// One TCP connection to a radar port. One thread drives it; only Shutdown may come from another
// thread, to wake that thread out of a receive or readiness wait.
class ARLINK_API tcp_interface {
public:
    tcp_interface();
    ~tcp_interface();
    tcp_interface(const tcp_interface&) = delete;
    tcp_interface& operator=(const tcp_interface&) = delete;

    void Connect(const std::string& ip, std::uint16_t port);
    void Connect(const std::string& ip, std::uint16_t port, std::int32_t timeout);
    void Reconnect();
    void Reconnect(std::int32_t timeout);
    void Disconnect();
    bool isConnected() const { return m_connected.load(); }
    void Shutdown();
    // Shutdown that also holds for a connect still to come: every Connect fails until ClearCancel,
    // so a stop cannot miss a connection whose socket is not yet in place.
    void Cancel();
    void ClearCancel();
    void setBlocking(bool blocking);

    void Send(const void* data, std::int32_t length);
    std::int32_t Receive(void* buffer, std::int32_t size);
    // Returns when size bytes are in, the peer has closed or the receive time-out has passed.
    std::int32_t ReceiveExactly(void* buffer, std::int32_t size);
    std::int32_t Peek(void* buffer, std::int32_t size);
    bool DataAvailable(long seconds, long microseconds);
    unsigned long BytesAvailable();

    void setReceiveBufferSize(std::int32_t bytes);
    void setSendBufferSize(std::int32_t bytes);
    void setReceiveTimeout(std::uint32_t milliseconds);
    void setSendTimeout(std::uint32_t milliseconds);
    std::int32_t getReceiveBufferSize();
    std::int32_t getSendBufferSize();
    std::uint32_t getReceiveTimeout();
    std::uint32_t getSendTimeout();

    std::string get_IP() const;
    void set_IP(const std::string& ip);
    std::uint16_t get_port() const { return m_port; }

private:
    template <typename Connector>
    void connectWith(const std::string& ip, std::uint16_t port, Connector connector);

    // The slot is replaced by the driving thread under m_slotLock; Shutdown from another thread
    // takes its own reference under the same lock, so it never acts on a socket being destroyed.
    std::shared_ptr<TCPSocket> m_socket;
    mutable std::mutex m_slotLock;
    std::atomic<bool> m_connected{false};
    bool m_cancelled = false; // under m_slotLock
    bool m_wasConnected = false;
    std::string m_ip;
    std::uint16_t m_port = 0;
};

} // namespace arlink
