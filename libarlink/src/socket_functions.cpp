/*
 * Builds and reads socket addresses on top of the platform layer and turns its error codes into
 * exceptions. Most failures pass through checkReturnCode, which adds the system's error number and
 * text to the message; connecting and service lookup report through their return value instead.
 */
#include "arlink/socket_functions.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace arlink {

void fillAddr(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    std::memset(&address, 0, sizeof address);
    // resolve_ipv4 writes the IP address alone, so the family is set here and the port afterwards.
    address.sin_family = AF_INET;
    if (!platform::resolve_ipv4(host, address)) {
        throw std::runtime_error("Failed to resolve name (gethostbyname())");
    }
    platform::set_address_port(address, port);
}

void fillAddrAnyIP(std::uint16_t port, sockaddr_in& address) {
    platform::fill_any_address(address, port);
}

// Returns the raw result, because a connect on a non-blocking socket may report an error code
// while it is merely in progress.
int connectSocketToAddress(platform::socket_handle descriptor, const sockaddr_in& address) {
    return platform::connect_socket(descriptor, address);
}

void bindSocketToAddress(platform::socket_handle descriptor, const sockaddr_in& address) {
    checkReturnCode(platform::bind_socket(descriptor, address),
                    "Set of local port and address failed (bind())");
}

sockaddr_in getSocketAddress(platform::socket_handle descriptor) {
    sockaddr_in address{};
    checkReturnCode(platform::local_address(descriptor, address),
                    "Fetch of local address failed (getsockname())");
    return address;
}

sockaddr_in getPeerAddress(platform::socket_handle descriptor) {
    sockaddr_in address{};
    checkReturnCode(platform::peer_address(descriptor, address),
                    "Fetch of foreign address failed (getpeername())");
    return address;
}

// Returns 0 when the text is neither a known service nor a port number: 8080 gives 8080, while 80x
// and 70000 give 0.
std::uint16_t resolveService(const std::string& service, const std::string& protocol) {
    std::uint16_t port = 0;
    if (platform::service_port(service, protocol, port)) {
        return port;
    }
    // Not a known service: the text may be the port number itself.
    char* end = nullptr;
    const unsigned long number = std::strtoul(service.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps, so -1 becomes a huge number that the range test
    // rejects.
    if (service.empty() || end == nullptr || *end != '\0' || number > 0xFFFF) {
        return 0;
    }
    return static_cast<std::uint16_t>(number);
}

bool isValidSocket(platform::socket_handle descriptor) {
    return descriptor != platform::invalid_socket;
}

std::string errorSuffix(int code) {
    std::string suffix = " Error : " + std::to_string(code);
    const std::string text = platform::error_text(code);
    if (!text.empty()) {
        suffix += " " + text;
    }
    return suffix;
}

// Call it directly after the system call, before anything else can change the last error.
void checkReturnCode(long code, const std::string& message) {
    if (code != platform::socket_error) {
        return;
    }
    throw std::runtime_error(message + errorSuffix(platform::last_error()));
}

} // namespace arlink
