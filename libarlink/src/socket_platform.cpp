/*
 * Wraps the POSIX socket calls so that the rest of the library needs no system headers for them.
 * Most functions return the system's own result, and after a failure last_error() gives the cause,
 * which must be read before another call overwrites errno. Sending, receiving and waiting start
 * again when a signal interrupts them. Both wait functions share wait_for, and the option
 * functions share option_name, while times are converted between milliseconds, timeval and poll's
 * format here.
 */
#include "arlink/socket_platform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arlink::platform {

const int stream_socket = SOCK_STREAM;
const int tcp_protocol = IPPROTO_TCP;
const int receive_wait_all = MSG_WAITALL;
const int receive_peek = MSG_PEEK;
const unsigned long io_nonblocking = FIONBIO;
const unsigned long io_readable = FIONREAD;

// POSIX sockets need no process-wide set-up, so this and cleanup() have nothing that could fail.
bool startup() {
    return true;
}

bool cleanup() {
    return true;
}

int last_error() {
    return errno;
}

std::string error_text(int code) {
    char buffer[256] = {};
    // The GNU form may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

// Tells a connect that is still running on a non-blocking socket from one that failed. Its outcome
// is known once the socket becomes writable and pending_error() has been read.
bool connect_in_progress(int code) {
    return code == EINPROGRESS || code == EWOULDBLOCK || code == EAGAIN;
}

socket_handle open_socket(int type, int protocol) {
    // SOCK_CLOEXEC closes the descriptor in programs started by exec, which would otherwise
    // inherit it and keep the connection open.
    return ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
}

int close_socket(socket_handle handle) {
    return ::close(handle);
}

int shutdown_socket(socket_handle handle, shutdown_direction direction) {
    // Both directions are the default; the enum values send and receive narrow it to one.
    int how = SHUT_RDWR;
    if (direction == shutdown_direction::send) {
        how = SHUT_WR;
    } else if (direction == shutdown_direction::receive) {
        how = SHUT_RD;
    }
    return ::shutdown(handle, how);
}

int connect_socket(socket_handle handle, const sockaddr_in& address) {
    return ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int bind_socket(socket_handle handle, const sockaddr_in& address) {
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int local_address(socket_handle handle, sockaddr_in& address) {
    socklen_t length = sizeof address;
    return ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
}

int peer_address(socket_handle handle, sockaddr_in& address) {
    socklen_t length = sizeof address;
    return ::getpeername(handle, reinterpret_cast<sockaddr*>(&address), &length);
}

// The return value says whether the query worked, and error holds the socket's own error, 0 for
// none. Reading SO_ERROR also clears it, so a second call does not see the same error again.
int pending_error(socket_handle handle, int& error) {
    socklen_t length = sizeof error;
    error = 0;
    return ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length);
}

// May send fewer bytes than asked for, so the caller has to continue with the rest.
long send_once(socket_handle handle, const void* data, std::size_t length, int flags) {
    long sent;
    do {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which ends the
        // process by default; with it the call fails with EPIPE.
        sent = ::send(handle, data, length, flags | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

// For a stream socket and a non-zero size, 0 means that the peer has closed its side, and a
// negative value is an error.
long receive_once(socket_handle handle, void* buffer, std::size_t size, int flags) {
    long received;
    do {
        received = ::recv(handle, buffer, size, flags);
    } while (received < 0 && errno == EINTR);
    return received;
}

int io_control(socket_handle handle, unsigned long request, int& argument) {
    return ::ioctl(handle, request, &argument);
}

int set_non_blocking(socket_handle handle, bool non_blocking) {
    int argument = non_blocking ? 1 : 0;
    return io_control(handle, io_nonblocking, argument);
}

int readable_bytes(socket_handle handle, unsigned long& count) {
    int argument = 0;
    const int result = io_control(handle, io_readable, argument);
    // A failed request leaves count at 0, so only the return value tells it from an empty queue.
    count = result == 0 && argument > 0 ? static_cast<unsigned long>(argument) : 0;
    return result;
}

// Turns 1 s and 2500000 us into 3 s and 500000 us; negative parts count as zero.
wait_time normalise_wait(long seconds, long microseconds) {
    // Callers hand in forms such as 0 s and 5000000 us; carry the whole seconds over.
    if (seconds < 0) {
        seconds = 0;
    }
    if (microseconds < 0) {
        microseconds = 0;
    }
    const long carry = microseconds / 1000000;
    microseconds %= 1000000;
    // Compares by subtraction because adding first could overflow; a sum that is too large stays
    // at LONG_MAX.
    seconds = seconds > LONG_MAX - carry ? LONG_MAX : seconds + carry;
    return {seconds, microseconds};
}

namespace {

// Returns 1 when ready, 0 when the time ran out and an error value otherwise. Through the rounding
// below, 1 us waits 1 ms and 1500 us wait 2 ms.
int wait_for(socket_handle handle, short events, long seconds, long microseconds) {
    // poll ignores negative descriptors and would just sit out the time, so a bad handle is
    // reported at once.
    if (handle == invalid_socket) {
        errno = EBADF;
        return socket_error;
    }
    const wait_time wait = normalise_wait(seconds, microseconds);
    // poll counts in milliseconds; round up so a short wait is never turned into no wait at all.
    long long milliseconds = static_cast<long long>(wait.seconds) * 1000 + (wait.microseconds + 999) / 1000;
    // poll takes an int, which limits one wait to about 24 days.
    if (milliseconds > INT_MAX) {
        milliseconds = INT_MAX;
    }
    pollfd entry{handle, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, static_cast<int>(milliseconds));
    } while (result < 0 && errno == EINTR);
    if (result <= 0) {
        return result;
    }
    // The descriptor is not open. poll reports this as an event and not as a failure, so errno has
    // to be set here.
    if (entry.revents & POLLNVAL) {
        errno = EBADF;
        return socket_error;
    }
    // A hang-up or socket error counts as ready too, so the caller goes on to read or write and
    // meets the real cause there.
    return (entry.revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
}

int option_name(socket_option option) {
    switch (option) {
    case socket_option::receive_buffer:
        return SO_RCVBUF;
    case socket_option::send_buffer:
        return SO_SNDBUF;
    case socket_option::receive_timeout:
        return SO_RCVTIMEO;
    case socket_option::send_timeout:
        return SO_SNDTIMEO;
    }
    // Reached just for a value outside the enum; the system call then refuses the unknown option.
    return -1;
}

} // namespace

int wait_readable(socket_handle handle, long seconds, long microseconds) {
    return wait_for(handle, POLLIN, seconds, microseconds);
}

int wait_writable(socket_handle handle, long seconds, long microseconds) {
    return wait_for(handle, POLLOUT, seconds, microseconds);
}

int set_int_option(socket_handle handle, socket_option option, std::int32_t value) {
    const int native = value;
    return ::setsockopt(handle, SOL_SOCKET, option_name(option), &native, sizeof native);
}

// Linux doubles a buffer size when it is set, so the value read back can differ from the one
// requested.
int get_int_option(socket_handle handle, socket_option option, std::int32_t& value) {
    int native = 0;
    socklen_t length = sizeof native;
    const int result = ::getsockopt(handle, SOL_SOCKET, option_name(option), &native, &length);
    value = native;
    return result;
}

// 2500 ms become 2 s and 500000 us. Zero means no time limit to the system, not an immediate
// return.
int set_timeout_option(socket_handle handle, socket_option option, std::uint32_t milliseconds) {
    timeval time{};
    time.tv_sec = static_cast<time_t>(milliseconds / 1000);
    time.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return ::setsockopt(handle, SOL_SOCKET, option_name(option), &time, sizeof time);
}

int get_timeout_option(socket_handle handle, socket_option option, std::uint32_t& milliseconds) {
    timeval time{};
    socklen_t length = sizeof time;
    const int result = ::getsockopt(handle, SOL_SOCKET, option_name(option), &time, &length);
    const long long total = static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
    // Values beyond 32 bits are capped. After a failed call the time is still zero, so check the
    // result before trusting a 0.
    milliseconds = total > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(total);
    return result;
}

int set_raw_option(socket_handle handle, int level, int option, const void* value, std::size_t size) {
    return ::setsockopt(handle, level, option, value, static_cast<socklen_t>(size));
}

// Changes nothing but sin_addr, and only on success; family and port remain the caller's job.
bool resolve_ipv4(const std::string& host, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return false;
    }
    bool found = false;
    for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            // Copied out by value, since the list is freed before the function returns.
            address.sin_addr = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            found = true;
            break;
        }
    }
    ::freeaddrinfo(result);
    return found;
}

bool service_port(const std::string& service, const std::string& protocol, std::uint16_t& port) {
    servent entry{};
    servent* result = nullptr;
    // The reentrant lookup keeps its strings in this local buffer, so only the port number may
    // leave the function.
    char buffer[1024];
    if (::getservbyname_r(service.c_str(), protocol.c_str(), &entry, buffer, sizeof buffer, &result) != 0 ||
        result == nullptr) {
        return false;
    }
    // s_port is an int that holds the port in network byte order.
    port = ntohs(static_cast<std::uint16_t>(result->s_port));
    return true;
}

std::string dotted_address(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) {
        return std::string();
    }
    return text;
}

std::uint16_t address_port(const sockaddr_in& address) {
    return ntohs(address.sin_port);
}

void fill_any_address(sockaddr_in& address, std::uint16_t port) {
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    // Stands for all local interfaces; in a bind, port 0 lets the system choose a free one.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
}

void set_address_port(sockaddr_in& address, std::uint16_t port) {
    address.sin_port = htons(port);
}

} // namespace arlink::platform
