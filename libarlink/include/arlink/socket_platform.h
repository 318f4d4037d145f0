#pragma once

// The one place where the library touches the operating system's sockets. Everything above this
// layer speaks in socket handles, readiness waits and error numbers and never includes a system
// socket header itself, so a port to another platform only replaces this file and its source.

#include <cstddef>
#include <cstdint>
#include <string>

// The IPv4 address record (sockaddr_in, ip_mreq) has the same shape on every platform.
#include <netinet/in.h>

namespace arlink::platform {

using socket_handle = int;
inline constexpr socket_handle invalid_socket = -1;
// The value every failing socket call returns.
inline constexpr int socket_error = -1;

enum class shutdown_direction { send, receive, both };
enum class socket_option { receive_buffer, send_buffer, receive_timeout, send_timeout };

// Socket type and protocol of a TCP stream.
extern const int stream_socket;
extern const int tcp_protocol;

// Flags of a receive.
inline constexpr int receive_plain = 0;
extern const int receive_wait_all;
extern const int receive_peek;

// Socket start-up and clean-up; nothing to do on POSIX, kept so callers keep one shape.
bool startup();
bool cleanup();

int last_error();
std::string error_text(int code);
bool connect_in_progress(int code);

socket_handle open_socket(int type, int protocol);
int close_socket(socket_handle handle);
int shutdown_socket(socket_handle handle, shutdown_direction direction);

int connect_socket(socket_handle handle, const sockaddr_in& address);
int bind_socket(socket_handle handle, const sockaddr_in& address);
int local_address(socket_handle handle, sockaddr_in& address);
int peer_address(socket_handle handle, sockaddr_in& address);
// The error a non-blocking connect ended with; 0 when it is established.
int pending_error(socket_handle handle, int& error);

// Sends or receives once. Sends never raise SIGPIPE: a closed peer is an error result.
long send_once(socket_handle handle, const void* data, std::size_t length, int flags);
long receive_once(socket_handle handle, void* buffer, std::size_t size, int flags);

int set_non_blocking(socket_handle handle, bool non_blocking);
int readable_bytes(socket_handle handle, unsigned long& count);
// The io-control requests behind the two calls above, for callers that name them.
extern const unsigned long io_nonblocking;
extern const unsigned long io_readable;
int io_control(socket_handle handle, unsigned long request, int& argument);

// A wait time split into whole seconds and microseconds below one million, never negative.
struct wait_time {
    long seconds;
    long microseconds;
};
wait_time normalise_wait(long seconds, long microseconds);

// Waits for readability or writability; 1 ready, 0 time-out, socket_error on failure.
int wait_readable(socket_handle handle, long seconds, long microseconds);
int wait_writable(socket_handle handle, long seconds, long microseconds);

int set_int_option(socket_handle handle, socket_option option, std::int32_t value);
int get_int_option(socket_handle handle, socket_option option, std::int32_t& value);
// Time-out options in milliseconds, 0 meaning none.
int set_timeout_option(socket_handle handle, socket_option option, std::uint32_t milliseconds);
int get_timeout_option(socket_handle handle, socket_option option, std::uint32_t& milliseconds);
int set_raw_option(socket_handle handle, int level, int option, const void* value, std::size_t size);

// IPv4 address of a host name or dotted text; false when it cannot be resolved.
bool resolve_ipv4(const std::string& host, sockaddr_in& address);
// Port of a named service in host order; false when the service database has none.
bool service_port(const std::string& service, const std::string& protocol, std::uint16_t& port);
std::string dotted_address(const sockaddr_in& address);
std::uint16_t address_port(const sockaddr_in& address);
void fill_any_address(sockaddr_in& address, std::uint16_t port);
void set_address_port(sockaddr_in& address, std::uint16_t port);

} // namespace arlink::platform
