/*
 * Implements the connected side of a socket: connecting with or without a time limit, sending
 * whole buffers, receiving once and asking for the peer's address. The work goes through the
 * platform layer, and failed connects and transfers become std::runtime_error. Transfers, queries
 * and the timed connect hold m_lock shared, so they can run side by side, while the plain connect
 * holds it exclusively.
 */
#include "arlink/CommunicatingSocket.h"

#include "arlink/socket_functions.h"

#include <mutex>
#include <stdexcept>

namespace arlink {

CommunicatingSocket::CommunicatingSocket(int type, int protocol) : Socket(type, protocol) {}

CommunicatingSocket::CommunicatingSocket(platform::socket_handle descriptor) : Socket(descriptor) {}

// The exclusive lock first waits for running transfers to leave the socket, then keeps new ones
// out until the connect has returned.
void CommunicatingSocket::connect(const std::string& host, std::uint16_t port) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    sockaddr_in address{};
    fillAddr(host, port, address);
    checkReturnCode(connectSocketToAddress(descriptor(), address), "Connect failed (connect())");
    // The exclusive lock is still held and is not recursive, so nothing called here may take
    // m_lock again.
    setBlocking(true);
}

void CommunicatingSocket::connect(const std::string& host, std::uint16_t port, std::int32_t timeout) {
    // Held shared, like a receive, so that another thread can shut the socket down to cut the wait
    // short; closing still waits until the wait has been left.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // Has to come before the connect, which would otherwise block by itself and make the timeout
    // meaningless.
    checkReturnCode(platform::set_non_blocking(descriptor(), true), "Socket IO control failed (ioctlsocket)");
    sockaddr_in address{};
    fillAddr(host, port, address);
    if (connectSocketToAddress(descriptor(), address) == platform::socket_error) {
        // Fetched at once, before another system call can replace it. "In progress" is the normal
        // answer of a non-blocking connect; any other error is final.
        const int error = platform::last_error();
        if (!platform::connect_in_progress(error)) {
            throw std::runtime_error("Connect failed (connect())" + errorSuffix(error));
        }
        // Zero or a negative timeout becomes a single check without waiting; 2500 becomes 2
        // seconds and 500000 microseconds.
        const long milliseconds = timeout > 0 ? timeout : 0;
        const int ready =
            platform::wait_writable(descriptor(), milliseconds / 1000, (milliseconds % 1000) * 1000);
        checkReturnCode(ready, "Connect failed (connect())");
        if (ready == 0) {
            throw std::runtime_error("Connect timed out (connect())");
        }
        // Writable also after a refusal: only a connection without a pending error is established.
        int pending = 0;
        if (platform::pending_error(descriptor(), pending) == platform::socket_error || pending != 0) {
            throw std::runtime_error("Connect timed out (connect())");
        }
    }
    // Blocking mode returns once the connection stands, so that later sends and receives wait
    // again.
    checkReturnCode(platform::set_non_blocking(descriptor(), false),
                    "Socket IO control failed (ioctlsocket)");
}

// Takes no lock and returns the raw connect result, so the caller has to guard the handle and test
// for socket_error.
int CommunicatingSocket::connect_helper(const std::string& host, std::uint16_t port) {
    sockaddr_in address{};
    fillAddr(host, port, address);
    return connectSocketToAddress(descriptor(), address);
}

// The shutdown comes first because it ends a receive blocked in another thread, whose shared lock
// would otherwise hold up the close.
void CommunicatingSocket::disconnect() {
    shutdown();
    close();
}

void CommunicatingSocket::send(const void* data, std::int32_t length, int flags) {
    if (length < 0) {
        throw std::runtime_error("Send failed (send())");
    }
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::int32_t sent = 0;
    // One call may take only part of the data: of 1000 bytes, 600 may go first and the other 400
    // on the next pass. A length of 0 sends nothing.
    while (sent < length) {
        const long count =
            platform::send_once(descriptor(), bytes + sent, static_cast<std::size_t>(length - sent), flags);
        if (count < 0) {
            const int error = platform::last_error();
            // Part of the message is already out, so the peer could not tell where a next one
            // begins; ending the connection rules that out. The error was saved first because the
            // shutdown may overwrite it.
            if (sent > 0) {
                platform::shutdown_socket(descriptor(), platform::shutdown_direction::both);
            }
            throw std::runtime_error("Send failed (send())" + errorSuffix(error));
        }
        sent += static_cast<std::int32_t>(count);
    }
}

// Makes a single receive call, so fewer than size bytes may come back, and 0 once the peer has
// closed the stream.
std::int32_t CommunicatingSocket::recv(void* buffer, std::int32_t size, int flags) {
    if (size < 0) {
        throw std::runtime_error("Receive failed (recv())");
    }
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const long count = platform::receive_once(descriptor(), buffer, static_cast<std::size_t>(size), flags);
    checkReturnCode(count, "Receive failed (recv())");
    return static_cast<std::int32_t>(count);
}

std::string CommunicatingSocket::getForeignAddress() {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return platform::dotted_address(getPeerAddress(descriptor()));
}

std::uint16_t CommunicatingSocket::getForeignPort() {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return platform::address_port(getPeerAddress(descriptor()));
}

bool CommunicatingSocket::dataAvailable(long seconds, long microseconds) {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // A time-out and a failed wait both give false, so false does not prove that the connection
    // still stands.
    return platform::wait_readable(descriptor(), seconds, microseconds) == 1;
}

} // namespace arlink
