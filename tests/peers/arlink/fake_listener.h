#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace arlink_fake {

// A listening TCP socket on a loopback address; port 0 picks a free one.
class fake_listener {
public:
    fake_listener(const std::string& address, std::uint16_t port);
    ~fake_listener();
    fake_listener(const fake_listener&) = delete;
    fake_listener& operator=(const fake_listener&) = delete;

    int fd() const { return m_fd; }
    std::uint16_t port() const { return m_port; }
    // A waiting connection, or -1.
    int accept_one() const;

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Writes every byte; false when the peer is gone.
bool send_all(int fd, const void* data, std::size_t size);
void close_fd(int& fd);

} // namespace arlink_fake
