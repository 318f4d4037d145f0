/*
 * Sends text commands to a radar over m_channel and turns the answers into a status and a text.
 * Send_Command discards old input, sends one line, then feeds the incoming pieces to a
 * reply_gatherer until a closing two-letter code line appears, which m_statusTable maps to a
 * kelda_command_status_t. Time-outs are remembered here too, because Connect and Reconnect must
 * put them on each new connection. Silence, a closed peer and an endless reply end in a
 * std::runtime_error.
 */
#include "arlink/kelda_interface.h"

#include "arlink/reply_gatherer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace arlink {

namespace {

const char* const timeoutMessage = "KELDA-K Radar command timeout.";

} // namespace

kelda_interface::kelda_interface()
    : m_statusTable{{"OK", KELDA_OK}, {"IC", KELDA_IC}, {"CE", KELDA_CE}, {"IP", KELDA_IP},
                    {"TO", KELDA_TO}, {"NA", KELDA_NA}, {"UE", KELDA_UE}} {}

void kelda_interface::Connect(const std::string& ip, std::uint16_t port, std::int32_t timeout) {
    // Stored before the attempt, so Reconnect has the same limit even if this connect throws.
    m_connectTimeout = timeout;
    m_channel.Connect(ip, port, timeout);
    applySocketTimeouts();
}

void kelda_interface::Reconnect() {
    m_channel.Reconnect(m_connectTimeout);
    applySocketTimeouts();
}

// A negative stored value means no time-out was chosen, and the channel then keeps its own
// setting.
void kelda_interface::applySocketTimeouts() {
    // Every connection gets a fresh socket; the time-outs belong to the channel, not to one socket.
    if (m_socketReceiveTimeout >= 0) {
        m_channel.setReceiveTimeout(static_cast<std::uint32_t>(m_socketReceiveTimeout));
    }
    if (m_socketSendTimeout >= 0) {
        m_channel.setSendTimeout(static_cast<std::uint32_t>(m_socketSendTimeout));
    }
}

void kelda_interface::Disconnect() {
    m_channel.Disconnect();
}

void kelda_interface::Shutdown() {
    m_channel.Shutdown();
}

void kelda_interface::Cancel() {
    m_channel.Cancel();
}

void kelda_interface::ClearCancel() {
    m_channel.ClearCancel();
}

bool kelda_interface::isConnected() const {
    return m_channel.isConnected();
}

// Takes just what has already arrived, so an empty string means nothing was waiting.
std::string kelda_interface::Receive_Async() {
    const unsigned long waiting = m_channel.BytesAvailable();
    if (waiting == 0) {
        return std::string();
    }
    const auto count = static_cast<std::int32_t>(std::min<unsigned long>(
        waiting, static_cast<unsigned long>(std::numeric_limits<std::int32_t>::max())));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const std::int32_t received = m_channel.ReceiveExactly(bytes.data(), count);
    // Fewer bytes than asked for may come back; the padding zeros must not reach the caller.
    bytes.resize(static_cast<std::size_t>(received));
    return bytes;
}

void kelda_interface::drain() {
    // Leftovers of an earlier reply and unsolicited text are not part of the coming reply. A peer
    // that never pauses its output cannot hold the command here for ever.
    std::size_t discarded = 0;
    // The limit is tested before each read, so the last one may carry the total beyond max_reply.
    while (discarded <= reply_gatherer::max_reply) {
        const std::string waiting = Receive_Async();
        if (waiting.empty()) {
            return;
        }
        discarded += waiting.size();
    }
}

bool kelda_interface::waitForReply() {
    // Milliseconds become microseconds: 1500 gives 1500000.
    const long microseconds = static_cast<long>(m_replyTimeout.load()) * 1000;
    return m_channel.DataAvailable(0, microseconds);
}

// The time-out restarts with every piece, so it limits the silence between pieces and not the
// length of the whole exchange.
std::pair<kelda_command_status_t, std::string> kelda_interface::Send_Command(const std::string& command) {
    // A line break inside the command would make the radar see two commands.
    if (command.find_first_of("\r\n") != std::string::npos) {
        throw std::runtime_error("KELDA-K Radar command must not contain CR or LF.");
    }
    const std::string request = command + "\r\n";
    if (request.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::runtime_error("Send failed (send())");
    }
    // Must come before the send; afterwards it could swallow the start of the real reply.
    drain();
    m_channel.Send(request.data(), static_cast<std::int32_t>(request.size()));

    if (!waitForReply()) {
        throw std::runtime_error(timeoutMessage);
    }
    reply_gatherer reply;
    std::vector<char> piece;
    for (;;) {
        const unsigned long waiting = m_channel.BytesAvailable();
        // Readable with nothing to read: take one byte, which tells a closed peer (0) from a race.
        const auto want = static_cast<std::int32_t>(
            std::min<unsigned long>(waiting == 0 ? 1 : waiting, reply_gatherer::max_reply));
        piece.resize(static_cast<std::size_t>(want));
        const std::int32_t received = waiting == 0 ? m_channel.Receive(piece.data(), want)
                                                   : m_channel.ReceiveExactly(piece.data(), want);
        if (received == 0) {
            throw std::runtime_error("KELDA-K Radar closed the connection during a reply.");
        }
        reply.append(piece.data(), static_cast<std::size_t>(received));
        // Tested before the overflow check, so a reply that this piece finishes is accepted
        // whatever its length.
        if (reply.complete()) {
            break;
        }
        if (reply.overflowed()) {
            throw std::runtime_error("KELDA-K Radar reply too long.");
        }
        if (!waitForReply()) {
            throw std::runtime_error(timeoutMessage);
        }
    }
    // A code missing from the table, such as ZZ, is no error here: it yields KELDA_OTHER and the
    // text is still returned.
    const auto found = m_statusTable.find(reply.code());
    const kelda_command_status_t status = found == m_statusTable.end() ? KELDA_OTHER : found->second;
    return {status, reply.text()};
}

void kelda_interface::Send_Blob(const char* data, std::int64_t length) {
    // Checked before the cast, which would otherwise cut a 64-bit length down to a wrong 32-bit
    // one.
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max()) {
        throw std::runtime_error("Send failed (send())");
    }
    m_channel.Send(data, static_cast<std::int32_t>(length));
}

std::string kelda_interface::get_IP() const {
    return m_channel.get_IP();
}

void kelda_interface::set_IP(const std::string& ip) {
    m_channel.set_IP(ip);
}

void kelda_interface::setReceiveTimeout(std::int32_t milliseconds) {
    // The socket gets 0 for negative input, which also passes the >= 0 test in
    // applySocketTimeouts, while m_replyTimeout keeps the raw value.
    m_socketReceiveTimeout = milliseconds < 0 ? 0 : milliseconds;
    m_replyTimeout.store(milliseconds);
    // A channel without a connection may hold no socket that could take the option.
    if (m_channel.isConnected()) {
        m_channel.setReceiveTimeout(static_cast<std::uint32_t>(m_socketReceiveTimeout));
    }
}

void kelda_interface::setSendTimeout(std::int32_t milliseconds) {
    m_socketSendTimeout = milliseconds < 0 ? 0 : milliseconds;
    if (m_channel.isConnected()) {
        m_channel.setSendTimeout(static_cast<std::uint32_t>(m_socketSendTimeout));
    }
}

} // namespace arlink
