/*
 * Wraps one platform socket handle, from opening or adopting it to closing it, and passes platform
 * return codes to a common check. The handle sits in the atomic m_descriptor, and m_lock guards
 * its use: closing and binding take the lock exclusively, shutdown and the address queries share
 * it. The option calls take no lock at all. Closing swaps in invalid_socket, so a handle is given
 * back once even when close() is followed by the destructor.
 */
#include "arlink/Socket.h"

#include "arlink/socket_functions.h"

#include <mutex>
#include <stdexcept>

namespace arlink {

namespace {

// Set after the first successful platform start-up; start-up is never counted or undone.
std::atomic<bool> initialized{false};

void checkOption(int code) {
    checkReturnCode(code, "Setting socket option failed (setsockopt())");
}

void checkOptionRead(int code) {
    checkReturnCode(code, "Getting socket option failed (getsockopt())");
}

} // namespace

Socket::Socket(int type, int protocol) : m_descriptor(platform::invalid_socket) {
    if (!initialized.load()) {
        if (!platform::startup()) {
            throw std::runtime_error("Unable to load WinSock DLL");
        }
        // Set only after success, so a failed start-up is tried again by the next socket.
        initialized.store(true);
    }
    const platform::socket_handle handle = platform::open_socket(type, protocol);
    if (!isValidSocket(handle)) {
        checkReturnCode(platform::socket_error, "Socket creation failed (socket())");
    }
    m_descriptor.store(handle);
}

// Adopts an existing handle, which the destructor will close; the platform start-up is not done
// here.
Socket::Socket(platform::socket_handle descriptor) : m_descriptor(descriptor) {}

Socket::~Socket() {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const platform::socket_handle handle = m_descriptor.exchange(platform::invalid_socket);
    if (isValidSocket(handle)) {
        platform::close_socket(handle);
    }
}

void Socket::cleanUp() {
    if (!platform::cleanup()) {
        throw std::runtime_error("WSACleanup() failed");
    }
}

void Socket::close() {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const platform::socket_handle handle = m_descriptor.exchange(platform::invalid_socket);
    if (isValidSocket(handle)) {
        platform::close_socket(handle);
    }
}

void Socket::shutdown() {
    // Non-blocking first, so nothing on this socket can block again once it is shut down.
    try {
        setBlocking(false);
    } catch (const std::runtime_error&) {
        // A socket that cannot change its mode is closed or never connected; shutting down still applies.
    }
    // Held shared over the check and both calls, so close() cannot release the handle in between.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const platform::socket_handle handle = descriptor();
    if (isValidSocket(handle)) {
        // Sending and receiving are shut down apart, and the outcome of either call is not looked
        // at. The handle itself stays open until close() or the destructor.
        platform::shutdown_socket(handle, platform::shutdown_direction::send);
        platform::shutdown_socket(handle, platform::shutdown_direction::receive);
    }
}

void Socket::setBlocking(bool blocking) {
    // The connect operations switch the mode while holding the lock exclusively on this very
    // thread, so only try the shared lock and go on without it.
    std::shared_lock<std::shared_mutex> lock(m_lock, std::try_to_lock);
    // The control call asks whether to be non-blocking, hence the reversed value: blocking gives
    // 0.
    int argument = blocking ? 0 : 1;
    ioctlsocket(platform::io_nonblocking, argument);
}

// The argument works both ways: setBlocking passes the mode in, getBytesAvailable reads the count
// out.
void Socket::ioctlsocket(unsigned long command, int& argument) {
    checkReturnCode(platform::io_control(descriptor(), command, argument),
                    "Socket IO control failed (ioctlsocket)");
}

unsigned long Socket::getBytesAvailable() {
    int count = 0;
    ioctlsocket(platform::io_readable, count);
    // A negative count would turn into a huge unsigned number, so it is reported as 0.
    return count > 0 ? static_cast<unsigned long>(count) : 0;
}

std::string Socket::getLocalAddress() {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return platform::dotted_address(getSocketAddress(descriptor()));
}

std::uint16_t Socket::getLocalPort() {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return platform::address_port(getSocketAddress(descriptor()));
}

void Socket::setLocalPort(std::uint16_t port) {
    // Exclusive, so no address query or shutdown holding the shared lock runs while the socket is
    // being bound.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    sockaddr_in address{};
    fillAddrAnyIP(port, address);
    bindSocketToAddress(descriptor(), address);
}

void Socket::setLocalAddressAndPort(const std::string& host, std::uint16_t port) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    sockaddr_in address{};
    fillAddr(host, port, address);
    bindSocketToAddress(descriptor(), address);
}

void Socket::setReceiveBufferSize(std::int32_t bytes) {
    checkOption(platform::set_int_option(descriptor(), platform::socket_option::receive_buffer, bytes));
}

void Socket::setSendBufferSize(std::int32_t bytes) {
    checkOption(platform::set_int_option(descriptor(), platform::socket_option::send_buffer, bytes));
}

void Socket::setReceiveTimeout(std::uint32_t milliseconds) {
    checkOption(
        platform::set_timeout_option(descriptor(), platform::socket_option::receive_timeout, milliseconds));
}

void Socket::setSendTimeout(std::uint32_t milliseconds) {
    checkOption(
        platform::set_timeout_option(descriptor(), platform::socket_option::send_timeout, milliseconds));
}

// The size read back need not equal the one set, because the system may adjust the request; Linux,
// for one, doubles it.
std::int32_t Socket::getReceiveBufferSize() {
    std::int32_t value = 0;
    checkOptionRead(platform::get_int_option(descriptor(), platform::socket_option::receive_buffer, value));
    return value;
}

std::int32_t Socket::getSendBufferSize() {
    std::int32_t value = 0;
    checkOptionRead(platform::get_int_option(descriptor(), platform::socket_option::send_buffer, value));
    return value;
}

std::uint32_t Socket::getReceiveTimeout() {
    std::uint32_t value = 0;
    checkOptionRead(
        platform::get_timeout_option(descriptor(), platform::socket_option::receive_timeout, value));
    return value;
}

std::uint32_t Socket::getSendTimeout() {
    std::uint32_t value = 0;
    checkOptionRead(platform::get_timeout_option(descriptor(), platform::socket_option::send_timeout, value));
    return value;
}

// Defined here rather than in a header, so other source files can link only against the types
// instantiated below; another option type needs its own line there.
template <typename T> void Socket::setsockopt(int level, int option, const T& value) {
    checkOption(platform::set_raw_option(descriptor(), level, option, &value, sizeof value));
}

template void Socket::setsockopt<std::uint8_t>(int, int, const std::uint8_t&);
template void Socket::setsockopt<std::int32_t>(int, int, const std::int32_t&);
template void Socket::setsockopt<ip_mreq>(int, int, const ip_mreq&);

} // namespace arlink
