#pragma once

#include "arlink/arlink_export.h"

#include "arlink/kelda_command_status.h"
#include "arlink/tcp_interface.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace arlink {

// The radar's text command channel: one command line out, one reply back that ends in a line
// holding a two-letter status code.
class ARLINK_API kelda_interface {
public:
    kelda_interface();
    kelda_interface(const kelda_interface&) = delete;
    kelda_interface& operator=(const kelda_interface&) = delete;

    void Connect(const std::string& ip, std::uint16_t port, std::int32_t timeout);
    void Reconnect();
    void Disconnect();
    // The call another thread makes to end a reply wait in progress.
    void Shutdown();
    // Shutdown that also makes a connect still under way or still to come fail (tcp_interface::Cancel).
    void Cancel();
    void ClearCancel();
    bool isConnected() const;

    std::pair<kelda_command_status_t, std::string> Send_Command(const std::string& command);
    void Send_Blob(const char* data, std::int64_t length);
    // Everything that can be read at once; empty when nothing is waiting. Never waits.
    std::string Receive_Async();

    std::string get_IP() const;
    void set_IP(const std::string& ip);
    // Both are kept and given to every later connection's socket as well; an unconnected channel
    // only keeps them.
    void setReceiveTimeout(std::int32_t milliseconds);
    void setSendTimeout(std::int32_t milliseconds);
    std::int32_t getReplyTimeout() const { return m_replyTimeout.load(); }

private:
    void drain();
    void applySocketTimeouts();
    bool waitForReply();

    tcp_interface m_channel;
    std::map<std::string, kelda_command_status_t> m_statusTable;
    std::int32_t m_connectTimeout = 200;
    std::atomic<std::int32_t> m_replyTimeout{5000};
    // Socket time-outs given by the caller; negative until one is given.
    std::int32_t m_socketReceiveTimeout = -1;
    std::int32_t m_socketSendTimeout = -1;
};

} // namespace arlink
