#pragma once

#include "arlink/arlink_export.h"

#include "arlink/Socket.h"

#include <cstdint>
#include <string>

namespace arlink {

// A socket that connects to a peer and exchanges bytes with it.
class ARLINK_API CommunicatingSocket : public Socket {
public:
    CommunicatingSocket(int type, int protocol);
    explicit CommunicatingSocket(platform::socket_handle descriptor);

    void connect(const std::string& host, std::uint16_t port);
    // Gives up after timeout milliseconds; a refused attempt never counts as connected.
    void connect(const std::string& host, std::uint16_t port, std::int32_t timeout);
    int connect_helper(const std::string& host, std::uint16_t port);
    void disconnect();

    // Sends every byte or throws; a failure after part of the data went out also shuts the
    // connection down, so the peer never takes a half message as the start of a later one.
    void send(const void* data, std::int32_t length, int flags);
    // One receive; 0 means the peer has closed the connection.
    std::int32_t recv(void* buffer, std::int32_t size, int flags);

    std::string getForeignAddress();
    std::uint16_t getForeignPort();
    // True when the socket becomes readable within the time; false on time-out or a failed wait.
    bool dataAvailable(long seconds, long microseconds);
};

} // namespace arlink
