/*
 * Manages one TCP connection at a time and replaces the TCPSocket behind it on every connect.
 * connectWith swaps in a new socket, connects it and records the peer's address, which Reconnect
 * uses later. m_slotLock guards the socket pointer and m_cancelled, so Shutdown and Cancel can
 * reach a socket that another thread is blocked on. The data and option methods simply pass on to
 * the current socket.
 */
#include "arlink/tcp_interface.h"

#include <stdexcept>

namespace arlink {

namespace {

// A reconnect needs the address of an earlier connection.
void requireEarlierConnection(bool wasConnected) {
    if (!wasConnected) {
        throw std::runtime_error(
            "Reconnect: Cannot reconnect to socket \t\t\t\tthat has not been connected yet!");
    }
}

} // namespace

// There is a socket from the start, so the other methods need no null check before the first
// connect.
tcp_interface::tcp_interface() : m_socket(std::make_shared<TCPSocket>()) {}

tcp_interface::~tcp_interface() {
    if (m_connected.load()) {
        m_socket->disconnect();
    }
}

template <typename Connector>
void tcp_interface::connectWith(const std::string& ip, std::uint16_t port, Connector connector) {
    // The new socket is made before the old one goes, so a failed creation leaves a usable object.
    auto fresh = std::make_shared<TCPSocket>();
    {
        // The flag test and the swap share one lock: a Cancel either comes first and is noticed
        // here, or comes later and shuts down the new socket. The connect itself runs unlocked, or
        // Cancel could not interrupt it.
        std::lock_guard<std::mutex> lock(m_slotLock);
        if (m_cancelled) {
            throw std::runtime_error("Connect cancelled (connect())");
        }
        m_socket.swap(fresh);
    }
    // After the swap this is the old socket, released outside the lock.
    fresh.reset();
    connector(*m_socket, ip, port);
    // Both values are fetched before either member changes, so an exception here leaves the old
    // address and port as a matching pair.
    std::string address = m_socket->getForeignAddress();
    const std::uint16_t peerPort = m_socket->getForeignPort();
    m_ip = std::move(address);
    m_port = peerPort;
    m_connected.store(true);
    // Stays set after Disconnect, which is what permits a later Reconnect.
    m_wasConnected = true;
}

void tcp_interface::Connect(const std::string& ip, std::uint16_t port) {
    connectWith(ip, port, [](TCPSocket& socket, const std::string& host, std::uint16_t to) {
        socket.connect(host, to);
    });
}

void tcp_interface::Connect(const std::string& ip, std::uint16_t port, std::int32_t timeout) {
    connectWith(ip, port, [timeout](TCPSocket& socket, const std::string& host, std::uint16_t to) {
        socket.connect(host, to, timeout);
    });
}

// If the new attempt fails, the stored address remains and Reconnect can be called again.
void tcp_interface::Reconnect() {
    requireEarlierConnection(m_wasConnected);
    Disconnect();
    Connect(m_ip, m_port);
}

void tcp_interface::Reconnect(std::int32_t timeout) {
    requireEarlierConnection(m_wasConnected);
    Disconnect();
    Connect(m_ip, m_port, timeout);
}

void tcp_interface::Disconnect() {
    if (!m_connected.load()) {
        return;
    }
    m_socket->disconnect();
    m_connected.store(false);
}

// The copied pointer keeps the socket alive even if a connect replaces it meanwhile. m_connected
// is left as it is, so Disconnect still does its work afterwards.
void tcp_interface::Shutdown() {
    std::shared_ptr<TCPSocket> socket;
    {
        std::lock_guard<std::mutex> lock(m_slotLock);
        socket = m_socket;
    }
    socket->shutdown();
}

void tcp_interface::Cancel() {
    std::shared_ptr<TCPSocket> socket;
    {
        std::lock_guard<std::mutex> lock(m_slotLock);
        // Remains set, so each later connect throws until ClearCancel is called.
        m_cancelled = true;
        socket = m_socket;
    }
    socket->shutdown();
}

void tcp_interface::ClearCancel() {
    std::lock_guard<std::mutex> lock(m_slotLock);
    m_cancelled = false;
}

void tcp_interface::setBlocking(bool blocking) {
    m_socket->setBlocking(blocking);
}

void tcp_interface::Send(const void* data, std::int32_t length) {
    m_socket->send(data, length, 0);
}

std::int32_t tcp_interface::Receive(void* buffer, std::int32_t size) {
    return m_socket->recv(buffer, size, platform::receive_plain);
}

std::int32_t tcp_interface::ReceiveExactly(void* buffer, std::int32_t size) {
    // Nothing was asked for, so the socket is not touched; for other sizes a 0 comes from the
    // socket itself.
    if (size == 0) {
        return 0;
    }
    return m_socket->recv(buffer, size, platform::receive_wait_all);
}

// The bytes stay queued, and the next Receive gets them again.
std::int32_t tcp_interface::Peek(void* buffer, std::int32_t size) {
    return m_socket->recv(buffer, size, platform::receive_peek);
}

bool tcp_interface::DataAvailable(long seconds, long microseconds) {
    return m_socket->dataAvailable(seconds, microseconds);
}

unsigned long tcp_interface::BytesAvailable() {
    return m_socket->getBytesAvailable();
}

// Like the other options below, this affects the current socket only and must be repeated after a
// connect.
void tcp_interface::setReceiveBufferSize(std::int32_t bytes) {
    m_socket->setReceiveBufferSize(bytes);
}
void tcp_interface::setSendBufferSize(std::int32_t bytes) {
    m_socket->setSendBufferSize(bytes);
}
void tcp_interface::setReceiveTimeout(std::uint32_t milliseconds) {
    m_socket->setReceiveTimeout(milliseconds);
}
void tcp_interface::setSendTimeout(std::uint32_t milliseconds) {
    m_socket->setSendTimeout(milliseconds);
}
std::int32_t tcp_interface::getReceiveBufferSize() {
    return m_socket->getReceiveBufferSize();
}
std::int32_t tcp_interface::getSendBufferSize() {
    return m_socket->getSendBufferSize();
}
std::uint32_t tcp_interface::getReceiveTimeout() {
    return m_socket->getReceiveTimeout();
}
std::uint32_t tcp_interface::getSendTimeout() {
    return m_socket->getSendTimeout();
}

std::string tcp_interface::get_IP() const {
    return m_ip;
}

// Affects the next Reconnect, not an open connection; a successful connect overwrites it with the
// peer's address.
void tcp_interface::set_IP(const std::string& ip) {
    m_ip = ip;
}

} // namespace arlink
