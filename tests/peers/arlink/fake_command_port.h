#pragma once

#include "fake_listener.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arlink_fake {

// One piece of a scripted reply, sent after a pause.
struct reply_step {
    std::string text;
    int delay_ms = 0;
};

// What the radar does after receiving one command line.
struct reply_script {
    std::vector<reply_step> steps; // none: the radar stays silent
    bool close_after = false;      // the radar closes the connection after the steps

    static reply_script whole(const std::string& text);
    // The text cut at the given byte positions, each further piece after delay_ms.
    static reply_script split(const std::string& text, const std::vector<std::size_t>& cuts, int delay_ms);
    static reply_script silence();
    // The text a byte at a time, gap_ms apart: a reply that keeps the client's per-read wait alive for
    // as long as a test holds it back, until the port is told to hurry.
    static reply_script trickle(const std::string& text, int gap_ms);
    // Sends the start of a reply, then closes the connection.
    static reply_script close_mid_reply(const std::string& partial);
};

// Radar behaviour behind the scripts: fills the reply to a command line and returns true, or returns
// false to leave the line to the default script. Runs on the port's thread.
using command_handler = std::function<bool(const std::string& line, reply_script& reply)>;

// The radar's command port: reads CR LF terminated command lines, records them and answers each
// from a script table, then from the handler, then from the default script.
class fake_command_port {
public:
    explicit fake_command_port(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~fake_command_port();
    fake_command_port(const fake_command_port&) = delete;
    fake_command_port& operator=(const fake_command_port&) = delete;

    std::uint16_t port() const { return m_listener.port(); }
    const std::string& address() const { return m_address; }

    void set_reply(const std::string& command, const reply_script& script);
    void set_default_reply(const reply_script& script);
    void set_handler(command_handler handler);
    // Off: the current connection is dropped and new ones are closed as soon as they are accepted,
    // as while the radar restarts.
    void set_up(bool up);
    // Answers "GETSERIAL" the way the radar does.
    void set_serial(int serial);
    // The pauses of the reply being sent now, or else of the next one that has pauses, are cut short:
    // a test holds a reply back for as long as it needs and then lets it finish at once.
    void hurry();
    // Text the radar sends without being asked, to the current connection.
    void send_unsolicited(const std::string& text);

    std::vector<std::string> received() const;
    std::string received_bytes() const;
    bool wait_received(std::size_t lines, std::chrono::milliseconds timeout) const;
    std::size_t connections() const { return m_connections.load(); }
    // Replies whose every piece has been handed to the client's socket.
    std::size_t replies_sent() const { return m_repliesSent.load(); }
    // Unsolicited texts handed to the client's socket.
    std::size_t unsolicited_sent() const { return m_unsolicitedSent.load(); }
    bool wait_closed_by_client(std::chrono::milliseconds timeout) const;

private:
    void serve();
    void handle_line(const std::string& line);
    void run_script(const reply_script& script);

    const std::string m_address;
    fake_listener m_listener;
    int m_client = -1;
    std::string m_pending;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::map<std::string, reply_script> m_scripts;
    reply_script m_default;
    command_handler m_handler;
    std::atomic<bool> m_up{true};
    std::vector<std::string> m_received;
    std::string m_receivedBytes;
    std::vector<std::string> m_unsolicited;
    bool m_clientClosed = false;
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_repliesSent{0};
    std::atomic<std::size_t> m_unsolicitedSent{0};
    std::atomic<bool> m_stop{false};
    // Calls to hurry so far, and how many of them have cut a reply short (the port's thread only).
    std::atomic<unsigned> m_hurries{0};
    unsigned m_hurriesServed = 0;
    std::thread m_thread;
};

} // namespace arlink_fake
