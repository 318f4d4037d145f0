/*
 * Wraps the plain IPv4 TCP calls the fake ports share: opening a listening socket, accepting a
 * client, sending a whole buffer and closing a descriptor. Failures while opening throw, whereas
 * accepting and sending report theirs through the return value.
 */
#include "fake_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arlink_fake {

fake_listener::fake_listener(const std::string& address, std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        throw std::runtime_error("fake radar: socket() failed");
    }
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        ::close(m_fd);
        // The destructor does not run when a constructor throws, so each failure path closes the
        // socket itself.
        throw std::runtime_error("fake radar: not an IPv4 address: " + address);
    }
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(m_fd, 8) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(m_fd);
        throw std::runtime_error("fake radar: cannot listen on " + address + ":" + std::to_string(port) +
                                 " (errno " + std::to_string(error) + ")");
    }
    // Asks the system for the bound port, since with port 0 the number is only known now.
    socklen_t length = sizeof local;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
}

fake_listener::~fake_listener() {
    close_fd(m_fd);
}

// The listening socket is a blocking one, so call this once poll() reports it readable.
int fake_listener::accept_one() const {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    // Back to blocking writes; no batching, so split writes reach the client as separate pieces.
    const int off = 0;
    ::ioctl(fd, FIONBIO, &off);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool send_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // send() may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a vanished
        // peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Resetting the caller's variable makes a second call harmless and marks "no client" for
        // the data port.
        fd = -1;
    }
}

} // namespace arlink_fake
