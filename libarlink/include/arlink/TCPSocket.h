/*
 * Adds only constructors to CommunicatingSocket: an empty one, two taking a host and port, and one
 * around an already existing handle.
 */
#pragma once

#include "arlink/arlink_export.h"

#include "arlink/CommunicatingSocket.h"

#include <cstdint>
#include <string>

namespace arlink {

class ARLINK_API TCPSocket : public CommunicatingSocket {
public:
    TCPSocket();
    TCPSocket(const std::string& host, std::uint16_t port);
    TCPSocket(const std::string& host, std::uint16_t port, std::int32_t timeout);
    explicit TCPSocket(platform::socket_handle descriptor);
};

} // namespace arlink
