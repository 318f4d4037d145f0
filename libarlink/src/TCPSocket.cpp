/*
 * Opens stream sockets over TCP or adopts an existing descriptor. Two constructors also connect;
 * if that throws, no object results and the base class destructor cleans up.
 */
#include "arlink/TCPSocket.h"

namespace arlink {

TCPSocket::TCPSocket() : CommunicatingSocket(platform::stream_socket, platform::tcp_protocol) {}

TCPSocket::TCPSocket(const std::string& host, std::uint16_t port)
    : CommunicatingSocket(platform::stream_socket, platform::tcp_protocol) {
    connect(host, port);
}

TCPSocket::TCPSocket(const std::string& host, std::uint16_t port, std::int32_t timeout)
    : CommunicatingSocket(platform::stream_socket, platform::tcp_protocol) {
    connect(host, port, timeout);
}

TCPSocket::TCPSocket(platform::socket_handle descriptor) : CommunicatingSocket(descriptor) {}

} // namespace arlink
