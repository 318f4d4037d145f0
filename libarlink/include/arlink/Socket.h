#pragma once

#include "arlink/arlink_export.h"

#include "arlink/socket_platform.h"

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>

namespace arlink {

// An IPv4 socket handle with a reader/writer lock around it. A thread blocked in a receive or a
// readiness wait holds the lock shared, so another thread can still shut the socket down to wake
// it, while closing waits until the blocked call has left.
class ARLINK_API Socket {
public:
    Socket(int type, int protocol);
    explicit Socket(platform::socket_handle descriptor);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static void cleanUp();

    void close();
    void shutdown();
    void setBlocking(bool blocking);
    void ioctlsocket(unsigned long command, int& argument);
    unsigned long getBytesAvailable();

    std::string getLocalAddress();
    std::uint16_t getLocalPort();
    void setLocalPort(std::uint16_t port);
    void setLocalAddressAndPort(const std::string& host, std::uint16_t port);

    void setReceiveBufferSize(std::int32_t bytes);
    void setSendBufferSize(std::int32_t bytes);
    void setReceiveTimeout(std::uint32_t milliseconds);
    void setSendTimeout(std::uint32_t milliseconds);
    std::int32_t getReceiveBufferSize();
    std::int32_t getSendBufferSize();
    std::uint32_t getReceiveTimeout();
    std::uint32_t getSendTimeout();

    // Instantiated for std::uint8_t, std::int32_t and ip_mreq.
    template <typename T> void setsockopt(int level, int option, const T& value);

protected:
    platform::socket_handle descriptor() const { return m_descriptor.load(); }

    mutable std::shared_mutex m_lock;
    std::atomic<platform::socket_handle> m_descriptor;
};

} // namespace arlink
