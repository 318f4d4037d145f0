#pragma once

#include "arlink/arlink_export.h"

#include "arlink/socket_platform.h"

#include <cstdint>
#include <string>

namespace arlink {

// Fills an IPv4 address from a host name or dotted text and a port in host order.
ARLINK_API void fillAddr(const std::string& host, std::uint16_t port, sockaddr_in& address);
ARLINK_API void fillAddrAnyIP(std::uint16_t port, sockaddr_in& address);
ARLINK_API int connectSocketToAddress(platform::socket_handle descriptor, const sockaddr_in& address);
ARLINK_API void bindSocketToAddress(platform::socket_handle descriptor, const sockaddr_in& address);
ARLINK_API sockaddr_in getSocketAddress(platform::socket_handle descriptor);
ARLINK_API sockaddr_in getPeerAddress(platform::socket_handle descriptor);
ARLINK_API std::uint16_t resolveService(const std::string& service, const std::string& protocol = "tcp");
ARLINK_API bool isValidSocket(platform::socket_handle descriptor);
// Throws the message with the platform's last error appended when code is the failure value.
ARLINK_API void checkReturnCode(long code, const std::string& message);
// The text that failed socket calls append: " Error : ", the error number and its text.
ARLINK_API std::string errorSuffix(int code);

} // namespace arlink
