/*
 * Plays the radar's end of a text command connection for tests: one thread runs serve(), which
 * holds a single client, cuts its bytes into lines ended by CR LF and answers each through
 * handle_line() and run_script(). Tests steer it from their own threads, through scripts, handler
 * and queued texts under m_lock and through atomic flags and counters. The client descriptor and
 * the pending bytes belong to the serving thread and are used without the lock. Replies run on
 * that same thread, so during a reply's pause no further line, new connection or set_up(false) is
 * acted on.
 */
#include "fake_command_port.h"

#include <poll.h>
#include <sys/socket.h>

namespace arlink_fake {

reply_script reply_script::whole(const std::string& text) {
    return reply_script{{{text, 0}}, false};
}

// Cuts are offsets into the text in ascending order; one that is zero, repeated or past the end is
// skipped, so no empty piece arises from it. "OK\r\n" with cuts 2, 2, 9 and a delay of 50 gives
// "OK" at once, then "\r\n" after 50 ms.
reply_script reply_script::split(const std::string& text, const std::vector<std::size_t>& cuts,
                                 int delay_ms) {
    reply_script script;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        if (cut > from && cut < text.size()) {
            script.steps.push_back({text.substr(from, cut - from), script.steps.empty() ? 0 : delay_ms});
            from = cut;
        }
    }
    script.steps.push_back({text.substr(from), script.steps.empty() ? 0 : delay_ms});
    return script;
}

// Without steps nothing is sent or counted as a reply, and the connection stays open.
reply_script reply_script::silence() {
    return reply_script{};
}

reply_script reply_script::trickle(const std::string& text, int gap_ms) {
    reply_script script;
    for (const char c : text) {
        script.steps.push_back({std::string(1, c), script.steps.empty() ? 0 : gap_ms});
    }
    return script;
}

reply_script reply_script::close_mid_reply(const std::string& partial) {
    return reply_script{{{partial, 0}}, true};
}

fake_command_port::fake_command_port(const std::string& address, std::uint16_t port)
    : m_address(address), m_listener(address, port), m_default(reply_script::whole("OK\r\n")),
      m_thread(&fake_command_port::serve, this) {}

fake_command_port::~fake_command_port() {
    // The thread must have ended before m_client is closed, since it uses the descriptor without a
    // lock.
    m_stop.store(true);
    m_thread.join();
    close_fd(m_client);
}

// The command must equal the whole received line without its CR LF. A script set here goes before
// the handler.
void fake_command_port::set_reply(const std::string& command, const reply_script& script) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripts[command] = script;
}

void fake_command_port::set_default_reply(const reply_script& script) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_default = script;
}

// The handler runs on the serving thread with m_lock held, so it must not call methods of this
// object that take the lock: that would deadlock.
void fake_command_port::set_handler(command_handler handler) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = std::move(handler);
}

// The listener stays open while down: the current client is dropped on the serving thread's next
// turn, and new ones are accepted and closed at once.
void fake_command_port::set_up(bool up) {
    m_up.store(up);
}

void fake_command_port::set_serial(int serial) {
    set_reply("GETSERIAL",
              reply_script::whole("Serial Number: \"" + std::to_string(serial) + "\"\r\nOK\r\n"));
}

void fake_command_port::hurry() {
    m_hurries.fetch_add(1);
}

void fake_command_port::send_unsolicited(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_unsolicited.push_back(text);
}

std::vector<std::string> fake_command_port::received() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

std::string fake_command_port::received_bytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_receivedBytes;
}

// Counts lines over all connections. A line is announced before its reply is run, so true does not
// mean that the reply has gone out.
bool fake_command_port::wait_received(std::size_t lines, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= lines; });
}

bool fake_command_port::wait_closed_by_client(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_clientClosed; });
}

void fake_command_port::serve() {
    while (!m_stop.load()) {
        if (!m_up.load() && m_client >= 0) {
            close_fd(m_client);
        }
        {
            std::vector<std::string> unsolicited;
            if (m_client >= 0) {
                // Kept until there is someone to send it to.
                std::lock_guard<std::mutex> lock(m_lock);
                unsolicited.swap(m_unsolicited);
            }
            for (const std::string& text : unsolicited) {
                if (m_client >= 0 && send_all(m_client, text.data(), text.size())) {
                    m_unsolicitedSent.fetch_add(1);
                }
            }
        }
        // The short timeout lets the loop notice a stop, a change of m_up or a queued text when no
        // bytes arrive.
        pollfd entries[2] = {{m_listener.fd(), POLLIN, 0}, {m_client, POLLIN, 0}};
        if (::poll(entries, m_client >= 0 ? 2 : 1, 10) <= 0) {
            continue;
        }
        if (entries[0].revents & POLLIN) {
            int fd = m_listener.accept_one();
            if (fd >= 0 && !m_up.load()) {
                close_fd(fd);
                continue;
            }
            if (fd >= 0) {
                // One radar talks to one client: a new connection replaces the old one.
                close_fd(m_client);
                m_client = fd;
                // Half a line from the old client must not become the start of the new client's
                // first command.
                m_pending.clear();
                m_connections.fetch_add(1);
                // The second poll entry still describes the previous descriptor, so the new client
                // is read only after another poll.
                continue;
            }
        }
        if (m_client < 0 || !(entries[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(m_client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            close_fd(m_client);
            std::lock_guard<std::mutex> lock(m_lock);
            m_clientClosed = true;
            m_changed.notify_all();
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_receivedBytes.append(buffer, static_cast<std::size_t>(got));
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        // "A\r\nB\r\nC" handles A and B and keeps C for the next read. A reply that closes the
        // connection ends the loop early.
        while (m_client >= 0 && (end = m_pending.find("\r\n")) != std::string::npos) {
            const std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 2);
            handle_line(line);
        }
    }
}

void fake_command_port::handle_line(const std::string& line) {
    reply_script script;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(line);
        // Order of choice: exact script, then handler, then default; when the handler returns
        // false, whatever it wrote to the script is replaced.
        const auto found = m_scripts.find(line);
        if (found != m_scripts.end()) {
            script = found->second;
        } else if (!m_handler || !m_handler(line, script)) {
            script = m_default;
        }
        m_changed.notify_all();
    }
    // Run outside the lock, so that tests can still queue, set and read things during a long
    // pause.
    run_script(script);
}

void fake_command_port::run_script(const reply_script& script) {
    bool hurried = false;
    bool whole = true;
    for (const reply_step& step : script.steps) {
        // Against the clock, so that a loaded machine does not stretch every pause.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.delay_ms);
        while (!hurried && std::chrono::steady_clock::now() < until && !m_stop.load()) {
            // Taken once for the rest of this reply; a hurry asked for later is kept for the next one.
            const unsigned asked = m_hurries.load();
            if (asked != m_hurriesServed) {
                // Takes over the full count, so several hurries asked for before this point are
                // used up together: with 0 served and 2 asked, one reply is hurried, not two.
                m_hurriesServed = asked;
                hurried = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (m_client < 0 || !send_all(m_client, step.text.data(), step.text.size())) {
            whole = false;
            break;
        }
    }
    if (!whole) {
        return;
    }
    // A reply broken off by a failed send has returned above and is not counted; a partial one
    // that ends in a deliberate close is.
    if (!script.steps.empty()) {
        m_repliesSent.fetch_add(1);
    }
    if (script.close_after) {
        close_fd(m_client);
    }
}

} // namespace arlink_fake
